// SPDX-License-Identifier: MIT
// Find-first answers kept while nothing in their directories changes, for the POSIX
// backend: like the mapping, handed the host's directory questions and its change watch.
#pragma once

#include <cstddef>

#include "dosname.h"

namespace dos {

// One change a host's notification reports.
struct watch_event {
    enum kind_t {
        entry,  // an entry named name was added to, removed from or renamed in watch id
        gone,   // the directory of watch id itself was removed or renamed
        ended,  // the host no longer watches id (after unwatch, or on its own)
        all,    // anything may have changed: events were lost, a file system was unmounted,
                // the mount table changed, or nothing is watched
    };
    kind_t kind;
    int id;
    const char *name;  // entry: the entry's name
};

// A host's directory change notification.
struct change_watch {
    // Starts watching a host directory: its watch id (0 or more, the same id for the same
    // directory however it is named) when every change in it will be reported, -1 when
    // not.
    int (*watch)(const char *dir);
    // Calls report once for every change pending since the last call.
    void (*changes)(void (*report)(const watch_event &e, void *arg), void *arg);
    // Stops watching the directory of id; the host reports the watch ended.
    void (*unwatch)(int id);
};

// Maps a DOS name as map_name does, answering from the kept answers while they hold. An
// answer is kept only when every directory consulted for it is watched, and never one where
// a directory could not be searched. Every kept answer is dropped on a change that can
// alter one: an entry whose name equals, without regard to case, one that a mapping looked
// for in that directory, a watched directory going away, or a change the host cannot
// narrow down. Any other change (a file made beside a directory on the way) keeps them.
map_result look_up(const char *dosname, size_t hostlen, const drive_map &drives, char *host,
                   size_t size, const host_dir &dir, const change_watch &w);

// Forgets every kept answer and stops every watch.
void forget_answers(const change_watch &w);

// Room for the caller's own facts about the file the last answer of look_up named (what
// kind of program it is, read once per file rather than once per area): note_size bytes,
// all zero when the answer was made, dropped with it; nullptr when that answer is not kept.
constexpr size_t note_size = 48;
unsigned char *last_note();

}  // namespace dos
