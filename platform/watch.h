// Change notification for directories, so that answers drawn from them can be reused for
// exactly as long as nothing in them changes. Hosts without it report a change always.
#pragma once

// Starts watching the directory dir for entries being added, removed or renamed (and for
// the directory itself going away). -1 when it is watched and the host reports every such
// change; 0 when it cannot be watched reliably (no such support, a network file system).
int WATCHDIR(const char *dir);

// Has anything changed since the watches were set? -1 yes (or unknown), 0 no. A "no" may
// be repeated without asking the host for a fraction of a millisecond, so a change made in
// that moment is seen at the next question after it.
int WATCHCHANGED();

// The next WATCHCHANGED asks the host: something that may have changed a directory (a
// child program) has just ended.
void WATCHAGAIN();

// Drops every watch; the next WATCHDIR starts a new set.
void WATCHRESET();
