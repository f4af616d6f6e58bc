# SPDX-License-Identifier: MIT
# The Windows backend's sources and its own entry point (the raw command line).
set(MSGSWEEP_OS_SOURCES
  platform/common/caltime.cpp
  platform/common/doslike.cpp
  platform/win32/console.cpp
  platform/win32/curdir.cpp
  platform/win32/env.cpp
  platform/win32/files.cpp
  platform/win32/progname.cpp
  platform/win32/run.cpp
  platform/win32/text.cpp)
set(MSGSWEEP_ENTRY_SOURCE platform/win32/entry.cpp)
# What a program file is: the DOS programs it refuses (dosrun/common/progfile.h).
set(MSGSWEEP_OS_LIBS msgsweep_progfile)
