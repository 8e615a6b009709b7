/* fstatat_loop: the floor of a scan that opens nothing per process.
 *
 * For every numeric entry of /proc: one fstatat of PID/fd relative to the
 * /proc directory descriptor. Since Linux 6.2 st_size of /proc/PID/fd is its
 * number of open descriptors, reported to any user. Prints one summary line
 * (N processes, S descriptors, largest L).
 *
 * With -t T (T > 1) the ids are listed first and T threads share the
 * calls: the floor of a scan split across threads.
 *
 * With -n N only the first N numeric entries are looked at: a table as
 * small as wanted on a machine that runs more, to see where threads pay.
 *
 * With -u WAY each counted process's effective user is learnt too, and the
 * line ends with how many root owns; what the owner costs beside the count:
 *   -u stat    fstatat of PID itself, whose owner is the effective user
 *              even when the process is not dumpable (quorvel's way);
 *   -u status  open, read and close PID/status and parse the second field
 *              of its "Uid:" line (the obvious way).
 *
 * Usage: fstatat_loop [-t THREADS] [-n N] [-u stat|status] [PROC_ROOT]
 *        (default 1 thread, every process, no owner, /proc)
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
enum way { kNoOwner, kStat, kStatus };

struct part {
  int table;
  enum way way;
  const int *pids;
  long begin, end;
  long processes, descriptors, largest, roots;
};

/* The effective user of the process `name`, -1 when it has gone. */
static long owner(int table, const char *name, enum way way) {
  if (way == kStat) {
    struct stat st;
    return fstatat(table, name, &st, 0) == 0 ? (long)st.st_uid : -1;
  }
  char rel[300], text[4096];
  snprintf(rel, sizeof rel, "%s/status", name);
  const int fd = openat(table, rel, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return -1;
  text[n] = '\0';
  const char *uid = strstr(text, "\nUid:");
  long real, effective;
  return uid && sscanf(uid + 5, "%ld %ld", &real, &effective) == 2 ? effective : -1;
}

static void stat_one(const char *name, struct part *p) {
  char rel[300];
  snprintf(rel, sizeof rel, "%s/fd", name);
  struct stat st;
  if (fstatat(p->table, rel, &st, 0) != 0) return; /* gone */
  ++p->processes;
  p->descriptors += (long)st.st_size;
  if ((long)st.st_size > p->largest) p->largest = (long)st.st_size;
  if (p->way != kNoOwner && owner(p->table, name, p->way) == 0) ++p->roots;
}

static void *stat_part(void *arg) {
  struct part *p = arg;
  for (long i = p->begin; i < p->end; ++i) {
    char name[16];
    snprintf(name, sizeof name, "%d", p->pids[i]);
    stat_one(name, p);
  }
  return NULL;
}

static void add_part(struct part *total, const struct part *p) {
  total->processes += p->processes;
  total->descriptors += p->descriptors;
  total->roots += p->roots;
  if (p->largest > total->largest) total->largest = p->largest;
}

int main(int argc, char **argv) {
  int threads = 1, opt;
  long most = kMaxPids;
  enum way way = kNoOwner;
  while ((opt = getopt(argc, argv, "t:n:u:")) != -1) {
    if (opt == 't') {
      threads = atoi(optarg);
    } else if (opt == 'n') {
      most = atol(optarg);
    } else if (opt == 'u' && strcmp(optarg, "stat") == 0) {
      way = kStat;
    } else if (opt == 'u' && strcmp(optarg, "status") == 0) {
      way = kStatus;
    } else {
      fprintf(stderr, "usage: fstatat_loop [-t THREADS] [-n N] [-u stat|status] [PROC_ROOT]\n");
      return 2;
    }
  }
  if (threads < 1 || threads > kMaxThreads || most < 1 || most > kMaxPids) {
    fprintf(stderr, "fstatat_loop: threads must be 1..%d, N 1..%d\n", kMaxThreads, kMaxPids);
    return 2;
  }
  const char *root = optind < argc ? argv[optind] : "/proc";
  DIR *proc = opendir(root);
  if (!proc) {
    perror(root);
    return 1;
  }
  struct part total = {.table = dirfd(proc), .way = way};
  struct dirent *e;
  long seen = 0;
  if (threads == 1) {
    while (seen < most && (e = readdir(proc)) != NULL)
      if (e->d_name[0] >= '0' && e->d_name[0] <= '9') {
        stat_one(e->d_name, &total);
        ++seen;
      }
  } else {
    int *pids = malloc(sizeof *pids * kMaxPids);
    long n = 0;
    if (!pids) return 1;
    while (n < most && (e = readdir(proc)) != NULL)
      if (e->d_name[0] >= '0' && e->d_name[0] <= '9') pids[n++] = atoi(e->d_name);
    pthread_t tid[kMaxThreads];
    struct part parts[kMaxThreads];
    for (int t = 0; t < threads; ++t) {
      parts[t] = (struct part){.table = total.table, .way = way, .pids = pids,
                               .begin = n * t / threads, .end = n * (t + 1) / threads};
      if (pthread_create(&tid[t], NULL, stat_part, &parts[t]) != 0) return 1;
    }
    for (int t = 0; t < threads; ++t) {
      pthread_join(tid[t], NULL);
      add_part(&total, &parts[t]);
    }
    free(pids);
  }
  closedir(proc);
  printf("%ld processes, %ld descriptors, largest %ld", total.processes, total.descriptors, total.largest);
  if (way != kNoOwner) printf(", %ld owned by root", total.roots);
  printf("\n");
  return 0;
}
