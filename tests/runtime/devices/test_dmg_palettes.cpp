// Compatibility palettes: the choice from the cartridge header and the user's override.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/devices/dmg_palettes.h"
#include "test_ppu_fixture.h"

namespace {

// A cartridge header: licensee bytes and a title whose bytes sum to `checksum` with the given
// fourth letter.
struct Header {
    u8 old_licensee;
    // Two characters plus the terminator; "" leaves both header bytes at zero.
    char new_licensee[3];
    u8 checksum;
    char fourth_letter;
};

// The context's ROM is a heap block, so the old one is freed and the new one comes from calloc.
// The zero fill matters too: title bytes that are not set add nothing to the checksum.
void install_rom(GBContext* ctx, const Header& h, size_t size = 0x8000)
{
    u8* rom = (u8*)calloc(1, size);
    // Offset 0x14B is the highest one written, so a smaller ROM stays all zero.
    if (size > 0x14B) {
        rom[0x14B] = h.old_licensee;
        rom[0x144] = (u8)h.new_licensee[0];
        rom[0x145] = (u8)h.new_licensee[1];
        rom[0x137] = (u8)h.fourth_letter;
        // The first title byte makes up the rest of the sum, modulo 256. For 0x88 with 'A' (0x41)
        // it is 0x47; for 0x16 it wraps to 0xD5, and 0xD5 + 0x41 = 0x116 keeps 0x16.
        rom[0x134] = (u8)(h.checksum - (u8)h.fourth_letter);
    }
    free(ctx->rom);
    ctx->rom = rom;
    ctx->rom_size = size;
}

// A palette is four little-endian 16-bit colours, 8 bytes: entry 3 of palette 1 is bytes 14 and
// 15.
u16 palette_color(const u8* ram, int palette, int entry)
{
    return (u16)(ram[palette * 8 + entry * 2] | ram[palette * 8 + entry * 2 + 1] << 8);
}

struct TitleCase {
    const char* name;
    Header header;
    int combination;
};

class TitleChoice : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleChoice, CombinationFromHeader)
{
    const TitleCase& c = GetParam();
    PpuMachine m(KIND_COMPAT);
    install_rom(m.ctx, c.header);
    // Bit 7 is masked off because only the low seven bits number the combination.
    EXPECT_EQ(compat_palette_combination(m.ctx) & 0x7F, c.combination);
}

// In these rows the title counts if the old licensee byte is 0x01, or is 0x33 with new licensee
// "01". So checksum 0x88 gives 4 with the former and 0 when the byte is 0x00.
INSTANTIATE_TEST_SUITE_P(
    Headers, TitleChoice,
    ::testing::Values(
        TitleCase{"unlicensed_title", {0x00, "01", 0x88, 'A'}, 0},
        TitleCase{"old_licensee_01", {0x01, "00", 0x88, 'A'}, 4},
        TitleCase{"new_licensee_01", {0x33, "01", 0x16, 'A'}, 5},
        TitleCase{"new_licensee_02", {0x33, "02", 0x16, 'A'}, 0},
        TitleCase{"unknown_checksum", {0x01, "", 0x02, 'A'}, 0},
        // Checksum 0xD3 is shared: entry 70 needs "R", entry 84 "I".
        TitleCase{"shared_checksum_first", {0x01, "", 0xD3, 'R'}, 12},
        TitleCase{"shared_checksum_later", {0x01, "", 0xD3, 'I'}, 47},
        TitleCase{"shared_checksum_no_letter", {0x01, "", 0xD3, 'X'}, 0},
        // Checksum 0xB3 appears three times (letters B, U, R).
        TitleCase{"triple_checksum_b", {0x01, "", 0xB3, 'B'}, 36},
        TitleCase{"triple_checksum_u", {0x01, "", 0xB3, 'U'}, 17},
        TitleCase{"triple_checksum_r", {0x01, "", 0xB3, 'R'}, 29},
        // Below entry 65 the fourth letter does not matter.
        TitleCase{"unique_checksum_any_letter", {0x01, "", 0x14, 'Z'}, 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TitleChoiceEdges, HeaderMustBeComplete)
{
    PpuMachine m(KIND_COMPAT);
    // The last valid index is 0x14A, so reading the licensee at 0x14B would run past the block;
    // the answer has to be the default 0.
    install_rom(m.ctx, Header{0x01, "", 0x88, 'A'}, 0x14B); // one byte short of the licensee
    EXPECT_EQ(compat_palette_combination(m.ctx), 0);
    EXPECT_EQ(compat_palette_combination(nullptr), 0);
}

struct ChoiceCase {
    int choice;
    int combination;
};

class ManualChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ManualChoice, OverridesTheTitle)
{
    const ChoiceCase& c = GetParam();
    PpuMachine m(KIND_COMPAT);
    // This header alone gives combination 4, so another result can only come from the choice, and
    // 4 for -1 and 12 shows the title deciding again.
    install_rom(m.ctx, Header{0x01, "", 0x88, 'A'});
    m.ctx->compat_palette_choice = c.choice;
    EXPECT_EQ(compat_palette_combination(m.ctx), c.combination);
}

INSTANTIATE_TEST_SUITE_P(Choices, ManualChoice,
                         ::testing::Values(ChoiceCase{0, 1}, ChoiceCase{1, 48}, ChoiceCase{2, 5}, ChoiceCase{3, 8},
                                           ChoiceCase{4, 0}, ChoiceCase{9, 7}, ChoiceCase{11, 49},
                                           // outside 0-11: the title decides
                                           ChoiceCase{-1, 4}, ChoiceCase{12, 4}));

// Choice 9 selects combination 7, whose three offsets are all 20, so background palette 0 and
// object palettes 0 and 1 get words 20 to 23.
TEST(CompatLoad, GrayscaleChoiceFillsAllThreePalettes)
{
    PpuMachine m(KIND_COMPAT);
    m.ctx->compat_palette_choice = 9; // "Grayscale (Left+B)"
    ppu_reload_cgb_compat_palette(m.ppu, m.ctx);
    const u16 grey[4] = {0x7FFF, 0x5294, 0x294A, 0x0000};
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(palette_color(m.ppu->bg_palette_ram, 0, e), grey[e]);
        EXPECT_EQ(palette_color(m.ppu->obj_palette_ram, 0, e), grey[e]);
        EXPECT_EQ(palette_color(m.ppu->obj_palette_ram, 1, e), grey[e]);
    }
    // The other palettes must still be zero; a load that ran on past its targets would show here.
    for (int p = 1; p < 8; ++p) EXPECT_EQ(palette_color(m.ppu->bg_palette_ram, p, 2), 0) << p;
    for (int p = 2; p < 8; ++p) EXPECT_EQ(palette_color(m.ppu->obj_palette_ram, p, 0), 0) << p;
}

TEST(CompatLoad, BackToAutoRestoresTheTitlePalettes)
{
    PpuMachine m(KIND_COMPAT);
    install_rom(m.ctx, Header{0x01, "", 0x88, 'A'}); // combination 4: palette 9 everywhere
    m.ctx->compat_palette_choice = 9;
    ppu_reload_cgb_compat_palette(m.ppu, m.ctx);
    // -1 is outside 0 to 11, so the title decides, and the load must overwrite the grey. Palette 9
    // begins at word 9 * 4 = 36 and ends at 39.
    m.ctx->compat_palette_choice = -1;
    ppu_reload_cgb_compat_palette(m.ppu, m.ctx);
    EXPECT_EQ(palette_color(m.ppu->bg_palette_ram, 0, 0), compat_palette_words[36]);
    EXPECT_EQ(palette_color(m.ppu->obj_palette_ram, 1, 3), compat_palette_words[39]);
}

// No reload is called: building the machine must already have filled the palettes. Entry 1 of an
// object palette at 16 is word 17, 0x421F, and entry 2 is word 18, 0x1CF2.
TEST(CompatLoad, ResetInCompatibilityModeLoadsTheDefault)
{
    PpuMachine m(KIND_COMPAT);
    // Combination 0: OBJ palettes from colour 16, BG palette 0 from colour 116.
    EXPECT_EQ(palette_color(m.ppu->bg_palette_ram, 0, 1), compat_palette_words[117]);
    EXPECT_EQ(palette_color(m.ppu->obj_palette_ram, 0, 1), 0x421F);
    EXPECT_EQ(palette_color(m.ppu->obj_palette_ram, 1, 2), 0x1CF2);
}

TEST(CompatLoad, ReloadOnlyInCompatibilityMode)
{
    for (int kind : {KIND_CGB, KIND_DMG}) {
        PpuMachine m(kind);
        u8 before[64];
        memcpy(before, m.ppu->bg_palette_ram, 64);
        m.ctx->compat_palette_choice = 9;
        ppu_reload_cgb_compat_palette(m.ppu, m.ctx);
        EXPECT_EQ(memcmp(before, m.ppu->bg_palette_ram, 64), 0) << kind;
    }
    // Null arguments must simply do nothing.
    ppu_reload_cgb_compat_palette(nullptr, nullptr);
}

// The tables hold together: every combination a title or a choice can give exists, and every
// palette it names lies inside the colour table.
TEST(CompatTables, IndicesStayInRange)
{
    for (int i = 0; i < COMPAT_TITLE_ENTRIES; ++i) EXPECT_LT(compat_palette_per_checksum[i] & 0x7F, COMPAT_COMBINATIONS) << i;
    for (int i = 0; i < COMPAT_OVERRIDE_CHOICES; ++i) EXPECT_LT(compat_palette_override_combos[i], COMPAT_COMBINATIONS);
    // An offset names the first of four words, so offset + 3 must still be in the table; 116
    // reaches to 119.
    for (int i = 0; i < COMPAT_COMBINATIONS; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_LE(compat_palette_combo_offsets[i][k] + 3, COMPAT_PALETTE_WORDS - 1) << i;
    for (int i = 0; i < COMPAT_PALETTE_WORDS; ++i) EXPECT_EQ(compat_palette_words[i] & 0x8000, 0) << i;
}

TEST(CompatTables, KnownRows)
{
    const u8 checksums[4] = {0x00, 0x88, 0x16, 0x36};
    const u8 combos[4] = {0, 4, 5, 35};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(compat_title_checksums[i], checksums[i]);
        EXPECT_EQ(compat_palette_per_checksum[i] & 0x7F, combos[i]);
    }
    EXPECT_EQ(std::string(compat_dup_fourth_letters, compat_dup_fourth_letters + 4), "BEFA");
    EXPECT_EQ(compat_palette_combo_offsets[0][0], 16);
    EXPECT_EQ(compat_palette_combo_offsets[0][1], 16);
    EXPECT_EQ(compat_palette_combo_offsets[0][2], 116);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(compat_palette_combo_offsets[7][k], 20);
    const u16 colors[8] = {0x7FFF, 0x421F, 0x1CF2, 0x0000, 0x7FFF, 0x5294, 0x294A, 0x0000};
    // Words 20 to 23, the second half, are the greys that combination 7 points at.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(compat_palette_words[16 + i], colors[i]);
}

} // namespace
