// Fuzzes the command-tail and environment-block builders.
#include <cstdint>
#include <cstring>

#include "fuzz.h"
#include "sweep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    std::vector<std::string> parts = Split(d, n, 64);
    while (parts.size() < 5) parts.emplace_back();

    const char *vals[4];
    for (int i = 0; i < 4; i++) vals[i] = parts[(size_t)i].c_str();
    std::vector<unsigned char> tail(TAILSIZE);
    size_t len = MAKETAIL(tail.data(), vals, 4);
    CHECK(len <= TAILTEXT && tail[0] == len && tail[1 + len] == '\r');
    std::string want;
    for (int i = 0; i < 4 && *vals[i]; i++) {
        std::string next = want + " " + vals[i];
        if (next.size() > TAILTEXT) break;
        want = next;
    }
    CHECK(std::string((const char *)tail.data() + 1, len) == want);

    // The rest are environment strings; the fifth part is the full name.
    std::vector<char *> env;
    for (size_t i = 5; i < parts.size(); i++) env.push_back(parts[i].data());
    env.push_back(nullptr);
    std::vector<char> block(ENVSIZE);
    size_t r = MAKEENV(block.data(), block.size(), env.data(), parts[4].c_str());
    CHECK(r < ENVSIZE);
    if (r) {
        size_t full = parts[4].size() + 1;
        CHECK(r >= full + 3);
        CHECK(block[r - 1] == 0);
        CHECK(!memcmp(block.data() + r - full, parts[4].c_str(), full));
        CHECK(block[r - full - 1] == 0 && block[r - full - 2] == 1 && block[r - full - 3] == 0);
    }
    return 0;
}
