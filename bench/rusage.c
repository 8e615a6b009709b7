/* rusage: what one command cost, for figures finer than time(1)'s 10 ms.
 *
 * Runs the command, waits for it and appends one line to FILE (default
 * standard error): its user and system CPU time in microseconds and its
 * maximum resident set in KiB, from wait4's rusage, the command's threads
 * included. Exits with the command's status (127 when it could not start,
 * 128 + N when signal N ended it).
 *
 * Usage: rusage [-o FILE] COMMAND [ARG...]
 */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
  const char *path = NULL;
  int a = 1;
  if (argc > 2 && strcmp(argv[1], "-o") == 0) {
    path = argv[2];
    a = 3;
  }
  if (a >= argc) {
    fprintf(stderr, "usage: rusage [-o FILE] COMMAND [ARG...]\n");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    perror("rusage: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[a], argv + a);
    fprintf(stderr, "rusage: %s: %s\n", argv[a], strerror(errno));
    _exit(127);
  }
  int status;
  struct rusage ru;
  while (wait4(child, &status, 0, &ru) < 0)
    if (errno != EINTR) {
      perror("rusage: wait4");
      return 2;
    }
  FILE *out = path ? fopen(path, "a") : stderr;
  if (!out) {
    perror(path);
    return 2;
  }
  fprintf(out, "%ld %ld %ld\n", (long)ru.ru_utime.tv_sec * 1000000L + (long)ru.ru_utime.tv_usec,
          (long)ru.ru_stime.tv_sec * 1000000L + (long)ru.ru_stime.tv_usec, (long)ru.ru_maxrss);
  if (out != stderr) fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
