// The DOS backend of the platform layer: the environment from the program segment prefix,
// the DOS clock, files by handle, the console through standard input and output, and the
// area processor run with load-and-execute. Every service is one INT 21h function.
#include <cstdio>
#include <cstring>

#include "cmdline.h"
#include "crt.h"
#include "int21.h"
#include "platform.h"
#include "sweep.h"

// ---- Start: environment and command line -------------------------------------------------

constexpr size_t ARGBUFSIZE = 256;
constexpr int ARGWORDS = 64;
constexpr uint32_t SEGMENTEND = 0xFFF0;  // the stack's top must stay below this

extern "C" char __stack_top[];  // the end of the static image: the environment goes here

static char **ENVLIST;  // the environment strings, copied into the program's segment
static char PROGNAME[OSPATHSIZE];
static char ARGBUF[ARGBUFSIZE];
static char *ARGLIST[ARGWORDS + 1];

// The environment segment holds the strings, each ended by a zero byte, an empty string,
// then (DOS 3 and later) a word count and the program's own full name. The strings are
// copied behind the stack, their pointer list first, and the program's memory block grows
// by just that much. 0 when they do not fit the segment.
static int COPYENV(uint16_t seg)
{
    uint16_t off = 0;
    uint32_t bytes = 0;
    int n = 0;
    for (; PEEKB(seg, off); n++) {
        while (PEEKB(seg, off)) off++, bytes++;
        off++, bytes++;
    }
    uint32_t start = (uint32_t)(uintptr_t)__stack_top;
    uint32_t need = (uint32_t)(n + 1) * sizeof(char *) + bytes;
    if (need > SEGMENTEND - start || !DOSRESIZE((unsigned)((start + need + 15) / 16))) return 0;
    ENVLIST = (char **)__stack_top;
    char *text = __stack_top + (n + 1) * sizeof(char *);
    off = 0;
    for (int i = 0; i < n; i++) {
        ENVLIST[i] = text;
        while ((*text++ = (char)PEEKB(seg, off++))) {
        }
    }
    ENVLIST[n] = nullptr;
    off++;
    if (PEEKB(seg, off) == 1 && PEEKB(seg, (uint16_t)(off + 1)) == 0) {
        off = (uint16_t)(off + 2);
        size_t i = 0;
        for (; i + 1 < sizeof PROGNAME && PEEKB(seg, off); i++, off++)
            PROGNAME[i] = (char)PEEKB(seg, off);
        PROGNAME[i] = 0;
    }
    return -1;
}

extern "C" [[noreturn]] void DOSSTART()
{
    uint16_t psp = DOSSEG();
    if (!COPYENV((uint16_t)(PEEKB(psp, 0x2C) | PEEKB(psp, 0x2D) << 8))) {
        fputs("msgsweep: the environment does not fit beside the program\n", stderr);
        DOSEXIT(1);
    }

    // The command tail at PSP:80h: a length byte, the text, a carriage return.
    char tail[128];
    unsigned len = PEEKB(psp, 0x80);
    if (len > 126) len = 126;
    for (unsigned i = 0; i < len; i++) tail[i] = (char)PEEKB(psp, (uint16_t)(0x81 + i));
    tail[len] = 0;
    ARGLIST[0] = PROGNAME;
    int n = SPLITCMD(tail, ARGBUF, sizeof ARGBUF, ARGLIST + 1, ARGWORDS);
    if (n < 0) n = 0;
    ARGLIST[n + 1] = nullptr;
    MAIN(n + 1, ARGLIST);
}

// ---- Environment -------------------------------------------------------------------------

const char *OSGETENV(const char *name)
{
    size_t n = strlen(name);
    for (char **e = ENVLIST; *e; e++)
        if (!memcmp(*e, name, n) && (*e)[n] == '=') return *e + n + 1;
    return nullptr;
}

char *const *OSENVIRON() { return ENVLIST; }

// PATH is already in DOS form.
int OSPATHLIST(char *buf, size_t size)
{
    const char *p = OSGETENV("PATH");
    if (size) buf[0] = 0;
    if (!p || !*p) return 0;
    size_t n = strlen(p);
    if (n >= size) return 0;
    memcpy(buf, p, n + 1);
    return -1;
}

// ---- Clock -------------------------------------------------------------------------------

// The DOS clock is local time: OSNOW counts its reading as if it were UTC, and OSLOCAL
// turns a count back into that reading.
//   10-14-1990 09:05:00 -> 655887900 -> 10-14-1990 09:05    0 -> 01-01-1970 00:00
static long DAYSFROMCIVIL(int y, int m, int d)
{
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t OSNOW()
{
    int y, mo, d, h, mi, s, hs, y2, mo2, d2;
    do {  // the date again after the time: midnight may fall between the two calls
        DOSDATE(&y, &mo, &d);
        DOSTIME(&h, &mi, &s, &hs);
        DOSDATE(&y2, &mo2, &d2);
    } while (y != y2 || mo != mo2 || d != d2);
    return (int64_t)DAYSFROMCIVIL(y, mo, d) * 86400 + h * 3600L + mi * 60L + s;
}

void OSLOCAL(int64_t now, OSDATE *d, OSTIME *t)
{
    // 86400 = 128 * 675: the day count in 32-bit divisions, which the 386 has.
    uint64_t v = now < 0 ? 0 : (uint64_t)now;
    uint32_t days = (uint32_t)(v >> 7) / 675;
    uint32_t secs = (uint32_t)(v - (uint64_t)days * 86400);
    long z = (long)days + 719468;
    long era = z / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    int month = (int)(mp < 10 ? mp + 3 : mp - 9);
    d->year = (int)(yoe + era * 400 + (month <= 2));
    d->month = month;
    d->day = (int)(doy - (153 * mp + 2) / 5 + 1);
    t->hour = (int)(secs / 3600);
    t->minute = (int)(secs / 60 % 60);
    t->seconds = (int)(secs % 60);
    t->hundredths = 0;
}

// ---- Files -------------------------------------------------------------------------------

constexpr int OPENREADPRIVATE = 0x80;  // read access; the handle is not inherited

// A device (CON, NUL, AUX...) is no list file: it could wait for input for ever.
int OSOPEN(const char *dosname)
{
    int h = DOSOPEN(dosname, OPENREADPRIVATE);
    if (h < 0) return -1;
    int info = DOSDEVINFO(h);
    if (info < 0 || (info & DEVICEBIT)) {
        DOSCLOSE(h);
        return -1;
    }
    return h;
}

// The end of a file that has become shorter than what was read of it is a read error.
long OSREAD(int h, char *buf, size_t n)
{
    if (n > 0x8000) n = 0x8000;
    int r = DOSREAD(h, buf, (unsigned)n);
    if (r != 0) return r < 0 ? -1 : r;
    long at = DOSSEEK(h, 1, 0);
    long size = DOSSEEK(h, 2, 0);
    if (at < 0 || size < 0 || DOSSEEK(h, 0, at) < 0) return -1;
    return size < at ? -1 : 0;
}

void OSCLOSE(int h) { DOSCLOSE(h); }

int OSFINDFIRST(const char *dosname) { return DOSFINDFIRST(dosname, 0x37); }

// ---- Console -----------------------------------------------------------------------------

constexpr size_t OUTBUFSIZE = 512;
constexpr int CONSOLEINPUT = 0x01;  // device information: the console's input side
constexpr int NULDEVICE = 0x04;     // device information: the NUL device

static char OUTBUF[OUTBUFSIZE];
static int KEYBOARD;   // standard input is the console: keys through 07h
static int INPUTFILE;  // standard input is redirected from a file
static int PUSHBACK = -1;  // a byte read ahead by the key check (a file)
static int INPUTEND;   // redirected standard input has ended
static volatile int CHILDRUNNING;

void OSCONINIT()
{
    int out = DOSDEVINFO(1);
    if (out < 0 || !(out & DEVICEBIT)) CRTBUFFER(stdout, OUTBUF, sizeof OUTBUF);
    int in = DOSDEVINFO(0);
    KEYBOARD = in >= 0 && (in & DEVICEBIT) && (in & CONSOLEINPUT);
    INPUTFILE = in >= 0 && !(in & DEVICEBIT);
    // NUL gives no key ever (where DOSBox would read it as endless zero bytes).
    INPUTEND = in < 0 || ((in & DEVICEBIT) && (in & NULDEVICE));
    OLDBREAK = DOSGETVECT(0x23);
    DOSSETVECT(0x23, NEAR((const void *)BREAKSTUB));
}

// INT 23h in the sweep's own process. Within a call of the area processor (before it
// starts or after it ended) the break is ignored: it belongs to the area processor. Else
// the sweep ends as DOS ends it, after writing out what its output buffer holds.
extern "C" int ONBREAK()
{
    if (CHILDRUNNING) return 0;
    if (!CRTBUSY()) fflush(stdout);
    return 1;
}

// One byte of redirected standard input, or -1 at its end (for good).
static int NEXTBYTE()
{
    unsigned char c;
    if (!INPUTEND && DOSREAD(0, &c, 1) == 1) return c;
    INPUTEND = 1;
    return -1;
}

// Only reading a byte tells whether redirected input holds a key: DOS reports a file as
// ready even at its end.
int OSKBHIT()
{
    if (PUSHBACK >= 0) return -1;
    if (INPUTEND) return 0;
    if (KEYBOARD) return DOSKEYWAITING();
    if (!INPUTFILE && !DOSKEYWAITING()) return 0;
    PUSHBACK = NEXTBYTE();
    return PUSHBACK >= 0 ? -1 : 0;
}

int OSGETKEY()
{
    fflush(stdout);
    if (PUSHBACK >= 0) {
        int c = PUSHBACK;
        PUSHBACK = -1;
        return c;
    }
    if (KEYBOARD) return DOSKEYREAD();
    return NEXTBYTE();
}

void OSEXIT(int status)
{
    fflush(stdout);
    DOSEXIT(status);
}

// ---- Program execution -------------------------------------------------------------------

int OSCURDRIVE() { return DOSGETDRIVE(); }

int OSCURDIR(int drive, char *buf, size_t size)
{
    char dir[64];
    if (!DOSGETDIR(drive, dir)) return 0;
    size_t n = strlen(dir);
    if (n >= size) return 0;
    memcpy(buf, dir, n + 1);
    return -1;
}

constexpr size_t FCBSIZE = 37;

static unsigned char TAIL[TAILSIZE];
static unsigned char FCB1[FCBSIZE], FCB2[FCBSIZE];
static EXECBLOCK PARAMS;

// The command tail from the child's argument words (argv[0] is its name and not part of
// it): a blank before each word. Until the interface hands the tail over whole.
//   {"rarudu.exe", "/D", "C:\MAIL\", "5"} -> 13, " /D C:\MAIL\ 5", CR
static int TAILFROMARGS(char *const argv[], unsigned char tail[TAILSIZE])
{
    size_t len = 0;
    for (int i = 1; argv[i]; i++) {
        size_t k = strlen(argv[i]);
        if (len + 1 + k > TAILTEXT) return 0;
        tail[1 + len] = ' ';
        memcpy(tail + 2 + len, argv[i], k);
        len += 1 + k;
    }
    tail[0] = (unsigned char)len;
    tail[1 + len] = '\r';
    return -1;
}

// The environment block from the strings, in memory of its own on a paragraph boundary:
// each string with its zero byte, one more zero byte, the word 1, the full name. Until
// the interface hands the block over whole. 0 when it would be ENVSIZE bytes or longer.
static size_t BLOCKSIZE(char *const envp[], const char *fullname)
{
    size_t k = 0;
    for (int i = 0; envp[i] && envp[i][0]; i++) k += strlen(envp[i]) + 1;
    k += 3 + strlen(fullname) + 1;
    return k < ENVSIZE ? k : 0;
}

static void FILLBLOCK(uint16_t seg, char *const envp[], const char *fullname)
{
    uint16_t off = 0;
    for (int i = 0; envp[i] && envp[i][0]; i++)
        for (const char *p = envp[i];; p++) {
            POKEB(seg, off++, (uint8_t)*p);
            if (!*p) break;
        }
    POKEB(seg, off++, 0);
    POKEB(seg, off++, 1);
    POKEB(seg, off++, 0);
    for (const char *p = fullname;; p++) {
        POKEB(seg, off++, (uint8_t)*p);
        if (!*p) break;
    }
}

static const char *EXECERROR(int code)
{
    switch (code) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 5: return "Access denied";
    case 8: return "Not enough memory";
    case 10: return "Bad environment";
    case 11: return "Not a valid program";
    default: return "DOS could not load it";
    }
}

int OSEXEC(const char *fullname, char *const argv[], char *const envp[], char *err,
           size_t errsize)
{
    err[0] = 0;
    size_t size = BLOCKSIZE(envp, fullname);
    if (!size) {
        snprintf(err, errsize, "environment too large for the area processor (%d bytes or more)",
                 (int)ENVSIZE);
        return 0;
    }
    if (!TAILFROMARGS(argv, TAIL)) {
        snprintf(err, errsize, "cannot run %s: arguments longer than a command tail", fullname);
        return 0;
    }
    uint16_t seg = DOSALLOC((unsigned)((size + 15) / 16));
    if (!seg) {
        snprintf(err, errsize, "cannot run %s: %s", fullname, EXECERROR(8));
        return 0;
    }
    FILLBLOCK(seg, envp, fullname);

    // The two default file control blocks, parsed from the tail's text in turn.
    uint16_t next = DOSPARSEFCB(NEAR(TAIL + 1), FCB1);
    DOSPARSEFCB(next, FCB2);
    uint16_t ds = DOSSEG();
    PARAMS = {seg, NEAR(TAIL), ds, NEAR(FCB1), ds, NEAR(FCB2), ds};

    fflush(stdout);
    fflush(stderr);
    CHILDRUNNING = 1;
    int rc = DOSEXEC(fullname, &PARAMS);
    CHILDRUNNING = 0;
    if (rc == 0) DOSRETCODE();
    DOSFREE(seg);
    if (rc != 0) {
        snprintf(err, errsize, "cannot run %s: %s", fullname, EXECERROR(rc));
        return 0;
    }
    return -1;
}
