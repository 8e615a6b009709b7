/* fstatat_loop: the floor of a scan that opens nothing per process.
 *
 * For every numeric entry of /proc: one fstatat of PID/fd relative to the
 * /proc directory descriptor. Since Linux 6.2 st_size of /proc/PID/fd is its
 * number of open descriptors, reported to any user. Prints one summary line
 * (N processes, S descriptors, largest L).
 *
 * With -t T (T > 1) the ids are listed first and T threads share the
 * fstatat calls: the experiment of a scan split across threads.
 *
 * Usage: fstatat_loop [-t THREADS] [PROC_ROOT]   (default 1 thread, /proc)
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kMaxThreads = 64, kMaxPids = 1 << 20 };

struct part {
  int table;
  const int *pids;
  long begin, end;
  long processes, descriptors, largest;
};

static void stat_one(int table, const char *name, struct part *p) {
  char rel[300];
  snprintf(rel, sizeof rel, "%s/fd", name);
  struct stat st;
  if (fstatat(table, rel, &st, 0) != 0) return; /* gone */
  ++p->processes;
  p->descriptors += (long)st.st_size;
  if ((long)st.st_size > p->largest) p->largest = (long)st.st_size;
}

static void *stat_part(void *arg) {
  struct part *p = arg;
  for (long i = p->begin; i < p->end; ++i) {
    char name[16];
    snprintf(name, sizeof name, "%d", p->pids[i]);
    stat_one(p->table, name, p);
  }
  return NULL;
}

int main(int argc, char **argv) {
  int threads = 1, a = 1;
  if (argc > 2 && strcmp(argv[1], "-t") == 0) {
    threads = atoi(argv[2]);
    a = 3;
  }
  if (threads < 1 || threads > kMaxThreads) {
    fprintf(stderr, "fstatat_loop: threads must be 1..%d\n", kMaxThreads);
    return 2;
  }
  const char *root = argc > a ? argv[a] : "/proc";
  DIR *proc = opendir(root);
  if (!proc) {
    perror(root);
    return 1;
  }
  const int table = dirfd(proc);
  struct part total = {table, NULL, 0, 0, 0, 0, 0};
  struct dirent *e;
  if (threads == 1) {
    while ((e = readdir(proc)) != NULL)
      if (e->d_name[0] >= '0' && e->d_name[0] <= '9') stat_one(table, e->d_name, &total);
  } else {
    int *pids = malloc(sizeof *pids * kMaxPids);
    long n = 0;
    if (!pids) return 1;
    while ((e = readdir(proc)) != NULL && n < kMaxPids)
      if (e->d_name[0] >= '0' && e->d_name[0] <= '9') pids[n++] = atoi(e->d_name);
    pthread_t tid[kMaxThreads];
    struct part parts[kMaxThreads];
    for (int t = 0; t < threads; ++t) {
      parts[t] = (struct part){table, pids, n * t / threads, n * (t + 1) / threads, 0, 0, 0};
      if (pthread_create(&tid[t], NULL, stat_part, &parts[t]) != 0) return 1;
    }
    for (int t = 0; t < threads; ++t) {
      pthread_join(tid[t], NULL);
      total.processes += parts[t].processes;
      total.descriptors += parts[t].descriptors;
      if (parts[t].largest > total.largest) total.largest = parts[t].largest;
    }
    free(pids);
  }
  closedir(proc);
  printf("%ld processes, %ld descriptors, largest %ld\n", total.processes, total.descriptors, total.largest);
  return 0;
}
