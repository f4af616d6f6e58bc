// Change notification for directories, so that answers drawn from them can be reused for
// exactly as long as nothing in them changes. Hosts without it report a change always.
#pragma once

namespace posix {

// Starts watching the directory dir for entries being added, removed or renamed (and for
// the directory itself going away). True when it is watched and the host reports every
// such change; false when it cannot be watched reliably (no such support, a network file
// system).
bool watch_dir(const char *dir);

// Has anything changed since the watches were set? True yes (or unknown), false no.
bool watch_changed();

// Drops every watch; the next watch_dir starts a new set.
void watch_reset();

}  // namespace posix
