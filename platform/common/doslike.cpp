// SPDX-License-Identifier: MIT
// The services that the hosts whose names and environment are DOS's answer alike
// (doslike.h): no journal, the environment strings in order, and PATH in DOS form.
#include "doslike.h"

#include <cstring>

#include "platform.h"

namespace os {

// ---- Diagnostics -------------------------------------------------------------------------

// No journal, and DOS names are the host's own: a name that does not exist needs no note.
bool stderr_journal() { return false; }

void missing_note(const dos_name &, char *buf, size_t size)
{
    if (size) buf[0] = 0;
}

// ---- Environment -------------------------------------------------------------------------

// DOS's own walk: *pos is the offset of the next string in the block.
const char *env_next(size_t *pos)
{
    const char *s = doshost::environment() + *pos;
    if (!*s) return nullptr;
    *pos += strlen(s) + 1;
    return s;
}

// PATH is already in DOS form: it is handed over as it stands, semicolons and all. Quotes
// around an entry are not removed (DOS has none), so a quoted entry names no directory.
//   C:\BBS;D:\TOOLS  -> C:\BBS;D:\TOOLS        (unset or empty) -> none
path_list search_path(char *buf, size_t size)
{
    if (size) buf[0] = 0;
    const char *p = get_env("PATH");
    if (!p || !*p) return path_list::none;
    size_t n = strlen(p);
    if (n >= size) return path_list::too_long;
    memcpy(buf, p, n + 1);
    return path_list::found;
}

}  // namespace os
