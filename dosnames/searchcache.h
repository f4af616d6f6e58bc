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

// What a directory is, as one look at it tells: which directory it is, and what of its
// own decides who may search it. Two looks that give the same identity are of the same
// directory with the same permissions.
struct dir_identity {
    unsigned long long dev, ino;
    unsigned mode, uid, gid;
};

inline bool operator==(const dir_identity &a, const dir_identity &b)
{
    return a.dev == b.dev && a.ino == b.ino && a.mode == b.mode && a.uid == b.uid &&
           a.gid == b.gid;
}

// A host's directory change notification, and the one look that tells whether a kept
// answer still holds.
struct change_watch {
    // Starts watching a host directory: its watch id (0 or more, the same id for the same
    // directory however it is named) when every change in it will be reported, -1 when
    // not.
    int (*watch)(const char *dir);
    // Calls report once for every change pending since the last call.
    void (*changes)(void (*report)(const watch_event &e, void *arg), void *arg);
    // Stops watching the directory of id; the host reports the watch ended.
    void (*unwatch)(int id);
    // The identity of the directory a host path names now, its links followed; false when
    // it names none that can be told.
    bool (*identity)(const char *dir, dir_identity *id);
    // Is the existing host path, or a directory on its way, a symbolic link? What lies
    // beyond one (its target's directories) raises no event in the directories the mapping
    // consulted.
    bool (*linked)(const char *path);
};

// Room for the caller's own facts about the file a kept answer names (what kind of program
// it is, whether it may be started: read once per file rather than once per area):
// note_size bytes, all zero when the answer was made, dropped with it.
constexpr size_t note_size = 4864;

// Maps a DOS name as map_name does, answering from the kept answers while they provably
// hold. An answer is kept only when every directory consulted for it is watched (on a file
// system known to report every change), and never one where a directory could not be
// searched. Every kept answer is dropped on a change that can alter one: an entry whose
// name equals, without regard to case, one that a mapping looked for in that directory, a
// watched directory going away, or a change the host cannot narrow down. Any other change
// (a file made beside a directory on the way) keeps them. Changes no event reports are
// caught at each use of an answer that could meet one: one drawn through a symbolic link
// (a directory above its target renamed), from a drive's directory other than the host's
// root (a directory above it renamed), or through a ".." (its working directory moved):
// the place the answer was drawn from (the directory that holds the file found, or the
// last directory that exists on the way to one that is absent) is looked at once, and an
// identity other than the one kept for it drops every kept answer. (A permission changed
// on the way raises no event: a start that then cannot reach the file found has the
// search made anew. A pseudo file system is not watched.)
// *note is the room kept with the answer given, or nullptr when it is not kept.
//   kept: C:\BIN\RARUDU.EXE found in /srv/dos/bin (dev 8, ino 12)
//   /srv/dos/bin now dev 8, ino 12, same mode and owner   -> the kept answer
//   /srv/dos renamed away and another put in its place    -> ino 40: mapped anew
//   chmod 000 /srv/dos/bin                                -> mode differs: mapped anew
map_result look_up(const char *dosname, size_t hostlen, const drive_map &drives, char *host,
                   size_t size, const host_dir &dir, const change_watch &w,
                   unsigned char **note);

// Forgets every kept answer and stops every watch.
void forget_answers(const change_watch &w);

}  // namespace dos
