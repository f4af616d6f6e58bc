// SPDX-License-Identifier: MIT
// Which names are the host's own and which are DOS text: one rule for every host (each
// backend links it from here).
#include <cstring>

#include "platform.h"

namespace os {

// A drive letter is DOS's alone, and a backslash puts DOS's directories apart (on POSIX an
// ordinary byte of a name, which names written for that host do not use; on Windows and DOS
// a separator as the slash is). A name with either is DOS text; any other (a name relative
// to the current directory, or one with slashes alone) is kept as the operator wrote it, so
// that the search makes the same names of the same search list on every host.
//   "/srv/bbs" -> yes    "bin" -> yes    "C:\BBS" -> no    "C:" -> no    "\BBS" -> no
bool host_form(const char *s, size_t n)
{
    if (n >= 2 && s[1] == ':') return false;
    return !memchr(s, '\\', n);
}

}  // namespace os
