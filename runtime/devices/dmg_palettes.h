// Colours for DMG cartridges on CGB hardware (compatibility mode): the colour boot ROM picks
// a BG palette and two OBJ palettes from the cartridge title; the user may override the
// choice with one of twelve fixed combinations.
#pragma once
#include "runtime/devices/ppu.h"

enum {
    COMPAT_OVERRIDE_CHOICES = 12,
    COMPAT_TITLE_ENTRIES = 94,
    COMPAT_FIRST_DUP_ENTRY = 65, // entries from here on also need the title's fourth letter
    COMPAT_COMBINATIONS = 55,
    COMPAT_PALETTE_WORDS = 128,
};

extern const u8 compat_palette_override_combos[COMPAT_OVERRIDE_CHOICES];
extern const u8 compat_title_checksums[COMPAT_TITLE_ENTRIES];
extern const u8 compat_dup_fourth_letters[COMPAT_TITLE_ENTRIES - COMPAT_FIRST_DUP_ENTRY];
extern const u8 compat_palette_per_checksum[COMPAT_TITLE_ENTRIES];
// Colour index of OBJ palette 0, of OBJ palette 1 and of BG palette 0.
extern const u8 compat_palette_combo_offsets[COMPAT_COMBINATIONS][3];
// 15-bit colours; a palette is the four colours from its index on.
extern const u16 compat_palette_words[COMPAT_PALETTE_WORDS];

// The palette combination for the context: the user's choice (0-11) or the title-based one.
int compat_palette_combination(const GBContext* ctx);
// Chooses and loads the three palettes into palette memory (the others are cleared).
void ppu_load_compatibility_palettes(GBPpu* ppu, GBContext* ctx);
// Reloads after the user changed the choice; only in compatibility mode.
void ppu_reload_cgb_compat_palette(GBPpu* ppu, GBContext* ctx);
