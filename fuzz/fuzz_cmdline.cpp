// SPDX-License-Identifier: MIT
// Fuzzes the division of a raw command line into words, with small buffers.
#include <cstdint>
#include <cstring>

#include "cmdline.h"
#include "fuzz.h"

// Takes a buffer size and a word limit from the first two bytes, splits the rest as a command
// line, and checks that each word is non-empty, terminated inside the buffer and stored after the
// one before.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    if (n < 2) return 0;
    size_t size = 1 + d[0] % 64;
    int max = 1 + d[1] % 8;
    std::string line((const char *)d + 2, n - 2);
    // The splitter takes a C string, so the line ends at its first zero byte.
    line = line.substr(0, strlen(line.c_str()));
    std::vector<char> buf(size);
    std::vector<char *> words((size_t)max);
    int k = 0;
    if (!dos::split_command(line.c_str(), buf.data(), size, words.data(), max, &k)) return 0;
    CHECK(k >= 0 && k <= max);
    for (int i = 0; i < k; i++) {
        char *w = words[(size_t)i];
        CHECK(w >= buf.data() && w < buf.data() + size);
        size_t len = strnlen(w, (size_t)(buf.data() + size - w));
        CHECK(w + len < buf.data() + size);
        CHECK(len > 0);
        if (i > 0) CHECK(w > words[(size_t)i - 1]);
    }
    return 0;
}
