// SPDX-License-Identifier: MIT
// What a program file is, by its MZ header and the signature its new-header offset leads to.
#include "progfile.h"

#include <cstring>

namespace dosrun {

kind program_kind(read_fn read, void *ctx)
{
    unsigned char h[64];
    size_t n = read(0, h, sizeof h, ctx);
    if (n < 2 || !((h[0] == 'M' && h[1] == 'Z') || (h[0] == 'Z' && h[1] == 'M'))) return kind::host;
    if (n < sizeof h) return kind::dos;
    uint32_t at = h[0x3C] | h[0x3D] << 8 | h[0x3E] << 16 | (uint32_t)h[0x3F] << 24;
    unsigned char sig[4];
    if (at < sizeof h || at > UINT32_MAX - 4 || read(at, sig, 4, ctx) != 4) return kind::dos;
    return memcmp(sig, "PE\0\0", 4) == 0 ? kind::windows : kind::dos;
}

}  // namespace dosrun
