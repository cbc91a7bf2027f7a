# Writes a C++ header with the assembler's names of registers and game variables, so that the
# tests use the names the game's sources use. Run as:
#   cmake -DOUT=file.h -DINCS="a.inc;b.inc" -P names_from_inc.cmake
# Every `NAME equ $XXXX` line becomes `constexpr u16 NAME = 0xXXXX;`; the assembler's `.once` is
# passed over; other lines are refused.
set(text "// Written by the build from game/include/*.inc: do not edit.\n#pragma once\n#include \"runtime/gb_context.h\"\n")
foreach(inc ${INCS})
  get_filename_component(base ${inc} NAME)
  string(APPEND text "\n// ---- ${base}\n")
  file(STRINGS ${inc} lines)
  foreach(line ${lines})
    string(REGEX REPLACE ";.*$" "" code "${line}")
    string(STRIP "${code}" code)
    if(code STREQUAL "" OR code STREQUAL ".once")
      continue()
    endif()
    if(NOT code MATCHES "^([A-Za-z_][A-Za-z0-9_]*)[ \t]+equ[ \t]+\\$([0-9A-Fa-f]+)$")
      message(FATAL_ERROR "${inc}: not a name and an address: ${line}")
    endif()
    string(APPEND text "constexpr u16 ${CMAKE_MATCH_1} = 0x${CMAKE_MATCH_2};\n")
  endforeach()
endforeach()
# Only a changed header is written, so the tests recompile only when a name changed.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUT} "${text}")
