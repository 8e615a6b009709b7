// The whole program behind main, callable again in the same process (the
// command-line fuzzer does): the common options, then the logic commands,
// the window or the console scan of the process table at `proc_root`.
#pragma once

int quorvel_main(int argc, char** argv, const char* proc_root);
