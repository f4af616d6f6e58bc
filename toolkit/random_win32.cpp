// SPDX-License-Identifier: MIT
// The system's secure random source on Windows, for the toolkit's password maker.
// (Here, not in platform/win32/: the installed toolkit library is linked without msgsweep's
// backend.)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <bcrypt.h>

#include "random.h"

namespace msgsweep::detail {

bool random_bytes(void *buf, size_t n)
{
    constexpr size_t chunk = 0x10000000;  // well inside one call's ULONG count
    unsigned char *p = (unsigned char *)buf;
    while (n > 0) {
        ULONG k = (ULONG)(n < chunk ? n : chunk);
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, p, k, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            return false;
        p += k;
        n -= k;
    }
    return true;
}

}  // namespace msgsweep::detail
