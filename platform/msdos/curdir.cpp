// SPDX-License-Identifier: MIT
// The DOS backend's current drive and directory, as DOS keeps them (INT 21h 19h and 47h).
#include <cstring>

#include "int21.h"
#include "platform.h"

using namespace int21;

namespace os {

int current_drive() { return get_drive(); }

bool current_dir(int drive, char *buf, size_t size)
{
    char dir[64];
    if (!get_dir(drive, dir)) return false;
    size_t n = strlen(dir);
    if (n >= size) return false;
    memcpy(buf, dir, n + 1);
    return true;
}

}  // namespace os
