// SPDX-License-Identifier: MIT
// Find-first answers kept while nothing in their directories changes: host-independent,
// handed the host's directory questions and its directory change watch.
#pragma once

#include <cstddef>

#include "dosname.h"

namespace dos {

// A host's directory change notification.
struct change_watch {
    // Starts watching a host directory; true when every change in it will be reported.
    bool (*watch)(const char *dir);
    // Has anything changed in a watched directory since the watches were set (or is that
    // unknown)?
    bool (*changed)();
    // Drops every watch.
    void (*reset)();
};

// Maps a DOS name as map_name does, answering from the kept answers while they hold. An
// answer is kept only when every directory consulted for it is watched, and never one where
// a directory could not be searched; every kept answer is dropped once the watch reports a
// change.
map_result look_up(const char *dosname, size_t hostlen, const drive_map &drives, char *host,
                   size_t size, const host_dir &dir, const change_watch &w);

// Forgets every kept answer (and drops the watches).
void forget_answers(const change_watch &w);

// Room for the caller's own facts about the file the last answer of look_up named (what
// kind of program it is, read once per file rather than once per area): note_size bytes,
// all zero when the answer was made, dropped with it; nullptr when that answer is not kept.
constexpr size_t note_size = 48;
unsigned char *last_note();

}  // namespace dos
