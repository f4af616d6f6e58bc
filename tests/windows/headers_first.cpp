// SPDX-License-Identifier: MIT
// Compiles only: every header of the sweep, the platform layer and the toolkit first, the
// Windows headers after them (see headers.cpp).
#include "ascii.h"
#include "caltime.h"
#include "cmdline.h"
#include "platform.h"
#include "searchcache.h"
#include "dosname.h"
#include "progname.h"
#include "readhash.h"
#include "sweep.h"
#include "toolkit.h"

#include <windows.h>
