// SPDX-License-Identifier: MIT
// The toolkit's own call for secure random bytes, implemented for each host beside it
// (random_<host>.cpp, chosen by CMake); internal to the library and not installed.
#pragma once

#include <cstddef>

namespace msgsweep::detail {

// Fills buf with n bytes from the system's secure random source. False when the source
// failed (buf must then not be used).
bool random_bytes(void *buf, size_t n);

}  // namespace msgsweep::detail
