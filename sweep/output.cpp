// SPDX-License-Identifier: MIT
// The sweep's two output streams: its own output on standard output, whose first write
// error is reported once, and the host port's diagnostics on standard error, each with its
// priority when that is the journal, and broken between words on a narrow screen.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sweep.h"

static bool out_error;  // a write error on standard output has been reported

void out_reset() { out_error = false; }

// A diagnostic in lines of fewer than os::diag_columns characters, each broken at the last
// blank that lets it fit (the blank dropped); a word too long for a line stands whole on
// its own. With 20 columns: "msgsweep: VORIZA is not set" -> "msgsweep: VORIZA is",
// "not set".
static void put_broken(const char *s)
{
    const size_t width = (size_t)os::diag_columns - 1;
    for (;;) {
        size_t n = strlen(s);
        if (n <= width) {
            fputs(s, stderr);
            fputc('\n', stderr);
            return;
        }
        size_t cut = width;
        while (cut > 0 && s[cut] != ' ') cut--;
        if (cut == 0) cut = strcspn(s, " ");  // one word longer than a line
        for (size_t i = 0; i < cut; i++) fputc(s[i], stderr);
        fputc('\n', stderr);
        s += cut;
        while (*s == ' ') s++;
        if (!*s) return;
    }
}

// One diagnostic line: "msgsweep: " and the text. In the journal it begins with its
// priority, "<3>" for an error and "<4>" for a warning, which the journal reads off it.
static void diagnostic(bool error, const char *fmt, va_list ap)
{
    out_flush();
    if (os::stderr_journal()) fputs(error ? "<3>" : "<4>", stderr);
    if (os::diag_columns > 0) {
        // The line is broken once it is whole; one that does not fit the buffer is
        // written as it is, unbroken, rather than cut.
        static char line[512];
        va_list copy;
        va_copy(copy, ap);
        int n = vsnprintf(line, sizeof line, fmt, copy);
        va_end(copy);
        static char whole[sizeof line + 16];
        if (n >= 0 && (size_t)n < sizeof line &&
            snprintf(whole, sizeof whole, "msgsweep: %s", line) < (int)sizeof whole) {
            put_broken(whole);
            return;
        }
    }
    fputs("msgsweep: ", stderr);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
}

void warn(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    diagnostic(false, fmt, ap);
    va_end(ap);
}

void report_error(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    diagnostic(true, fmt, ap);
    va_end(ap);
}

static void out_failed(int err)
{
    if (out_error) return;
    out_error = true;
    report_error("standard output: %s", strerror(err));
}

void out_lost(int err) { out_failed(err); }

// The error is taken at once, before another call can change errno.
void out(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = vprintf(fmt, ap);
    int err = errno;
    va_end(ap);
    if (r < 0 || ferror(stdout)) out_failed(err);
}

bool out_flush()
{
    int r = fflush(stdout);
    int err = errno;
    if (r != 0 || ferror(stdout)) out_failed(err);
    return !out_error;
}
