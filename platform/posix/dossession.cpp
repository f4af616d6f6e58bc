// SPDX-License-Identifier: MIT
// The DOS session of a POSIX host: one headless DOSBox, started at the first DOS call and
// kept for the rest of the run, with a resident launcher (dosbox/launch.asm) that runs each
// call's program. The two sides talk through files on a private drive; the host reads only
// fixed-size answers it checks, and every process id, time limit and kill is the host's own.
#include "dossession.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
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
#include "backend.h"

namespace posix::dos_session {

// The launcher's image and the emulator settings every session shares (dosbox/, built
// into the program so that nothing of it is looked for at run time); an empty launcher
// when nasm was missing at build time.
extern const unsigned char launcher_com[];
extern const size_t launcher_com_size;
extern const char headless_conf[];

namespace {

constexpr size_t tail_max = 126;       // the longest text of a DOS command tail
constexpr size_t dos_dir_max = 66;     // the longest current directory, with "C:\"
constexpr size_t dos_name_max = 79;    // the longest full name of a program
constexpr size_t env_max = 4096;       // the most bytes of environment strings given
constexpr long timeout_default = 300;  // seconds of running time for one call
constexpr long timeout_most = 1000000;
constexpr long start_limit_ms = 60000;  // running time for the emulator to get ready
constexpr off_t output_cap = 1 << 20;  // the most output of one call that is shown
constexpr size_t answer_size = 8;
constexpr int slice_ms = 100;  // the longest wait between two looks at the clock

// ---- What a program file is --------------------------------------------------------------

// The file's identity with its verdict, kept in the search's note.
struct verdict {
    dev_t dev;
    ino_t ino;
    off_t size;
    int64_t mtime_ns;
    int64_t ctime_ns;
    int kind;  // 0: not yet known, else 1 + kind
};
static_assert(sizeof(verdict) <= note_size, "the verdict fits the note");

int64_t ns(const struct timespec &t) { return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec; }

// An MZ header whose new-header offset (at 3Ch) leads to "PE\0\0" is a Windows program;
// any other MZ header a DOS program; anything else is the host's.
//   "MZ" ... lfanew -> "PE\0\0"   -> windows     "MZ" (short, or lfanew past the end) -> dos
//   "ZM" ...                      -> dos         "\x7f" "ELF", "#!", a .COM image   -> host
kind read_kind(int fd, off_t size)
{
    unsigned char h[64];
    ssize_t n = pread(fd, h, sizeof h, 0);
    if (n < 2 || !((h[0] == 'M' && h[1] == 'Z') || (h[0] == 'Z' && h[1] == 'M'))) return kind::host;
    if (n < 64) return kind::dos;
    uint32_t at = h[0x3C] | h[0x3D] << 8 | h[0x3E] << 16 | (uint32_t)h[0x3F] << 24;
    unsigned char sig[4];
    if (at < 64 || (off_t)at + 4 > size || pread(fd, sig, 4, at) != 4) return kind::dos;
    return memcmp(sig, "PE\0\0", 4) == 0 ? kind::windows : kind::dos;
}

// ---- DOS names of host paths -------------------------------------------------------------

// Does the host directory root hold the path p (p itself, or a path below it)?
bool holds(const char *root, const char *p)
{
    size_t n = strlen(root);
    if (n == 1 && root[0] == '/') return true;
    return strncmp(root, p, n) == 0 && (p[n] == 0 || p[n] == '/');
}

// Can a host name component stand as a DOS name? 8.3, of letters, digits and
// !#$%&'()-@^_`{}~, at most one dot, neither first nor last.
//   RARUDU.EXE bbs Mail A.B -> yes     long-name.txt .profile A.B.C ABC. ABCDEFGHI -> no
bool dos_component(const char *s, size_t n)
{
    static const char extra[] = "!#$%&'()-@^_`{}~";
    size_t dot = n;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)s[i];
        if (c == '.') {
            if (dot != n) return false;
            dot = i;
        } else if (!ascii::is_alnum(c) && !memchr(extra, c, sizeof extra - 1)) {
            return false;
        }
    }
    if (dot == n) return n >= 1 && n <= 8;
    return dot >= 1 && dot <= 8 && n - dot - 1 >= 1 && n - dot - 1 <= 3;
}

// Are the n bytes at a and b the same but for ASCII letter case?
bool same_nocase(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (ascii::to_upper((unsigned char)a[i]) != ascii::to_upper((unsigned char)b[i])) return false;
    return true;
}

// How many entries of the host directory dir have the name s (n bytes) in some letter
// case; -1 when it cannot be listed.
int case_matches(const char *dir, const char *s, size_t n)
{
    DIR *d = opendir(dir);
    if (!d) return -1;
    int count = 0;
    while (struct dirent *e = readdir(d))
        if (strlen(e->d_name) == n && same_nocase(e->d_name, s, n)) count++;
    closedir(d);
    return count;
}

// The DOS name of a physical host path in out[size], through the drive whose directory is
// the longest that holds it, upper-cased. False with what is wrong in why.
//   C=/srv/dos: /srv/dos/bbs/Mail -> C:\BBS\MAIL, /srv/dos -> C:\, /srv/dosx -> (no drive)
//   C=/srv/dos: /srv/dos/long-name -> (not a DOS name), with bbs and BBS -> (a case twin)
bool dos_path(const dos::drive_map &map, const char *path, char *out, size_t size, char *why,
              size_t whysize)
{
    int best = -1;
    size_t bestlen = 0;
    for (int d = 0; d < dos::drive_count; d++) {
        const char *r = map.root[d];
        if (r && holds(r, path) && (best < 0 || strlen(r) > bestlen)) {
            best = d;
            bestlen = strlen(r);
        }
    }
    if (best < 0) {
        snprintf(why, whysize, "%s lies on no drive of MSGSWEEP_DRIVES", path);
        return false;
    }
    static char dir[os::path_size];
    size_t rootn = bestlen == 1 ? 0 : bestlen;  // a root of "/" adds nothing before a slash
    memcpy(dir, path, bestlen);
    dir[bestlen] = 0;
    size_t o = 0;
    out[o++] = (char)('A' + best);
    out[o++] = ':';
    const char *p = path + rootn;
    while (*p == '/') p++;
    if (!*p) out[o++] = '\\';
    while (*p) {
        size_t n = strcspn(p, "/");
        if (!dos_component(p, n)) {
            snprintf(why, whysize, "%s: '%.*s' is no DOS name (8.3, of letters, digits and "
                     "!#$%%&'()-@^_`{}~)", path, (int)n, p);
            return false;
        }
        int twins = case_matches(dir, p, n);
        if (twins > 1) {
            snprintf(why, whysize, "%s: '%.*s' has a twin in %s that differs only in letter "
                     "case, which DOS cannot tell apart", path, (int)n, p, dir);
            return false;
        }
        if (o + 1 + n >= size) {
            snprintf(why, whysize, "%s: its DOS name is too long for DOS", path);
            return false;
        }
        out[o++] = '\\';
        for (size_t i = 0; i < n; i++) out[o++] = (char)ascii::to_upper((unsigned char)p[i]);
        size_t dn = strlen(dir);
        if (dn + 1 + n < sizeof dir) {
            if (dn > 1) dir[dn++] = '/';
            memcpy(dir + dn, p, n);
            dir[dn + n] = 0;
        }
        p += n;
        while (*p == '/') p++;
    }
    out[o] = 0;
    return true;
}

// ---- Settings ----------------------------------------------------------------------------

struct settings {
    long timeout;       // seconds, 0: none
    char cycles[40];
    char dosbox[os::path_size];
    char env[env_max + 2];  // the strings given, each ended by a zero byte
    size_t envlen;
};

settings set;

// Finds the emulator: MSGSWEEP_DOSBOX (dosbox) as a path when it holds a slash, else along
// the absolute entries of PATH (/usr/bin:/bin when unset).
bool find_dosbox(const char *name, char *out, size_t size)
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

// The value of NAME in the strings env, or nullptr.
const char *value_in(char *const *env, const char *name, size_t n)
{
    for (; env && *env; env++)
        if (strncmp(*env, name, n) == 0 && (*env)[n] == '=') return *env + n + 1;
    return nullptr;
}

// Reads the MSGSWEEP_DOS_* settings and MSGSWEEP_DOSBOX, with the strings to give from env.
//   MSGSWEEP_DOS_TIMEOUT: (unset) -> 300, 0 -> none, 20 -> 20; -1 1e3 99999999999 -> refused
//   MSGSWEEP_DOS_ENV: "VORIZA  TZ" -> VORIZA=...\0TZ=...\0 (unset ones left out); "*" -> refused
bool read_settings(char *const *env, char *err, size_t errsize)
{
    const char *t = getenv("MSGSWEEP_DOS_TIMEOUT");
    set.timeout = timeout_default;
    if (t) {
        size_t n = strlen(t);
        long v = 0;
        bool ok = n > 0 && n <= 7;
        for (size_t i = 0; ok && i < n; i++) {
            ok = t[i] >= '0' && t[i] <= '9';
            v = v * 10 + (t[i] - '0');
        }
        if (!ok || v > timeout_most) {
            snprintf(err, errsize, "MSGSWEEP_DOS_TIMEOUT: '%.40s' is no number of seconds (0 to "
                     "%ld; 0: no limit)", t, timeout_most);
            return false;
        }
        set.timeout = v;
    }
    const char *c = getenv("MSGSWEEP_DOS_CYCLES");
    if (!c) c = "fixed 300000";
    bool ok = *c && strlen(c) < sizeof set.cycles;
    for (const char *q = c; ok && *q; q++)
        ok = ascii::is_alnum((unsigned char)*q) || *q == ' ' || *q == '%';
    if (!ok) {
        snprintf(err, errsize, "MSGSWEEP_DOS_CYCLES: '%.40s' is no cycles setting", c);
        return false;
    }
    memcpy(set.cycles, c, strlen(c) + 1);
    const char *e = getenv("MSGSWEEP_DOS_ENV");
    set.envlen = 0;
    for (const char *q = e ? e : ""; *q;) {
        if (*q == ' ' || *q == '\t') {
            q++;
            continue;
        }
        size_t n = strcspn(q, " \t");
        bool name = !(q[0] >= '0' && q[0] <= '9');
        for (size_t i = 0; i < n; i++)
            name = name && ((q[i] >= 'A' && q[i] <= 'Z') || (q[i] >= '0' && q[i] <= '9') || q[i] == '_');
        if (!name) {
            snprintf(err, errsize, "MSGSWEEP_DOS_ENV: '%.*s' is no name of upper-case letters, "
                     "digits and _", (int)(n > 40 ? 40 : n), q);
            return false;
        }
        if (const char *v = value_in(env, q, n)) {
            size_t len = n + 1 + strlen(v) + 1;
            if (set.envlen + len > env_max) {
                snprintf(err, errsize, "MSGSWEEP_DOS_ENV: the strings take more than %zu bytes",
                         env_max);
                return false;
            }
            memcpy(set.env + set.envlen, q, n);
            set.env[set.envlen + n] = '=';
            memcpy(set.env + set.envlen + n + 1, v, strlen(v) + 1);
            set.envlen += len;
        }
        q += n;
    }
    const char *d = getenv("MSGSWEEP_DOSBOX");
    if (!d || !*d) d = "dosbox";
    if (!find_dosbox(d, set.dosbox, sizeof set.dosbox)) {
        snprintf(err, errsize, "%.200s is not installed (on Debian: apt-get install dosbox), or "
                 "set MSGSWEEP_DOSBOX to the emulator", d);
        return false;
    }
    return true;
}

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

// ---- The session -------------------------------------------------------------------------

struct session {
    pid_t supervisor = -1;
    int life = -1;    // write end: the supervisor ends the emulator when it closes
    int alive = -1;   // read end: readable when the emulator has ended
    int notify = -1;  // inotify on the private drive, or -1
    char dir[256];    // the private directory
    char drive[300];  // its drive subdirectory, the DOS side's private drive
    char letter;      // that drive's letter
    unsigned seq;
    bool exit_hooked;
};

session s;

// A file's host path on the private drive, as a value of its own.
struct drive_file {
    char path[os::path_size];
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

// Closes every descriptor from 3 on but keep1 and keep2.
void close_others(int keep1, int keep2)
{
    long most = sysconf(_SC_OPEN_MAX);
    if (most < 0 || most > 65536) most = 65536;
    for (int fd = 3; fd < most; fd++)
        if (fd != keep1 && fd != keep2) close(fd);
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
    static char home_env[400];
    snprintf(home_env, sizeof home_env, "HOME=%s", home);
    static char tz_env[200];
    const char *tz = getenv("TZ");
    char *envp[] = {home_env, (char *)"SDL_VIDEODRIVER=dummy", (char *)"SDL_AUDIODRIVER=dummy",
                    tz && strlen(tz) < 190 ? tz_env : nullptr, nullptr};
    if (tz) snprintf(tz_env, sizeof tz_env, "TZ=%s", tz);
    char *argv[] = {set.dosbox, (char *)"-conf", (char *)conf, nullptr};
    execve(set.dosbox, argv, envp);
    _exit(127);
}

// The supervisor: starts the emulator, tells the host through alive when it has ended (a
// word of its wait status), and when the host's end of life closes, in whatever way the
// host ended, kills the emulator and removes the private directory.
[[noreturn]] void supervise(int life, int alive, const char *dir)
{
    default_signals();
    // Ignored, SIGCHLD would have the emulator reaped unseen: its end never told, and its
    // descriptor readable for ever. The supervisor waits for it, so never with that.
    signal(SIGCHLD, SIG_DFL);
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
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
    close_others(life, alive);
    static char home[300], conf[320], log[320];
    snprintf(home, sizeof home, "%s/home", dir);
    snprintf(conf, sizeof conf, "%s/dosbox.conf", home);
    snprintf(log, sizeof log, "%s/dosbox.log", home);
    pid_t me = getpid();
    pid_t emu = fork();
    if (emu == 0) {
        close(life);
        close(alive);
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
        }
        int status = 0;
        if (running && waitpid(emu, &status, WNOHANG) == emu) {
            running = false;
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

void end_at_exit() { end(); }

// Makes the private directory with the launcher and the emulator's configuration, and
// starts the supervisor. False with the reason in err; nothing is left behind then.
bool start(const dos::drive_map &map, char *err, size_t errsize)
{
    if (launcher_com_size == 0) {
        snprintf(err, errsize, "this build has no DOS launcher (nasm was missing when it was "
                 "built)");
        return false;
    }
    // The private drive: the highest letter the map leaves free (Z: is the emulator's).
    s.letter = 0;
    for (int d = 24; d >= 0 && !s.letter; d--)
        if (!map.root[d]) s.letter = (char)('A' + d);
    if (!s.letter) {
        snprintf(err, errsize, "MSGSWEEP_DRIVES leaves no drive letter free for the session's "
                 "private drive");
        return false;
    }
    snprintf(s.dir, sizeof s.dir, "%s/msgsweep-dos.XXXXXX", temp_base());
    if (!mkdtemp(s.dir)) {
        snprintf(err, errsize, "cannot make a private directory in %s: %s", temp_base(),
                 strerror(errno));
        return false;
    }
    snprintf(s.drive, sizeof s.drive, "%s/drive", s.dir);
    static char conf[16384];
    static char p[400], q[400];
    size_t n = (size_t)snprintf(conf, sizeof conf, "%s\n[cpu]\ncore=dynamic\ncycles=%s\n[autoexec]\n",
                                headless_conf, set.cycles);
    bool ok = true;
    const char *what = "";
    snprintf(p, sizeof p, "%s/home", s.dir);
    snprintf(q, sizeof q, "%s/mnt", s.dir);
    if (mkdir(p, 0700) != 0 || mkdir(q, 0700) != 0 || mkdir(s.drive, 0700) != 0) {
        ok = false;
        what = "a directory";
    }
    // Each drive is mounted through a link of a plain name, so that no character of its
    // host directory (a blank at its end, a quote) reaches the emulator's configuration.
    for (int d = 0; ok && d < dos::drive_count; d++) {
        if (!map.root[d]) continue;
        snprintf(q, sizeof q, "%s/mnt/%c", s.dir, 'A' + d);
        if (symlink(map.root[d], q) != 0) {
            ok = false;
            what = "a link";
        }
        n += (size_t)snprintf(conf + n, sizeof conf - n, "mount %c \"%s/\"\n", 'A' + d, q);
    }
    n += (size_t)snprintf(conf + n, sizeof conf - n,
                          "mount %c \"%s/\"\nconfig -securemode\n%c:\nLAUNCH.COM\nexit\n",
                          s.letter, s.drive, s.letter);
    snprintf(p, sizeof p, "%s/home/dosbox.conf", s.dir);
    if (ok && (n >= sizeof conf || !write_file(p, conf, n))) {
        ok = false;
        what = "the emulator's configuration";
    }
    if (ok && !write_file(in_drive("LAUNCH.COM").path, launcher_com, launcher_com_size)) {
        ok = false;
        what = "the launcher";
    }
    if (!ok) {
        snprintf(err, errsize, "cannot write %s in %s: %s", what, s.dir, strerror(errno));
        remove_tree(s.dir);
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
        end();
        return false;
    }
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(lifep[1]);
        close(alivep[0]);
        supervise(lifep[0], alivep[1], s.dir);
    }
    close(lifep[0]);
    close(alivep[1]);
    s.life = lifep[1];
    s.alive = alivep[0];
    if (pid < 0) {
        snprintf(err, errsize, "cannot start the emulator's supervisor: %s", strerror(errno));
        end();
        return false;
    }
    s.supervisor = pid;
    s.seq = 0;
    if (!s.exit_hooked) {
        atexit(end_at_exit);
        s.exit_hooked = true;
    }
    return true;
}

// How waiting for an answer came out.
enum class waited { answer, died, timeout, too_much };

// Is the answer there?
bool answer_there()
{
    struct stat st;
    return lstat(in_drive("ANS").path, &st) == 0;
}

// The emulator's wait status from the supervisor, once it has told it.
int emulator_status;

// Waits for ANS for up to limit_ms of running time (0: no limit): time while this process
// is stopped (Ctrl-Z, with the emulator) counts as one slice at most. With watch_output,
// a call's output past the cap ends the wait.
// The running time is counted in microseconds: the DOS side can wake the wait (a file it
// writes on the private drive) far more often than once a millisecond, and each such wait,
// counted in whole milliseconds, would count as none.
waited wait_answer(long limit_ms, bool watch_output)
{
    const int64_t limit_us = (int64_t)limit_ms * 1000;
    int64_t ran_us = 0;
    for (;;) {
        if (answer_there()) return waited::answer;
        if (watch_output) {
            struct stat st;
            if (lstat(in_drive("OUT").path, &st) == 0 && st.st_size > output_cap) return waited::too_much;
        }
        if (limit_ms > 0 && ran_us >= limit_us) return waited::timeout;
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
            if (answer_there()) return waited::answer;
            int st = 0;
            ssize_t got = read(s.alive, &st, sizeof st);
            emulator_status = got == (ssize_t)sizeof st ? st : -1;
            return waited::died;
        }
        if (s.notify >= 0 && (p[1].revents & POLLIN)) {
            static char events[4096];
            while (read(s.notify, events, sizeof events) > 0) {
            }
        }
    }
}

// Reads the answer record: exactly answer_size bytes.
bool read_answer(unsigned char *a)
{
    struct stat st;
    int fd = open_dos_file(in_drive("ANS").path, &st);
    if (fd < 0) return false;
    bool ok = st.st_size == (off_t)answer_size && pread(fd, a, answer_size, 0) == (ssize_t)answer_size;
    close(fd);
    unlink(in_drive("ANS").path);
    return ok;
}

// Shows the call's output on standard output, up to the cap; true when it was all shown.
bool show_output()
{
    struct stat st;
    int fd = open_dos_file(in_drive("OUT").path, &st);
    if (fd < 0) return true;
    static char buf[65536];
    off_t shown = 0;
    bool whole = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (shown + n > output_cap) {
            n = (ssize_t)(output_cap - shown);
            whole = false;
        }
        write_all(1, buf, (size_t)n);  // a closed or full standard output loses it
        shown += n;
        if (!whole) break;
    }
    close(fd);
    unlink(in_drive("OUT").path);
    return whole;
}

// How the emulator ended, for a failure line: "exit status 0", "signal 9 (Killed)".
void describe_status(int status, char *buf, size_t size)
{
    if (status < 0)
        snprintf(buf, size, "how, unknown");
    else if (WIFSIGNALED(status))
        snprintf(buf, size, "signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
    else
        snprintf(buf, size, "exit status %d", WEXITSTATUS(status));
}

// The last line the emulator wrote to its log, without control characters, in buf.
void log_tail(char *buf, size_t size)
{
    buf[0] = 0;
    char log[os::path_size];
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

// The launcher's stage of a refused call, and the DOS error.
void describe_refusal(int stage, int code, const char *prog, const char *cwd, char *err,
                      size_t errsize)
{
    const char *what = "the launcher failed";
    switch (stage) {
    case 'D': what = "cannot change to the directory"; break;
    case 'X': what = "cannot start"; break;
    case 'V': what = "the environment strings do not fit"; break;
    case 'O': what = "cannot create the output file"; break;
    case 'P': what = "the launcher could not read the request"; break;
    }
    const char *why = nullptr;
    switch (code) {
    case 2: why = "file not found"; break;
    case 3: why = "path not found"; break;
    case 5: why = "access denied"; break;
    case 8: why = "not enough memory"; break;
    case 11: why = "not a program DOS can load"; break;
    case 15: why = "no such drive"; break;
    }
    const char *which = stage == 'D' ? cwd : stage == 'X' ? prog : "";
    char num[24] = "";
    if (!why && code) snprintf(num, sizeof num, "DOS error %d", code);
    snprintf(err, errsize, "%s%s%s%s%s", what, *which ? " " : "", which,
             why || *num ? ": " : "", why ? why : num);
}

}  // namespace

kind program_kind(const char *host, unsigned char *note)
{
    // A kept verdict for the same file costs one stat; the file is read only when it is new.
    struct stat st;
    verdict v{};
    if (note) memcpy(&v, note, sizeof v);
    if (note && v.kind && stat(host, &st) == 0 && v.dev == st.st_dev && v.ino == st.st_ino &&
        v.size == st.st_size && v.mtime_ns == ns(st.st_mtim) && v.ctime_ns == ns(st.st_ctim))
        return (kind)(v.kind - 1);
    int fd = open(host, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kind::host;
    kind k = kind::host;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        k = read_kind(fd, st.st_size);
        v = verdict{st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim), 1 + (int)k};
        if (note) memcpy(note, &v, sizeof v);
    }
    close(fd);
    return k;
}

bool run(const call &c, const dos::drive_map &map, outcome *o, char *err, size_t errsize)
{
    err[0] = 0;
    if (!read_settings(c.env, err, errsize)) return false;
    static char real[os::path_size], cwd[os::path_size];
    static char prog[os::path_size], dir[os::path_size], why[os::path_size + 200];
    if (!realpath(c.program, real)) {
        snprintf(err, errsize, "the DOS program %s: %s", c.program, strerror(errno));
        return false;
    }
    if (!dos_path(map, real, prog, sizeof prog, why, sizeof why)) {
        snprintf(err, errsize, "the DOS program has no DOS name: %s", why);
        return false;
    }
    if (strlen(prog) > dos_name_max) {
        snprintf(err, errsize, "the DOS program's name %s is too long for DOS", prog);
        return false;
    }
    if (!getcwd(cwd, sizeof cwd)) {
        snprintf(err, errsize, "the working directory: %s", strerror(errno));
        return false;
    }
    if (!dos_path(map, cwd, dir, sizeof dir, why, sizeof why)) {
        snprintf(err, errsize, "the working directory has no DOS name: %s", why);
        return false;
    }
    if (strlen(dir) > dos_dir_max) {
        snprintf(err, errsize, "the working directory's DOS name %s is too long for DOS", dir);
        return false;
    }
    size_t tn = c.tail[0] <= tail_max ? c.tail[0] : tail_max;

    if (s.supervisor < 0) {
        if (!start(map, err, errsize)) return false;
        waited w = wait_answer(start_limit_ms, false);
        unsigned char a[answer_size];
        if (w != waited::answer || !read_answer(a) || memcmp(a, "A\0\0H\0\0\0\0", answer_size) != 0) {
            char how[80], last[160];
            describe_status(emulator_status, how, sizeof how);
            log_tail(last, sizeof last);
            if (w == waited::died)
                snprintf(err, errsize, "the emulator %s ended before its launcher ran (%s)%s%s%s",
                         set.dosbox, how, *last ? ": '" : "", last, *last ? "'" : "");
            else if (w == waited::timeout)
                snprintf(err, errsize, "the emulator %s did not get ready within %ld seconds",
                         set.dosbox, start_limit_ms / 1000);
            else
                snprintf(err, errsize, "the emulator's launcher answered with a bad record");
            end();
            return false;
        }
    }

    // The request: written whole under another name, then renamed into place.
    s.seq = s.seq % 65535 + 1;
    static char req[16 + 128 + 2 * os::path_size + env_max];
    size_t n = 0;
    req[n++] = 'Q';
    req[n++] = (char)(s.seq & 0xFF);
    req[n++] = (char)(s.seq >> 8);
    req[n++] = (char)tn;
    memcpy(req + n, c.tail + 1, tn);
    n += tn;
    memcpy(req + n, prog, strlen(prog) + 1);
    n += strlen(prog) + 1;
    memcpy(req + n, dir, strlen(dir) + 1);
    n += strlen(dir) + 1;
    memcpy(req + n, set.env, set.envlen);
    n += set.envlen;
    req[n++] = 0;
    unlink(in_drive("ANS").path);
    unlink(in_drive("OUT").path);
    static char tmp[os::path_size];
    snprintf(tmp, sizeof tmp, "%s", in_drive("REQ.TMP").path);
    if (!write_file(tmp, req, n) || rename(tmp, in_drive("REQ").path) != 0) {
        snprintf(err, errsize, "cannot write the request in %s: %s", s.drive, strerror(errno));
        end();
        return false;
    }

    waited w = wait_answer(set.timeout * 1000, true);
    unsigned char a[answer_size];
    bool good = w == waited::answer && read_answer(a);
    unsigned got = good ? a[1] | a[2] << 8 : 0;
    good = good && a[0] == 'A' && got == s.seq && a[6] == 0 && a[7] == 0 &&
           ((a[3] == 'R' && a[5] <= 3) || (a[3] == 'E' && strchr("PVODX", a[4]) && a[4]));
    bool whole = show_output();
    if (!good) {
        char how[80];
        describe_status(emulator_status, how, sizeof how);
        if (w == waited::timeout)
            snprintf(err, errsize, "the DOS program %s did not end within %ld seconds; the "
                     "emulator was ended", prog, set.timeout);
        else if (w == waited::died)
            snprintf(err, errsize, "the emulator ended while %s ran (%s)", prog, how);
        else if (w == waited::too_much)
            snprintf(err, errsize, "the DOS program %s wrote more than %ld bytes of output; "
                     "the emulator was ended", prog, (long)output_cap);
        else
            snprintf(err, errsize, "the DOS session answered with a bad record; the emulator "
                     "was ended");
        end();
        return false;
    }
    if (a[3] == 'E') {
        describe_refusal(a[4], a[5], prog, dir, err, errsize);
        return false;
    }
    if (!whole) {
        snprintf(err, errsize, "the DOS program %s wrote more than %ld bytes of output: the "
                 "rest is not shown", prog, (long)output_cap);
        return false;
    }
    o->code = a[4];
    o->end = a[5];
    return true;
}

void end()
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
    emulator_status = 0;
}

bool run_program(const os::program &p, const char *host, char *const *envp, os::ending *end_info,
                 char *err, size_t errsize)
{
    static char why[1024];
    if (!getenv("MSGSWEEP_DRIVES") || !*getenv("MSGSWEEP_DRIVES")) {
        snprintf(err, errsize, "cannot run %s: it is a DOS program, which runs under DOSBox only "
                 "with a drive map: set MSGSWEEP_DRIVES (without it, drive C: would be the whole "
                 "host tree)", host);
        return false;
    }
    call c{host, p.tail, envp};
    outcome o{};
    bool ok = false;
    if (child_starting()) ok = run(c, drives(), &o, why, sizeof why);
    else snprintf(why, sizeof why, "the sweep is ending");
    child_ended();
    if (!ok) {
        snprintf(err, errsize, "cannot run %s under DOSBox: %s", host, why);
        return false;
    }
    end_info->killed = o.end == 1 || o.end == 2;
    end_info->interrupt = o.end == 1;
    end_info->number = o.end;
    snprintf(end_info->cause, sizeof end_info->cause, "%s",
             o.end == 1 ? "Ctrl-C in DOS" : o.end == 2 ? "a DOS critical error" : "");
    return true;
}

}  // namespace posix::dos_session
