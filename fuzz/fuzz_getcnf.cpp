// SPDX-License-Identifier: MIT
// Fuzzes the configuration lookup over random streams with small work buffers.
#include <cstdint>
#include <cstring>

#include "fuzz.h"
#include "toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    if (n < 4) return 0;
    size_t size = 1 + d[0] % 20;
    char key[4] = {(char)d[1], (char)d[2], (char)(d[3] % 2 ? d[3] : 0), 0};
    FILE *f = tmpfile();
    if (!f) return 0;
    fwrite(d + 4, 1, n - 4, f);
    std::vector<char> t(size);
    for (int round = 0; round < 2; round++) {  // a second lookup starts from the top again
        int r = msgsweep::get_config(f, key, t.data(), size);
        CHECK(r >= 0);
        if (r > 0) {
            CHECK(size >= 4 && (size_t)r <= size - 4);
            CHECK(t[2] == 0 && !strcmp(t.data(), key));
            CHECK(strnlen(t.data() + 3, size - 3) == (size_t)r);
        }
    }
    fclose(f);
    return 0;
}
