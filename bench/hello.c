/* hello: a dynamically linked C program that prints one line, the peer
 * against which the console-only quorvel's start-up is measured
 * (bench/startup.sh). */
#include <stdio.h>

int main(void) {
  puts("quorvel 1.0.0");
  return 0;
}
