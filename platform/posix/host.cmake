# SPDX-License-Identifier: MIT
# The POSIX backend's sources, with directory change notification where the host has it,
# and the start of child programs by vfork where the host has it, else by posix_spawn
# (MSGSWEEP_SPAWN=posix chooses posix_spawn anyway).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(MSGSWEEP_WATCH linux)
else()
  set(MSGSWEEP_WATCH none)
endif()
include(CheckCXXSymbolExists)
check_cxx_symbol_exists(vfork unistd.h MSGSWEEP_HAVE_VFORK)
set(MSGSWEEP_SPAWN "" CACHE STRING
  "How child programs start: vfork or posix (empty: vfork where the host has it)")
if(MSGSWEEP_SPAWN)
  set(spawn ${MSGSWEEP_SPAWN})
elseif(MSGSWEEP_HAVE_VFORK)
  set(spawn vfork)
else()
  set(spawn posix)
endif()
set(MSGSWEEP_OS_SOURCES
  platform/posix/console.cpp
  platform/posix/drives.cpp
  platform/posix/env.cpp
  platform/posix/files.cpp
  platform/posix/run.cpp
  platform/posix/syscalls.cpp
  platform/posix/osspawn_${spawn}.cpp
  platform/posix/watch_${MSGSWEEP_WATCH}.cpp)
set(MSGSWEEP_RANDOM_SOURCE platform/posix/random.cpp)
