// The game program's entry points: its hardware configuration, its cartridge start-up and the
// main function with its frame loop.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"
#include "app/tambro_options.h"

const GBConfig* TAMBRO_default_config(void);
// Obtains the cartridge image and loads it into the context; ends the process with status 1
// when there is none.
void TAMBRO_init(GBContext* ctx);
// The image TAMBRO_init loaded last, and its length.
extern unsigned char* rom_data;
extern size_t rom_size;

// Hands the host the game's hooks, the text catalogue and the debug server (before the host
// starts; tests that drive the host call it too).
void tambro_install_hooks(void);

int TAMBRO_main(int argc, char** argv);
// Runs frames until the host asks to quit or the frame limit is reached.
void tambro_frame_loop(GBContext* ctx, const TambroOptions* options);
