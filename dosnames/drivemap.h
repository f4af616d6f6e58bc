// SPDX-License-Identifier: MIT
// The DOS drives of a POSIX host: the drive map of MSGSWEEP_DRIVES, read once at the start,
// and the host's own directory questions for the naming (dosname.h).
#pragma once

#include <cstddef>

#include "dosname.h"

namespace posix {

// The drive map of this host: C: the whole file tree, unless MSGSWEEP_DRIVES gives another.
// Its current drive is the one that holds the working directory as the map was read (of two
// drives with the same directory, the one named first), or with the working directory on
// no drive (working unset), C: or the first drive of the map without one.
const dos::drive_map &drives();

// Reads the drive map from a value of MSGSWEEP_DRIVES (nullptr: unset). False with the
// reason in err when the value is bad: the map is then C: as the whole tree.
bool read_drives(const char *value, char *err, size_t errsize);

// Did MSGSWEEP_DRIVES give a map (not unset, not empty)? Then the DOS side can write what
// lies on its drives.
bool drives_given();

// Has the working directory moved onto another drive, off every drive or to another depth
// since the map was read or this was last asked? The map's current drive follows it then;
// true when what it makes of the working directory changed.
bool working_dir_moved();

// The directory questions asked of the host's own tree, as they come: no reason is kept
// for a question that went unanswered.
const dos::host_dir &plain_tree();

}  // namespace posix
