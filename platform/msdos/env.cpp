// SPDX-License-Identifier: MIT
// The DOS backend's environment (copied from the environment segment at start), clock
// and standard handles.
#include <cstdio>
#include <cstring>

#include "backend.h"
#include "doslike.h"
#include "int21.h"
#include "platform.h"

using namespace int21;

namespace {

constexpr uint32_t segment_end = 0xFFF0;  // the stack's top must stay below this

// The environment strings as DOS keeps them (each ended by a zero byte, an empty string
// after the last), copied into the program's own segment: a near pointer cannot reach the
// environment segment, which DOS places before the program.
const char *env_text;
char prog_name[os::path_size];

}  // namespace

extern "C" char __stack_top[];  // the end of the static image: the environment goes here

namespace msdos {

// The environment segment holds the strings, the empty string, then (DOS 3 and later) the
// word 1 and the program's own full name. The strings and the empty one are copied behind
// the stack, and the program's memory block grows by just that much.
char *start()
{
    uint16_t psp = own_segment();
    uint16_t seg = (uint16_t)(peek(psp, 0x2C) | peek(psp, 0x2D) << 8);
    uint16_t end = 0;
    while (peek(seg, end)) {
        while (peek(seg, end)) end++;
        end++;
    }
    uint32_t image_end = (uint32_t)(uintptr_t)__stack_top;
    uint32_t need = (uint32_t)end + 1;
    if (need > segment_end - image_end || !resize((unsigned)((image_end + need + 15) / 16)))
        return nullptr;
    for (uint16_t i = 0; i < need; i++) __stack_top[i] = (char)peek(seg, i);
    env_text = __stack_top;
    uint16_t at = (uint16_t)(end + 1);
    if (peek(seg, at) == 1 && peek(seg, (uint16_t)(at + 1)) == 0) {
        at = (uint16_t)(at + 2);
        size_t i = 0;
        for (; i + 1 < sizeof prog_name && peek(seg, at); i++, at++)
            prog_name[i] = (char)peek(seg, at);
        prog_name[i] = 0;
    }
    return prog_name;
}

}  // namespace msdos

const char *doshost::environment() { return env_text; }

namespace os {

// ---- Environment -------------------------------------------------------------------------

// env_next and search_path walk env_text (platform/common/doslike.*).

// The host's names are DOS names, on its own drives: no drive map or other setting of the
// host's own to read.
bool read_settings(char *err, size_t errsize)
{
    if (errsize) err[0] = 0;
    return true;
}

const char *get_env(const char *name)
{
    size_t n = strlen(name);
    size_t pos = 0;
    for (const char *s; (s = env_next(&pos));)
        if (!memcmp(s, name, n) && s[n] == '=') return s + n + 1;
    return nullptr;
}

// ---- Clock -------------------------------------------------------------------------------

// The DOS clock is local time: now counts its reading as if it were UTC, and local_time
// turns a count back into that reading.
//   10-14-1990 09:05:00 -> 655887900 -> 10-14-1990 09:05    0 -> 01-01-1970 00:00
static long days_from_civil(int y, int m, int d)
{
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t now()
{
    int y, mo, d, h, mi, s, hs, y2, mo2, d2;
    do {  // the date again after the time: midnight may fall between the two calls
        get_date(&y, &mo, &d);
        get_time(&h, &mi, &s, &hs);
        get_date(&y2, &mo2, &d2);
    } while (y != y2 || mo != mo2 || d != d2);
    return (int64_t)days_from_civil(y, mo, d) * 86400 + h * 3600L + mi * 60L + s;
}

void local_time(int64_t t, date *d, time_of_day *tod)
{
    // 86400 = 128 * 675: the day count in 32-bit divisions, which the 386 has.
    uint64_t v = t < 0 ? 0 : (uint64_t)t;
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
    tod->hour = (int)(secs / 3600);
    tod->minute = (int)(secs / 60 % 60);
    tod->seconds = (int)(secs % 60);
    tod->hundredths = 0;
}

// ---- Standard files ----------------------------------------------------------------------

constexpr int open_read_write = 2;  // inherited: the area processor gets it as well

// A program started by a parent that closed one of handles 0 to 2 would see its first open
// file take that handle (DOS hands out the lowest free one). NUL is opened in its place,
// lowest first, so that each opening lands on the handle that is missing.
bool std_open(bool *out_closed)
{
    *out_closed = false;
    for (int h = 0; h <= 2; h++) {
        if (device_info(h) >= 0) continue;
        if (h == 1) *out_closed = true;
        int got = int21::open("NUL", open_read_write);
        if (got != h) {
            if (got >= 0) int21::close(got);
            return false;
        }
    }
    return true;
}

}  // namespace os
