// SPDX-License-Identifier: MIT
// Fuzzes the switch lookup and the run options over random argument lists.
#include <cstdint>
#include <cstring>

#include "fakeos.h"
#include "fuzz.h"
#include "sweep.h"
#include "toolkit.h"

// The number rule written out plainly, for comparison.
static short Reference(const std::string &s)
{
    size_t i = 0;
    while (i < s.size() && strchr(" \t\n\v\f\r", s[i]) && s[i]) i++;
    bool neg = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) i++;
    long v = 0;
    // Reducing after each digit keeps v below 65536, so a digit run of any length cannot overflow
    // the long.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; i++) v = (v * 10 + (s[i] - '0')) % 65536;
    // The second remainder brings a negated zero back from 65536 to 0. For "-40000" this gives
    // 25536, while plain "40000" becomes -25536 on the next line.
    if (neg) v = (65536 - v) % 65536;
    return (short)(v >= 32768 ? v - 65536 : v);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    Quiet();
    if (n < 1) return 0;
    // The first byte picks a buffer of 1 to 24 bytes (25 gives 2), so tiny buffers get tried too;
    // the remaining bytes become the arguments.
    size_t size = 1 + d[0] % 24;
    std::vector<std::string> args = Split(d + 1, n - 1, 12);
    args.insert(args.begin(), "msgsweep");
    std::vector<char *> argv;
    // These pointers reach into the strings of args, which must not grow or change from here on.
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    msgsweep::set_args((int)args.size(), argv.data());

    for (int c : {(int)'D', (int)'r', (int)'B', (int)'e', (int)'X', (int)'N', (int)'A', (int)'?', 0xE4}) {
        std::vector<char> buf(size);
        int r = msgsweep::parse_switch(c, buf.data(), size);
        CHECK(r == -1 || r == 0 || r == msgsweep::parse_too_long);
        // The bounded length makes a missing terminator show up as len == size, without reading
        // past the buffer.
        size_t len = strnlen(buf.data(), size);
        CHECK(len < size);
        // Only a result of -1 may come with text.
        if (r != -1) CHECK(len == 0);
        if (r == -1) CHECK(Reference(buf.data()) == number_value(buf.data()));
    }

    reset_run();
    run_options o;
    if (read_options(&o)) {
        CHECK(!strcmp(o.DOCODE, "") || !strcmp(o.DOCODE, "/D") || !strcmp(o.DOCODE, "/R") ||
              !strcmp(o.DOCODE, "/B"));
        char want[num_size];
        snprintf(want, sizeof want, "%d", o.NUMBA);
        CHECK(!strcmp(o.DONUM, want));
        CHECK(strlen(o.DOEXP) <= 12);
        CHECK(o.TESTONLY == 0 || o.TESTONLY == -1);
    }
    return 0;
}
