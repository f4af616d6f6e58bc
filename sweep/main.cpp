// The sweep driver: banner, run options from the switches, the area list file read line by
// line, one area processor call per area, the quit prompt, and the exit status.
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
    fflush(stdout);
    va_list ap;
    va_start(ap, fmt);
    fputs("msgsweep: ", stderr);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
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
        printf("Switch /%c value is too long (more than %d characters)\n", c,
               (int)sizeof ARG - 1);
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
        printf("TEST ONLY: **NO** MESSAGES WILL BE DELETED\n");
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
        printf("Directory List File path is too long (more than %d characters)\n",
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
    printf("\n\nDo you wish to QUIT now [y/n]? ");
    fflush(stdout);
    int key;
    do {
        key = OSGETKEY();
        if (key < 0) key = 'Y';
        key = UPPER(key);
    } while (key != 'Y' && key != 'N');
    printf("%c\n\n", key);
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
    "Exit status: 0 done or quit, 1 list file not opened, 2 a call failed,\n"
    "3 list file not read to its end.\n"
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
            fputs(USAGE, stdout);
            OSEXIT(0);
        }
        if (!strcmp(a, "--version")) {
            printf("msgsweep %s\n", MSGSWEEP_VERSION);
            OSEXIT(0);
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

[[noreturn]] void MAIN(int argc, char **argv)
{
    ASKED(argc, argv);
    OSCONINIT();
    SETARGS(argc, argv);

    printf("MSGSWEEP %s\n", MSGSWEEP_VERSION);
    printf("Delete Stale Messages on this system\n\n");

    OSLOCAL(OSNOW(), &ND, &NT);
    printf("Date/Time of this run           %02d-%02d-%04d  %02d:%02d\n", ND.month, ND.day,
           ND.year, NT.hour, NT.minute);

    if (!BASEDIR(OSGETENV("VORIZA"))) {
        printf("VORIZA is too long (more than %d characters)\n", (int)sizeof VORIZA - 2);
        OSEXIT(1);
    }
    if (!OPTIONS() || !LISTPATH()) OSEXIT(1);
    printf("Using: %s\n\n", DUZOVE);

    if (!TXTOPEN(&STREAM, LISTNAME, BASEHOST)) {
        printf("Directory List File: [%s] does not exist\n", DUZOVE);
        OSEXIT(1);
    }
    if (!TESTONLY) LOCKBOARD();

    long num = 1;
    long warned = 0;
    while (TXTLINE(&STREAM, LINE, sizeof LINE)) {
        // The rest of an over-long line is no area of its own: its words would be taken
        // for a directory and handed to the area processor.
        if (STREAM.cont) {
            if (warned != STREAM.line && strcmp(LINE, "\n") != 0) {
                WARN("line %ld of the area list is longer than %d characters; "
                     "the rest of it is not read as an area",
                     STREAM.line, (int)sizeof LINE - 1);
                warned = STREAM.line;
            }
            continue;
        }
        if (!AREALINE(&num)) continue;
        if (AREADIR[0])
            CALLAREA(num - 1);
        else
            WARN("area %ld has no directory; skipped", num - 1);
        // A list rewritten under a live sweep (by the area processor, or an editor) would
        // be read on from the old offset in the new text and hand on what is no area. A
        // test run calls nothing, and keeps its speed.
        if (!TESTONLY && !TXTSAME(&STREAM)) break;
        if (OSKBHIT() && QUITPROMPT()) break;
    }
    TXTCLOSE(&STREAM);

    if (TESTONLY) printf("\nTHIS WAS A TEST RUN ONLY: *NO* MESSAGES WERE DELETED\n");
    if (FAILED) WARN("%ld of %ld area processor calls failed", FAILED, CALLS);
    if (STREAM.changed)
        WARN("the area list file changed while it was read; "
             "areas after area %ld were not swept", num - 1);
    else if (STREAM.error)
        WARN("the area list file could not be read to its end; "
             "areas after area %ld were not swept", num - 1);
    OSEXIT(STREAM.error ? 3 : FAILED ? 2 : 0);
}
