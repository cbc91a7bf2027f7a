// Hooks of the game code library.
#pragma once
#include "runtime/gb_context.h"

// Consulted by game_dispatch_override before every dispatch; null in the game program, where
// the override declines every address. Test programs set it to catch a sentinel return address.
extern int (*g_game_dispatch_override_hook)(GBContext* ctx, u16 pc);

// A dispatcher that sends every address to the interpreter (with the fallback counted), as a
// program without translated routines would; comparisons and benchmarks install it as the
// replacement dispatcher for the side that must not run translated code.
void tambro_interp_only_dispatch(GBContext* ctx, u16 pc);
