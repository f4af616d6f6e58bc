# SPDX-License-Identifier: MIT
# The Windows backend's sources, its own entry point (the raw command line), and the
# system library of its random source.
set(MSGSWEEP_OS_SOURCES
  platform/win32/console.cpp
  platform/win32/env.cpp
  platform/win32/files.cpp
  platform/win32/run.cpp
  platform/win32/text.cpp)
set(MSGSWEEP_RANDOM_SOURCE platform/win32/random.cpp)
set(MSGSWEEP_ENTRY_SOURCE platform/win32/entry.cpp)
set(MSGSWEEP_HOST_LIBS bcrypt)
