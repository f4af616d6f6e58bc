// SPDX-License-Identifier: MIT
// The DOS names DOSBox gives the host's long names in a directory it mounts: its own rule
// (its directory cache), not the host's 8.3 names, replayed entry by entry in the order
// DOSBox reads the directory. Pure: no system call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32::dos_short {

constexpr size_t name_size = 13;  // 8 + "." + 3 + the zero byte

// One name of the directory as the namer keeps it.
struct slot {
    char shortname[name_size];  // the DOS name DOSBox gives it
    char wine[name_size];       // the name's Wine-style hashed short form (ABCD~XYZ.EXT)
    unsigned number;            // the number after '~' in shortname; 0 when it has none
    uint32_t by_name;           // index of the slot at this place of the names' sorted order
    uint32_t by_number;         // the same over the numbered names only
};

// The names of one directory, fed in the order DOSBox reads them (on Windows FindFirstFileA
// and FindNextFileA over "DIR\*.*", "." and ".." included: every entry read takes part in
// the numbering). Names are bytes as DOSBox gets them, the ANSI code page's on Windows.
// Storage is the caller's: at most cap names.
//   "Program Files" -> PROGRA~1   "Program Files (x86)" then -> PROGRA~2
//   "readme.txt" -> README.TXT    "long name.html" -> LONGNA~1.HTM
//   ".profile" -> PROFIL~1        "a b" -> AB~1      "ab" after "a b" -> AB (the name is free)
class namer {
public:
    namer(slot *slots, size_t capacity) : s(slots), cap(capacity) {}
    // Adds the next entry read and gives its DOS name in out. False when the storage is
    // full or the name is longer than DOSBox takes (511 bytes): out is then empty.
    bool add(const char *longname, char out[name_size]);
    size_t count() const { return n; }

private:
    slot *s;
    size_t cap;
    size_t n = 0;       // names added
    size_t numbered = 0;
    long find(const char *shortname) const;
    unsigned next_number(const char *name) const;
};

// The Wine-style short form of name (Wine's hashed 8.3 names, which DOSBox also accepts
// for a directory's entries): four characters, '~', a three-letter hash, the extension's
// first three letters.
//   "Program Files" -> PROG~FBU   "long name.html" -> LONG~M2P.HTM   "x" -> X~~~~2XX
void wine_short(const char *name, char out[name_size]);

}  // namespace win32::dos_short
