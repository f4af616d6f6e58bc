// SPDX-License-Identifier: MIT
// The DOS name DOSBox on Windows gives an entry of a host directory: the directory read as
// DOSBox reads it, every entry named by DOSBox's rule (shortname.h) in that order.
#pragma once

#include <cstddef>

#include "shortname.h"

namespace win32::dos_short {

// The DOS name of the entry name of the directory dir into out. DOSBox reads a mounted
// directory with FindFirstFileA and FindNextFileA over "DIR\*.*", names in the ANSI code
// page, and numbers its long names in that order; this reads it the same way, with room for
// cap entries in slots (those read before name). False when dir cannot be read, has no
// entry name, or more than cap before it, or when a name has no ANSI form (DOSBox could not reach it either).
bool dosbox_name(const wchar_t *dir, const wchar_t *name, char out[name_size], slot *slots,
                 size_t cap);

}  // namespace win32::dos_short
