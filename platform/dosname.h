// Mapping of DOS-style names (drive, backslashes, any letter case) onto the host's files.
// Host-independent: the backend supplies the two directory questions it asks.
#pragma once

#include <cstddef>

// What the mapping may ask the host about its files.
struct DOSDIR {
    // -1 when the host path names an existing entry of any kind, 0 when not.
    int (*exists)(const char *host, void *ctx);
    // Calls fn once for every entry name of the host directory; 0 when it cannot be read.
    int (*list)(const char *host, void (*fn)(const char *name, void *arg), void *arg,
                void *ctx);
    void *ctx;
};

// Maps a DOS name to a host path in host[size]. Returns -1 when every component was found,
// 0 when the drive is not C:, a component does not exist, or the path does not fit.
int DOSMAP(const char *dosname, char *host, size_t size, const DOSDIR *dir);
