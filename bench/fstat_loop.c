/* fstat_loop: the least work that finds every process's descriptor count.
 *
 * For every numeric entry of /proc: open PID/fd relative to /proc as a
 * directory, fstat it and close it. Since Linux 6.2 st_size of an opened
 * /proc/PID/fd is the number of open descriptors, so this is the floor any
 * scanner that ranks by descriptor count can be compared with. No names, no
 * limits, no sorting; one summary line at the end so the work is visible.
 *
 * Usage: fstat_loop [PROC_ROOT]   (default /proc)
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
  const char *root = argc > 1 ? argv[1] : "/proc";
  DIR *proc = opendir(root);
  if (!proc) {
    perror(root);
    return 1;
  }
  int pdir = dirfd(proc);
  long processes = 0, descriptors = 0, largest = 0;
  struct dirent *e;
  while ((e = readdir(proc)) != NULL) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    char rel[300];
    snprintf(rel, sizeof rel, "%s/fd", e->d_name);
    int fd = openat(pdir, rel, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue; /* gone, or not ours to look at */
    struct stat st;
    if (fstat(fd, &st) == 0) {
      ++processes;
      descriptors += (long)st.st_size;
      if ((long)st.st_size > largest) largest = (long)st.st_size;
    }
    close(fd);
  }
  closedir(proc);
  printf("%ld processes, %ld descriptors, largest %ld\n", processes, descriptors, largest);
  return 0;
}
