/* owner_loop: what learning each process's owner costs beside its count.
 *
 * For every numeric entry of /proc: one fstatat of PID/fd (the count, as
 * fstatat_loop), then the effective user by one of two ways:
 *   -m stat    fstatat of PID itself, whose owner is the effective user
 *              even when the process is not dumpable (quorvel's way);
 *   -m status  open, read and close PID/status and parse the second field
 *              of its "Uid:" line (the obvious way);
 *   -m none    no owner (the plain scan's floor).
 * Prints one summary line (N processes, S descriptors, U owned by root).
 *
 * Usage: owner_loop [-m stat|status|none] [PROC_ROOT]   (default stat, /proc)
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum way { kNone, kStat, kStatus };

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

int main(int argc, char **argv) {
  enum way way = kStat;
  int a = 1;
  if (argc > 2 && strcmp(argv[1], "-m") == 0) {
    way = strcmp(argv[2], "none") == 0 ? kNone : strcmp(argv[2], "status") == 0 ? kStatus : kStat;
    a = 3;
  }
  const char *root = argc > a ? argv[a] : "/proc";
  DIR *proc = opendir(root);
  if (!proc) {
    perror(root);
    return 1;
  }
  const int table = dirfd(proc);
  long processes = 0, descriptors = 0, roots = 0;
  struct dirent *e;
  while ((e = readdir(proc)) != NULL) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    char rel[300];
    snprintf(rel, sizeof rel, "%s/fd", e->d_name);
    struct stat st;
    if (fstatat(table, rel, &st, 0) != 0) continue; /* gone, or not ours */
    ++processes;
    descriptors += (long)st.st_size;
    if (way != kNone && owner(table, e->d_name, way) == 0) ++roots;
  }
  closedir(proc);
  printf("%ld processes, %ld descriptors, %ld owned by root\n", processes, descriptors, roots);
  return 0;
}
