// Colour correction: a table from every 15-bit CGB colour to the 24-bit colour that a chosen
// screen model shows (panel primaries, gamma, gain and black level, converted to the host
// monitor's sRGB or Display P3 primaries), or a fixed "classic" formula. The host maps each
// presented frame through it.
#pragma once
#include "runtime/gb_context.h"

enum {
    SCREEN_RAW = 0,
    SCREEN_UNLIT = 1,
    SCREEN_FRONTLIT = 2,
    SCREEN_BACKLIT = 3,
    SCREEN_CLASSIC = 4,
    COLOR_TARGET_SRGB = 0,
    COLOR_TARGET_P3 = 1,
    COLOR_LUT_ENTRIES = 32768,
};

// 32768 entries of red, green, blue indexed by the 15-bit colour (red in bits 0-4), then the
// passthrough byte (1 for the plain 5-to-8-bit expansion). Allocated with malloc: free() it.
struct ColorLut {
    u8 rgb[COLOR_LUT_ENTRIES * 3];
    u8 passthrough;
};

// Chromaticities: red x, y; green x, y; blue x, y; white x, y.
typedef double ColorChromaticities[8];
extern const ColorChromaticities kPanelReflective;
extern const ColorChromaticities kPanelBacklit;
extern const ColorChromaticities kSrgb;
extern const ColorChromaticities kDisplayP3;

// "raw", "unlit", "frontlit", "backlit", "classic"; false (kind untouched) otherwise.
bool screen_kind_from_name(const char* name, int* out_kind);
// darken: negative (or not a number) means the kind's default; target 1 = Display P3.
// Null for an unknown kind or when the block cannot be allocated.
ColorLut* color_lut_create(int kind, double darken, int target);
// From ZORVEK_SCREEN, ZORVEK_SCREEN_DARKEN and ZORVEK_SCREEN_TARGET; null unless a kind other
// than "raw" is named.
ColorLut* color_lut_create_from_env(void);
bool color_lut_is_passthrough(const ColorLut* lut);
// ARGB pixels in, ARGB pixels out (alpha kept); in and out may be the same size, distinct.
void color_lut_map_argb8888(const ColorLut* lut, const u32* in, u32* out, int width, int height);

void rgb_to_xyz(double out[3][3], const ColorChromaticities chroma);
// Returns false (out untouched) for a singular matrix.
bool mat_inverse(double out[3][3], const double m[3][3]);
