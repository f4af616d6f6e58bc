// The calendar fields of the C library's broken-down time as the DOS date and time
// records hold them, for the backends whose clock answers in that form.
#pragma once

#include <ctime>

#include "platform.h"

inline void DOSTIME(const struct tm &tm, OSDATE *d, OSTIME *t)
{
    d->year = tm.tm_year + 1900;
    d->month = tm.tm_mon + 1;
    d->day = tm.tm_mday;
    t->hour = tm.tm_hour;
    t->minute = tm.tm_min;
    t->seconds = tm.tm_sec;
    t->hundredths = 0;
}
