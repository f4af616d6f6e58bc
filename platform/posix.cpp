// The POSIX backend of the platform layer: environment, clock, files, the terminal as a
// DOS keyboard, and programs run with posix_spawn and waited for.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dosname.h"
#include "platform.h"
#include "watch.h"

extern char **environ;

// ---- Environment -------------------------------------------------------------------------

const char *OSGETENV(const char *name) { return getenv(name); }

char *const *OSENVIRON() { return environ; }

// Each entry of the colon-separated PATH becomes one DOS entry, in the same order; an
// empty entry (the working directory) becomes ".". An entry holding a semicolon cannot be
// written in DOS form and is left out rather than split in two.
//   /usr/local/bin:/usr/bin  -> /usr/local/bin;/usr/bin
//   bin::/opt/x              -> bin;.;/opt/x
int OSPATHLIST(char *buf, size_t size)
{
    const char *p = getenv("PATH");
    size_t k = 0;
    if (size) buf[0] = 0;
    if (!p || !*p) return 0;
    for (;;) {
        size_t n = strcspn(p, ":");
        const char *e = n ? p : ".";
        size_t en = n ? n : 1;
        if (!memchr(e, ';', en)) {
            if (k + (k > 0) + en >= size) {
                buf[0] = 0;
                return 0;
            }
            if (k > 0) buf[k++] = ';';
            memcpy(buf + k, e, en);
            k += en;
            buf[k] = 0;
        }
        if (!p[n]) break;
        p += n + 1;
    }
    return k > 0 ? -1 : 0;
}

// ---- Clock -------------------------------------------------------------------------------

int64_t OSNOW() { return (int64_t)time(nullptr); }

void OSLOCAL(int64_t now, OSDATE *d, OSTIME *t)
{
    time_t s = (time_t)now;
    struct tm tm;
    if (!localtime_r(&s, &tm)) memset(&tm, 0, sizeof tm);
    d->year = tm.tm_year + 1900;
    d->month = tm.tm_mon + 1;
    d->day = tm.tm_mday;
    t->hour = tm.tm_hour;
    t->minute = tm.tm_min;
    t->seconds = tm.tm_sec;
    t->hundredths = 0;
}

// ---- Standard files ----------------------------------------------------------------------

// Descriptors 0, 1 and 2 in order: each one closed is opened on /dev/null, which, the ones
// below it being open, takes its number.
int OSSTDOPEN(int *outclosed)
{
    *outclosed = 0;
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (fd == 1) *outclosed = -1;
        int h = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (h < 0) return 0;
        if (h != fd) {
            dup2(h, fd);
            close(h);
        }
    }
    return -1;
}

// ---- Files -------------------------------------------------------------------------------

// Why the last directory question went unanswered, for the search's failure line.
static char FINDWHY[OSPATHSIZE + 64];

// Absence is an answer; any other failure (no permission, no descriptor left, an I/O error)
// means the place could not be searched.
static int ABSENT(int e) { return e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG; }

static int HOSTEXISTS(const char *host, void *)
{
    struct stat st;
    if (stat(host, &st) == 0) return -1;
    if (ABSENT(errno)) return 0;
    snprintf(FINDWHY, sizeof FINDWHY, "cannot look up %s: %s", host, strerror(errno));
    return 1;
}

static int HOSTLIST(const char *host, void (*fn)(const char *, void *), void *arg, void *)
{
    DIR *d = opendir(host);
    if (!d) {
        if (ABSENT(errno)) return 0;
        snprintf(FINDWHY, sizeof FINDWHY, "cannot read the directory %s: %s", host,
                 strerror(errno));
        return 1;
    }
    while (struct dirent *e = readdir(d)) fn(e->d_name, arg);
    closedir(d);
    return -1;
}

static const DOSDIR HOSTDIR = {HOSTEXISTS, HOSTLIST, nullptr};

// What has been read of an open file, so that a later look can tell whether the file still
// holds it. Keeping the bytes themselves would take as much room as the file; a running
// 64-bit FNV-1a hash of them takes eight bytes, and re-reading the same stretch and hashing
// it again answers the question. The re-read is made only when the file shows a sign of a
// write: its size or its change or modification time differs from when it was last found
// unchanged. A second write within the same tick of the file times as the first leaves
// them as they were, so a stamp is trusted only once the clock, read before the stamp was
// taken, had passed that tick: a tick of the kernel's coarse clock on a file system with
// fine times, STAMPSLACK seconds on one that keeps whole seconds.
constexpr int READSLOTS = 8;
constexpr long STAMPSLACK = 2;
constexpr long FINESLACK = 20000000;  // nanoseconds: a few ticks of the coarse clock
constexpr uint64_t FNVBASIS = 14695981039346656037ull;
constexpr uint64_t FNVPRIME = 1099511628211ull;

struct READLOG {
    int open;
    int h;
    int sized;          // the host reported a size at open: 0 for generated files (procfs)
    uint64_t hash;      // of every byte read so far
    off_t count;        // bytes read so far
    int settled;        // the stamp below can be trusted to show a write
    struct stat stamp;  // when the file was last found unchanged
};

static READLOG READLOGS[READSLOTS];
static char CHECKBUF[4096];

static READLOG *LOGOF(int h)
{
    for (READLOG &r : READLOGS)
        if (r.open && r.h == h) return &r;
    return nullptr;
}

static uint64_t HASH(uint64_t v, const char *buf, size_t n)
{
    for (size_t i = 0; i < n; i++) v = (v ^ (unsigned char)buf[i]) * FNVPRIME;
    return v;
}

static int SAMESTAMP(const struct stat *a, const struct stat *b)
{
    return a->st_size == b->st_size && a->st_mtim.tv_sec == b->st_mtim.tv_sec &&
           a->st_mtim.tv_nsec == b->st_mtim.tv_nsec && a->st_ctim.tv_sec == b->st_ctim.tv_sec &&
           a->st_ctim.tv_nsec == b->st_ctim.tv_nsec;
}

static struct timespec CLOCK()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Has the clock passed the tick of time stamp t (by the slack of its file system)?
static int PASSED(const struct timespec &now, const struct timespec &t)
{
    if (t.tv_nsec == 0) return now.tv_sec > t.tv_sec + STAMPSLACK;
    long long ns = (long long)(now.tv_sec - t.tv_sec) * 1000000000LL + (now.tv_nsec - t.tv_nsec);
    return ns > FINESLACK;
}

// Takes st as the file's stamp, with the clock as it was read before st was taken.
static void STAMP(READLOG *r, const struct stat *st, const struct timespec &before)
{
    r->stamp = *st;
    r->settled = PASSED(before, st->st_mtim) && PASSED(before, st->st_ctim);
}

int OSOPEN(const char *dosname, size_t hostlen)
{
    static char host[OSPATHSIZE];
    if (DOSMAP(dosname, hostlen, host, sizeof host, &HOSTDIR) != -1) return -1;
    READLOG *r = nullptr;
    for (READLOG &l : READLOGS)
        if (!l.open) r = &l;
    if (!r) return -1;
    int h = open(host, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (h < 0) return -1;
    struct timespec before = CLOCK();
    struct stat st;
    if (fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(h);
        return -1;
    }
    fcntl(h, F_SETFL, fcntl(h, F_GETFL) & ~O_NONBLOCK);
    r->open = 1;
    r->h = h;
    r->sized = st.st_size > 0;
    r->hash = FNVBASIS;
    r->count = 0;
    STAMP(r, &st, before);
    return h;
}

// The end of a file that has become shorter than what was read of it is a read error:
// the text just before the end may be a line cut in two. A file that reported no size at
// open (a generated one) is read to where its reads end.
long OSREAD(int h, char *buf, size_t n)
{
    READLOG *log = LOGOF(h);
    for (;;) {
        ssize_t r = read(h, buf, n);
        if (r > 0) {
            if (log) {
                log->hash = HASH(log->hash, buf, (size_t)r);
                log->count += r;
            }
            return (long)r;
        }
        if (r == 0) {
            struct stat st;
            off_t at = lseek(h, 0, SEEK_CUR);
            if (log && !log->sized) return 0;
            if (fstat(h, &st) == 0 && at >= 0 && st.st_size < at) return -1;
            return 0;
        }
        if (errno != EINTR) return -1;
    }
}

int OSCHANGED(int h)
{
    READLOG *log = LOGOF(h);
    if (!log || !log->sized) return 0;
    struct timespec before = CLOCK();
    struct stat st;
    if (fstat(h, &st) != 0) return -1;
    if (log->settled && SAMESTAMP(&st, &log->stamp)) return 0;
    if (st.st_size < log->count) return -1;
    uint64_t v = FNVBASIS;
    off_t at = 0;
    while (at < log->count) {
        size_t want = sizeof CHECKBUF;
        if ((off_t)want > log->count - at) want = (size_t)(log->count - at);
        ssize_t r = pread(h, CHECKBUF, want, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        v = HASH(v, CHECKBUF, (size_t)r);
        at += r;
    }
    if (v != log->hash) return -1;
    STAMP(log, &st, before);
    return 0;
}

void OSCLOSE(int h)
{
    if (READLOG *log = LOGOF(h)) log->open = 0;
    close(h);
}

// ---- The board lock ----------------------------------------------------------------------

static int LOCKFD = -1;  // open for the rest of the run: closing it would drop the lock

int OSLOCK(const char *dosname, size_t hostlen, char *err, size_t errsize)
{
    static char host[OSPATHSIZE];
    err[0] = 0;
    int m = DOSMAP(dosname, hostlen, host, sizeof host, &HOSTDIR);
    if (m != -1) {
        snprintf(err, errsize, "%s", m > 0 ? FINDWHY : "no such directory");
        return 1;
    }
    int fd = open(host, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        snprintf(err, errsize, "cannot open %s: %s", host, strerror(errno));
        return 1;
    }
    int r;
    do r = flock(fd, LOCK_EX | LOCK_NB);
    while (r < 0 && errno == EINTR);
    if (r == 0) {
        LOCKFD = fd;
        return -1;
    }
    int e = errno;
    close(fd);
    if (e == EWOULDBLOCK) return 0;
    snprintf(err, errsize, "cannot lock %s: %s", host, strerror(e));
    return 1;
}

// ---- Find-first answers, kept while nothing in their directories changes --------------

// The search asks the same questions for every area: answers are kept and given again for
// as long as change notification reports nothing in any directory that was consulted for
// them. An answer that depends on a directory that cannot be watched is never kept, nor is
// one where a directory could not be searched.
constexpr int CACHESLOTS = 32;

struct ANSWER {
    char dos[OSPATHSIZE];
    size_t hostlen;
    char host[OSPATHSIZE];
    int found;
};

static ANSWER ANSWERS[CACHESLOTS];
static int ANSWERED;
static int WATCHED;  // every directory consulted for the mapping under way is watched

// The directory that holds a host path's last component.
//   /tmp -> /    /tmp/x -> /tmp    bin -> .    . -> .
static void PARENT(const char *host, char *dir, size_t size)
{
    const char *slash = strrchr(host, '/');
    size_t n = !slash ? 0 : slash == host ? 1 : (size_t)(slash - host);
    if (n == 0) {
        snprintf(dir, size, ".");
        return;
    }
    if (n >= size) n = size - 1;
    memcpy(dir, host, n);
    dir[n] = 0;
}

static int WATCHEXISTS(const char *host, void *ctx)
{
    static char dir[OSPATHSIZE];
    PARENT(host, dir, sizeof dir);
    if (!WATCHDIR(dir)) WATCHED = 0;
    return HOSTEXISTS(host, ctx);
}

static int WATCHLIST(const char *host, void (*fn)(const char *, void *), void *arg, void *ctx)
{
    if (!WATCHDIR(host)) WATCHED = 0;
    return HOSTLIST(host, fn, arg, ctx);
}

static const DOSDIR WATCHEDDIR = {WATCHEXISTS, WATCHLIST, nullptr};

// Maps a DOS name as DOSMAP does, answering from the kept answers while they hold.
static int LOOKUP(const char *dosname, size_t hostlen, char *host, size_t size)
{
    if (WATCHCHANGED()) {
        ANSWERED = 0;
        WATCHRESET();
    }
    size_t n = strlen(dosname);
    for (int i = 0; i < ANSWERED; i++) {
        if (ANSWERS[i].hostlen != hostlen || strcmp(ANSWERS[i].dos, dosname) != 0) continue;
        snprintf(host, size, "%s", ANSWERS[i].host);
        return ANSWERS[i].found;
    }
    WATCHED = -1;
    int found = DOSMAP(dosname, hostlen, host, size, &WATCHEDDIR);
    if (WATCHED && found <= 0 && ANSWERED < CACHESLOTS && n < OSPATHSIZE &&
        strlen(host) < OSPATHSIZE) {
        ANSWER *a = &ANSWERS[ANSWERED++];
        memcpy(a->dos, dosname, n + 1);
        a->hostlen = hostlen;
        snprintf(a->host, sizeof a->host, "%s", host);
        a->found = found;
    }
    return found;
}

int OSFINDFIRST(const char *dosname, size_t hostlen, char *err, size_t errsize)
{
    static char host[OSPATHSIZE];
    err[0] = 0;
    int r = LOOKUP(dosname, hostlen, host, sizeof host);
    if (r > 0) snprintf(err, errsize, "%s", FINDWHY);
    return r < 0 ? -1 : 0;
}

// ---- Console -----------------------------------------------------------------------------

static char OUTBUF[512];
static int TTY;                  // standard input is a terminal
static struct termios ORIGMODE;  // its mode when the sweep started
static struct termios KEYMODE;   // no echo, keys one at a time
static struct termios ASKMODE;   // the same with Ctrl-C, Ctrl-\ and Ctrl-Z as plain keys
static int PUSHBACK = -1;        // a byte read ahead by the key check (not a terminal)
static int INPUTEND;             // standard input has ended
static volatile sig_atomic_t HUNGUP;  // the terminal has gone
static volatile sig_atomic_t CHILDRUNNING;
static volatile sig_atomic_t PENDINGSIG;
static sigset_t IGNOREDATSTART;  // signals the sweep was started with ignored

// The mode the sweep wants the terminal in while the terminal is its own: the terminal's
// own mode (ORIGMODE) while the area processor runs and at the end, else KEYMODE, or
// ASKMODE while the quit prompt reads a key. TAKEN is -1 while the terminal is in one of
// the sweep's modes, 0 when it is not or that is not known (after the sweep was stopped).
enum { THEIRS, KEYS, ASKING };
static volatile sig_atomic_t WANT;
static volatile sig_atomic_t TAKEN;

static void ONSIGNAL(int sig);
static void ONSTOP(int sig);
static void ONCONT(int sig);

// Every signal the sweep catches, and its handler: the one place that lists them. Each
// signal whose default action ends the process puts the terminal back first and then ends
// the sweep by that same signal. The signals that come from a fault of the program itself
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) are left to their defaults.
static const struct {
    int sig;
    void (*fn)(int);
} CAUGHT[] = {
    {SIGHUP, ONSIGNAL},  {SIGINT, ONSIGNAL},    {SIGQUIT, ONSIGNAL},  {SIGTERM, ONSIGNAL},
    {SIGPIPE, ONSIGNAL}, {SIGALRM, ONSIGNAL},   {SIGUSR1, ONSIGNAL},  {SIGUSR2, ONSIGNAL},
    {SIGXCPU, ONSIGNAL}, {SIGXFSZ, ONSIGNAL},   {SIGVTALRM, ONSIGNAL}, {SIGPROF, ONSIGNAL},
    {SIGTSTP, ONSTOP},   {SIGCONT, ONCONT},
};

static posix_spawnattr_t SPAWNATTR;  // how every area processor starts: see OSCONINIT

// Is the sweep in the terminal's foreground process group? 1 yes; 0 no, it is a background
// job and the terminal belongs to another; -1 the terminal has gone (hung up). A terminal
// that is not the sweep's controlling terminal has no job control: 1.
static int FOREGROUND()
{
    pid_t pg = tcgetpgrp(0);
    if (pg < 0) return errno == EIO ? -1 : 1;
    return pg == getpgrp() ? 1 : 0;
}

// Puts the terminal in the mode WANT names, if the sweep has the terminal; a background
// job leaves it alone. The terminal's own mode is set only where the sweep had changed it.
// Safe in a signal handler.
static void SETMODE()
{
    if (!TTY || FOREGROUND() <= 0) return;
    if (WANT == THEIRS) {
        if (TAKEN) tcsetattr(0, TCSANOW, &ORIGMODE);
        TAKEN = 0;
    } else if (tcsetattr(0, TCSANOW, WANT == ASKING ? &ASKMODE : &KEYMODE) == 0) {
        TAKEN = -1;
    }
}

// The same outside the handlers, with stop and continue held back meanwhile.
static void MODE(int want)
{
    sigset_t jobs, old;
    sigemptyset(&jobs);
    sigaddset(&jobs, SIGTSTP);
    sigaddset(&jobs, SIGCONT);
    sigprocmask(SIG_BLOCK, &jobs, &old);
    WANT = want;
    SETMODE();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

// A signal that ends the process puts the terminal back first and then ends it by the
// same signal, so the caller sees how it ended. While the area processor runs, a
// termination request waits until it has ended.
static void ONSIGNAL(int sig)
{
    if (CHILDRUNNING) {
        // Ctrl-C and Ctrl-\ belong to the area processor while it runs.
        if (sig != SIGINT && sig != SIGQUIT) PENDINGSIG = sig;
        return;
    }
    int saved = errno;
    WANT = THEIRS;
    SETMODE();
    signal(sig, SIG_DFL);
    raise(sig);
    errno = saved;
}

// Ctrl-Z: the terminal goes back to its own mode and the sweep stops where it is, by the
// default action of the signal (a running area processor, in the same process group,
// stops with it). Continued, it takes its mode again and goes on.
static void ONSTOP(int sig)
{
    int saved = errno;
    if (TAKEN && FOREGROUND() > 0) tcsetattr(0, TCSANOW, &ORIGMODE);
    TAKEN = 0;
    struct sigaction dfl, mine;
    memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, &mine);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, sig);
    raise(sig);  // held back while this handler runs: delivered at the unblock, which stops
    sigprocmask(SIG_UNBLOCK, &self, nullptr);
    sigprocmask(SIG_BLOCK, &self, nullptr);
    sigaction(sig, &mine, nullptr);
    // A process group without a parent shell to continue it is not stopped at all.
    SETMODE();
    errno = saved;
}

// Continued, also after SIGSTOP: the shell may have set the terminal's mode meanwhile.
// In the foreground the sweep takes its mode again; in the background it waits for the
// foreground before it touches the terminal (see OSKBHIT).
static void ONCONT(int)
{
    int saved = errno;
    if (FOREGROUND() > 0)
        SETMODE();
    else
        TAKEN = 0;
    errno = saved;
}

static void CATCH(int sig, void (*fn)(int))
{
    struct sigaction old;
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) {
        sigaddset(&IGNOREDATSTART, sig);
        return;
    }
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = fn;
    sa.sa_flags = SA_RESTART;  // a stop or continue does not fail a write under way
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

void OSCONINIT()
{
    struct stat st;
    if (fstat(1, &st) == 0 && S_ISCHR(st.st_mode))
        setvbuf(stdout, nullptr, _IONBF, 0);
    else
        setvbuf(stdout, OUTBUF, _IOFBF, sizeof OUTBUF);

    sigemptyset(&IGNOREDATSTART);
    if (isatty(0) && tcgetattr(0, &ORIGMODE) == 0) {
        KEYMODE = ORIGMODE;
        KEYMODE.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
        KEYMODE.c_cc[VMIN] = 1;
        KEYMODE.c_cc[VTIME] = 0;
        ASKMODE = KEYMODE;
        ASKMODE.c_lflag &= ~(tcflag_t)ISIG;
        TTY = 1;
    }
    for (const auto &c : CAUGHT) CATCH(c.sig, c.fn);
    MODE(KEYS);

    // The area processor starts with no signal blocked and the signals the sweep catches
    // at their defaults; those the sweep was started with ignored stay ignored for it.
    sigset_t dfl, none;
    sigemptyset(&dfl);
    sigemptyset(&none);
    for (const auto &c : CAUGHT)
        if (!sigismember(&IGNOREDATSTART, c.sig)) sigaddset(&dfl, c.sig);
    posix_spawnattr_init(&SPAWNATTR);
    posix_spawnattr_setsigdefault(&SPAWNATTR, &dfl);
    posix_spawnattr_setsigmask(&SPAWNATTR, &none);
    posix_spawnattr_setflags(&SPAWNATTR, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

// Reads one byte of standard input, again after an interrupted read.
static ssize_t READKEY(unsigned char *c)
{
    ssize_t r;
    do r = read(0, c, 1);
    while (r < 0 && errno == EINTR);
    return r;
}

// The terminal has hung up: no key will come, and the sweep is told so (OSHUNGUP).
static void GONE()
{
    HUNGUP = 1;
    INPUTEND = 1;
}

int OSKBHIT()
{
    if (PUSHBACK >= 0) return -1;
    if (INPUTEND) return 0;
    if (TTY) {
        int fg = FOREGROUND();
        if (fg < 0) {
            GONE();
            return 0;
        }
        // A background job reads no keys: they are typed for the foreground job.
        if (fg == 0) return 0;
        // Brought to the foreground since the last check: the keyboard mode now.
        if (!TAKEN) MODE(KEYS);
    }
    struct pollfd p = {0, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return 0;
    if (p.revents & POLLNVAL) {
        INPUTEND = 1;
        return 0;
    }
    if (TTY) {
        if (p.revents & (POLLHUP | POLLERR)) {
            GONE();
            return 0;
        }
        return (p.revents & POLLIN) ? -1 : 0;
    }
    // Not a terminal: only a byte actually read tells a key from the end of the input;
    // on a non-blocking input EAGAIN only says that no key is waiting.
    unsigned char c;
    ssize_t r = READKEY(&c);
    if (r == 1) {
        PUSHBACK = c;
        return -1;
    }
    if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) INPUTEND = 1;
    return 0;
}

// Waits until standard input may have a key: when it is readable, or after a while on a
// terminal, whose owner (foreground or background) may change meanwhile.
static void WAITKEY()
{
    struct pollfd p = {0, POLLIN, 0};
    poll(&p, 1, TTY ? 100 : -1);
}

int OSGETKEY()
{
    if (PUSHBACK >= 0) {
        int c = PUSHBACK;
        PUSHBACK = -1;
        return c;
    }
    if (INPUTEND) return -1;
    fflush(stdout);
    for (;;) {
        if (TTY) {
            int fg = FOREGROUND();
            if (fg < 0) break;
            // A background job waits for the foreground before it reads.
            if (fg == 0) {
                WAITKEY();
                continue;
            }
            MODE(ASKING);
        }
        unsigned char c;
        ssize_t r = READKEY(&c);
        int err = r < 0 ? errno : 0;
        if (TTY) MODE(KEYS);
        if (r == 1) return c;
        // Non-blocking input: no key yet, which is not the end of the input.
        if (err == EAGAIN || err == EWOULDBLOCK) {
            WAITKEY();
            continue;
        }
        if (!TTY) {
            INPUTEND = 1;
            return -1;
        }
        // A terminal ends only when it hangs up (0 or EIO); a read made just as the sweep
        // went to the background fails the same way and is made again in the foreground.
        if (FOREGROUND() == 0) continue;
        break;
    }
    GONE();
    return -1;
}

int OSHUNGUP() { return HUNGUP ? -1 : 0; }

void OSEXIT(int status)
{
    fflush(stdout);
    MODE(THEIRS);
    exit(status);
}

// ---- Program execution -------------------------------------------------------------------

int OSCURDRIVE() { return 2; }

int OSCURDIR(int drive, char *buf, size_t size)
{
    static char cwd[OSPATHSIZE];
    if (drive != 2 || !getcwd(cwd, sizeof cwd) || cwd[0] != '/') return 0;
    size_t n = strlen(cwd + 1);
    if (n >= size) return 0;
    for (size_t i = 0; i <= n; i++) buf[i] = cwd[1 + i] == '/' ? '\\' : cwd[1 + i];
    return -1;
}

// How a waited-for child ended: the signal, its description and whether it dumped core.
static void ENDED(int status, OSEND *end)
{
    end->signal = 0;
    end->core = end->interrupt = 0;
    end->what[0] = 0;
    if (!WIFSIGNALED(status)) return;
    end->signal = WTERMSIG(status);
    end->core = WCOREDUMP(status) ? -1 : 0;
    end->interrupt = end->signal == SIGINT || end->signal == SIGQUIT ? -1 : 0;
    const char *what = strsignal(end->signal);
    snprintf(end->what, sizeof end->what, "%s", what ? what : "unknown signal");
}

int OSEXEC(const char *fullname, size_t hostlen, char *const argv[], char *const envp[],
           OSEND *end, char *err, size_t errsize)
{
    static char host[OSPATHSIZE];
    err[0] = 0;
    ENDED(0, end);
    int found = LOOKUP(fullname, hostlen, host, sizeof host);
    if (found != -1) {
        snprintf(err, errsize, "cannot run %s: %s", fullname,
                 found > 0 ? FINDWHY : "No such file or directory");
        return 0;
    }

    fflush(stdout);
    fflush(stderr);
    MODE(THEIRS);
    CHILDRUNNING = 1;

    pid_t pid = 0;
    int rc = PENDINGSIG ? EINTR : posix_spawn(&pid, host, nullptr, &SPAWNATTR, argv, envp);
    if (rc == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ENDED(status, end);
    }

    CHILDRUNNING = 0;
    if (PENDINGSIG) {
        fflush(stdout);
        ONSIGNAL(PENDINGSIG);
    }
    MODE(KEYS);
    if (rc != 0) {
        struct stat st;
        int dir = rc == EACCES && stat(host, &st) == 0 && S_ISDIR(st.st_mode);
        snprintf(err, errsize, "cannot run %s: %s", host, dir ? "Is a directory" : strerror(rc));
        return 0;
    }
    return -1;
}
