# SPDX-License-Identifier: MIT
# Toolchain for the DOS program MSGSWEEP.COM: the host's g++ in 16-bit mode (-m16: code
# for a 386 or later in real mode), freestanding, with the DOS backend's own C runtime.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(MSGSWEEP_HOST msdos CACHE STRING "The host the program is built for" FORCE)

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
  OUTPUT_VARIABLE MSDOS_GCC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)

set(MSDOS_CODE_FLAGS "-m16 -march=i386 -ffreestanding -fno-pie -fno-pic \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector \
-fcf-protection=none -ffunction-sections -fdata-sections -fno-tree-loop-distribute-patterns")
set(CMAKE_CXX_FLAGS_INIT "${MSDOS_CODE_FLAGS} -fno-exceptions -fno-rtti \
-fno-threadsafe-statics -fno-use-cxa-atexit -nostdinc \
-isystem ${CMAKE_CURRENT_LIST_DIR}/include -isystem ${MSDOS_GCC_INCLUDE}")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--gc-sections \
-Wl,--no-warn-rwx-segments -Wl,--build-id=none")
