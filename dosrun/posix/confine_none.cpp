// SPDX-License-Identifier: MIT
// Confinement of the DOS emulator on a POSIX host that has neither Landlock nor seccomp:
// none can be applied, and every call that needs it is told so.
#include "confine.h"

#include <cstdio>

namespace posix::confine {

bool add_runtime(plan &) { return true; }

bool check(result *r)
{
    r->applied = 0;
    r->abi = 0;
    snprintf(r->why, sizeof r->why, "this host has neither Landlock nor seccomp (Linux only)");
    return false;
}

bool apply(const plan &, result *r) { return check(r); }

}  // namespace posix::confine
