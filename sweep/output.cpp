// SPDX-License-Identifier: MIT
// The sweep's two output streams: its own output on standard output, whose first write
// error is reported once, and the host port's diagnostics on standard error.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sweep.h"

static bool out_error;  // a write error on standard output has been reported

void out_reset() { out_error = false; }

void warn(const char *fmt, ...)
{
    out_flush();
    va_list ap;
    va_start(ap, fmt);
    fputs("msgsweep: ", stderr);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
}

static void out_failed(int err)
{
    if (out_error) return;
    out_error = true;
    warn("standard output: %s", strerror(err));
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
