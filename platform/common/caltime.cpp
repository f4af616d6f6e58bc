// SPDX-License-Identifier: MIT
// The clock of the hosts with the C library's calendar: the time now, and a time as the DOS
// date and time of day of the local time zone.
#include "caltime.h"

#include <cstring>

namespace os {

int64_t now() { return (int64_t)time(nullptr); }

void local_time(int64_t t, date *d, time_of_day *tod)
{
    struct tm tm;
    if (!dos::host_localtime((time_t)t, &tm)) memset(&tm, 0, sizeof tm);
    dos::from_tm(tm, d, tod);
}

}  // namespace os
