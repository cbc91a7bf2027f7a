// The game's OAM-DMA routine as it stands in HRAM once the game has copied it there: start the
// DMA from 0xA100, wait 40 loops, return. Only these ten bytes at these starts have a translation.
#include "runtime/gb_run.h"

namespace {

const u8 kOamDmaBytes[10] = {0x3E, 0xA1, 0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9};
const u16 kOamDmaStarts[6] = {0xFFA0, 0xFFA2, 0xFFA4, 0xFFA6, 0xFFA7, 0xFFA9};

} // namespace

const GBHramRoutine gb_hram_routine = {0xFFA0, 10, kOamDmaBytes, kOamDmaStarts, 6};
