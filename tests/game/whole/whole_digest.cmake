# Writes the header that gives the test variants of the game program and the launcher the digest
# of the synthetic cartridge: cmake -DROM=whole.gbc -DOUT=whole_digest.h -P whole_digest.cmake.
# The header is rewritten only when the digest changes, so an unchanged cartridge rebuilds nothing.
file(SHA256 "${ROM}" digest)
set(text "// The SHA-256 of whole.gbc, written by the build.\n#pragma once\n#define TAMBRO_ROM_SHA256 \"${digest}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
