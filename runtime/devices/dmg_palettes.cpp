// Compatibility palettes: the tables of the colour boot ROM and its title-based choice.
#include "runtime/devices/dmg_palettes.h"

#include <cstring>

// Right, Left, Up, Down, Right+A, Left+A, Up+A, Down+A, Right+B, Left+B, Up+B, Down+B.
const u8 compat_palette_override_combos[COMPAT_OVERRIDE_CHOICES] = {1, 48, 5, 8, 0, 40, 43, 3, 6, 7, 28, 49};

// The position found here is also the index into compat_palette_per_checksum, so entries of the
// two tables must be moved together. Repeated checksums have to stay in the last part, where the
// letter is checked.
const u8 compat_title_checksums[COMPAT_TITLE_ENTRIES] = {
    0x00, 0x88, 0x16, 0x36, 0xD1, 0xDB, 0xF2, 0x3C, 0x8C, 0x92, 0x3D, 0x5C, 0x58, 0xC9, 0x3E, 0x70,
    0x1D, 0x59, 0x69, 0x19, 0x35, 0xA8, 0x14, 0xAA, 0x75, 0x95, 0x99, 0x34, 0x6F, 0x15, 0xFF, 0x97,
    0x4B, 0x90, 0x17, 0x10, 0x39, 0xF7, 0xF6, 0xA2, 0x49, 0x4E, 0x43, 0x68, 0xE0, 0x8B, 0xF0, 0xCE,
    0x0C, 0x29, 0xE8, 0xB7, 0x86, 0x9A, 0x52, 0x01, 0x9D, 0x71, 0x9C, 0xBD, 0x5D, 0x6D, 0x67, 0x3F,
    0x6B,
    // Checksums shared by two or three titles, told apart by the fourth letter.
    0xB3, 0x46, 0x28, 0xA5, 0xC6, 0xD3, 0x27, 0x61, 0x18, 0x66, 0x6A, 0xBF, 0x0D, 0xF4,
    0xB3, 0x46, 0x28, 0xA5, 0xC6, 0xD3, 0x27, 0x61, 0x18, 0x66, 0x6A, 0xBF, 0x0D, 0xF4, 0xB3,
};

// Letter i belongs to checksum entry COMPAT_FIRST_DUP_ENTRY + i. Checksum 0xB3, for example,
// stands in the table three times, and the letters B, U and R lead it to combinations 36, 17 and
// 29.
const u8 compat_dup_fourth_letters[COMPAT_TITLE_ENTRIES - COMPAT_FIRST_DUP_ENTRY] = {
    'B', 'E', 'F', 'A', 'A', 'R', 'B', 'E', 'K', 'E', 'K', ' ', 'R', '-', 'U',
    'R', 'A', 'R', ' ', 'I', 'N', 'A', 'I', 'L', 'I', 'C', 'E', ' ', 'R',
};

// The low seven bits are a row of compat_palette_combo_offsets. Bit 7 is an extra mark on some
// entries and has to be masked off before the value is used as an index.
const u8 compat_palette_per_checksum[COMPAT_TITLE_ENTRIES] = {
    0,  4,  5,  35, 34, 3,  31, 15, 10, 5,  19, 36, 7 | 0x80, 37, 30, 44,
    21, 32, 31, 20, 5,  33, 13, 14, 5,  29, 5,  18, 9,  3,  2,  26,
    25, 25, 41, 42, 26, 45, 42, 45, 36, 38, 26 | 0x80, 42, 30, 41, 34, 34,
    5,  42, 6,  5,  33, 25, 42, 42, 40, 2,  16, 25, 42, 42, 5,  0,
    39,
    36, 22, 25, 6,  32, 12, 36, 11, 39, 18, 39, 24, 31, 50,
    17, 46, 6,  27, 0,  47, 41, 41, 0,  0,  19, 34, 23, 18, 29,
};

// Turns palette numbers into offsets counted in colours, four to a palette. The highest, 31 * 4 =
// 124, still fits in a byte.
#define PAL(o0, o1, bg) {(o0) * 4, (o1) * 4, (bg) * 4}
// Each row holds object palette 0, object palette 1 and the background, in that order. Rows
// written without PAL start inside a palette: offset 15 takes the last colour of palette 3 and the
// first three of palette 4.
const u8 compat_palette_combo_offsets[COMPAT_COMBINATIONS][3] = {
    PAL(4, 4, 29),   PAL(18, 18, 18), PAL(20, 20, 20), PAL(24, 24, 24), PAL(9, 9, 9),    // 0-4
    PAL(0, 0, 0),    PAL(27, 27, 27), PAL(5, 5, 5),    PAL(12, 12, 12), PAL(26, 26, 26), // 5-9
    PAL(16, 8, 8),   PAL(4, 28, 28),  PAL(4, 2, 2),    PAL(3, 4, 4),    PAL(4, 29, 29),  // 10-14
    PAL(28, 4, 28),  PAL(2, 17, 2),   PAL(16, 16, 8),  PAL(4, 4, 7),    PAL(4, 4, 18),   // 15-19
    PAL(4, 4, 20),   PAL(19, 19, 9),  {15, 15, 44},    PAL(17, 17, 2),  PAL(4, 4, 2),    // 20-24
    PAL(4, 4, 3),    PAL(28, 28, 0),  PAL(3, 3, 0),    PAL(0, 0, 1),    PAL(18, 22, 18), // 25-29
    PAL(20, 22, 20), PAL(24, 22, 24), PAL(16, 22, 8),  PAL(17, 4, 13),  {111, 0, 56},    // 30-34
    {111, 16, 60},   PAL(19, 22, 9),  PAL(16, 28, 10), PAL(4, 23, 28),  PAL(17, 22, 2),  // 35-39
    PAL(4, 0, 2),    PAL(4, 28, 3),   PAL(28, 3, 0),   PAL(3, 28, 4),   PAL(21, 28, 4),  // 40-44
    PAL(3, 28, 0),   PAL(25, 3, 28),  PAL(0, 28, 8),   PAL(4, 3, 28),   PAL(28, 3, 6),   // 45-49
    PAL(4, 28, 29),  PAL(30, 30, 30), PAL(31, 31, 31), PAL(28, 4, 1),   PAL(0, 0, 2),    // 50-54
};
#undef PAL

// One flat run of 15-bit colours, red in the low bits, so that an offset may start anywhere and
// read across the border of two palettes. An offset must leave four words to read.
const u16 compat_palette_words[COMPAT_PALETTE_WORDS] = {
    0x7FFF, 0x32BF, 0x00D0, 0x0000, // 0
    0x639F, 0x4279, 0x15B0, 0x04CB, // 1
    0x7FFF, 0x6E31, 0x454A, 0x0000, // 2
    0x7FFF, 0x1BEF, 0x0200, 0x0000, // 3
    0x7FFF, 0x421F, 0x1CF2, 0x0000, // 4
    0x7FFF, 0x5294, 0x294A, 0x0000, // 5
    0x7FFF, 0x03FF, 0x012F, 0x0000, // 6
    0x7FFF, 0x03EF, 0x01D6, 0x0000, // 7
    0x7FFF, 0x42B5, 0x3DC8, 0x0000, // 8
    0x7E74, 0x03FF, 0x0180, 0x0000, // 9
    0x67FF, 0x77AC, 0x1A13, 0x2D6B, // 10
    0x7ED6, 0x4BFF, 0x2175, 0x0000, // 11
    0x53FF, 0x4A5F, 0x7E52, 0x0000, // 12
    0x4FFF, 0x7ED2, 0x3A4C, 0x1CE0, // 13
    0x03ED, 0x7FFF, 0x255F, 0x0000, // 14
    0x036A, 0x021F, 0x03FF, 0x7FFF, // 15
    0x7FFF, 0x01DF, 0x0112, 0x0000, // 16
    0x231F, 0x035F, 0x00F2, 0x0009, // 17
    0x7FFF, 0x03EA, 0x011F, 0x0000, // 18
    0x299F, 0x001A, 0x000C, 0x0000, // 19
    0x7FFF, 0x027F, 0x001F, 0x0000, // 20
    0x7FFF, 0x03E0, 0x0206, 0x0120, // 21
    0x7FFF, 0x7EEB, 0x001F, 0x7C00, // 22
    0x7FFF, 0x3FFF, 0x7E00, 0x001F, // 23
    0x7FFF, 0x03FF, 0x001F, 0x0000, // 24
    0x03FF, 0x001F, 0x000C, 0x0000, // 25
    0x7FFF, 0x033F, 0x0193, 0x0000, // 26
    0x0000, 0x4200, 0x037F, 0x7FFF, // 27
    0x7FFF, 0x7E8C, 0x7C00, 0x0000, // 28
    0x7FFF, 0x1BEF, 0x6180, 0x0000, // 29
    0x7FFF, 0x7FEA, 0x7D5F, 0x0000, // 30
    0x4778, 0x3290, 0x1D87, 0x0861, // 31
};

namespace {

bool licensed_by_nintendo(const u8* rom)
{
    // 0x14B is the cartridge header's old publisher code. The value 0x33 there says that the
    // publisher is given by the two characters at 0x144 and 0x145 instead.
    if (rom[0x14B] == 0x01) return true;
    return rom[0x14B] == 0x33 && rom[0x144] == '0' && rom[0x145] == '1';
}

int title_combination(const GBContext* ctx)
{
    // The highest header byte read below is 0x14B, so a shorter ROM is turned away before any
    // read. Every case without a match ends in combination 0, the default.
    if (!ctx || !ctx->rom || ctx->rom_size < 0x14C) return 0;
    const u8* rom = ctx->rom;
    if (!licensed_by_nintendo(rom)) return 0;
    // The sum of the 16 title bytes, kept to 8 bits: TEST followed by zeros adds up to 0x140 and
    // gives 0x40.
    u8 checksum = 0;
    for (int a = 0x134; a <= 0x143; ++a) checksum = (u8)(checksum + rom[a]);
    for (int entry = 0; entry < COMPAT_TITLE_ENTRIES; ++entry) {
        if (compat_title_checksums[entry] != checksum) continue;
        // 0x137 is the fourth title byte. When the letter differs the search goes on, since the
        // same checksum may stand again further down with another letter.
        if (entry < COMPAT_FIRST_DUP_ENTRY || compat_dup_fourth_letters[entry - COMPAT_FIRST_DUP_ENTRY] == rom[0x137])
            return compat_palette_per_checksum[entry];
    }
    return 0;
}

void put_palette(u8* ram, int palette, int first_color)
{
    // Palette memory holds 8 bytes per palette, low byte of each colour first: colour 2 of palette
    // 1 goes to bytes 12 and 13.
    for (int i = 0; i < 4; ++i) {
        const u16 c = compat_palette_words[first_color + i];
        ram[palette * 8 + i * 2] = (u8)c;
        ram[palette * 8 + i * 2 + 1] = (u8)(c >> 8);
    }
}

} // namespace

int compat_palette_combination(const GBContext* ctx)
{
    // A valid choice wins over the title. A value outside the range, such as a negative one, means
    // that the title decides; that result may still carry bit 7.
    if (ctx && ctx->compat_palette_choice >= 0 && ctx->compat_palette_choice < COMPAT_OVERRIDE_CHOICES)
        return compat_palette_override_combos[ctx->compat_palette_choice];
    return title_combination(ctx);
}

void ppu_load_compatibility_palettes(GBPpu* ppu, GBContext* ctx)
{
    if (!ppu) return;
    // The mask drops the mark in bit 7: 7 | 0x80 is 135, far past the last row, and becomes 7. A
    // null context gives combination 0.
    const u8* offsets = compat_palette_combo_offsets[compat_palette_combination(ctx) & 0x7F];
    // Background palette 0 is left out of the clearing because its 8 bytes are all written below.
    // The object memory is cleared whole, as only its first two palettes are filled.
    memset(ppu->bg_palette_ram + 8, 0, sizeof(ppu->bg_palette_ram) - 8);
    memset(ppu->obj_palette_ram, 0, sizeof(ppu->obj_palette_ram));
    put_palette(ppu->obj_palette_ram, 0, offsets[0]);
    put_palette(ppu->obj_palette_ram, 1, offsets[1]);
    put_palette(ppu->bg_palette_ram, 0, offsets[2]);
}

void ppu_reload_cgb_compat_palette(GBPpu* ppu, GBContext* ctx)
{
    // In any other render kind the load would wipe the colours that palette memory holds, so
    // nothing is done there.
    if (!ppu || !ctx || ppu_render_kind(ctx) != PPU_KIND_COMPAT) return;
    ppu_load_compatibility_palettes(ppu, ctx);
}
