/* A process whose descriptors the trace test knows. Beside its standard
   streams it holds 5 files from its start, says "ready" and waits. On SIGUSR1 it opens 37 files in
   leak_here and keeps them, opens and closes 100 in open_and_close, makes
   6 sockets and 3 pipes in sockets_and_pipes and closes half of each, then
   puts a socket over one of the kept files with dup2 in dup_over, and runs
   a child that execs; then it says "done" and waits for its end. Built
   with frame pointers and debug information, its lines are known. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

static const char* g_path;
static volatile sig_atomic_t g_go = 0;
static int g_kept[37];
static int g_socket;

static void on_go(int sig) {
  (void)sig;
  g_go = 1;
}

__attribute__((noinline)) static void leak_here(void) {
  for (int i = 0; i < 37; ++i) g_kept[i] = open(g_path, O_RDONLY);
}

__attribute__((noinline)) static void open_and_close(void) {
  for (int i = 0; i < 100; ++i) close(open(g_path, O_RDONLY));
}

__attribute__((noinline)) static void sockets_and_pipes(void) {
  int sockets[6], pipes[3][2];
  for (int i = 0; i < 6; ++i) sockets[i] = socket(AF_UNIX, SOCK_STREAM, 0);
  for (int i = 0; i < 3; ++i)
    if (pipe(pipes[i]) != 0) exit(1);
  for (int i = 0; i < 3; ++i) close(sockets[i]);
  for (int i = 0; i < 3; ++i) close(pipes[i][0]);
  g_socket = sockets[5];
}

__attribute__((noinline)) static void dup_over(void) { dup2(g_socket, g_kept[0]); }

__attribute__((noinline)) static void child_execs(void) {
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/true", "true", (char*)NULL);
    _exit(127);
  }
  waitpid(child, NULL, 0);
}

__attribute__((noinline)) static void worker(void) {
  leak_here();
  open_and_close();
  sockets_and_pipes();
  dup_over();
  child_execs();
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  g_path = argv[1];
  /* Only what it opens itself, beside its standard streams. */
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  for (int i = 0; i < 5; ++i)
    if (open(g_path, O_RDONLY) < 0) return 1;
  signal(SIGUSR1, on_go);
  printf("ready\n");
  fflush(stdout);
  alarm(120);
  for (int i = 0; i < 1200 && !g_go; ++i) usleep(100000);
  if (!g_go) return 1;
  worker();
  printf("done\n");
  fflush(stdout);
  for (int i = 0; i < 1200; ++i) pause();
  return 0;
}
