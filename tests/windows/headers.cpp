// SPDX-License-Identifier: MIT
// Compiles only: the Windows headers together with every header of the sweep, the platform
// layer and the toolkit, in both orders of inclusion, so that no name of the project meets
// one of the macros windows.h defines (IN, OUT, ERROR, DELETE, min, ...).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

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
