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
  platform/win32/rundos.cpp
  platform/win32/text.cpp)
set(MSGSWEEP_ENTRY_SOURCE platform/win32/entry.cpp)
# What a program file is (dosrun/common/progfile.h), and the DOS session that runs a DOS one.
set(MSGSWEEP_OS_LIBS msgsweep_progfile msgsweep_dosnames msgsweep_dosrun)
