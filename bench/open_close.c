/* The worst case for "--trace": N opens and closes of one file, as fast as
   the process can, timed by itself. With --wait it first waits for SIGUSR1,
   so a tracer can attach before the loop starts. Prints the loop's seconds. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t g_go = 0;
static void on_go(int sig) { (void)sig; g_go = 1; }

int main(int argc, char** argv) {
  long n = argc > 1 ? atol(argv[1]) : 1000000;
  if (argc > 2 && strcmp(argv[2], "--wait") == 0) {
    signal(SIGUSR1, on_go);
    printf("ready\n");
    fflush(stdout);
    for (int i = 0; i < 600 && !g_go; ++i) usleep(100000);
  }
  struct timespec a, b;
  clock_gettime(CLOCK_MONOTONIC, &a);
  for (long i = 0; i < n; ++i) close(open("/dev/null", O_RDONLY));
  clock_gettime(CLOCK_MONOTONIC, &b);
  printf("%.6f\n", (double)(b.tv_sec - a.tv_sec) + (double)(b.tv_nsec - a.tv_nsec) / 1e9);
  return 0;
}
