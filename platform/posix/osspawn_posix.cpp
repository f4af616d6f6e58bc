// SPDX-License-Identifier: MIT
// Starting a program by posix_spawn, for hosts without vfork: the handled signals become
// the spawn attributes' default set, and the child's mask is emptied.
#include <spawn.h>

#include "osspawn.h"

int posix::start_child(pid_t *pid, const char *path, char *const argv[], char *const envp[],
                       const int *handled, int nhandled)
{
    sigset_t dfl, none;
    sigemptyset(&dfl);
    sigemptyset(&none);
    for (int i = 0; i < nhandled; i++) sigaddset(&dfl, handled[i]);
    posix_spawnattr_t attr;
    int rc = posix_spawnattr_init(&attr);
    if (rc != 0) return rc;
    posix_spawnattr_setsigdefault(&attr, &dfl);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    rc = posix_spawn(pid, path, nullptr, &attr, argv, envp);
    posix_spawnattr_destroy(&attr);
    return rc;
}
