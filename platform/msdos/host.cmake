# SPDX-License-Identifier: MIT
# The DOS backend's sources (msdos.cmake links them with the sweep into MSGSWEEP.COM; the
# C runtime and the INT 21h services are its library msdos_rt).
set(MSGSWEEP_OS_SOURCES
  platform/common/cmdline.cpp
  platform/common/doslike.cpp
  platform/common/hostform.cpp
  platform/common/listcheck.cpp
  platform/msdos/break.S
  platform/msdos/console.cpp
  platform/msdos/curdir.cpp
  platform/msdos/entry.cpp
  platform/msdos/env.cpp
  platform/msdos/files.cpp
  platform/msdos/run.cpp
  platform/msdos/usage.cpp)
