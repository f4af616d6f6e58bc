# SPDX-License-Identifier: MIT
# The example board's area list as DOS text (CR LF), as the Windows and DOS ZIPs carry it:
# written at configure time to ${CMAKE_BINARY_DIR}/example/DUZOVE.BBS.
set(MSGSWEEP_EXAMPLE_BOARD ${CMAKE_BINARY_DIR}/example/DUZOVE.BBS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/examples/board/DUZOVE.BBS)
file(READ ${PROJECT_SOURCE_DIR}/examples/board/DUZOVE.BBS board_text)
string(REPLACE "\n" "\r\n" board_text "${board_text}")
file(WRITE ${MSGSWEEP_EXAMPLE_BOARD} "${board_text}")
