# SPDX-License-Identifier: MIT
# Each host's manual from the one source doc/msgsweep.1, whose host parts doc/hostpage.awk
# keeps or drops: the page itself for POSIX hosts, plain text with CR LF for Windows and DOS.
find_program(MSGSWEEP_AWK NAMES awk gawk mawk REQUIRED)
set(MSGSWEEP_MANUAL_SOURCE ${CMAKE_CURRENT_LIST_DIR}/msgsweep.1)
set(MSGSWEEP_HOSTPAGE ${CMAKE_CURRENT_LIST_DIR}/hostpage.awk)

# msgsweep_manual(TARGET HOST OUT): builds OUT for HOST (posix, win32, msdos) with TARGET; a
# name ending in .txt or .TXT is the page as plain text (groff, no hyphenation, so that
# every name stays whole), with CR LF line ends.
function(msgsweep_manual target host out)
  get_filename_component(name ${out} NAME)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/manual-${host}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND sh -c "'${MSGSWEEP_AWK}' -v host=${host} -f '${MSGSWEEP_HOSTPAGE}' '${MSGSWEEP_MANUAL_SOURCE}' >'${page}.tmp' && mv '${page}.tmp' '${page}'"
    DEPENDS ${MSGSWEEP_MANUAL_SOURCE} ${MSGSWEEP_HOSTPAGE} VERBATIM)
  if(name MATCHES "\\.(txt|TXT)$")
    find_program(GROFF groff REQUIRED)
    add_custom_command(OUTPUT ${out}
      COMMAND sh -c "'${GROFF}' -man -rHY=0 -Tascii -P-cbou '${page}' >'${out}.tmp' && sed 's/$/\r/' '${out}.tmp' >'${out}' && rm -f '${out}.tmp'"
      DEPENDS ${page} VERBATIM)
  else()
    add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy ${page} ${out}
      DEPENDS ${page} VERBATIM)
  endif()
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()
