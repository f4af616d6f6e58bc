// SPDX-License-Identifier: MIT
// Change notification for directories, so that answers drawn from them can be reused for
// exactly as long as nothing in them changes. Hosts without it report a change always.
#pragma once

namespace posix {

// Starts watching the directory dir for entries being added, removed or renamed (and for
// the directory itself going away). True when it is watched and the host reports every
// such change; false when it cannot be watched reliably (no such support, a network file
// system).
bool watch_dir(const char *dir);

// Has anything changed since the watches were set? True yes (or unknown), false no. A "no"
// may be repeated without asking the host for a fraction of a millisecond, so a change
// made in that moment is seen at the next question after it.
bool watch_changed();

// The next watch_changed asks the host: something that may have changed a directory (a
// child program) has just ended.
void watch_again();

// Drops every watch; the next watch_dir starts a new set.
void watch_reset();

}  // namespace posix
