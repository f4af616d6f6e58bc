// SPDX-License-Identifier: MIT
// The POSIX backend's current drive and directory: the drive of the map that holds the
// working directory, and the working directory below that drive's root.
#include <unistd.h>

#include <cstring>

#include "backend.h"
#include "drivemap.h"
#include "platform.h"

namespace os {

namespace {

char cwd[path_size];

}  // namespace

// The working directory may have moved since the last look: the kept search answers, which
// took it for where it was, are forgotten when what the map makes of it changed.
int current_drive()
{
    if (posix::working_dir_moved()) posix::forget_lookups();
    const dos::drive_map &m = posix::drives();
    return m.working ? m.current : no_drive;
}

// The working directory below the root of the drive that holds it, in the host's own
// spelling (a backslash in it is part of a name, as the mapping reads host-spelled bytes);
// the root of every other drive. With the drive map C=/srv/dos and the working directory
// /srv/dos/bbs/Mail: C: -> bbs/Mail, D: -> (empty). With the working directory /home/w on
// no drive: no_drive -> /home/w.
bool current_dir(int drive, char *buf, size_t size)
{
    int current = current_drive();
    if (drive == no_drive) {
        if (current != no_drive || !getcwd(cwd, sizeof cwd)) return false;
        size_t n = strlen(cwd);
        if (n >= size) return false;
        memcpy(buf, cwd, n + 1);
        return true;
    }
    const dos::drive_map &m = posix::drives();
    if (drive < 0 || drive >= dos::drive_count || !m.root[drive] || size == 0) return false;
    if (drive != current) {
        buf[0] = 0;
        return true;
    }
    const char *root = m.root[drive];
    if (!getcwd(cwd, sizeof cwd) || !dos::holds(root, cwd)) return false;
    const char *below = cwd + strlen(root);
    while (*below == '/') below++;
    size_t n = strlen(below);
    if (n >= size) return false;
    memcpy(buf, below, n + 1);
    return true;
}

}  // namespace os
