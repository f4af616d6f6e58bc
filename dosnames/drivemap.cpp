// SPDX-License-Identifier: MIT
// The DOS drives of a POSIX host: the drive map of MSGSWEEP_DRIVES with the drive of the
// working directory, and the naming's directory questions asked of the host's own tree.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ascii.h"
#include "drivemap.h"
#include "platform.h"

namespace posix {

namespace {

using os::path_size;

// The drives' host directories, as physical paths (no symbolic link, no "." or "..").
char root_text[dos::drive_count][path_size];
char given[path_size];  // one entry's host directory, as written
char cwd[path_size];  // the working directory, as the map was read

dos::drive_map map = dos::whole_tree_as_c();
bool given_map;
char seen[path_size];  // the working directory the current drive was found for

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
    int current = dos::holding_drive(map, cwd);
    int fallback = 2;
    for (int d = 0; d < dos::drive_count && !map.root[2]; d++)
        if (map.root[d]) {
            fallback = d;
            break;
        }
    map.current = current >= 0 ? current : fallback;
    map.working = current >= 0;
    map.depth = map.working ? depth_below(map.root[current], cwd) : dos::any_depth;
    memcpy(seen, cwd, sizeof seen);
}

}  // namespace

const dos::drive_map &drives() { return map; }

bool drives_given() { return given_map; }

// The working directory may have moved since the map was read or last looked at (renamed
// on the way, onto another drive or off every drive): its drive is found again whenever its
// name changed.
bool working_dir_moved()
{
    if (!given_map) return false;
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    if (strcmp(cwd, seen) == 0) return false;
    dos::drive_map before = map;
    place_working_directory();
    return before.current != map.current || before.working != map.working ||
           before.depth != map.depth;
}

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
    given_map = false;
    if (!value || !*value) return true;
    dos::drive_map m{};
    int count = 0;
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
            m.rank[d] = (unsigned char)count++;
        }
        p += n;
        if (!*p) break;
    }
    if (count == 0) {
        snprintf(err, errsize, "%s: no drive is given", name);
        return false;
    }
    map = m;
    given_map = true;
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    place_working_directory();
    return true;
}

namespace {

dos::answer exists(const char *host, void *)
{
    struct stat st;
    if (lstat(host, &st) == 0) return dos::answer::yes;
    return errno == ENOENT || errno == ENOTDIR ? dos::answer::no : dos::answer::unknown;
}

dos::answer list(const char *host, void (*fn)(const char *name, void *arg), void *arg, void *)
{
    DIR *d = opendir(host);
    if (!d) return errno == ENOENT || errno == ENOTDIR ? dos::answer::no : dos::answer::unknown;
    while (struct dirent *e = readdir(d)) fn(e->d_name, arg);
    closedir(d);
    return dos::answer::yes;
}

const dos::host_dir plain{exists, list, nullptr};

}  // namespace

const dos::host_dir &plain_tree() { return plain; }

}  // namespace posix
