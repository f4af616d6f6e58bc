// SPDX-License-Identifier: MIT
// The POSIX backend's drives: the drive map the operator gives in MSGSWEEP_DRIVES (the same
// setting the DOSBox runner reads), and the current drive and directory it makes of the
// working directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ascii.h"
#include "backend.h"
#include "platform.h"

namespace posix {

namespace {

using os::path_size;

// The drives' host directories, as physical paths (no symbolic link, no "." or "..").
char root_text[dos::drive_count][path_size];
char given[path_size];  // one entry's host directory, as written
char cwd[path_size];

dos::drive_map map = dos::whole_tree_as_c();
int current = 2;  // the drive that holds the working directory, or os::no_drive
bool given_map;   // MSGSWEEP_DRIVES gave the map
int order[dos::drive_count];  // the drives in the order given
int count;
char seen[path_size];  // the working directory the current drive was found for

// The drive whose directory is the longest that holds the working directory (of two with
// the same directory, the one given first), or os::no_drive. order lists the drives as
// given.
int holding_drive()
{
    if (!getcwd(cwd, sizeof cwd)) return os::no_drive;
    int best = os::no_drive;
    size_t bestlen = 0;
    for (int i = 0; i < count; i++) {
        const char *root = map.root[order[i]];
        size_t n = strlen(root);
        if (holds(root, cwd) && (best == os::no_drive || n > bestlen)) {
            best = order[i];
            bestlen = n;
        }
    }
    return best;
}

// How many directories the path p lies below the directory root that holds it.
//   /srv/dos, /srv/dos/bbs/Mail -> 2    /srv/dos, /srv/dos -> 0    /, /home/w -> 2
int depth_below(const char *root, const char *p)
{
    size_t n = strlen(root);
    const char *s = p + (n == 1 ? 0 : n);
    int depth = 0;
    for (; *s; s++)
        if (*s == '/' && s[1] && s[1] != '/') depth++;
    return depth;
}

// Finds the drive that holds the working directory (in cwd), and what the map makes of it.
// With the working directory on no drive, names without a drive letter are on C:, or on
// the first drive of the map when it has no C:, and that drive's current directory is its
// root (where the DOSBox runner starts a DOS program then).
void place_working_directory()
{
    current = holding_drive();
    int fallback = 2;
    for (int d = 0; d < dos::drive_count && !map.root[2]; d++)
        if (map.root[d]) {
            fallback = d;
            break;
        }
    map.current = current != os::no_drive ? current : fallback;
    map.working = current != os::no_drive;
    map.depth = map.working ? depth_below(map.root[current], cwd) : dos::any_depth;
    memcpy(seen, cwd, sizeof seen);
}

}  // namespace

bool holds(const char *root, const char *p)
{
    size_t n = strlen(root);
    if (n == 1 && root[0] == '/') return true;
    return strncmp(root, p, n) == 0 && (p[n] == 0 || p[n] == '/');
}

const dos::drive_map &drives() { return map; }

bool map_given() { return given_map; }

// The value is a list of LETTER=hostdir entries separated by semicolons; empty entries are
// passed over. Each letter is one of A to Y, in either case, given once (Z: is the
// emulator's own); each host directory is an absolute path of an existing directory, and
// stands in the map as its physical path.
//   C=/srv/dos;D=/srv/cd  -> C: /srv/dos, D: /srv/cd
//   (unset or empty)      -> C: /
//   c=/srv/dos;           -> C: /srv/dos
//   C=srv  Z=/x  C=/a;C=/b  CC=/x  /x  ;  -> refused
bool read_drives(const char *value, char *err, size_t errsize)
{
    static const char name[] = "MSGSWEEP_DRIVES";
    map = dos::whole_tree_as_c();
    current = 2;
    given_map = false;
    count = 0;
    forget_lookups();
    if (!value || !*value) return true;
    dos::drive_map m{};
    int given_order[dos::drive_count];
    int n_given = 0;
    for (const char *p = value;; p++) {
        size_t n = strcspn(p, ";");
        const char *eq = (const char *)memchr(p, '=', n);
        int e = (int)n;
        if (n == 0) {
            // an empty entry
        } else if (!eq) {
            snprintf(err, errsize, "%s: '%.*s' is not LETTER=hostdir", name, e, p);
            return false;
        } else if (eq != p + 1 || ascii::to_upper((unsigned char)*p) < 'A' ||
                   ascii::to_upper((unsigned char)*p) > 'Y') {
            snprintf(err, errsize, "%s: '%.*s': the drive is a letter from A to Y", name, e, p);
            return false;
        } else if (eq[1] != '/') {
            snprintf(err, errsize, "%s: '%.*s': the host directory must be absolute", name,
                     e, p);
            return false;
        } else {
            int d = ascii::to_upper((unsigned char)*p) - 'A';
            size_t dn = n - 2;
            struct stat st;
            if (m.root[d]) {
                snprintf(err, errsize, "%s: drive %c: given twice", name, 'A' + d);
                return false;
            }
            if (dn >= sizeof given) {
                snprintf(err, errsize, "%s: drive %c: the host directory is too long", name,
                         'A' + d);
                return false;
            }
            memcpy(given, eq + 1, dn);
            given[dn] = 0;
            int why = 0;
            if (!realpath(given, root_text[d]) || stat(root_text[d], &st) != 0)
                why = errno;
            else if (!S_ISDIR(st.st_mode))
                why = ENOTDIR;
            if (why) {
                snprintf(err, errsize, "%s: drive %c: %s is no directory (%s)", name, 'A' + d,
                         given, strerror(why));
                return false;
            }
            m.root[d] = root_text[d];
            given_order[n_given++] = d;
        }
        p += n;
        if (!*p) break;
    }
    if (n_given == 0) {
        snprintf(err, errsize, "%s: no drive is given", name);
        return false;
    }
    map = m;
    memcpy(order, given_order, sizeof order);
    count = n_given;
    given_map = true;
    place_working_directory();
    return true;
}

}  // namespace posix

namespace os {

// A drive-relative entry of PATH such as D:BIN is one entry where D: is a drive of the map,
// and two where it is not: the operator is told of the first such split.
bool read_settings(char *err, size_t errsize)
{
    err[0] = 0;
    if (!posix::read_drives(get_env("MSGSWEEP_DRIVES"), err, errsize)) return false;
    posix::path_split(err, errsize);
    return true;
}

// The working directory may have moved since the last look (renamed on the way, onto
// another drive or off every drive): the drive that holds it is found again whenever its
// name changed, and the kept answers, which took it for the old one, are forgotten then.
int current_drive()
{
    using namespace posix;
    if (!given_map) return current;
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    if (strcmp(cwd, seen) != 0) {
        dos::drive_map before = map;
        place_working_directory();
        if (before.current != map.current || before.working != map.working ||
            before.depth != map.depth)
            forget_lookups();
    }
    return current;
}

// The working directory below the root of the drive that holds it, in the host's own
// spelling (a backslash in it is part of a name, as the mapping reads host-spelled bytes);
// the root of every other drive. With the drive map C=/srv/dos and the working directory
// /srv/dos/bbs/Mail: C: -> bbs/Mail, D: -> (empty). With the working directory /home/w on
// no drive: no_drive -> /home/w.
bool current_dir(int drive, char *buf, size_t size)
{
    using posix::cwd;
    if (drive == no_drive) {
        if (posix::current != no_drive || !getcwd(cwd, sizeof cwd)) return false;
        size_t n = strlen(cwd);
        if (n >= size) return false;
        memcpy(buf, cwd, n + 1);
        return true;
    }
    const dos::drive_map &m = posix::drives();
    if (drive < 0 || drive >= dos::drive_count || !m.root[drive] || size == 0) return false;
    if (drive != posix::current) {
        buf[0] = 0;
        return true;
    }
    const char *root = m.root[drive];
    if (!getcwd(cwd, sizeof cwd) || !posix::holds(root, cwd)) return false;
    const char *below = cwd + strlen(root);
    while (*below == '/') below++;
    size_t n = strlen(below);
    if (n >= size) return false;
    memcpy(buf, below, n + 1);
    return true;
}

}  // namespace os
