// Fuzzes the text-piece reader and the area-line reader over a whole area list file.
#include <cstdint>
#include <cstring>

#include "fakeos.h"
#include "fuzz.h"
#include "sweep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    Quiet();
    fake::reset();
    fake::files["F"] = std::string((const char *)d, n);
    fake::read_chunk = n ? 1 + d[0] % 97 : 1;
    TEXTIN f;
    CHECK(TXTOPEN(&f, "F", 0));
    long num = 1;
    size_t areas = 0;
    while (TXTLINE(&f, LINE, sizeof LINE)) {
        size_t len = strnlen(LINE, sizeof LINE);
        CHECK(len < sizeof LINE);
        CHECK(!memchr(LINE, '\r', len) && !memchr(LINE, 0x1A, len));
        const char *nl = (const char *)memchr(LINE, '\n', len);
        CHECK(!nl || nl == LINE + len - 1);
        long before = num;
        int area = AREALINE(&num, f.open ? TXTPEEK(&f) : '\n');
        if (area) {
            areas++;
            CHECK(num == before + 1);
            size_t k = strnlen(AREADIR, sizeof AREADIR);
            CHECK(k <= 78);
            CHECK(k == 0 || (AREADIR[k - 1] == '\\' && ALNUM((unsigned char)AREADIR[0])));
            CHECK(strnlen(MLEVEL, sizeof MLEVEL) < sizeof MLEVEL);
        } else {
            CHECK(num == before);
        }
    }
    CHECK(num == 1 + (long)areas);
    TXTCLOSE(&f);
    return 0;
}
