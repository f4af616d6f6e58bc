// SPDX-License-Identifier: MIT
// Directory change notification for hosts without it: every answer is looked up anew.
#include "watch.h"

namespace posix {

bool watch_dir(const char *) { return false; }

bool watch_changed() { return true; }

void watch_again() {}

void watch_reset() {}

}  // namespace posix
