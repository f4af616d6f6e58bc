// SPDX-License-Identifier: MIT
// msgsweep's run of a DOS area processor it found: one call in the DOS session (dosrun/),
// with the terminal handed over as for any child, and DOS's end kinds as the sweep's.
#include <cstdio>
#include <cstdlib>

#include "backend.h"
#include "session.h"
#include "sessionend.h"
#include "watch.h"

namespace posix {

bool run_dos_program(const os::program &p, const char *host, char *const *envp,
                     os::ending *end_info, char *err, size_t errsize)
{
    static char why[1024];
    if (!drives_given()) {
        snprintf(err, errsize, "cannot run %s: it is a DOS program, which runs under DOSBox only "
                 "with a drive map: set MSGSWEEP_DRIVES (without it, drive C: would be the whole "
                 "host tree)", host);
        return false;
    }
    dosrun::call c{host, p.tail, envp, &session_tree()};
    dosrun::outcome o{};
    bool ok = false;
    if (child_starting()) ok = dosrun::run(c, drives(), &o, why, sizeof why);
    else snprintf(why, sizeof why, "the sweep is ending");
    watch_again();  // whatever the program changed is seen at the next call and search
    child_ended();
    if (!ok) {
        snprintf(err, errsize, "cannot run %s under DOSBox: %s", host, why);
        return false;
    }
    os::session_ending(o.end, end_info);
    return true;
}

}  // namespace posix
