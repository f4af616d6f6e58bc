// Directory change notification for hosts without it: every answer is looked up anew.
#include "watch.h"

int WATCHDIR(const char *) { return 0; }

int WATCHCHANGED() { return -1; }

void WATCHAGAIN() {}

void WATCHRESET() {}
