#include "quorvel_main.h"

int main(int argc, char** argv) { return quorvel_main(argc, argv, "/proc"); }
