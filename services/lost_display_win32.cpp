#include "sampler.h"

// Our Win32 layer draws in this process: there is no connection to lose.
void pv_exit_on_lost_display(Display*) {}
