// SPDX-License-Identifier: MIT
// The POSIX backend's files: DOS names mapped onto host files, the area list file and its
// stamp for the change check (platform/common/listcheck.h), the board lock and find-first.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "searchcache.h"
#include "backend.h"
#include "platform.h"
#include "listcheck.h"
#include "syscalls.h"
#include "watch.h"

namespace posix {

using os::path_size;

// Absence is an answer; any other failure (no permission, no descriptor left, an I/O error)
// means the place could not be searched.
static bool absent(int e) { return e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG; }

// The directory questions, with ctx the lookup_failure that takes the reason a question
// went unanswered.
static dos::answer unanswered(void *ctx, int e, const char *what, const char *host)
{
    lookup_failure *f = (lookup_failure *)ctx;
    if (f) {
        f->err = e;
        snprintf(f->why, sizeof f->why, "%s %s: %s", what, host, strerror(e));
    }
    return dos::answer::unknown;
}

static dos::answer host_exists(const char *host, void *ctx)
{
    struct stat st;
    if (stat(host, &st) == 0) return dos::answer::yes;
    if (absent(errno)) return dos::answer::no;
    return unanswered(ctx, errno, "cannot look up", host);
}

static dos::answer host_list(const char *host, void (*fn)(const char *, void *), void *arg,
                             void *ctx)
{
    DIR *d = opendir(host);
    if (!d) {
        if (absent(errno)) return dos::answer::no;
        return unanswered(ctx, errno, "cannot read the directory", host);
    }
    while (struct dirent *e = readdir(d)) fn(e->d_name, arg);
    closedir(d);
    return dos::answer::yes;
}

static bool host_identity(const char *dir, dos::dir_identity *id)
{
    struct stat st;
    if (stat(dir, &st) != 0) return false;
    *id = {(unsigned long long)st.st_dev, (unsigned long long)st.st_ino, (unsigned)st.st_mode,
           (unsigned)st.st_uid, (unsigned)st.st_gid};
    return true;
}

// Each directory on the way and the path itself, one lstat each.
//   /srv/bbsbin/x with /srv/bbsbin a link -> yes    bin/x, no link -> no
static bool host_linked(const char *path)
{
    static char at[path_size];
    size_t n = strnlen(path, sizeof at);
    if (n >= sizeof at) return true;  // cannot be told: taken as linked
    memcpy(at, path, n + 1);
    for (size_t i = 1; i <= n; i++) {
        if (i < n && at[i] != '/') continue;
        char c = at[i];
        at[i] = 0;
        struct stat st;
        bool link = lstat(at, &st) == 0 && S_ISLNK(st.st_mode);
        at[i] = c;
        if (link) return true;
    }
    return false;
}

static dos::host_dir host_tree(lookup_failure *why) { return {host_exists, host_list, why}; }
static const dos::change_watch host_watch = {watch_dir, watch_changes, watch_drop,
                                             host_identity, host_linked};

dos::map_result look_up(const char *dosname, size_t hostlen, char *host, size_t size,
                        lookup_failure *why, unsigned char **note)
{
    return dos::look_up(dosname, hostlen, drives(), host, size, host_tree(why), host_watch,
                        note);
}

void forget_lookups() { dos::forget_answers(host_watch); }

}  // namespace posix

// ---- The list file's stamp ---------------------------------------------------------------

// A file's times are those of its last write and its last change, in nanoseconds. A time
// with no fraction of a second comes from a file system that keeps whole seconds: it is
// trusted once the clock's second is past the time's by more than stamp_slack, as a second
// write may come anywhere in the time's second. A time with a fraction is trusted a few
// ticks of the kernel's coarse clock after it, fine_slack.
//   10:00:05.000 -> trusted from 10:00:08.000 on    10:00:05.250 -> after 10:00:05.270
constexpr int64_t ns_per_second = 1000000000;
constexpr int64_t stamp_slack = 2;
constexpr int64_t fine_slack = 20000000;

static readlog::stamp_time time_of(const struct timespec &t)
{
    return {(int64_t)t.tv_sec * ns_per_second + t.tv_nsec,
            t.tv_nsec == 0 ? (stamp_slack + 1) * ns_per_second - 1 : fine_slack};
}

// The size and times of the open file, with the clock read before them.
bool readlog::stamp_of(int h, stamp *s)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct stat st;
    if (fstat(h, &st) != 0) return false;
    s->size = st.st_size;
    s->clock = (int64_t)now.tv_sec * ns_per_second + now.tv_nsec;
    s->time[0] = time_of(st.st_mtim);
    s->time[1] = time_of(st.st_ctim);
    return true;
}

long readlog::read_at(int h, int64_t at, char *buf, size_t n)
{
    for (;;) {
        ssize_t r = pread(h, buf, n, (off_t)at);
        if (r >= 0 || errno != EINTR) return (long)r;
    }
}

namespace os {

using namespace posix;

// ---- The area list file ------------------------------------------------------------------

// A file that shows no size at open (a generated one: procfs) is read to where its reads
// end, unchecked: its size means nothing to compare with.
bool open_file(const dos_name &name, int *handle)
{
    static char host[path_size];
    if (dos::map_name(name.text, name.hostlen, drives(), host, sizeof host, host_tree(nullptr)) !=
        dos::map_result::found)
        return false;
    int h = open(host, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (h < 0) return false;
    struct stat st;
    if (fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(h);
        return false;
    }
    fcntl(h, F_SETFL, fcntl(h, F_GETFL) & ~O_NONBLOCK);
    if (!readlog::opened(h, st.st_size > 0)) {
        close(h);
        return false;
    }
    *handle = h;
    return true;
}

bool read_file(int h, char *buf, size_t n, size_t *got)
{
    *got = 0;
    for (;;) {
        ssize_t r = sys().read(h, buf, n);
        if (r > 0) {
            readlog::took(h, buf, (size_t)r);
            *got = (size_t)r;
            return true;
        }
        if (r == 0) return readlog::whole(h);
        if (errno != EINTR) return false;
    }
}

void close_file(int h)
{
    readlog::closed(h);
    close(h);
}

// ---- The board lock ----------------------------------------------------------------------

static int lock_fd = -1;  // open for the rest of the run: closing it would drop the lock

// What to change when the lock's directory cannot be had for a reason of this machine's:
//   EACCES (a directory the user may search but not read, chmod 711) -> read permission
//   EMFILE (no descriptor left)                                      -> ulimit -n
static const char *lock_fix(int e)
{
    switch (e) {
    case EACCES:
    case EPERM: return "give the sweep's user read permission on the base directory";
    case EMFILE: return "raise the limit of open files (ulimit -n)";
    case ENFILE: return "the system's table of open files is full: start the sweep again "
                        "when fewer files are open";
    case ENOMEM: return "start the sweep again when more memory is free";
    case ENOENT:
    case ENOTDIR: return "set VORIZA to the board's base directory";
    default: return "check the base directory and the file system it is on";
    }
}

// Only a file system that cannot lock lets a live run go on without the lock; any other
// failure (the directory cannot be found or opened, no descriptor left) ends it.
lock_result lock_board(const dos_name &name, char *err, size_t errsize)
{
    static char host[path_size];
    static lookup_failure why;
    err[0] = 0;
    dos::map_result m =
        dos::map_name(name.text, name.hostlen, drives(), host, sizeof host, host_tree(&why));
    if (m != dos::map_result::found) {
        if (m == dos::map_result::unanswered)
            snprintf(err, errsize, "%s; %s", why.why,
                     why.err == EACCES ? "give the sweep's user search permission on the "
                                         "directories on the way"
                                       : lock_fix(why.err));
        else
            snprintf(err, errsize, "cannot find %s: no such directory; %s", name.text,
                     lock_fix(ENOENT));
        return lock_result::failed;
    }
    int fd = open(host, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        int e = errno;
        snprintf(err, errsize, "cannot open %s: %s; %s", host, strerror(e), lock_fix(e));
        return lock_result::failed;
    }
    int r;
    do r = sys().flock(fd, LOCK_EX | LOCK_NB);
    while (r < 0 && errno == EINTR);
    if (r == 0) {
        lock_fd = fd;
        return lock_result::held;
    }
    int e = errno;
    close(fd);
    if (e == EWOULDBLOCK) return lock_result::busy;
    if (e == ENOLCK || e == EOPNOTSUPP) {
        snprintf(err, errsize, "cannot lock %s: %s", host, strerror(e));
        return lock_result::unsupported;
    }
    snprintf(err, errsize, "cannot lock %s: %s; %s", host, strerror(e), lock_fix(e));
    return lock_result::failed;
}

// ---- Find-first --------------------------------------------------------------------------

bool find_first(const dos_name &name, found_file *where, char *err, size_t errsize)
{
    static lookup_failure why;
    unsigned char *note = nullptr;
    err[0] = 0;
    where->where[0] = 0;
    where->kept = nullptr;
    dos::map_result r = posix::look_up(name.text, name.hostlen, where->where,
                                       sizeof where->where, &why, &note);
    if (r == dos::map_result::unanswered) snprintf(err, errsize, "%s", why.why);
    if (r != dos::map_result::found) return false;
    where->kept = note;
    return true;
}

void search_anew() { posix::forget_lookups(); }

}  // namespace os

