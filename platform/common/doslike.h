// SPDX-License-Identifier: MIT
// What the backends whose host names its files and keeps its environment as DOS does (DOS,
// and Windows in the OEM code page) answer alike (doslike.cpp): the environment walked as
// DOS walks it, and PATH as it stands. The backend holds
// the environment and hands it over here.
#pragma once

namespace doshost {

// The backend's copy of the environment: its strings one after another, each ended by a
// zero byte, and an empty string after the last.
const char *environment();

}  // namespace doshost
