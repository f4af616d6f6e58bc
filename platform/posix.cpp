// The POSIX backend of the platform layer: environment, clock, files, the terminal as a
// DOS keyboard, and programs started (osspawn.h) and waited for.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
#include "osspawn.h"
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

static int HOSTEXISTS(const char *host, void *)
{
    struct stat st;
    return stat(host, &st) == 0 ? -1 : 0;
}

static int HOSTLIST(const char *host, void (*fn)(const char *, void *), void *arg, void *)
{
    DIR *d = opendir(host);
    if (!d) return 0;
    while (struct dirent *e = readdir(d)) fn(e->d_name, arg);
    closedir(d);
    return -1;
}

static const DOSDIR HOSTDIR = {HOSTEXISTS, HOSTLIST, nullptr};

int OSOPEN(const char *dosname)
{
    static char host[OSPATHSIZE];
    if (!DOSMAP(dosname, host, sizeof host, &HOSTDIR)) return -1;
    int h = open(host, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (h < 0) return -1;
    struct stat st;
    if (fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(h);
        return -1;
    }
    fcntl(h, F_SETFL, fcntl(h, F_GETFL) & ~O_NONBLOCK);
    return h;
}

// The end of a file that has become shorter than what was read of it is a read error:
// the text just before the end may be a line cut in two.
long OSREAD(int h, char *buf, size_t n)
{
    for (;;) {
        ssize_t r = read(h, buf, n);
        if (r > 0) return (long)r;
        if (r == 0) {
            struct stat st;
            off_t at = lseek(h, 0, SEEK_CUR);
            if (fstat(h, &st) == 0 && at >= 0 && st.st_size < at) return -1;
            return 0;
        }
        if (errno != EINTR) return -1;
    }
}

void OSCLOSE(int h) { close(h); }

// ---- Find-first answers, kept while nothing in their directories changes --------------

// The search asks the same questions for every area: answers are kept and given again for
// as long as change notification reports nothing in any directory that was consulted for
// them. An answer that depends on a directory that cannot be watched is never kept.
constexpr int CACHESLOTS = 32;

struct ANSWER {
    char dos[OSPATHSIZE];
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
static int LOOKUP(const char *dosname, char *host, size_t size)
{
    if (WATCHCHANGED()) {
        ANSWERED = 0;
        WATCHRESET();
    }
    size_t n = strlen(dosname);
    for (int i = 0; i < ANSWERED; i++) {
        if (strcmp(ANSWERS[i].dos, dosname) != 0) continue;
        snprintf(host, size, "%s", ANSWERS[i].host);
        return ANSWERS[i].found;
    }
    WATCHED = -1;
    int found = DOSMAP(dosname, host, size, &WATCHEDDIR);
    if (WATCHED && ANSWERED < CACHESLOTS && n < OSPATHSIZE && strlen(host) < OSPATHSIZE) {
        ANSWER *a = &ANSWERS[ANSWERED++];
        memcpy(a->dos, dosname, n + 1);
        snprintf(a->host, sizeof a->host, "%s", host);
        a->found = found;
    }
    return found;
}

int OSFINDFIRST(const char *dosname)
{
    static char host[OSPATHSIZE];
    return LOOKUP(dosname, host, sizeof host);
}

// ---- Console -----------------------------------------------------------------------------

static char OUTBUF[512];
static int TTY;                  // standard input is a terminal
static struct termios ORIGMODE;  // its mode when the sweep started
static struct termios KEYMODE;   // no echo, keys one at a time
static int PUSHBACK = -1;        // a byte read ahead by the key check (not a terminal)
static int INPUTEND;             // standard input has ended
static volatile sig_atomic_t CHILDRUNNING;
static volatile sig_atomic_t PENDINGSIG;
static sigset_t IGNOREDATSTART;  // signals the sweep was started with ignored

static const int ENDSIGNALS[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE};
static int CAUGHT[sizeof ENDSIGNALS / sizeof ENDSIGNALS[0] + 1];  // given a handler by CATCH
static int NCAUGHT;

static void RESTORE()
{
    if (TTY) tcsetattr(0, TCSANOW, &ORIGMODE);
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
    RESTORE();
    signal(sig, SIG_DFL);
    raise(sig);
    errno = saved;
}

static void ONSTOP(int)
{
    int saved = errno;
    RESTORE();
    signal(SIGTSTP, SIG_DFL);
    // The signal is blocked inside its own handler: raised so, it would only wait for the
    // handler's return, find the handler put back and run it again, for ever.
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    // Continued: take the keyboard again.
    signal(SIGTSTP, ONSTOP);
    if (TTY && !CHILDRUNNING) tcsetattr(0, TCSANOW, &KEYMODE);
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
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    // The area processor gets each of these back at its default (see OSEXEC).
    if (NCAUGHT < (int)(sizeof CAUGHT / sizeof CAUGHT[0])) CAUGHT[NCAUGHT++] = sig;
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
        TTY = tcsetattr(0, TCSANOW, &KEYMODE) == 0;
    }
    for (int sig : ENDSIGNALS) CATCH(sig, ONSIGNAL);
    if (TTY) CATCH(SIGTSTP, ONSTOP);
}

// Reads one byte of standard input, again after an interrupted read.
static ssize_t READKEY(unsigned char *c)
{
    ssize_t r;
    do r = read(0, c, 1);
    while (r < 0 && errno == EINTR);
    return r;
}

int OSKBHIT()
{
    if (PUSHBACK >= 0) return -1;
    if (INPUTEND) return 0;
    struct pollfd p = {0, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return 0;
    if (p.revents & POLLNVAL) {
        INPUTEND = 1;
        return 0;
    }
    if (TTY) return (p.revents & POLLIN) ? -1 : 0;
    // Not a terminal: only a byte actually read tells a key from the end of the input.
    unsigned char c;
    ssize_t r = READKEY(&c);
    if (r == 1) {
        PUSHBACK = c;
        return -1;
    }
    if (r == 0 || errno != EAGAIN) INPUTEND = 1;
    return 0;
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
    struct termios nosig = KEYMODE;
    nosig.c_lflag &= ~(tcflag_t)ISIG;
    if (TTY) tcsetattr(0, TCSANOW, &nosig);
    unsigned char c;
    ssize_t r = READKEY(&c);
    if (TTY) tcsetattr(0, TCSANOW, &KEYMODE);
    if (r == 1) return c;
    INPUTEND = 1;
    return -1;
}

void OSEXIT(int status)
{
    fflush(stdout);
    RESTORE();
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

int OSEXEC(const char *fullname, char *const argv[], char *const envp[], OSEND *end,
           char *err, size_t errsize)
{
    static char host[OSPATHSIZE];
    err[0] = 0;
    ENDED(0, end);
    if (!LOOKUP(fullname, host, sizeof host)) {
        snprintf(err, errsize, "cannot run %s: No such file or directory", fullname);
        return 0;
    }

    fflush(stdout);
    fflush(stderr);
    RESTORE();
    CHILDRUNNING = 1;

    pid_t pid = 0;
    // The area processor starts with no signal blocked and the signals the sweep catches
    // at their defaults; those the sweep was started with ignored stay ignored for it.
    int rc = PENDINGSIG ? EINTR
                        : SPAWN(&pid, host, argv, envp, CAUGHT, NCAUGHT, &IGNOREDATSTART);
    if (rc == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        WATCHAGAIN();  // whatever it changed is seen at the next search
        ENDED(status, end);
    }

    CHILDRUNNING = 0;
    if (PENDINGSIG) {
        fflush(stdout);
        ONSIGNAL(PENDINGSIG);
    }
    if (TTY) tcsetattr(0, TCSANOW, &KEYMODE);
    if (rc != 0) {
        struct stat st;
        int dir = rc == EACCES && stat(host, &st) == 0 && S_ISDIR(st.st_mode);
        snprintf(err, errsize, "cannot run %s: %s", host, dir ? "Is a directory" : strerror(rc));
        return 0;
    }
    return -1;
}
