// SPDX-License-Identifier: MIT
// Small toolkit helpers: ANSI colour escapes and XOR scrambling of a buffer.
#include "toolkit.h"

namespace msgsweep {

int ANSI;

// PC colours 0 to 7 (black, blue, green, cyan, red, magenta, brown, grey) as ANSI codes;
// black is the reset code. n = 12 writes ESC[1;31m, n = 7 ESC[0;37m.
void AC(int n)
{
    static const int codes[8] = {0, 34, 32, 36, 31, 35, 33, 37};
    if (!ANSI) return;
    printf("%c[%d;%dm", 27, (n & 8) ? 1 : 0, codes[n & 7]);
}

void CRYPT(char *s, int key, int len)
{
    unsigned char lo = (unsigned char)(key & 0xFF);
    unsigned char hi = (unsigned char)((key >> 8) & 0xFF);
    int pairs = len >= 2 ? len >> 1 : 0;
    for (int i = 0; i < pairs; i++) {
        s[2 * i] = (char)((unsigned char)s[2 * i] ^ lo);
        s[2 * i + 1] = (char)((unsigned char)s[2 * i + 1] ^ hi);
    }
}

}  // namespace msgsweep
