// SPDX-License-Identifier: MIT
// msgsweep-dosbox: runs one DOS program under headless DOSBox, for callers other than
// msgsweep (which runs a DOS program it finds itself); its arguments, joined by single
// blanks, are the program's DOS command tail. The same DOS session as msgsweep's, for one
// call.
//
// Settings, from the environment: MSGSWEEP_DOS_PROGRAM (the DOS program's host path,
// needed), MSGSWEEP_DRIVES (the drive map, needed), MSGSWEEP_DOS_TIMEOUT, MSGSWEEP_DOS_CYCLES,
// MSGSWEEP_DOS_ENV, MSGSWEEP_DOSBOX, MSGSWEEP_DOS_CONFINE; see msgsweep-dosbox(1).
//
// The DOS program's exit code is this program's exit status. A run that did not happen or
// did not finish is reported on standard error, and then this program ends by SIGTERM
// (whatever SIGTERM's disposition was at its start), so that msgsweep counts the area as not
// processed. Ctrl-C and Ctrl-\ end the emulator, and then this program by the same signal;
// SIGTERM and SIGHUP are ignored, so the run finishes.
// --help and --version, as the first argument, print the usage and the version.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dosend.h"
#include "drivemap.h"
#include "platform.h"
#include "session.h"
#include "settings.h"

extern char **environ;

#ifndef MSGSWEEP_VERSION
#define MSGSWEEP_VERSION "0"
#endif

namespace {

const char me[] = "msgsweep-dosbox";
volatile sig_atomic_t interrupted;

void on_interrupt(int sig) { interrupted = sig; }

// Ends this program by sig, with its default action.
[[noreturn]] void die_by(int sig)
{
    dosrun::end();
    fflush(stdout);
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

[[noreturn]] void refuse(const char *fmt, const char *a = "", const char *b = "")
{
    fprintf(stderr, "%s: ", me);
    fprintf(stderr, fmt, a, b);
    fputc('\n', stderr);
    die_by(SIGTERM);
}

const char usage_text[] =
    "Usage: msgsweep-dosbox [argument ...]\n"
    "       msgsweep-dosbox --help | --version\n"
    "Runs the DOS program that MSGSWEEP_DOS_PROGRAM names once under headless\n"
    "DOSBox, with its arguments, each after one blank, as the DOS command tail.\n"
    "msgsweep needs no runner for a DOS program it finds as rarudu.exe: this is\n"
    "for other callers, and for a headerless .COM program.\n"
    "\n"
    "Settings, from the environment:\n"
    "  MSGSWEEP_DOS_PROGRAM  the DOS program's host path (needed)\n"
    "  MSGSWEEP_DRIVES       the drive map, LETTER=hostdir;... (needed)\n"
    "  MSGSWEEP_DOS_TIMEOUT  seconds of running time a run may take (300; 0: none)\n"
    "  MSGSWEEP_DOS_CYCLES   the emulator's cycles (fixed 300000)\n"
    "  MSGSWEEP_DOS_ENV      names of variables given to the DOS program\n"
    "  MSGSWEEP_DOSBOX       the emulator program (dosbox)\n"
    "  MSGSWEEP_DOS_CONFINE  no: the emulator runs unconfined (yes)\n"
    "\n"
    "Exit status: the DOS program's exit code. A run that did not happen or did\n"
    "not finish is reported on standard error, and the runner ends by SIGTERM.\n"
    "\n"
    "Example:\n"
    "  MSGSWEEP_DRIVES=C=/srv/dos MSGSWEEP_DOS_PROGRAM=/srv/dos/bbs/RARUDU.COM \\\n"
    "      msgsweep-dosbox /D 'C:\\MAIL\\GENERAL\\' 100\n"
    "\n"
    "The whole reference: man msgsweep-dosbox\n";

// --help or --version as the first argument answers at once; any other first argument
// begins the DOS program's tail (DOS programs ask for help with /?, which is passed on).
// True then, with the status in *status: 0, or 1 when standard output could not take it.
bool asked(int argc, char **argv, int *status)
{
    if (argc < 2) return false;
    if (!strcmp(argv[1], "--help"))
        fputs(usage_text, stdout);
    else if (!strcmp(argv[1], "--version"))
        printf("%s %s\n", me, MSGSWEEP_VERSION);
    else
        return false;
    *status = fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (int status; asked(argc, argv, &status)) return status;
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);  // a closed standard error does not end the run before its end
    struct sigaction sa{};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGQUIT, &sa, nullptr);

    // The tail: each argument after one blank.
    static unsigned char tail[os::tail_size];
    size_t total = 0, n = 0;
    for (int i = 1; i < argc; i++) {
        if (strpbrk(argv[i], "\r\n"))
            refuse("refused: the command tail holds a carriage return or line feed");
        total += 1 + strlen(argv[i]);
        os::tail_append(tail, &n, argv[i], strlen(argv[i]));
    }
    if (total > os::tail_text) {
        static char len[32];
        snprintf(len, sizeof len, "%zu", total);
        refuse("refused: the command tail has %s characters, more than DOS takes (126)", len);
    }
    os::tail_end(tail, n);

    const char *drives = getenv("MSGSWEEP_DRIVES");
    if (!drives || !*drives)
        refuse("MSGSWEEP_DRIVES is not set: it gives the DOS drives (LETTER=hostdir;...)");
    static char err[2048];
    if (!posix::read_drives(drives, err, sizeof err)) refuse("%s", err);
    if (!dosrun::read_emulator_settings(err, sizeof err)) refuse("%s", err);
    const char *prog = getenv("MSGSWEEP_DOS_PROGRAM");
    if (!prog || !*prog) refuse("MSGSWEEP_DOS_PROGRAM is not set: it names the DOS program's host path");
    if (access(prog, F_OK) != 0) refuse("the DOS program %s does not exist", prog);

    dosrun::call c{prog, tail, environ, &posix::plain_tree()};
    dosrun::outcome o{};
    bool ok = dosrun::run(c, posix::drives(), &o, err, sizeof err);
    dosrun::end();
    if (interrupted) die_by(interrupted);
    if (!ok) refuse("%s", err);
    if (o.end == dos::end_ctrl_c) die_by(SIGINT);
    if (o.end == dos::end_critical) refuse("the DOS program was ended by a critical error");
    return o.code;
}
