// SPDX-License-Identifier: MIT
// The Windows headers as the Windows backend uses them: the lean set, and no min/max
// macros to clash with the C++ library.
#pragma once

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
