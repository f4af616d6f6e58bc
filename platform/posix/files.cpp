// SPDX-License-Identifier: MIT
// The POSIX backend's files: DOS names mapped onto host files, the area list file read
// with a check that it has not changed under the reader, the board lock and find-first.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "answers.h"
#include "backend.h"
#include "platform.h"
#include "readhash.h"
#include "syscalls.h"
#include "watch.h"

namespace posix {

using os::path_size;

// Why the last directory question went unanswered, for the search's failure line.
static char find_why[path_size + 64];
static int find_errno;  // and its errno value

// Absence is an answer; any other failure (no permission, no descriptor left, an I/O error)
// means the place could not be searched.
static bool absent(int e) { return e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG; }

static dos::answer host_exists(const char *host, void *)
{
    struct stat st;
    if (stat(host, &st) == 0) return dos::answer::yes;
    if (absent(errno)) return dos::answer::no;
    find_errno = errno;
    snprintf(find_why, sizeof find_why, "cannot look up %s: %s", host, strerror(errno));
    return dos::answer::unknown;
}

static dos::answer host_list(const char *host, void (*fn)(const char *, void *), void *arg,
                             void *)
{
    DIR *d = opendir(host);
    if (!d) {
        if (absent(errno)) return dos::answer::no;
        find_errno = errno;
        snprintf(find_why, sizeof find_why, "cannot read the directory %s: %s", host,
                 strerror(errno));
        return dos::answer::unknown;
    }
    while (struct dirent *e = readdir(d)) fn(e->d_name, arg);
    closedir(d);
    return dos::answer::yes;
}

static const dos::host_dir host_tree = {host_exists, host_list, nullptr};
static const dos::change_watch host_watch = {watch_dir, watch_changes, watch_drop};

const char *lookup_failure() { return find_why; }

dos::map_result look_up(const char *dosname, size_t hostlen, char *host, size_t size)
{
    return dos::look_up(dosname, hostlen, drives(), host, size, host_tree, host_watch);
}

void forget_lookups() { dos::forget_answers(host_watch); }

}  // namespace posix

namespace os {

using namespace posix;

// What has been read of an open file, so that a later look can tell whether the file still
// holds it. Keeping the bytes themselves would take as much room as the file; a running
// 64-bit FNV-1a hash of them takes eight bytes, and re-reading the same stretch and hashing
// it again answers the question. The re-read is made only when the file shows a sign of a
// write: its size or its change or modification time differs from when it was last found
// unchanged. A second write within the same tick of the file times as the first leaves
// them as they were, so a stamp is trusted only once the clock, read before the stamp was
// taken, had passed that tick: a tick of the kernel's coarse clock on a file system with
// fine times, stamp_slack seconds on one that keeps whole seconds.
constexpr int read_slots = 8;
constexpr long stamp_slack = 2;
constexpr long fine_slack = 20000000;  // nanoseconds: a few ticks of the coarse clock

struct read_log {
    bool open;
    int h;
    bool sized;          // the host reported a size at open: 0 for generated files (procfs)
    uint64_t hash;      // of every byte read so far
    off_t count;        // bytes read so far
    bool settled;       // the stamp below can be trusted to show a write
    struct stat stamp;  // when the file was last found unchanged
};

static read_log read_logs[read_slots];
static char check_buf[4096];

static read_log *log_of(int h)
{
    for (read_log &r : read_logs)
        if (r.open && r.h == h) return &r;
    return nullptr;
}

static bool same_stamp(const struct stat *a, const struct stat *b)
{
    return a->st_size == b->st_size && a->st_mtim.tv_sec == b->st_mtim.tv_sec &&
           a->st_mtim.tv_nsec == b->st_mtim.tv_nsec && a->st_ctim.tv_sec == b->st_ctim.tv_sec &&
           a->st_ctim.tv_nsec == b->st_ctim.tv_nsec;
}

static struct timespec clock_now()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Has the clock passed the tick of time stamp t (by the slack of its file system)?
static bool tick_passed(const struct timespec &now, const struct timespec &t)
{
    if (t.tv_nsec == 0) return now.tv_sec > t.tv_sec + stamp_slack;
    long long ns = (long long)(now.tv_sec - t.tv_sec) * 1000000000LL + (now.tv_nsec - t.tv_nsec);
    return ns > fine_slack;
}

// Takes st as the file's stamp, with the clock as it was read before st was taken.
static void take_stamp(read_log *r, const struct stat *st, const struct timespec &before)
{
    r->stamp = *st;
    r->settled = tick_passed(before, st->st_mtim) && tick_passed(before, st->st_ctim);
}

bool open_file(const char *dosname, size_t hostlen, int *handle)
{
    static char host[path_size];
    if (dos::map_name(dosname, hostlen, drives(), host, sizeof host, host_tree) !=
        dos::map_result::found)
        return false;
    read_log *r = nullptr;
    for (read_log &l : read_logs)
        if (!l.open) r = &l;
    if (!r) return false;
    int h = open(host, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (h < 0) return false;
    struct timespec before = clock_now();
    struct stat st;
    if (fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(h);
        return false;
    }
    fcntl(h, F_SETFL, fcntl(h, F_GETFL) & ~O_NONBLOCK);
    r->open = true;
    r->h = h;
    r->sized = st.st_size > 0;
    r->hash = dos::read_hash_start;
    r->count = 0;
    take_stamp(r, &st, before);
    *handle = h;
    return true;
}

// The end of a file that has become shorter than what was read of it is a read error:
// the text just before the end may be a line cut in two. A file that reported no size at
// open (a generated one) is read to where its reads end.
bool read_file(int h, char *buf, size_t n, size_t *got)
{
    read_log *log = log_of(h);
    *got = 0;
    for (;;) {
        ssize_t r = sys().read(h, buf, n);
        if (r > 0) {
            if (log) {
                log->hash = dos::read_hash(log->hash, buf, (size_t)r);
                log->count += r;
            }
            *got = (size_t)r;
            return true;
        }
        if (r == 0) {
            struct stat st;
            off_t at = lseek(h, 0, SEEK_CUR);
            if (log && !log->sized) return true;
            return !(fstat(h, &st) == 0 && at >= 0 && st.st_size < at);
        }
        if (errno != EINTR) return false;
    }
}

bool file_changed(int h)
{
    read_log *log = log_of(h);
    if (!log || !log->sized) return false;
    struct timespec before = clock_now();
    struct stat st;
    if (fstat(h, &st) != 0) return true;
    if (log->settled && same_stamp(&st, &log->stamp)) return false;
    if (st.st_size < log->count) return true;
    uint64_t v = dos::read_hash_start;
    off_t at = 0;
    while (at < log->count) {
        size_t want = sizeof check_buf;
        if ((off_t)want > log->count - at) want = (size_t)(log->count - at);
        ssize_t r = pread(h, check_buf, want, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return true;
        v = dos::read_hash(v, check_buf, (size_t)r);
        at += r;
    }
    if (v != log->hash) return true;
    take_stamp(log, &st, before);
    return false;
}

void close_file(int h)
{
    if (read_log *log = log_of(h)) log->open = false;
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
lock_result lock_board(const char *dosname, size_t hostlen, char *err, size_t errsize)
{
    static char host[path_size];
    err[0] = 0;
    dos::map_result m = dos::map_name(dosname, hostlen, drives(), host, sizeof host, host_tree);
    if (m != dos::map_result::found) {
        if (m == dos::map_result::unanswered)
            snprintf(err, errsize, "%s; %s", find_why,
                     find_errno == EACCES ? "give the sweep's user search permission on the "
                                            "directories on the way"
                                          : lock_fix(find_errno));
        else
            snprintf(err, errsize, "cannot find %s: no such directory; %s", dosname,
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

bool find_first(const char *dosname, size_t hostlen, char *err, size_t errsize)
{
    static char host[path_size];
    err[0] = 0;
    dos::map_result r = posix::look_up(dosname, hostlen, host, sizeof host);
    if (r == dos::map_result::unanswered) snprintf(err, errsize, "%s", find_why);
    return r == dos::map_result::found;
}

}  // namespace os

