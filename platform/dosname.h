// Mapping of DOS-style names (drive, backslashes, any letter case) onto the host's files.
// Host-independent: the backend supplies the two directory questions it asks.
#pragma once

#include <cstddef>

// What the mapping may ask the host about its files. A question the host cannot answer
// (no permission, no descriptor left, an I/O error) is answered 1; the backend keeps the
// reason.
struct DOSDIR {
    // -1 when the host path names an existing entry of any kind, 0 when not, 1 when it
    // cannot be told.
    int (*exists)(const char *host, void *ctx);
    // Calls fn once for every entry name of the host directory and returns -1; 0 when there
    // is no such directory, 1 when it cannot be read.
    int (*list)(const char *host, void (*fn)(const char *name, void *arg), void *arg,
                void *ctx);
    void *ctx;
};

// Maps a DOS name to a host path in host[size]. The first hostlen bytes of the name came
// from the host in its own spelling (a working directory, a host PATH entry, a base
// directory in host form); the rest is DOS text. Returns -1 when every component was
// found; 0 when the drive is not C:, a component does not exist, or the path does not
// fit; 1 when a directory on the way could not be searched (host then holds the path
// whose question went unanswered).
int DOSMAP(const char *dosname, size_t hostlen, char *host, size_t size, const DOSDIR *dir);
