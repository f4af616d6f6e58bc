// SPDX-License-Identifier: MIT
// The Windows headers as the Windows backend uses them: the lean set, and no min/max
// macros to clash with the C++ library.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
