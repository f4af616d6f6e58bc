// SPDX-License-Identifier: MIT
// A host's broken-down local time (struct tm) as the DOS date and time of day the platform
// interface hands out; shared by the backends that have the C library's calendar.
#pragma once

#include <ctime>

#include "platform.h"

namespace dos {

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
