// SPDX-License-Identifier: MIT
// What the DOS build's C runtime offers its backend beyond the C library functions.
#pragma once

#include <cstdio>

// Gives a stream the buffer it writes through; size 0 makes it unbuffered.
void crt_buffer(FILE *f, char *buf, size_t size);

// True while a write to DOS is under way (a break handler must not write then).
bool crt_busy();
