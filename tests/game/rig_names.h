// The names of the hardware registers and of the game's variables, as the game's sources use
// them: registers by their standard names with an `r` prefix, variables by their address with
// `h` (HRAM), `s` (cartridge RAM) or `w` (work RAM). The build writes them from the assembler's
// include files (game/include/*.inc); add a name there and both the sources and the tests have it.
#pragma once
#include "game_names.h"
