// The sweep driver: banner, run options from the switches, the area list file read line by
// line, one area processor call per area, the quit prompt, and the exit status.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sweep.h"
#include "toolkit.h"

#ifndef MSGSWEEP_VERSION
#define MSGSWEEP_VERSION "0"
#endif

char DOCODE[CODESIZE];
char DONUM[NUMSIZE];
char DOEXP[EXPSIZE];
short TESTONLY;
short NUMBA;
short EXPDAYS;

char VORIZA[OSPATHSIZE];
size_t BASEHOST;
char DUZOVE[OSPATHSIZE];
char LISTNAME[OSPATHSIZE];
char ARG[OSPATHSIZE];

static TEXTIN STREAM;
static OSDATE ND;
static OSTIME NT;

void WARN(const char *fmt, ...)
{
    OUTFLUSH();
    va_list ap;
    va_start(ap, fmt);
    fputs("msgsweep: ", stderr);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
}

static int OUTERROR;  // -1 once a write error on standard output has been reported

static void OUTFAILED(int err)
{
    if (OUTERROR) return;
    OUTERROR = -1;
    WARN("standard output: %s", strerror(err));
}

void OUTLOST(int err) { OUTFAILED(err); }

// The error is taken at once, before another call can change errno.
void OUT(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = vprintf(fmt, ap);
    int err = errno;
    va_end(ap);
    if (r < 0 || ferror(stdout)) OUTFAILED(err);
}

int OUTFLUSH()
{
    int r = fflush(stdout);
    int err = errno;
    if (r != 0 || ferror(stdout)) OUTFAILED(err);
    return OUTERROR ? 0 : -1;
}

// Leading blanks, one sign, then digits up to the first other character; the value is
// taken modulo 65536 in two's complement.
//   "100" -> 100   "70000" -> 4464   "40000" -> -25536   " -5" -> -5   "+7" -> 7
//   "12abc" -> 12  "abc" -> 0        "" -> 0
short NUMBER(const char *s)
{
    while (SPACE((unsigned char)*s)) s++;
    int neg = *s == '-';
    if (*s == '-' || *s == '+') s++;
    unsigned v = 0;
    for (; *s >= '0' && *s <= '9'; s++) v = (v * 10 + (unsigned)(*s - '0')) & 0xFFFFu;
    if (neg) v = (0x10000u - v) & 0xFFFFu;
    return (short)(v >= 0x8000u ? (int)v - 0x10000 : (int)v);
}

// A name with a drive letter or a backslash is written in DOS form; any other came from
// the host as it spells its own names.
//   "/srv/bbs" -> yes    "board" -> yes    "C:\BBS" -> no    "C:" -> no    "\BBS" -> no
int HOSTFORM(const char *s, size_t n)
{
    if (n >= 2 && s[1] == ':') return 0;
    return memchr(s, '\\', n) ? 0 : -1;
}

// Copies s and appends a backslash unless it already ends in one. A value in host form is
// looked for in its own spelling (BASEHOST is its length).
//   unset or "" -> "\"    "C:" -> "C:\"    "C:\BOARD" -> "C:\BOARD\"    "/srv/" -> "/srv/\"
int BASEDIR(const char *value)
{
    if (!value) value = "";
    size_t n = strlen(value);
    BASEHOST = n > 0 && HOSTFORM(value, n) ? n : 0;
    size_t need = n + (n == 0 || value[n - 1] != '\\');
    if (need >= sizeof VORIZA) return 0;
    memcpy(VORIZA, value, n);
    VORIZA[n] = '\\';
    VORIZA[need] = 0;
    memcpy(DUZOVE, VORIZA, need + 1);
    return -1;
}

// Looks for one switch into ARG; refuses a value too long for it.
static int SWITCH(int c, int *found)
{
    int r = PARSE(c, ARG);
    if (r == PARSELONG) {
        OUT("Switch /%c value is too long (more than %d characters)\n", c, (int)sizeof ARG - 1);
        return 0;
    }
    *found = r;
    return -1;
}

// /D, else /R, else /B gives the mode and count; /E the expiry days; /X adds "/RX"; /N
// makes a test run.
int OPTIONS()
{
    static const char modes[] = "DRB";
    int found = 0;
    for (const char *m = modes; *m; m++) {
        if (!SWITCH(*m, &found)) return 0;
        if (found) {
            snprintf(DOCODE, sizeof DOCODE, "/%c", *m);
            NUMBA = NUMBER(ARG);
            break;
        }
    }
    snprintf(DONUM, sizeof DONUM, "%d", NUMBA);
    if (!SWITCH('E', &found)) return 0;
    if (found) {
        EXPDAYS = NUMBER(ARG);
        snprintf(DOEXP, sizeof DOEXP, "/D%d", EXPDAYS);
    }
    if (!SWITCH('X', &found)) return 0;
    if (found) {
        size_t n = strlen(DOEXP);
        snprintf(DOEXP + n, sizeof DOEXP - n, "%s/RX", n ? " " : "");
    }
    if (!SWITCH('N', &found)) return 0;
    if (found) {
        TESTONLY = -1;
        OUT("TEST ONLY: **NO** MESSAGES WILL BE DELETED\n");
    }
    return -1;
}

int LISTPATH()
{
    int found = 0;
    if (!SWITCH('A', &found)) return 0;
    const char *name = found ? ARG : "DUZOVE.BBS";
    size_t k = strlen(DUZOVE);
    size_t n = strlen(name);
    if (k + n >= sizeof DUZOVE) {
        OUT("Directory List File path is too long (more than %d characters)\n",
            (int)sizeof DUZOVE - 1);
        return 0;
    }
    memcpy(DUZOVE + k, name, n + 1);
    memcpy(LISTNAME, DUZOVE, k + n + 1);
    for (char *p = DUZOVE; *p; p++)
        *p = (char)UPPER((unsigned char)*p);
    return -1;
}

// Keys are read until one is Y or N (in either case); the rest are ignored. Input that
// ends before an answer counts as Y: nothing more can be asked.
int QUITPROMPT()
{
    OUT("\n\nDo you wish to QUIT now [y/n]? ");
    OUTFLUSH();
    int key;
    do {
        key = OSGETKEY();
        if (key < 0) key = 'Y';
        key = UPPER(key);
    } while (key != 'Y' && key != 'N');
    OUT("%c\n\n", key);
    return key == 'Y' ? -1 : 0;
}

static const char USAGE[] =
    "Usage: msgsweep [/Dn | /Rn | /Bn] [/En] [/X] [/N] [/Aname]\n"
    "Deletes stale messages: runs the area processor rarudu.exe once for every\n"
    "area in the board's area list file.\n"
    "\n"
    "  /Dn      delete only, with count n\n"
    "  /Rn      renumber only, with count n\n"
    "  /Bn      both, with count n\n"
    "  /En      expiry in days\n"
    "  /X       pass /RX as well\n"
    "  /N       test run: show the calls, run nothing\n"
    "  /Aname   the area list file, relative to the base directory (DUZOVE.BBS)\n"
    "\n"
    "Switches may begin with - too; the value follows the letter directly.\n"
    "VORIZA names the board's base directory. rarudu.exe is looked for in the\n"
    "working directory, then along PATH. A key pressed during the sweep asks\n"
    "whether to quit.\n"
    "\n"
    "Exit status: 0 done or quit; 1 list file not opened; 2 an area not\n"
    "processed (call failed, processor ended by a signal, no or cut directory);\n"
    "3 list file not read to its end; 4 board locked by another sweep;\n"
    "5 standard output not written; 128+n ended by signal n (129 also hangup).\n"
    "\n"
    "Example: VORIZA=/srv/bbs msgsweep /D100 /E30 /X /N\n"
    "\n"
    "  --help, -h, /?, -?   show this text\n"
    "  --version            show the version\n";

// --help and its kin, or --version, anywhere on the command line answer at once, before
// anything is read or run.
static void ASKED(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!strcmp(a, "--help") || !strcmp(a, "-h") || !strcmp(a, "/?") || !strcmp(a, "-?")) {
            OUT("%s", USAGE);
            OSEXIT(OUTFLUSH() ? 0 : 5);
        }
        if (!strcmp(a, "--version")) {
            OUT("msgsweep %s\n", MSGSWEEP_VERSION);
            OSEXIT(OUTFLUSH() ? 0 : 5);
        }
    }
}

// A live run holds the lock on the board's base directory for its whole run, so that a
// second live run of the same board cannot put a second area processor on the same
// message base. Where the file system cannot lock, the run goes on unguarded.
static void LOCKBOARD()
{
    static char why[OSPATHSIZE + 128];
    int r = OSLOCK(VORIZA, BASEHOST, why, sizeof why);
    if (r == 0) {
        WARN("another live sweep of this board is running (it holds the lock on the "
             "base directory); not started");
        OSEXIT(4);
    }
    if (r > 0)
        WARN("the board's base directory cannot be locked (%s); "
             "another live sweep of this board would not be kept out", why);
}

// What a run that went through its list comes to, in this order of precedence: the list
// not read to its end (3), then areas not processed (2), then output lost (5).
//   unread -> 3    unprocessed and output lost -> 2    output lost -> 5    none -> 0
static int ENDSTATUS(int unread, long unprocessed, int outlost)
{
    // A hang-up of the terminal (129) goes before all of these.
    if (unread) return 3;
    if (unprocessed) return 2;
    if (outlost) return 5;
    return 0;
}

constexpr size_t WHYSIZE = 200;  // the reasons of the closing line, all four at their longest

// The closing line on standard error: how many areas were not processed, and why.
static void UNPROCESSED(long areas, long nodir, long cut)
{
    static char why[WHYSIZE];
    const struct { long n; const char *what; } parts[] = {
        {FAILED, "calls that could not be made"},
        {KILLED, "processors ended by a signal"},
        {nodir, "without a directory"},
        {cut, "directory cut at column 79"},
    };
    size_t k = 0;
    for (const auto &part : parts) {
        if (!part.n || k >= sizeof why) continue;
        int r = snprintf(why + k, sizeof why - k, "%s%s: %ld", k ? ", " : "", part.what,
                         part.n);
        if (r > 0) k += (size_t)r;
    }
    WARN("%ld of %ld areas were not processed (%s)", FAILED + KILLED + nodir + cut, areas, why);
}

[[noreturn]] void MAIN(int argc, char **argv)
{
    // Before anything is opened: a closed standard descriptor would be taken by the list.
    int outclosed = 0;
    if (!OSSTDOPEN(&outclosed)) OSEXIT(1);
    if (outclosed) OUTLOST(EBADF);
    ASKED(argc, argv);
    OSCONINIT();
    SETARGS(argc, argv);

    OUT("MSGSWEEP %s\n", MSGSWEEP_VERSION);
    OUT("Delete Stale Messages on this system\n\n");

    OSLOCAL(OSNOW(), &ND, &NT);
    OUT("Date/Time of this run           %02d-%02d-%04d  %02d:%02d\n", ND.month, ND.day,
        ND.year, NT.hour, NT.minute);

    if (!BASEDIR(OSGETENV("VORIZA"))) {
        OUT("VORIZA is too long (more than %d characters)\n", (int)sizeof VORIZA - 2);
        OSEXIT(1);
    }
    if (!OPTIONS() || !LISTPATH()) OSEXIT(1);
    OUT("Using: %s\n\n", DUZOVE);

    if (!TXTOPEN(&STREAM, LISTNAME, BASEHOST)) {
        OUT("Directory List File: [%s] does not exist\n", DUZOVE);
        OSEXIT(1);
    }
    // A live run takes the board's lock here, before anything is listed (status 4 when
    // another sweep holds it).
    if (!TESTONLY) LOCKBOARD();

    long num = 1;
    long warned = 0;
    int area = 0;    // the line now read began as an area line
    long nodir = 0;  // areas listed without a directory
    long cut = 0;    // areas whose directory was cut at column 79
    while (TXTLINE(&STREAM, LINE, sizeof LINE)) {
        // The rest of an over-long line is no area of its own: its words would be taken
        // for a directory and handed to the area processor. An ignored line's rest is
        // ignored all the same, and needs no word.
        if (STREAM.cont) {
            if (area && warned != STREAM.line && strcmp(LINE, "\n") != 0) {
                WARN("line %ld of the area list is longer than %d characters; "
                     "the rest of it is not read as an area",
                     STREAM.line, (int)sizeof LINE - 1);
                warned = STREAM.line;
            }
            continue;
        }
        area = AREALINE(&num, STREAM.open ? TXTPEEK(&STREAM) : '\n');
        if (!area) continue;
        if (area == CUTAREA) {
            cut++;
            WARN("area %ld: its directory is cut at column %d; skipped", num - 1,
                 (int)sizeof LINE - 1);
        } else if (!AREADIR[0]) {
            nodir++;
            WARN("area %ld has no directory; skipped", num - 1);
        } else {
            CALLAREA(num - 1);
        }
        // A list rewritten under a live sweep (by the area processor, or an editor) would
        // be read on from the old offset in the new text and hand on what is no area. A
        // test run calls nothing, and keeps its speed.
        if (!TESTONLY && !TXTSAME(&STREAM)) break;
        if (OSKBHIT() && QUITPROMPT()) break;
        // The terminal has hung up (SIGHUP ignored): nobody is there to answer, and the
        // end of its input is no "quit". No further area is started.
        if (OSHUNGUP()) break;
    }
    TXTCLOSE(&STREAM);

    if (TESTONLY) OUT("\nTHIS WAS A TEST RUN ONLY: *NO* MESSAGES WERE DELETED\n");
    long unprocessed = FAILED + KILLED + nodir + cut;
    if (unprocessed) UNPROCESSED(num - 1, nodir, cut);
    if (STREAM.changed)
        WARN("the area list file changed while it was read; "
             "areas after area %ld were not swept", num - 1);
    else if (STREAM.error)
        WARN("the area list file could not be read to its end; "
             "areas after area %ld were not swept", num - 1);
    // A hung-up terminal ends the run as SIGHUP would have: status 128 + 1, before every
    // status of ENDSTATUS.
    if (OSHUNGUP()) {
        WARN("the terminal hung up; areas after area %ld were not swept", num - 1);
        OSEXIT(129);
    }
    OSEXIT(ENDSTATUS(STREAM.error, unprocessed, !OUTFLUSH()));
}
