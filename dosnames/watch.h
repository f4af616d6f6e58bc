// SPDX-License-Identifier: MIT
// Change notification for directories, so that answers drawn from them can be reused for
// exactly as long as nothing in them changes. Hosts without it report a change always.
#pragma once

#include "searchcache.h"

namespace posix {

// Starts watching the directory dir for entries being added, removed or renamed, for the
// directory itself going away, and (once, for every directory) for the mount table
// changing. Its watch id when it is watched and the host reports every such change; -1
// when it cannot be watched reliably (no such support, a network file system, a mount
// table that cannot be watched).
int watch_dir(const char *dir);

// Reports every change since the last call. A call that found none may be repeated
// without asking the host for a fraction of a millisecond, so a change made in that moment
// is reported at the next call after it.
void watch_changes(void (*report)(const dos::watch_event &e, void *arg), void *arg);

// The next watch_changes asks the host: something that may have changed a directory (a
// child program) has just ended.
void watch_again();

// Stops watching the directory of id.
void watch_drop(int id);

}  // namespace posix
