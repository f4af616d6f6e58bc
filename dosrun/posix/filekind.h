// SPDX-License-Identifier: MIT
// What a program file of a POSIX host is (common/progfile.h's verdict), read once per file.
#pragma once

#include <cstddef>

#include "progfile.h"

namespace dosrun {

// The kind of the program file at host. note[size] is room kept with the search's answer for
// that file (all zero at first, or nullptr): the verdict is kept there with the file's
// identity, so that the file is read once, not once per area, while it is unchanged.
kind file_kind(const char *host, unsigned char *note, size_t size);

}  // namespace dosrun
