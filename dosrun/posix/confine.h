// SPDX-License-Identifier: MIT
// Confinement of the DOS emulator on a Linux host: what it may reach, given as host data,
// applied to the emulator's own process just before it starts the emulator.
#pragma once

#include <cstddef>

namespace posix::confine {

constexpr int plan_most = 40;  // paths of each kind

// What the confined process may reach; every other file, every socket, every device and
// every terminal it is refused. Each list ends at its first nullptr.
struct plan {
    const char *run[plan_most];      // files and trees it may read and run
    const char *write[plan_most];    // trees it may read, write, create and remove in
    const char *devices[plan_most];  // device files it may read and write (no ioctl)
};

// The mechanisms that took effect.
enum : unsigned {
    landlock_files = 1,    // file access outside the plan refused (terminals, devices among them)
    landlock_net = 2,      // TCP bind and connect refused (Landlock ABI 4)
    landlock_scope = 4,    // abstract Unix sockets and signals outside the emulator (ABI 6)
    seccomp_filter = 8,    // sockets, terminal input injection, tracing, io_uring refused
};

struct result {
    unsigned applied;  // of the above
    int abi;           // the host's Landlock ABI, 0: none
    char why[256];     // what is missing, when apply or check fails
};

// Adds what the emulator needs to run to p: the libraries and the loader's cache, the time
// zones, and /dev/null, /dev/zero, /dev/urandom. False when the lists are full.
bool add_runtime(plan &p);

// Appends path to a list; false when it is full.
inline bool add(const char *(&list)[plan_most], const char *path)
{
    for (int i = 0; i < plan_most; i++) {
        if (!list[i]) {
            list[i] = path;
            return true;
        }
    }
    return false;
}

// Does the host give what apply needs (Landlock for files, a seccomp filter)? False with
// what is missing in r->why; r->abi and the mechanisms it would apply in r->applied.
bool check(result *r);

// Confines the calling process and all it starts, for good. False with what is missing or
// failed in r->why; then the process must not go on to start the emulator. No allocation
// but libseccomp's; meant for the child between fork and execve.
bool apply(const plan &p, result *r);

}  // namespace posix::confine
