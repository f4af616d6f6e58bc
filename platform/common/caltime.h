// SPDX-License-Identifier: MIT
// The clock of the backends that have the C library's calendar (POSIX, Windows): os::now and
// os::local_time (caltime.cpp), over the one call that differs, the host's own local time.
#pragma once

#include <ctime>

#include "platform.h"

namespace dos {

// The local time of s in *tm, as the host's thread-safe call gives it; false when it
// cannot (the time is then all zero).
bool host_localtime(time_t s, struct tm *tm);

// A tm of 2026-12-22 15:04:05 -> date {2026, 22, 12}, time {4, 15, 0, 5}.
inline void from_tm(const struct tm &tm, os::date *d, os::time_of_day *tod)
{
    d->year = tm.tm_year + 1900;
    d->month = tm.tm_mon + 1;
    d->day = tm.tm_mday;
    tod->hour = tm.tm_hour;
    tod->minute = tm.tm_min;
    tod->seconds = tm.tm_sec;
    tod->hundredths = 0;
}

}  // namespace dos
