// SPDX-License-Identifier: MIT
// The area sweep's pieces, shared by its source files: the driver's run options and paths
// (read elsewhere, written only by the driver), the area list reader, and the processor call.
// All state is fixed-size and module-level; each run starts it afresh.
#pragma once

#include <cstddef>

#include "ascii.h"
#include "main.h"
#include "platform.h"

constexpr size_t line_size = 80;   // a line piece of the area list file: 79 characters
constexpr size_t level_size = 20;  // the first field of an area line: 19 characters
constexpr size_t code_size = 10;   // "/D", "/R", "/B" or empty
constexpr size_t num_size = 10;    // a signed 16-bit count in decimal
constexpr size_t exp_size = 20;    // "/D-32768 /RX" at the longest
constexpr size_t text_buf_size = 4096;

// ---- The driver (main.cpp) ---------------------------------------------------------------

// Paths.
extern char VORIZA[os::path_size];  // the base directory, ending in a backslash
extern char DUZOVE[os::path_size];  // the area list file, upper case

// The run options, made once from the switches before the area list file is opened, and
// handed to what needs them (the area processor call, the closing lines) as this value.
struct run_options {
    char DOCODE[code_size];  // "/D", "/R", "/B" or empty
    char DONUM[num_size];    // NUMBA in decimal
    char DOEXP[exp_size];    // "/D30", "/RX", "/D30 /RX" or empty
    short TESTONLY;          // -1 in a test run, 0 in a live run
    short NUMBA;             // the count given with the mode switch
    short EXPDAYS;           // the expiry days given with /E
};

// ---- Output (output.cpp) -----------------------------------------------------------------

// A diagnostic of the host port on standard error, prefixed "msgsweep: ", after whatever
// standard output still holds, so that the two appear in the order they were produced:
// warn for a warning (the run goes on as it should), report_error for an error (an area not
// processed, a run that cannot start or end as it should). In the journal each line
// carries its priority.
void warn(const char *fmt, ...);
void report_error(const char *fmt, ...);

// The sweep's own output, printf-style, on standard output. The first write error is
// reported once on standard error; the work goes on.
void out(const char *fmt, ...);
// Writes out what standard output still holds. True while no write error has been met;
// false after one (also one that out_lost recorded).
bool out_flush();
// Standard output was lost before anything was written (it was closed): reported as a
// write error with the reason err (an errno value).
void out_lost(int err);
// No write error met yet: as at the start of a run.
void out_reset();

// ---- The driver (main.cpp), continued ----------------------------------------------------

// Number rule for switch values: leading blanks, a sign, digits; taken modulo 65536.
short number_value(const char *s);

// The driver's module state as at the start of a run: options, paths and output state.
void reset_run();

// Base directory from the value of VORIZA (nullptr when unset), and *hostlen how many of
// its leading bytes keep the host's spelling (all of a value in host form, else none).
// False (after a message) when it is too long.
bool base_dir(const char *value, size_t *hostlen);

// Run options from the switches into *opt; prints the test-run notice in a test run. False
// (after a message) when a switch value that is used (/D, /R, /B, /E) is too long.
bool read_options(run_options *opt);

// Completes DUZOVE from /A or the default name and upper-cases it; opened gets the same as
// written, the name to open. False (after a message) when too long.
bool list_path(char (&opened)[os::path_size]);

// The quit prompt: true when the answer is Y, false for N.
bool quit_prompt();

// ---- The area list file (arealine.cpp) ---------------------------------------------------

// The area list file, read in DOS text rules.
struct text_file {
    int h;
    bool end;      // a Ctrl-Z, the end of the file or a read error was met
    bool error;    // the end was a read error: the rest of the file was not read
    bool changed;  // the reading stopped because the file changed under it
    bool cont;     // the piece just read continues the previous piece's line
    bool open;     // a line is split: the last piece ended without its newline
    bool watch;    // looked at for a change before each read after the first (text_same)
    long line;     // the number of the physical line the piece just read belongs to
    size_t pos, len;
    char buf[text_buf_size];
};

// Opens a text file (the first hostlen bytes of its name in the host's spelling); false
// when it cannot be opened. A watched file is looked at for a change (as text_same does)
// before every read that follows the first: the buffer's last bytes and the next read's
// first would otherwise join the old text to the new file's at the old offset.
bool text_open(text_file *f, const char *dosname, size_t hostlen, bool watch = false);
// Reads the next piece: up to and including a newline, at most size-1 characters, carriage
// returns dropped, Ctrl-Z ending the file. False at the end. Sets f->cont for a piece that
// is the rest of a line longer than size-1 characters.
bool text_line(text_file *f, char *s, size_t size);
// The byte the next piece begins with, without taking it: peek_end at the end of the
// file, peek_error after a read error.
constexpr int peek_end = -1;
constexpr int peek_error = -2;
int text_peek(text_file *f);
// Is the file still what has been read of it? True yes (also when it only grew at its
// end); false when it changed: the reading ends there, text not yet taken from the buffer
// included.
bool text_same(text_file *f);
void text_close(text_file *f);

// Drops the first character of a string in place.
void STRLFT(char *s);

// The fields of the area line just judged: written only by area_line.
extern char MLEVEL[level_size];  // its first field
extern char MDIR[line_size];     // its second field, then the cleaned directory

enum class area_kind {
    ignored,  // no area line: nothing listed
    area,     // listed, with its directory
    no_dir,   // listed, but the line names no directory
    cut,      // listed, but its directory runs on past the line piece into its rest
};
struct area_result {
    area_kind kind;
    char AREADIR[line_size];  // for area: the area directory with its backslash; else empty
};

// Judges an area line piece (the line is cut up in doing so); next is the byte that
// follows it in the file ('\n' when the piece holds its line end, text_peek's answer when
// it does not). For an area line prints its listing line with number num.
area_result area_line(char *line, long num, int next);

// ---- The area processor call (call.cpp) --------------------------------------------------

extern const char proc_name[];  // "rarudu.exe"

// Builds a DOS command tail from vals (n of them, in order): a blank before each value,
// the list ending at the first empty value or where the text would pass 126 characters.
// Returns the text's length.
size_t make_tail(unsigned char tail[os::tail_size], const char *const vals[], int n);

// The environment strings one at a time, as os::env_next gives them.
typedef const char *(*env_reader)(size_t *pos);

// Builds an environment block in block[size]: the strings up to the first empty one, each
// with its zero byte, one more zero byte, the word 1 (low byte first), the full name and
// its zero byte. Returns its length, or 0 when it would be size bytes or longer.
size_t make_env(char *block, size_t size, env_reader env, const char *fullname);

// The current directory of a drive (0 = A:), as os::current_dir answers it.
typedef bool (*curdir_fn)(int drive, char *buf, size_t size);

// Builds, in order, the full name of name in every place of the search, each in full[size]:
// the current directory of drive (os::no_drive: the host's working directory, in host
// form), then each entry of path (semicolons separate). Calls tryit for each until it
// answers true, and returns that name (its text is full); {nullptr, 0} when no place
// matched. Each full name is upper case except its first hostlen bytes, which keep the
// host's spelling: the current directory, and a whole entry in host form (see
// os::host_form) after it and os::host_separator.
os::dos_name search_places(const char *path, const char *name, int drive, curdir_fn curdir,
                           bool (*tryit)(const os::dos_name &full, void *arg), void *arg,
                           char *full, size_t size);

enum class call_result {
    shown,   // a test run: the call was shown, nothing run
    ran,     // the processor ran and ended by itself (or by the operator's interrupt)
    failed,  // the call could not be made (reported)
    killed,  // the processor was ended by the host: a signal, a crash (reported)
};

// Shows or makes the call for the area just listed (number area, directory areadir).
call_result call_area(long area, const char *areadir, const run_options &opt);
