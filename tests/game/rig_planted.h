// The rig's side of the fault-planting tool (tests/game/mutate, tests/game/README.md): a
// cartridge image with planted changes that every cartridge of the rig starts from, run by the
// interpreter alone (the translated routines hold the unplanted code), and notes of the
// instruction starts each test runs, from which the tool learns which tests reach an address.
//
//   TAMBRO_RIG_IMAGE=FILE  the cartridge image (kRigBanks banks of 16 KiB, header included) in
//                          place of the assembled one; every machine interprets
//   TAMBRO_RIG_REACH=FILE  with TAMBRO_RIG_IMAGE: one line per test appended to FILE, "NAME
//                          pass|fail|skip MS BBAAAA ...", the ROM instruction starts it ran
//
// Without TAMBRO_RIG_IMAGE nothing here changes what the rig does.
#pragma once
#include <string>
#include <vector>

#include "runtime/gb_context.h"

// True while the rig runs a planted image: translated-only facts (an address runs translated,
// a run without fallback) do not hold, and the checks of them are skipped or relaxed.
bool rig_interpreted_only();

// The planted image's bytes (size kRigBanks * 16 KiB) when TAMBRO_RIG_IMAGE is set; false with
// `error` set when it is set but names no usable image.
bool rig_planted_rom(std::vector<u8>* rom, std::string* error);
