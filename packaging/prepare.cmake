# SPDX-License-Identifier: MIT
# Run by CPack on the staged files before it builds a package, as Debian's packaging
# helpers would: every manual page gzipped, every ELF binary and every Windows program
# stripped.
#
# It works on whatever the install rules put into the staging tree, so a program or
# manual page added later is covered without a change here. The unstripped programs,
# with their debug symbols, stay in the build tree.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
if(NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "staging directory '${root}' not found")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false "${root}/*")

# Manual pages: gzip -9n, so the archive carries neither a file name nor a time stamp.
# A link to a page becomes a link to the gzipped page.
foreach(page IN LISTS files)
  if(NOT page MATCHES "/share/man/" OR page MATCHES "\\.gz$")
    continue()
  endif()
  if(IS_SYMLINK "${page}")
    file(READ_SYMLINK "${page}" target)
    file(REMOVE "${page}")
    file(CREATE_LINK "${target}.gz" "${page}.gz" SYMBOLIC)
    continue()
  endif()
  execute_process(COMMAND "${CPACK_MSGSWEEP_GZIP}" -9nf "${page}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${page} failed: ${rc}")
  endif()
endforeach()

# ELF programs and libraries, and Windows programs (MZ), lose their symbols and debug
# sections; static archives keep the symbol table a linker needs and lose only the debug
# sections.
foreach(f IN LISTS files)
  if(NOT EXISTS "${f}")
    continue()
  endif()
  if(IS_SYMLINK "${f}")
    continue()
  endif()
  file(READ "${f}" magic LIMIT 8 HEX)
  if(magic MATCHES "^7f454c46")
    set(how --remove-section=.comment --remove-section=.note --strip-unneeded)
  elseif(magic MATCHES "^4d5a")
    set(how --strip-all)
  elseif(magic STREQUAL "213c617263683e0a")
    set(how --strip-debug --remove-section=.comment --remove-section=.note
      --enable-deterministic-archives)
  else()
    continue()
  endif()
  execute_process(COMMAND "${CPACK_MSGSWEEP_STRIP}" ${how} "${f}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "strip ${f} failed: ${rc}")
  endif()
endforeach()
