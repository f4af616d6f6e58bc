// SPDX-License-Identifier: MIT
// The POSIX backend's environment, search list, clock, standard descriptors, and whether
// standard error is the journal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ascii.h"
#include "backend.h"
#include "caltime.h"
#include "platform.h"
#include "settings.h"

extern char **environ;

namespace os {

// ---- Host settings -----------------------------------------------------------------------

// Every setting of the host is read here, once: the drive map, and the DOS session's
// settings, which a bad value refuses whether or not a DOS program is ever run (the
// emulator itself is looked for at the first DOS call). A drive-relative entry of PATH such
// as D:BIN is one entry where D: is a drive of the map, and two where it is not: the
// operator is told of the first such split.
bool read_settings(char *err, size_t errsize)
{
    err[0] = 0;
    bool ok = posix::read_drives(get_env("MSGSWEEP_DRIVES"), err, errsize);
    posix::forget_lookups();
    if (!ok || !dosrun::read_emulator_settings(err, errsize)) return false;
    posix::path_split(err, errsize);
    return true;
}

// ---- Environment -------------------------------------------------------------------------

const char *get_env(const char *name) { return getenv(name); }

const char *env_next(size_t *pos)
{
    if (!environ || !environ[*pos]) return nullptr;
    return environ[(*pos)++];
}

// ---- Diagnostics -------------------------------------------------------------------------

// JOURNAL_STREAM is inherited by whatever a service starts, also by a program whose standard
// error was redirected on the way: only the very stream it names is the journal.
//   "8:4711" with standard error on device 8, inode 4711 -> true
//   "8:4711" with standard error a file or a terminal -> false    "8" "8:x" "" -> false
bool stderr_journal()
{
    const char *v = getenv("JOURNAL_STREAM");
    if (!v || *v < '0' || *v > '9') return false;
    char *end;
    errno = 0;
    unsigned long long dev = strtoull(v, &end, 10);
    if (*end != ':' || end[1] < '0' || end[1] > '9' || errno) return false;
    unsigned long long ino = strtoull(end + 1, &end, 10);
    if (*end || errno) return false;
    struct stat st;
    if (fstat(STDERR_FILENO, &st) != 0) return false;
    return (unsigned long long)st.st_dev == dev && (unsigned long long)st.st_ino == ino;
}

// A name in DOS form that was not found: without a drive map, C: was the whole host tree,
// which is seldom where a board moved from DOS lies.
//   MSGSWEEP_DRIVES unset, "C:\BBS\DUZOVE.BBS" -> "MSGSWEEP_DRIVES is not set, so ..."
//   MSGSWEEP_DRIVES=C=/srv/dos, or "/srv/bbs\DUZOVE.BBS" (hostlen 8) -> ""
//   "/srv/bbs\\DUZOVE.BBS" (hostlen 0: a host path ended by a backslash, on no drive) -> ""
void missing_note(const dos_name &name, char *buf, size_t size)
{
    if (!size) return;
    buf[0] = 0;
    const char *map = getenv("MSGSWEEP_DRIVES");
    const char *t = name.text;
    bool lettered = ascii::to_upper((unsigned char)t[0]) >= 'A' &&
                    ascii::to_upper((unsigned char)t[0]) <= 'Z' && t[1] == ':';
    if (name.hostlen || !lettered || (map && *map)) return;
    snprintf(buf, size, "MSGSWEEP_DRIVES is not set, so drive C: is the host's root "
                        "directory /: set it to the host directory of each DOS drive of the "
                        "board (C=/srv/dos)");
}

}  // namespace os

namespace posix {

// The length of the PATH entry at p, up to the colon that ends it. A one-letter entry is
// the drive of a DOS-form entry and takes the next entry with it when that begins with a
// backslash (D:\BIN) or when the letter names a drive of the map (D:BIN, D:/bin, and D:
// before an empty entry); else the two stay two, and *split says so.
size_t entry_length(const char *p, bool *split)
{
    size_t n = strcspn(p, ":");
    *split = false;
    int letter = ascii::to_upper((unsigned char)p[0]);
    if (n != 1 || letter < 'A' || letter > 'Z' || p[1] != ':') return n;
    if (p[2] == '\\' || drives().root[letter - 'A']) return n + 1 + strcspn(p + 2, ":");
    *split = true;
    return n;
}

bool path_split(char *note, size_t size)
{
    const char *p = getenv("PATH");
    if (size) note[0] = 0;
    for (; p && *p; p++) {
        bool split;
        size_t n = entry_length(p, &split);
        if (split) {
            // The second is the working directory when it is empty; a long one is shown by
            // its start.
            constexpr size_t shown = 64;
            size_t e = strcspn(p + 2, ":");
            const char *more = e > shown ? "..." : "";
            int en = (int)(e > shown ? shown : e);
            snprintf(note, size,
                     "PATH: %c:%.*s%s is taken as two entries, %c and %.*s%s (there is no drive "
                     "%c:)",
                     p[0], en, p + 2, more, p[0], e ? en : 1, e ? p + 2 : ".", more,
                     ascii::to_upper((unsigned char)p[0]));
            return true;
        }
        p += n;
        if (!*p) break;
    }
    return false;
}

}  // namespace posix

namespace os {

// Each entry of the colon-separated PATH becomes one DOS entry, in the same order; an
// empty entry (the working directory) becomes ".". A DOS-form entry with a drive letter
// holds the colon itself: a one-letter entry is taken back together with the entry after
// it (see entry_length). An entry holding a semicolon cannot be written in DOS form and is
// left out rather than split in two. With C: the only drive:
//   /usr/local/bin:/usr/bin  -> /usr/local/bin;/usr/bin
//   bin::/opt/x              -> bin;.;/opt/x
//   C:\TOOLS:d:\BIN:/usr/bin -> C:\TOOLS;d:\BIN;/usr/bin
//   C:BIN:c:/usr/bin         -> C:BIN;c:/usr/bin     (drive C:)
//   D:BIN                    -> D;BIN                (two entries: there is no drive D:)
//   a;b                      -> none (no entry left)
path_list search_path(char *buf, size_t size)
{
    const char *p = getenv("PATH");
    size_t k = 0;
    if (size) buf[0] = 0;
    if (!p || !*p) return path_list::none;
    for (;;) {
        bool split;
        size_t n = posix::entry_length(p, &split);
        const char *e = n ? p : ".";
        size_t en = n ? n : 1;
        if (!memchr(e, ';', en)) {
            if (k + (k > 0) + en >= size) {
                if (size) buf[0] = 0;
                return path_list::too_long;
            }
            if (k > 0) buf[k++] = ';';
            memcpy(buf + k, e, en);
            k += en;
            buf[k] = 0;
        }
        if (!p[n]) break;
        p += n + 1;
    }
    return k > 0 ? path_list::found : path_list::none;
}

// ---- Clock -------------------------------------------------------------------------------

// os::now and os::local_time: platform/common/caltime.cpp.

// ---- Standard files ----------------------------------------------------------------------

// Descriptors 0, 1 and 2 in order: each one closed is opened on /dev/null, which, the ones
// below it being open, takes its number.
bool std_open(bool *out_closed)
{
    *out_closed = false;
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (fd == 1) *out_closed = true;
        int h = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (h < 0) return false;
        if (h != fd) {
            dup2(h, fd);
            close(h);
        }
    }
    return true;
}

}  // namespace os

// The host's own local time, for platform/common/caltime.cpp.
bool dos::host_localtime(time_t s, struct tm *tm) { return localtime_r(&s, tm) != nullptr; }
