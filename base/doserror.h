// SPDX-License-Identifier: MIT
// The DOS errors that loading a program and changing to its directory meet (INT 21h's
// codes), worded once for the DOS backend and the DOS session.
#pragma once

namespace dos {

// The text of a DOS error code; nullptr for a code not listed.
//   2 -> "File not found"     15 -> "Invalid drive"     99 -> nullptr
inline const char *error_text(int code)
{
    switch (code) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 5: return "Access denied";
    case 8: return "Not enough memory";
    case 10: return "Bad environment";
    case 11: return "Not a valid program";
    case 15: return "Invalid drive";
    default: return nullptr;
    }
}

}  // namespace dos
