// SPDX-License-Identifier: MIT
// The start of child programs on hosts whose cheapest way is vfork.
#include "osspawn.h"

int posix::start_child(pid_t *pid, const char *path, char *const argv[], char *const envp[],
                       const int *handled, int nhandled)
{
    return start_by_vfork(pid, path, argv, envp, handled, nhandled);
}
