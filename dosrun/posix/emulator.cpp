// SPDX-License-Identifier: MIT
// The DOS session's POSIX host: the private directory, the emulator under a supervisor that
// ends it however this process ends, and the wait for a file, woken by inotify.
#include "emuhost.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ascii.h"
#include "confine.h"

namespace dosrun::host {

namespace {

constexpr size_t path_size = 4096;
constexpr int slice_ms = 100;  // the longest wait between two looks at the clock
constexpr int end_grace_ms = 2000;  // how long an emulator asked to end may take
constexpr time_t stale_after_s = 60;  // a private directory without its lock file, left

// ---- Files of the private directory ------------------------------------------------------

// Writes all of buf to a descriptor, again after an interruption; false with errno set on
// a failure (ENOSPC when nothing more would be taken).
bool write_all(int fd, const char *buf, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, buf, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = ENOSPC;
            return false;
        }
        buf += w;
        n -= (size_t)w;
    }
    return true;
}

// Writes n bytes to a new file (replacing any), mode 0600; false with errno set on any
// failure, a full file system among them.
bool write_file(const char *path, const void *data, size_t n)
{
    unlink(path);
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (!write_all(fd, (const char *)data, n)) {
        int e = errno;
        close(fd);
        errno = e;
        return false;
    }
    return close(fd) == 0;
}

// Opens a file the DOS side wrote, for reading: a regular file only, never through a link,
// never waiting. -1 when there is none.
int open_dos_file(const char *path, struct stat *st)
{
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

int remove_entry(const char *path, const struct stat *, int type, struct FTW *)
{
    if (type == FTW_DP)
        rmdir(path);
    else
        unlink(path);
    return 0;
}

// Removes a directory tree without following any link out of it.
void remove_tree(const char *dir) { nftw(dir, remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

// ---- The emulator ------------------------------------------------------------------------

struct session {
    pid_t supervisor = -1;
    int life = -1;    // write end: the supervisor ends the emulator when it closes
    int alive = -1;   // read end: readable when the emulator has ended
    int notify = -1;  // inotify on the private drive, or -1
    int lock = -1;    // the private directory's lock file, locked while the session lives
    char dir[256];    // the private directory
    char drive[300];  // its drive subdirectory, the DOS side's private drive
    char emulator[path_size];  // the emulator program
    bool exit_hooked;
};

session s;

// A file's host path on the private drive, as a value of its own.
struct drive_file {
    char path[path_size];
};

drive_file in_drive(const char *name)
{
    drive_file f;
    snprintf(f.path, sizeof f.path, "%s/%s", s.drive, name);
    return f;
}

// The private directory goes under TMPDIR when that is an absolute path of plain
// characters the emulator's configuration can carry, else under /tmp.
//   /tmp /var/tmp/x-1 -> used     tmp "/a b" /a"b "/a%b" -> /tmp
const char *temp_base()
{
    const char *t = getenv("TMPDIR");
    if (!t || t[0] != '/' || strlen(t) > 150) return "/tmp";
    for (const char *p = t; *p; p++)
        if (!ascii::is_alnum((unsigned char)*p) && !strchr("/._-+,=@~", *p)) return "/tmp";
    return t;
}

// Closes every descriptor from 3 on but keep1, keep2 and keep3.
void close_others(int keep1, int keep2, int keep3)
{
    long most = sysconf(_SC_OPEN_MAX);
    if (most < 0 || most > 65536) most = 65536;
    for (int fd = 3; fd < most; fd++)
        if (fd != keep1 && fd != keep2 && fd != keep3) close(fd);
}

// Every signal back at its default, but those ignored; none blocked.
void default_signals()
{
    for (int sig = 1; sig < NSIG; sig++) {
        if (sig == SIGKILL || sig == SIGSTOP) continue;
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// What the emulator may reach, when it is confined: made by start_emulator, applied in the
// emulator's process.
posix::confine::plan confinement;
bool confined;

// Fills confinement; false with what is missing in err.
bool plan_confinement(const char *const *drives, char *err, size_t errsize)
{
    namespace cf = posix::confine;
    cf::result r{};
    confinement = cf::plan{};
    bool ok = cf::check(&r) && cf::add_runtime(confinement) && cf::add(confinement.run, s.emulator) &&
              cf::add(confinement.write, s.dir);
    for (; ok && *drives; drives++) ok = cf::add(confinement.write, *drives);
    if (!ok)
        snprintf(err, errsize, "cannot confine the emulator: %s; MSGSWEEP_DOS_CONFINE=no runs it "
                 "unconfined", r.why[0] ? r.why : "too many paths");
    return ok;
}

// Confines this process, the emulator's to be; false with why in its log.
bool confine_emulator()
{
    posix::confine::result r{};
    if (posix::confine::apply(confinement, &r)) return true;
    dprintf(2, "msgsweep: cannot confine the emulator: %s\n", r.why);
    return false;
}

// The emulator, a child of the supervisor that dies with it.
[[noreturn]] void exec_emulator(pid_t parent, const char *home, const char *conf, const char *log)
{
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (getppid() != parent) _exit(127);
    // SIGTERM and SIGHUP ignored: a termination request to the whole process group lets the
    // call under way finish (the emulator's own handlers are only set for signals at their
    // defaults); Ctrl-C and Ctrl-\ end the emulator.
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_DFL);
    int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = open(log, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (null < 0 || out < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
        _exit(127);
    if (chdir(home) != 0) _exit(127);
    if (confined && !confine_emulator()) _exit(126);
    static char home_env[400];
    snprintf(home_env, sizeof home_env, "HOME=%s", home);
    static char tz_env[200];
    const char *tz = getenv("TZ");
    char *envp[] = {home_env, (char *)"SDL_VIDEODRIVER=dummy", (char *)"SDL_AUDIODRIVER=dummy",
                    tz && strlen(tz) < 190 ? tz_env : nullptr, nullptr};
    if (tz) snprintf(tz_env, sizeof tz_env, "TZ=%s", tz);
    char *argv[] = {s.emulator, (char *)"-conf", (char *)conf, nullptr};
    execve(s.emulator, argv, envp);
    _exit(127);
}

volatile sig_atomic_t operator_interrupt;  // the supervisor got SIGINT or SIGQUIT

void on_interrupt(int) { operator_interrupt = 1; }

// The supervisor: starts the emulator, tells the host through alive when it has ended (a
// word of its wait status), and when the host's end of life closes, in whatever way the
// host ended, kills the emulator and removes the private directory. A byte on life asks the
// emulator to end by itself (SIGINT, which it ends on after writing out its files). The
// emulator ends on the operator's Ctrl-C by itself too, with a status of 0: an end after
// the supervisor got the same SIGINT or SIGQUIT (the whole foreground group gets it) is told
// as an end by SIGINT. The lock descriptor is kept open until the directory is gone.
[[noreturn]] void supervise(int life, int alive, int lock, const char *dir)
{
    default_signals();
    // Ignored, SIGCHLD would have the emulator reaped unseen: its end never told, and its
    // descriptor readable for ever. The supervisor waits for it, so never with that.
    signal(SIGCHLD, SIG_DFL);
    struct sigaction sa{};
    sa.sa_handler = on_interrupt;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGQUIT, &sa, nullptr);
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (null > 2) close(null);
    }
    close_others(life, alive, lock);
    static char home[300], conf[320], log[320];
    snprintf(home, sizeof home, "%s/home", dir);
    snprintf(conf, sizeof conf, "%s/dosbox.conf", home);
    snprintf(log, sizeof log, "%s/dosbox.log", home);
    pid_t me = getpid();
    pid_t emu = fork();
    if (emu == 0) {
        close(life);
        close(alive);
        close(lock);
        exec_emulator(me, home, conf, log);
    }
    int pidfd = -1;
#if defined(SYS_pidfd_open)
    if (emu > 0) pidfd = (int)syscall(SYS_pidfd_open, emu, 0);
#endif
    bool running = emu > 0;
    if (!running) {
        int status = 127 << 8;
        write_all(alive, (const char *)&status, sizeof status);
    }
    for (;;) {
        struct pollfd p[2] = {{life, POLLIN, 0}, {pidfd, POLLIN, 0}};
        int r = poll(p, running && pidfd >= 0 ? 2 : 1, running && pidfd < 0 ? 200 : -1);
        if (r < 0 && errno != EINTR) break;
        if (r > 0 && p[0].revents) {
            char c;
            ssize_t n = read(life, &c, 1);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
            if (n == 1 && running) kill(emu, SIGINT);
        }
        int status = 0;
        if (running && waitpid(emu, &status, WNOHANG) == emu) {
            running = false;
            // The raw status of an end by SIGINT, as wait gives it.
            if (operator_interrupt && WIFEXITED(status)) status = SIGINT;
            write_all(alive, (const char *)&status, sizeof status);
        }
    }
    if (running) {
        kill(emu, SIGKILL);
        while (waitpid(emu, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    remove_tree(dir);
    _exit(0);
}

void end_at_exit() { end_emulator(); }

// The emulator's wait status from the supervisor, once it has told it.
int emulator_status;

int last_errno;

// Is the file name there on the private drive, with at least least bytes?
bool there(const char *name, int64_t least)
{
    struct stat st;
    return lstat(in_drive(name).path, &st) == 0 && st.st_size >= least;
}

// ---- The private drive's caps ------------------------------------------------------------

int64_t drive_bytes;  // counted by count_entry
int drive_entries;

int count_entry(const char *, const struct stat *st, int type, struct FTW *)
{
    drive_entries++;
    if (type == FTW_F) drive_bytes += st->st_size;
    return drive_entries > private_drive_files || drive_bytes > private_drive_cap ? 1 : 0;
}

// Do the private drive's files take more than its caps? The walk stops at the first entry
// past them, so that it costs little whatever the DOS side made.
bool drive_over_caps()
{
    drive_bytes = 0;
    drive_entries = -1;  // the drive's own directory
    return nftw(s.drive, count_entry, 8, FTW_PHYS) == 1;
}

// Asks the emulator to end by itself and waits end_grace_ms at most for its end: ended so,
// it writes out what it holds of the files of its drives, which a kill would lose.
void ask_to_end()
{
    if (s.life < 0 || s.alive < 0) return;
    // A supervisor that is gone makes the write fail with EPIPE: the SIGPIPE it raises is
    // taken back, never left to end this process.
    sigset_t pipe_sig, old, pending;
    sigemptyset(&pipe_sig);
    sigaddset(&pipe_sig, SIGPIPE);
    sigpending(&pending);
    bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    sigprocmask(SIG_BLOCK, &pipe_sig, &old);
    char c = 'e';
    ssize_t w = write(s.life, &c, 1);
    if (w < 0 && errno == EPIPE && !was_pending) {
        struct timespec none = {0, 0};
        sigtimedwait(&pipe_sig, nullptr, &none);
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (w != 1) return;
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    for (;;) {
        clock_gettime(CLOCK_MONOTONIC, &t1);
        int64_t left = end_grace_ms - (((int64_t)t1.tv_sec - t0.tv_sec) * 1000 +
                                       (t1.tv_nsec - t0.tv_nsec) / 1000000);
        if (left <= 0) return;
        struct pollfd p = {s.alive, POLLIN, 0};
        int r = poll(&p, 1, (int)left);
        if (r < 0 && errno == EINTR) continue;
        if (r > 0) {
            int st = 0;
            if (read(s.alive, &st, sizeof st) == (ssize_t)sizeof st) emulator_status = st;
        }
        return;
    }
}

// wait_for: time while this process is stopped (Ctrl-Z, with the emulator) counts as one
// slice at most.
// The running time is counted in microseconds: the DOS side can wake the wait (a file it
// writes on the private drive) far more often than once a millisecond, and each such wait,
// counted in whole milliseconds, would count as none.
waited wait_file(const char *name, int64_t least, long limit_ms, const char *watch, int64_t cap)
{
    const int64_t limit_us = (int64_t)limit_ms * 1000;
    int64_t ran_us = 0, walked_us = -1;
    for (;;) {
        if (there(name, least)) return waited::there;
        if (watch) {
            struct stat st;
            if (lstat(in_drive(watch).path, &st) == 0 && st.st_size > cap) {
                ask_to_end();
                return waited::too_much;
            }
            // The drive is walked at most every 20 ms of the wait (a DOS side that wakes
            // it thousands of times a second costs no walk each time).
            if (walked_us < 0 || ran_us - walked_us >= 20000) {
                walked_us = ran_us;
                if (drive_over_caps()) {
                    ask_to_end();
                    return waited::drive_full;
                }
            }
        }
        if (limit_ms > 0 && ran_us >= limit_us) {
            ask_to_end();
            return waited::timeout;
        }
        int64_t slice = slice_ms;
        if (limit_ms > 0 && (limit_us - ran_us + 999) / 1000 < slice)
            slice = (limit_us - ran_us + 999) / 1000;
        // Without inotify the drive is looked at every millisecond.
        int wait_ms = s.notify >= 0 ? (int)slice : 1;
        struct timespec t0, t1;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        struct pollfd p[2] = {{s.alive, POLLIN, 0}, {s.notify, POLLIN, 0}};
        int r = poll(p, s.notify >= 0 ? 2 : 1, wait_ms);
        clock_gettime(CLOCK_MONOTONIC, &t1);
        int64_t took = ((int64_t)t1.tv_sec - t0.tv_sec) * 1000000 + (t1.tv_nsec - t0.tv_nsec) / 1000;
        int64_t most = ((int64_t)wait_ms + 20) * 1000;
        ran_us += took < most ? took : most;
        if (r < 0) continue;
        if (p[0].revents) {
            if (there(name, least)) return waited::there;
            int st = 0;
            ssize_t got = read(s.alive, &st, sizeof st);
            emulator_status = got == (ssize_t)sizeof st ? st : -1;
            if (got == (ssize_t)sizeof st && WIFSIGNALED(st) &&
                (WTERMSIG(st) == SIGINT || WTERMSIG(st) == SIGQUIT))
                return waited::interrupted;
            return waited::died;
        }
        if (s.notify >= 0 && (p[1].revents & POLLIN)) {
            static char events[4096];
            while (read(s.notify, events, sizeof events) > 0) {
            }
        }
    }
}

}  // namespace

// ---- The interface -------------------------------------------------------------------------

// The emulator as a path when its name holds a slash, else along the absolute entries of
// PATH (/usr/bin:/bin when unset).
bool find_emulator(const char *name, char *out, size_t size)
{
    if (strchr(name, '/')) {
        if (strlen(name) >= size || access(name, X_OK) != 0) return false;
        memcpy(out, name, strlen(name) + 1);
        return true;
    }
    const char *path = getenv("PATH");
    if (!path || !*path) path = "/usr/bin:/bin";
    while (*path) {
        size_t n = strcspn(path, ":");
        if (n > 0 && path[0] == '/' && n + 1 + strlen(name) < size) {
            snprintf(out, size, "%.*s/%s", (int)n, path, name);
            struct stat st;
            if (stat(out, &st) == 0 && S_ISREG(st.st_mode) && access(out, X_OK) == 0) return true;
        }
        path += n;
        if (*path) path++;
    }
    return false;
}


// Removes the private directories under base that no live session holds: those whose
// lock file can be locked (its sessions were killed, the supervisor with them, as a kill of
// the whole process group does), and those of this user without one that are older than a
// minute (a session that was killed while it made its directory). Another session's, which
// holds its lock, stays.
void remove_stale(const char *base)
{
    DIR *d = opendir(base);
    if (!d) return;
    static char path[path_size];
    uid_t me = geteuid();
    time_t now = time(nullptr);
    while (struct dirent *e = readdir(d)) {
        if (strncmp(e->d_name, "msgsweep-dos.", 13) != 0 || strlen(e->d_name) != 19) continue;
        snprintf(path, sizeof path, "%s/%s", base, e->d_name);
        struct stat st;
        if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me) continue;
        snprintf(path, sizeof path, "%s/%s/lock", base, e->d_name);
        int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        bool stale = fd >= 0 ? flock(fd, LOCK_EX | LOCK_NB) == 0
                             : errno == ENOENT && now - st.st_mtime > stale_after_s;
        snprintf(path, sizeof path, "%s/%s", base, e->d_name);
        if (stale) remove_tree(path);
        if (fd >= 0) close(fd);
    }
    closedir(d);
}

bool make_private(char *err, size_t errsize)
{
    remove_stale(temp_base());
    snprintf(s.dir, sizeof s.dir, "%s/msgsweep-dos.XXXXXX", temp_base());
    if (!mkdtemp(s.dir)) {
        snprintf(err, errsize, "cannot make a private directory in %s: %s", temp_base(),
                 strerror(errno));
        s.dir[0] = 0;
        return false;
    }
    snprintf(s.drive, sizeof s.drive, "%s/drive", s.dir);
    static char p[400], q[400], l[400], n[400];
    snprintf(p, sizeof p, "%s/home", s.dir);
    snprintf(q, sizeof q, "%s/mnt", s.dir);
    snprintf(l, sizeof l, "%s/lock", s.dir);
    snprintf(n, sizeof n, "%s/lock.new", s.dir);
    // Locked while this process or its supervisor lives, and named lock only once locked: a
    // later session's remove_stale leaves the directory alone until then.
    s.lock = open(n, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (s.lock < 0 || flock(s.lock, LOCK_EX | LOCK_NB) != 0 || rename(n, l) != 0 ||
        mkdir(p, 0700) != 0 || mkdir(q, 0700) != 0 || mkdir(s.drive, 0700) != 0) {
        snprintf(err, errsize, "cannot write a directory in %s: %s", s.dir, strerror(errno));
        remove_tree(s.dir);
        s.dir[0] = 0;
        if (s.lock >= 0) close(s.lock);
        s.lock = -1;
        return false;
    }
    return true;
}

const char *private_dir() { return s.dir; }
const char *private_drive() { return s.drive; }

// Each drive is mounted through a link of a plain name, so that no character of its host
// directory (a blank at its end, a quote) reaches the emulator's configuration.
bool mount_path(int drive, const char *root, char *out, size_t size)
{
    snprintf(out, size, "%s/mnt/%c", s.dir, 'A' + drive);
    if (symlink(root, out) == 0) return true;
    last_errno = errno;
    return false;
}

bool write_home_file(const char *name, const void *data, size_t n)
{
    static char path[400];
    snprintf(path, sizeof path, "%s/home/%s", s.dir, strcmp(name, "conf") == 0 ? "dosbox.conf" : name);
    if (write_file(path, data, n)) return true;
    last_errno = errno;
    return false;
}

bool write_drive_file(const char *name, const void *data, size_t n)
{
    static char tmp[path_size];
    snprintf(tmp, sizeof tmp, "%s/%s.TMP", s.drive, name);
    if (write_file(tmp, data, n) && rename(tmp, in_drive(name).path) == 0) return true;
    last_errno = errno;
    return false;
}

const char *describe_error() { return strerror(last_errno); }

bool physical_path(const char *p, char *out, size_t size, char *err, size_t errsize)
{
    static char real[path_size];
    if (!realpath(p, real)) {
        snprintf(err, errsize, "%s", strerror(errno));
        return false;
    }
    if (strlen(real) >= size) {
        snprintf(err, errsize, "%s", strerror(ENAMETOOLONG));
        return false;
    }
    memcpy(out, real, strlen(real) + 1);
    return true;
}

bool working_dir(char *out, size_t size, char *err, size_t errsize)
{
    if (getcwd(out, size)) return true;
    snprintf(err, errsize, "%s", strerror(errno));
    return false;
}

bool emulator_started() { return s.supervisor > 0; }

waited wait_for(const char *name, int64_t least, long limit_ms, const char *watch,
                int64_t cap)
{
    return wait_file(name, least, limit_ms, watch, cap);
}

int64_t read_drive_file(const char *name, int64_t at, void *buf, size_t n, int64_t *size)
{
    struct stat st;
    int fd = open_dos_file(in_drive(name).path, &st);
    if (fd < 0) return -1;
    if (size) *size = st.st_size;
    ssize_t got;
    do got = pread(fd, buf, n, (off_t)at);
    while (got < 0 && errno == EINTR);
    close(fd);
    return got < 0 ? 0 : got;
}

void write_output(const void *buf, size_t n) { write_all(1, (const char *)buf, n); }

void remove_drive_file(const char *name) { unlink(in_drive(name).path); }

int64_t take_drive_file(const char *name, int64_t at, void *buf, size_t n, int64_t *size,
                        bool *removed)
{
    int64_t whole = -1;
    int64_t got = read_drive_file(name, at, buf, n, &whole);
    if (size && got >= 0) *size = whole;
    *removed = got < 0 || at + got >= whole;
    if (*removed) remove_drive_file(name);
    return got;
}

bool start_emulator(const char *emulator, const char *const *drives, bool confine, char *err,
                    size_t errsize)
{
    if (strlen(emulator) >= sizeof s.emulator) {
        snprintf(err, errsize, "the emulator's name is too long");
        end_emulator();
        return false;
    }
    memcpy(s.emulator, emulator, strlen(emulator) + 1);
    confined = confine;
    if (confine && !plan_confinement(drives, err, errsize)) {
        end_emulator();
        return false;
    }
#ifdef __linux__
    s.notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (s.notify >= 0 && inotify_add_watch(s.notify, s.drive, IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        close(s.notify);
        s.notify = -1;
    }
#endif
    int lifep[2], alivep[2];
    if (pipe2(lifep, O_CLOEXEC) != 0) {
        lifep[0] = lifep[1] = -1;
    }
    if (lifep[0] < 0 || pipe2(alivep, O_CLOEXEC) != 0) {
        snprintf(err, errsize, "cannot make a pipe: %s", strerror(errno));
        if (lifep[0] >= 0) {
            close(lifep[0]);
            close(lifep[1]);
        }
        end_emulator();
        return false;
    }
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(lifep[1]);
        close(alivep[0]);
        supervise(lifep[0], alivep[1], s.lock, s.dir);
    }
    close(lifep[0]);
    close(alivep[1]);
    s.life = lifep[1];
    s.alive = alivep[0];
    if (pid < 0) {
        snprintf(err, errsize, "cannot start the emulator's supervisor: %s", strerror(errno));
        end_emulator();
        return false;
    }
    s.supervisor = pid;
    if (!s.exit_hooked) {
        atexit(end_at_exit);
        s.exit_hooked = true;
    }
    return true;
}

void describe_end(char *buf, size_t size)
{
    int status = emulator_status;
    if (status < 0)
        snprintf(buf, size, "how, unknown");
    else if (WIFSIGNALED(status))
        snprintf(buf, size, "signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
    else
        snprintf(buf, size, "exit status %d", WEXITSTATUS(status));
}

void log_tail(char *buf, size_t size)
{
    buf[0] = 0;
    char log[path_size];
    snprintf(log, sizeof log, "%s/home/dosbox.log", s.dir);
    int fd = open(log, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    static char text[4096];
    struct stat st;
    off_t from = fstat(fd, &st) == 0 && st.st_size > (off_t)sizeof text - 1
                     ? st.st_size - (off_t)(sizeof text - 1) : 0;
    ssize_t n = pread(fd, text, sizeof text - 1, from);
    close(fd);
    if (n <= 0) return;
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) n--;
    text[n] = 0;
    char *line = strrchr(text, '\n');
    line = line ? line + 1 : text;
    size_t o = 0;
    for (; *line && o + 1 < size; line++) buf[o++] = (unsigned char)*line < 32 ? ' ' : *line;
    buf[o] = 0;
}

void end_emulator()
{
    if (s.life >= 0) close(s.life);
    s.life = -1;
    if (s.supervisor > 0) {
        while (waitpid(s.supervisor, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    s.supervisor = -1;
    if (s.alive >= 0) close(s.alive);
    s.alive = -1;
    if (s.notify >= 0) close(s.notify);
    s.notify = -1;
    if (s.dir[0]) remove_tree(s.dir);  // the supervisor's work, unless it was killed
    s.dir[0] = 0;
    if (s.lock >= 0) close(s.lock);
    s.lock = -1;
    emulator_status = 0;
}

}  // namespace dosrun::host
