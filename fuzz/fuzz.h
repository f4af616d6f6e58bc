// SPDX-License-Identifier: MIT
// Shared helpers of the fuzz targets: an invariant check that stops the run loudly.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define CHECK(c)                                                              \
    do {                                                                      \
        if (!(c)) {                                                           \
            fprintf(stderr, "invariant failed: %s (%s:%d)\n", #c, __FILE__, __LINE__); \
            abort();                                                          \
        }                                                                     \
    } while (0)

// Splits data at zero bytes into at most max strings.
inline std::vector<std::string> Split(const unsigned char *d, size_t n, size_t max)
{
    std::vector<std::string> out(1);
    for (size_t i = 0; i < n; i++) {
        if (d[i] == 0) {
            if (out.size() == max) break;
            out.emplace_back();
        } else {
            out.back() += (char)d[i];
        }
    }
    return out;
}

// Standard output goes nowhere while fuzzing: the listing lines are not checked there.
inline void Quiet()
{
    static bool done = freopen("/dev/null", "w", stdout) != nullptr;
    (void)done;
}
