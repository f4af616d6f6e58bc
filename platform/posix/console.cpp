// SPDX-License-Identifier: MIT
// The POSIX backend's console: the terminal as a DOS keyboard, the signals that put it back
// however the sweep ends or stops, and its hand-over to a running area processor.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"
#include "platform.h"
#include "syscalls.h"

namespace posix {


static char out_buf[512];
static int tty;                  // standard input is a terminal
static struct termios orig_mode;  // its mode when the sweep started
static struct termios key_mode;   // no echo, keys one at a time
static struct termios ask_mode;   // the same with Ctrl-C, Ctrl-\ and Ctrl-Z as plain keys
static int pushback = -1;        // a byte read ahead by the key check (not a terminal)
static int input_end;             // standard input has ended
static volatile sig_atomic_t hungup_flag;  // the terminal has gone
static volatile sig_atomic_t child_running;
static volatile sig_atomic_t pending_sig;
static volatile sig_atomic_t continued;  // SIGCONTs received: the shell moved the job

// The mode the sweep wants the terminal in while the terminal is its own: the terminal's
// own mode (orig_mode) while the area processor runs and at the end, else key_mode, or
// ask_mode while the quit prompt reads a key. taken is -1 while the terminal is in one of
// the sweep's modes, 0 when it is not or that is not known (after the sweep was stopped).
enum { theirs, keys, asking };
static volatile sig_atomic_t wanted;
static volatile sig_atomic_t taken;

static void on_signal(int sig);
static void on_stop(int sig);
static void on_cont(int sig);

// Every signal the sweep catches, and its handler: the one place that lists them. Each
// signal whose default action ends the process puts the terminal back first and then ends
// the sweep by that same signal. The signals that come from a fault of the program itself
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) are left to their defaults.
static const struct {
    int sig;
    void (*fn)(int);
} caught[] = {
    {SIGHUP, on_signal},  {SIGINT, on_signal},    {SIGQUIT, on_signal},  {SIGTERM, on_signal},
    {SIGPIPE, on_signal}, {SIGALRM, on_signal},   {SIGUSR1, on_signal},  {SIGUSR2, on_signal},
    {SIGXCPU, on_signal}, {SIGXFSZ, on_signal},   {SIGVTALRM, on_signal}, {SIGPROF, on_signal},
    {SIGTSTP, on_stop},   {SIGCONT, on_cont},
};

// The caught signals that catch_signal gave their handler: the area processor gets each
// back at its default.
static int handled_sigs[sizeof caught / sizeof caught[0]];
static int nhandled;

// Is the sweep in the terminal's foreground process group? 1 yes; 0 no, it is a background
// job and the terminal belongs to another; -1 the terminal has gone (hung up). A terminal
// that is not the sweep's controlling terminal has no job control: 1.
static int foreground()
{
    pid_t pg = tcgetpgrp(0);
    if (pg < 0) return errno == EIO ? -1 : 1;
    return pg == getpgrp() ? 1 : 0;
}

// Puts the terminal in the mode wanted names, if the sweep has the terminal; a background
// job leaves it alone. The terminal's own mode is set only where the sweep had changed it.
// Safe in a signal handler.
static void set_mode()
{
    if (!tty || foreground() <= 0) return;
    if (wanted == theirs) {
        if (taken) sys().tcsetattr(0, TCSANOW, &orig_mode);
        taken = 0;
    } else if (sys().tcsetattr(0, TCSANOW, wanted == asking ? &ask_mode : &key_mode) == 0) {
        taken = -1;
    }
}

// The same outside the handlers, with stop and continue held back meanwhile. Without a
// terminal there is nothing to hold back for: twice per area, in every run from cron.
static void use_mode(int mode)
{
    if (!tty) {
        wanted = mode;
        return;
    }
    sigset_t jobs, old;
    sigemptyset(&jobs);
    sigaddset(&jobs, SIGTSTP);
    sigaddset(&jobs, SIGCONT);
    sigprocmask(SIG_BLOCK, &jobs, &old);
    wanted = mode;
    set_mode();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

// A signal that ends the process puts the terminal back first and then ends it by the
// same signal, so the caller sees how it ended. While the area processor runs, a
// termination request waits until it has ended.
static void on_signal(int sig)
{
    if (child_running) {
        // Ctrl-C and Ctrl-\ belong to the area processor while it runs.
        if (sig != SIGINT && sig != SIGQUIT) pending_sig = sig;
        return;
    }
    int saved = errno;
    wanted = theirs;
    set_mode();
    signal(sig, SIG_DFL);
    raise(sig);
    errno = saved;
}

// Ctrl-Z: the terminal goes back to its own mode and the sweep stops where it is, by the
// default action of the signal (a running area processor, in the same process group,
// stops with it). Continued, it takes its mode again and goes on.
static void on_stop(int sig)
{
    int saved = errno;
    if (taken && foreground() > 0) sys().tcsetattr(0, TCSANOW, &orig_mode);
    taken = 0;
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
    set_mode();
    errno = saved;
}

// Continued, also after SIGSTOP: the shell may have set the terminal's mode meanwhile.
// In the foreground the sweep takes its mode again; in the background it waits for the
// foreground before it touches the terminal (see os::key_waiting).
static void on_cont(int)
{
    int saved = errno;
    continued = continued + 1;
    if (foreground() > 0)
        set_mode();
    else
        taken = 0;
    errno = saved;
}

static void catch_signal(int sig, void (*fn)(int))
{
    struct sigaction old;
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) return;  // ignored by whoever started the sweep: left so
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = fn;
    sa.sa_flags = SA_RESTART;  // a stop or continue does not fail a write under way
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    if (nhandled < (int)(sizeof handled_sigs / sizeof handled_sigs[0]))
        handled_sigs[nhandled++] = sig;
}

}  // namespace posix

void os::console_init()
{
    using namespace posix;
    struct stat st;
    if (fstat(1, &st) == 0 && S_ISCHR(st.st_mode))
        setvbuf(stdout, nullptr, _IONBF, 0);
    else
        setvbuf(stdout, out_buf, _IOFBF, sizeof out_buf);

    if (isatty(0) && sys().tcgetattr(0, &orig_mode) == 0) {
        key_mode = orig_mode;
        key_mode.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
        key_mode.c_cc[VMIN] = 1;
        key_mode.c_cc[VTIME] = 0;
        ask_mode = key_mode;
        ask_mode.c_lflag &= ~(tcflag_t)ISIG;
        tty = 1;
    }
    for (const auto &c : caught) catch_signal(c.sig, c.fn);
    // SIGCHLD ignored by whoever started the sweep (kept so across exec) would have every
    // area processor reaped unseen, and its end by a signal taken for a normal one: the
    // sweep waits for its children, so it sets SIGCHLD back to its default, for the
    // processors too.
    signal(SIGCHLD, SIG_DFL);
    use_mode(keys);
}

namespace posix {

// Reads one byte of standard input, again after an interrupted read.
static ssize_t read_key_byte(unsigned char *c)
{
    ssize_t r;
    do r = sys().read_key(0, c, 1);
    while (r < 0 && errno == EINTR);
    return r;
}

// The terminal has hung up: no key will come, and the sweep is told so (os::hung_up).
static void gone()
{
    hungup_flag = 1;
    input_end = 1;
}

}  // namespace posix

bool os::key_waiting()
{
    using namespace posix;
    if (pushback >= 0) return true;
    if (input_end) return false;
    if (tty) {
        int fg = foreground();
        if (fg < 0) {
            gone();
            return false;
        }
        // A background job reads no keys: they are typed for the foreground job.
        if (fg == 0) return false;
        // Brought to the foreground since the last check: the keyboard mode now.
        if (!taken) use_mode(keys);
    }
    struct pollfd p = {0, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    if (p.revents & POLLNVAL) {
        input_end = 1;
        return false;
    }
    if (tty) {
        if (p.revents & (POLLHUP | POLLERR)) {
            gone();
            return false;
        }
        return (p.revents & POLLIN) != 0;
    }
    // Not a terminal: only a byte actually read tells a key from the end of the input;
    // on a non-blocking input EAGAIN only says that no key is waiting.
    unsigned char c;
    ssize_t r = read_key_byte(&c);
    if (r == 1) {
        pushback = c;
        return true;
    }
    if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) input_end = 1;
    return false;
}

namespace posix {

// Waits until standard input may have a key: when it is readable, or after a while on a
// terminal, whose owner (foreground or background) may change meanwhile.
static void wait_key()
{
    struct pollfd p = {0, POLLIN, 0};
    poll(&p, 1, tty ? 100 : -1);
}

}  // namespace posix

bool os::read_key(unsigned char *key)
{
    using namespace posix;
    if (pushback >= 0) {
        *key = (unsigned char)pushback;
        pushback = -1;
        return true;
    }
    if (input_end) return false;
    fflush(stdout);
    for (;;) {
        if (tty) {
            int fg = foreground();
            if (fg < 0) break;
            // A background job waits for the foreground before it reads.
            if (fg == 0) {
                wait_key();
                continue;
            }
            use_mode(asking);
        }
        unsigned char c;
        ssize_t r = read_key_byte(&c);
        int err = r < 0 ? errno : 0;
        if (tty) use_mode(keys);
        if (r == 1) {
            *key = c;
            return true;
        }
        // Non-blocking input: no key yet, which is not the end of the input.
        if (err == EAGAIN || err == EWOULDBLOCK) {
            wait_key();
            continue;
        }
        if (!tty) {
            input_end = 1;
            return false;
        }
        // A terminal ends only when it hangs up (0 or EIO); a read made just as the sweep
        // went to the background fails the same way and is made again in the foreground.
        if (foreground() == 0) continue;
        break;
    }
    gone();
    return false;
}

bool os::hung_up() { return posix::hungup_flag != 0; }

void os::exit(int status)
{
    fflush(stdout);
    posix::use_mode(posix::theirs);
    ::exit(status);
}

// ---- The hand-over of the terminal to a child ---------------------------------------------

namespace posix {

// Whether the sweep had the terminal's foreground when the call began, and the count of
// continues then.
static bool fg_at_call;
static sig_atomic_t continued_at_call;

// Makes the process group pg the terminal's foreground, with SIGTTOU held back meanwhile:
// from the background the request would stop the sweep instead.
static void give_terminal(pid_t pg)
{
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    tcsetpgrp(0, pg);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

// A child that moved into a process group of its own may have made that group the
// terminal's foreground and ended without handing it back. As a shell does after a job, a
// sweep that had the foreground when the call began takes it back. Not when the shell
// moved the job meanwhile (a stop and a continue, as Ctrl-Z and bg do): the terminal is
// then the shell's to give.
//   foreground before, a child took it          -> taken back
//   foreground before, Ctrl-Z and bg during it  -> left with the shell
//   a background job all along                  -> left alone
static void take_terminal_back()
{
    if (!fg_at_call || continued != continued_at_call || foreground() != 0) return;
    give_terminal(getpgrp());
}

}  // namespace posix

posix::child_signals posix::signals_for_child() { return {handled_sigs, nhandled}; }

bool posix::child_starting()
{
    fflush(stdout);
    fflush(stderr);
    use_mode(theirs);
    fg_at_call = tty && foreground() > 0;
    continued_at_call = continued;
    child_running = 1;
    return !pending_sig;
}

void posix::child_ended()
{
    child_running = 0;
    take_terminal_back();
    if (pending_sig) {
        fflush(stdout);
        on_signal(pending_sig);
    }
    use_mode(keys);
}

// A child in a group of its own is a job that only the sweep knows of: the shell sees
// neither its stop nor the sweep's. So the sweep stops its own job with it, as the shell's
// job control would see a job stop: the terminal back from the child's group, in its own
// mode (the child's mode kept for the continue), and the sweep's group stopped by SIGTSTP,
// through the sweep's own Ctrl-Z handling. Continued in the foreground (fg) it hands the
// terminal and the child's mode back and continues the child; continued in the background
// (bg) it continues the child without the terminal, which a read of it stops again.
//   own group, holds the terminal, Ctrl-Z      -> sweep stops; fg: child has it and goes on
//   own group, stopped for the terminal (SIGTTIN, SIGTTOU) -> the same; fg gives it
//   own group, no terminal, SIGSTOP or SIGTSTP -> left alone (its sender continues it)
//   the sweep's own group                      -> left alone (the whole job stopped)
// A sweep that cannot stop (SIGTSTP ignored, or a group without a shell to continue it)
// goes on at once: the child gets the terminal and is continued if the sweep has the
// terminal, so that the stop comes to nothing as it does for the sweep itself; else the
// child stays stopped (continued, it would only stop again at once).
void posix::child_stopped(pid_t pid, int sig)
{
    pid_t pg = getpgid(pid);
    if (!tty || pg < 0 || pg == getpgrp()) return;
    bool held = tcgetpgrp(0) == pg;
    if (!held && sig != SIGTTIN && sig != SIGTTOU) return;
    static struct termios child_mode;
    bool kept = false;
    if (held) {
        kept = sys().tcgetattr(0, &child_mode) == 0;
        give_terminal(getpgrp());
        if (kept) sys().tcsetattr(0, TCSANOW, &orig_mode);
    }
    sig_atomic_t before = continued;
    kill(0, SIGTSTP);  // handled (on_stop) and continued before kill returns
    bool stopped = continued != before;
    bool fg = foreground() > 0;
    if (fg) {
        if (kept) sys().tcsetattr(0, TCSANOW, &child_mode);
        give_terminal(pg);
    }
    if (fg || stopped) kill(-pg, SIGCONT);
    // The call goes on as if it began now: the terminal is taken back at its end only if
    // the sweep has the foreground now.
    fg_at_call = fg;
    continued_at_call = continued;
}
