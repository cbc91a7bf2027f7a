// Frame presentation: colour processing of the LCD controller's ARGB frame, upload into one
// streaming texture, border and game drawn through the shader pipeline, the menus' frame, the
// swap and the timing record.
#pragma once
#include "runtime/gb_context.h"

struct PresentPalette {
    const char* name;
    u32 colours[4]; // ARGB, lightest first
};
enum { PRESENT_PALETTE_COUNT = 5 };
extern const PresentPalette g_palettes[PRESENT_PALETTE_COUNT];

// The colour pass over `count` ARGB pixels: monochrome palette replacement (palette_idx 1-4),
// colour-correction matrix (1 GBC, 2 GBA), output in RGBA byte order (red in the low byte).
void present_color_pass(const u32* in, u32* out, int count, int palette_idx, int correction);

// Reads the drawable's pixels back before the swap (RGBA rows, top row first). Used by the
// window tests through TAMBRO_TEST_READBACK_FRAME and TAMBRO_TEST_READBACK_FILE.
bool present_read_back(int* width, int* height, u8** rgba);
