// SPDX-License-Identifier: MIT
// Fuzzes the text-piece reader and the area-line reader over a whole area list file.
#include <cstdint>
#include <cstring>

#include "fakeos.h"
#include "fuzz.h"
#include "sweep.h"

// Serves the input as the fake file F, reads it with text_line and passes each line to area_line,
// whose number goes up only after a line that is not ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    Quiet();
    fake::reset();
    fake::files["F"] = std::string((const char *)d, n);
    // The first byte sets the chunk, 1 to 97, and stays in the file's text too: 100 gives 1 + 3 =
    // 4. Empty input has no d[0] to read.
    fake::read_chunk = n ? 1 + d[0] % 97 : 1;
    text_file f;
    CHECK(text_open(&f, "F", 0));
    long num = 1;
    size_t areas = 0;
    char LINE[line_size];
    while (text_line(&f, LINE, sizeof LINE)) {
        size_t len = strnlen(LINE, sizeof LINE);
        CHECK(len < sizeof LINE);
        CHECK(!memchr(LINE, '\r', len) && !memchr(LINE, 0x1A, len));
        const char *nl = (const char *)memchr(LINE, '\n', len);
        CHECK(!nl || nl == LINE + len - 1);
        // When f.open is false nothing is peeked, and a newline is passed as the next character.
        area_result r = area_line(LINE, num, f.open ? text_peek(&f) : '\n');
        if (r.kind != area_kind::ignored) {
            areas++;
            num++;
            size_t k = strnlen(r.AREADIR, sizeof r.AREADIR);
            CHECK(k <= 78);
            CHECK((k == 0) == (r.kind != area_kind::area));
            CHECK(k == 0 || (r.AREADIR[k - 1] == '\\' && ascii::is_alnum((unsigned char)r.AREADIR[0])));
            CHECK(strnlen(MLEVEL, sizeof MLEVEL) < sizeof MLEVEL);
        }
    }
    CHECK(num == 1 + (long)areas);
    text_close(&f);
    return 0;
}
