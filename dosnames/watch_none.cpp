// SPDX-License-Identifier: MIT
// Directory change notification for hosts without it: every answer is looked up anew.
#include "watch.h"

namespace posix {

int watch_dir(const char *) { return -1; }

void watch_changes(void (*report)(const dos::watch_event &e, void *arg), void *arg)
{
    report({dos::watch_event::all, -1, nullptr}, arg);
}

void watch_again() {}

void watch_drop(int) {}

}  // namespace posix
