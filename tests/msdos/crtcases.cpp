// SPDX-License-Identifier: MIT
// CRTCASES.COM: the DOS C runtime's formatter over a table of cases, run in DOSBox. Each
// case that gives other text or another count than C's printf would is written to
// standard output; the last line counts them. The exit code is the number of failed cases.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "int21.h"

namespace {

int cases, failed;

void report(const char *fmt, const char *got, const char *want)
{
    failed++;
    fputs("FAIL: [", stdout);
    fputs(fmt, stdout);
    fputs("] gave [", stdout);
    fputs(got, stdout);
    fputs("], not [", stdout);
    fputs(want, stdout);
    fputs("]\n", stdout);
}

// One case: what vsnprintf makes of fmt and its arguments in a buffer of size bytes, and
// the count it answers (the whole text's length, whatever fitted).
void check_in(size_t size, const char *want, int count, const char *fmt, ...)
{
    static char buf[64];
    cases++;
    memset(buf, '#', sizeof buf);
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    buf[sizeof buf - 1] = 0;
    if (n != count || strcmp(buf, want) != 0) report(fmt, buf, want);
}

#define CHECK(want, ...) check_in(64, want, (int)strlen(want), __VA_ARGS__)

// Text that does not end within the precision that limits it: nothing past it is read.
const char unended[4] = {'a', 'b', 'c', 'd'};

}  // namespace

extern "C" [[noreturn]] void dos_start()
{
    // Width, flags and the conversions as the sweep has always used them.
    CHECK("  7", "%3ld", 7L);
    CHECK("05", "%02d", 5);
    CHECK("1990", "%04d", 1990);
    CHECK("-32768", "%d", -32768);
    CHECK("-2147483648", "%ld", -2147483647L - 1);
    CHECK("4294967295 ffff", "%lu %x", 4294967295UL, 0xFFFFu);
    CHECK("ab  |", "%-4s|", "ab");
    CHECK("Y%", "%c%%", 'Y');
    CHECK("   42|", "%*d|", 5, 42);
    CHECK("-07", "%03d", -7);
    CHECK("(null)", "%s", (const char *)nullptr);
    // A width from the arguments that is negative: left-justified.
    CHECK("5  |", "%*d|", -3, 5);
    CHECK("ab   |", "%*s|", -5, "ab");
    // Precision of a string: at most that many characters, from a number or the arguments;
    // the argument after it is the string, not the precision.
    CHECK("abc|xyz", "%.*s|%s", 3, "abcdef", "xyz");
    CHECK("abcd", "%.*s", 4, unended);
    CHECK("ab", "%.2s", unended);
    CHECK("", "%.*s", 0, "abc");
    CHECK("abcdef", "%.*s", -1, "abcdef");
    CHECK("  abc|", "%5.*s|", 3, "abcdef");
    CHECK("abc  |7", "%-*.*s|%d", 5, 3, "abcdef", 7);
    CHECK("/srv/dos", "%.*s", 8, "/srv/dos/bbs");
    // Precision of a number: at least that many digits; the 0 flag then pads with blanks.
    CHECK("007", "%.3d", 7);
    CHECK(" -007", "%5.3d", -7);
    CHECK("  007", "%05.3d", 7);
    CHECK("00ff", "%.*x", 4, 0xFFu);
    CHECK("|", "%.0d|", 0);
    CHECK("  |", "%2.0u|", 0u);
    CHECK("123", "%.1ld", 123L);
    // A buffer too small keeps what fits and counts the whole.
    check_in(4, "abc", 6, "%.*s", 6, "abcdefgh");
    check_in(3, "00", 4, "%.4d", 12);

    printf("crt: %d cases, %d failed\n", cases, failed);
    int21::exit(failed > 255 ? 255 : failed);
}
