// The area sweep's module state and the steps of one run, shared by its source files.
// All state is fixed-size and module-level; it holds zero when the program starts.
#pragma once

#include <cstddef>

#include "platform.h"

constexpr size_t LINESIZE = 80;   // a line piece of the area list file: 79 characters
constexpr size_t LEVELSIZE = 20;  // the first field of an area line: 19 characters
constexpr size_t CODESIZE = 10;   // "/D", "/R", "/B" or empty
constexpr size_t NUMSIZE = 10;    // a signed 16-bit count in decimal
constexpr size_t EXPSIZE = 20;    // "/D-32768 /RX" at the longest
constexpr size_t TEXTBUFSIZE = 4096;

// Run options, set once before the area list file is opened.
extern char DOCODE[CODESIZE];
extern char DONUM[NUMSIZE];
extern char DOEXP[EXPSIZE];
extern short TESTONLY;   // -1 in a test run, 0 in a live run
extern short NUMBA;      // the count given with the mode switch
extern short EXPDAYS;    // the expiry days given with /E

// Paths and buffers.
extern char VORIZA[OSPATHSIZE];    // the base directory, ending in a backslash
extern size_t BASEHOST;            // its leading bytes in the host's spelling (host form)
extern char DUZOVE[OSPATHSIZE];    // the area list file, upper case
extern char LISTNAME[OSPATHSIZE];  // the same as written, for opening it
extern char ARG[OSPATHSIZE];     // one switch value
extern char LINE[LINESIZE];      // the line piece just read
extern char MLEVEL[LEVELSIZE];   // its first field
extern char MDIR[LINESIZE];      // its second field, then the cleaned directory
extern char AREADIR[LINESIZE];   // the area directory with its backslash; empty if none

// The area list file, read in DOS text rules.
struct TEXTIN {
    int h;
    int end;    // -1 once a Ctrl-Z, the end of the file or a read error was met
    int error;  // -1 when the end was a read error: the rest of the file was not read
    int changed;  // -1 when the reading stopped because the file changed under it
    int cont;   // -1 when the piece just read continues the previous piece's line
    int open;   // -1 while a line is split: the last piece ended without its newline
    long line;  // the number of the physical line the piece just read belongs to
    size_t pos, len;
    char buf[TEXTBUFSIZE];
};

// The character classes of the sweep: plain ASCII, the same in every run.
inline int SPACE(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline int ALNUM(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline int UPPER(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// A diagnostic of the host port on standard error, prefixed "msgsweep: ", after whatever
// standard output still holds, so that the two appear in the order they were produced.
void WARN(const char *fmt, ...);

// The sweep's own output, printf-style, on standard output. The first write error is
// reported once on standard error; the work goes on.
void OUT(const char *fmt, ...);
// Writes out what standard output still holds. -1 while no write error has been met, 0
// after one (also one that OUTLOST recorded).
int OUTFLUSH();
// Standard output was lost before anything was written (it was closed): reported as a
// write error with the reason err (an errno value).
void OUTLOST(int err);

// Number rule for switch values: leading blanks, a sign, digits; taken modulo 65536.
short NUMBER(const char *s);

// Is this text (n bytes) a name in the host's own form: no drive letter, no backslash?
int HOSTFORM(const char *s, size_t n);

// Base directory from the value of VORIZA (nullptr when unset). 0 when it is too long.
int BASEDIR(const char *value);

// Run options from the switches; prints the test-run notice in a test run. 0 (after a
// message) when a switch value is too long.
int OPTIONS();

// Completes DUZOVE from /A or the default name and upper-cases it. 0 when too long.
int LISTPATH();

// Opens a text file (the first hostlen bytes of its name in the host's spelling); -1 when
// open, 0 when not.
int TXTOPEN(TEXTIN *f, const char *dosname, size_t hostlen);
// Reads the next piece: up to and including a newline, at most size-1 characters, carriage
// returns dropped, Ctrl-Z ending the file. -1 when a piece was read, 0 at the end. Sets
// f->cont for a piece that is the rest of a line longer than size-1 characters.
int TXTLINE(TEXTIN *f, char *s, size_t size);
// The byte the next piece begins with, without taking it: -1 at the end of the file, -2
// after a read error.
int TXTPEEK(TEXTIN *f);
// Is the file still what has been read of it? -1 yes (also when it only grew at its end);
// 0 when it changed: the reading ends there, text not yet taken from the buffer included.
int TXTSAME(TEXTIN *f);
void TXTCLOSE(TEXTIN *f);

// Drops the first character of a string in place.
void STRLFT(char *s);

// Judges LINE; next is the byte that follows it in the file ('\n' when LINE holds its line
// end, TXTPEEK's answer when it does not). For an area line prints the listing line,
// advances *num, sets AREADIR (empty when the line names no directory) and returns -1; for
// an area line whose directory runs on past LINE into the rest of its line it returns
// CUTAREA, with AREADIR empty; for an ignored line 0.
constexpr int CUTAREA = 1;
int AREALINE(long *num, int next);

// The quit prompt: -1 when the answer is Y, 0 for N.
int QUITPROMPT();

// The whole run; ends the process.
[[noreturn]] void MAIN(int argc, char **argv);

// ---- The area processor call -------------------------------------------------------------

constexpr size_t TAILSIZE = 128;    // length byte, up to 126 characters, carriage return
constexpr size_t TAILTEXT = 126;
constexpr size_t ENVSIZE = 8192;    // an environment block must stay below this
extern const char PROCNAME[];       // "rarudu.exe"

// Builds a DOS command tail from vals (n of them, in order): a blank before each value,
// the list ending at the first empty value or where the text would pass 126 characters.
// Returns the text's length.
size_t MAKETAIL(unsigned char tail[TAILSIZE], const char *const vals[], int n);

// Builds an environment block: the strings up to the first empty one, each with its zero
// byte, one more zero byte, the word 1 (low byte first), the full name and its zero byte.
// Returns its length, or 0 when it would be ENVSIZE bytes or longer.
size_t MAKEENV(char *block, size_t size, char *const *env, const char *fullname);

// The current directory of a drive (0 = A:), as OSCURDIR answers it.
typedef int (*CURDIRFN)(int drive, char *buf, size_t size);

// Builds, in order, the full name of name in every place of the search: the current
// directory of drive, then each entry of path (semicolons separate). Calls tryit for each
// until it answers -1; then returns -1. Returns 0 when no place matched. Each full name is
// upper case except its first hostlen bytes, which keep the host's spelling: the current
// directory, and a whole entry in host form (see HOSTFORM).
int PLACES(const char *path, const char *name, int drive, CURDIRFN curdir,
           int (*tryit)(const char *full, size_t hostlen, void *arg), void *arg);

// Shows or makes the call for the area just listed (number area).
void CALLAREA(long area);

extern long CALLS;    // area processor calls made in a live run
extern long FAILED;   // of them, the ones that ran nothing
extern long KILLED;   // of them, the ones whose processor was ended by a signal
