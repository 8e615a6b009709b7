#include "process_setup.h"

void prepare_process() {}
