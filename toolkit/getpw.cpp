// SPDX-License-Identifier: MIT
// The password maker: two words of its table, drawn from the system's secure source.
#include <cstdint>
#include <cstring>

#include "random.h"
#include "toolkit.h"

namespace msgsweep {

const char pw_words[] =
#include "words/words.inc"
    ;

static_assert(sizeof pw_words == 4 * pw_count + 1, "the word table holds 1105 words");

// A word number from 0 to 1104, without the bias a plain remainder would have: 16-bit
// draws at or above the largest multiple of 1105 are drawn again.
static bool draw(int *w)
{
    const unsigned limit = 65536u - 65536u % pw_count;
    for (;;) {
        uint16_t v;
        if (!detail::random_bytes(&v, sizeof v)) return false;
        if (v < limit) {
            *w = (int)(v % pw_count);
            return true;
        }
    }
}

char *GETPW()
{
    static char retpw[9];
    int a, b;
    if (!draw(&a) || !draw(&b)) {
        memset(retpw, 0, sizeof retpw);
        return nullptr;
    }
    memcpy(retpw, pw_words + 4 * a, 4);
    memcpy(retpw + 4, pw_words + 4 * b, 4);
    retpw[8] = 0;
    return retpw;
}

}  // namespace msgsweep
