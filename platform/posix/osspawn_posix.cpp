// SPDX-License-Identifier: MIT
// Starting a program by posix_spawn, for hosts without vfork: the signals to reset become
// the spawn attributes' default set, and the child's mask is emptied.
#include <spawn.h>

#include "osspawn.h"

int posix::start_child(pid_t *pid, const char *path, char *const argv[], char *const envp[],
                       const int *resetsigs, int nreset, const sigset_t *ignored_at_start)
{
    // Signals ignored at the start are still ignored here, and exec keeps them so.
    sigset_t dfl, none;
    sigemptyset(&dfl);
    sigemptyset(&none);
    for (int i = 0; i < nreset; i++)
        if (sigismember(ignored_at_start, resetsigs[i]) != 1) sigaddset(&dfl, resetsigs[i]);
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
