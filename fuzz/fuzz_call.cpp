// SPDX-License-Identifier: MIT
// Fuzzes the command-tail and environment-block builders.
#include <cstdint>
#include <cstring>

#include "fuzz.h"
#include "sweep.h"

// The environment strings make_env reads, through Next.
static std::vector<std::string> env;
static const char *Next(size_t *pos) { return *pos < env.size() ? env[(*pos)++].c_str() : nullptr; }

// A DOS-sized block: below 8,192 bytes.
constexpr size_t dos_env_size = 8192;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    std::vector<std::string> parts = Split(d, n, 64);
    while (parts.size() < 5) parts.emplace_back();

    const char *vals[4];
    for (int i = 0; i < 4; i++) vals[i] = parts[(size_t)i].c_str();
    std::vector<unsigned char> tail(os::tail_size);
    size_t len = make_tail(tail.data(), vals, 4);
    CHECK(len <= os::tail_text && tail[0] == len && tail[1 + len] == '\r');
    std::string want;
    for (int i = 0; i < 4 && *vals[i]; i++) {
        std::string next = want + " " + vals[i];
        if (next.size() > os::tail_text) break;
        want = next;
    }
    CHECK(std::string((const char *)tail.data() + 1, len) == want);

    // The rest are environment strings; the fifth part is the full name.
    env.assign(parts.begin() + 5, parts.end());
    std::vector<char> block(dos_env_size);
    size_t r = make_env(block.data(), block.size(), Next, parts[4].c_str());
    CHECK(r < dos_env_size);
    if (r) {
        size_t full = parts[4].size() + 1;
        CHECK(r >= full + 3);
        CHECK(block[r - 1] == 0);
        CHECK(!memcmp(block.data() + r - full, parts[4].c_str(), full));
        CHECK(block[r - full - 1] == 0 && block[r - full - 2] == 1 && block[r - full - 3] == 0);
    }
    return 0;
}
