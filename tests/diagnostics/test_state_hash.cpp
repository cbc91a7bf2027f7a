// The machine-state hash: its test vectors, one sub-hash per hardware area, and the fields it
// leaves out.
#include <gtest/gtest.h>

#include <cstring>

#include "diagnostics/state_compare.h"
#include "diagnostics/state_hash.h"
#include "runtime/devices/audio.h"
#include "runtime/devices/ppu.h"
#include "tests/diagnostics/diag_fixture.h"

namespace {

// A cartridge with 8 KiB of cartridge RAM, so every area has something to hash.
std::vector<u8> rom_with_ram()
{
    return diag_code_rom({0x18, 0xFE}, 0x02, 0x02); // MBC1 with 8 KiB of RAM
}

// Holds one unchanged machine as the reference. Tests hash it and then compare with new machines
// from the same ROM. As globals is declared first, it outlives the machine that the destructor
// frees.
struct StateHash : ::testing::Test {
    DiagGlobals globals;
    GBContext* ctx = diag_machine(rom_with_ram());
    ~StateHash() override { gb_context_destroy(ctx); }
};

TEST(StateHashVectors, SeedAndClock)
{
    // A fixed input with a fixed result pins the seed and the byte step together, so a change to
    // either one shows here and not merely as different totals elsewhere.
    EXPECT_EQ(gb_cosim_fnv_bytes(GB_COSIM_FNV_SEED, "abc", 3), 0xE16801510DB89EFDull);
    DiagGlobals globals;
    GBContext* ctx = diag_machine(diag_code_rom({}));
    // Index 13 is the clock sub-hash, and setting the counter to 0 fixes its input so the result
    // can be a constant.
    ctx->cycles = 0;
    GBCosimHashes h;
    gb_cosim_state_hash(ctx, &h);
    EXPECT_EQ(h.h[13], 0x315446A086A23133ull);
    gb_context_destroy(ctx);
}

// The area must be spelled as gb_cosim_subhash_name returns it, because the test matches the two
// as strings.
struct HashCase {
    const char* field;
    const char* area;
    void (*change)(GBContext* ctx);
};

// Most rows flip a bit, which changes the field whatever its value was. Several flip one in a high
// byte, such as bit 31 of cycles or bit 60 of rtc.last_time, to show that the full width is hashed
// and not just the low byte. The flags are inverted as truth values instead, since changing a flag
// from 1 to 2 leaves the hash alone.
const HashCase HASH_CASES[] = {
    {"a", "cpu", [](GBContext* c) { c->a ^= 1; }},
    {"l", "cpu", [](GBContext* c) { c->l ^= 1; }},
    {"sp", "cpu", [](GBContext* c) { c->sp ^= 0x100; }},
    {"f_z", "cpu", [](GBContext* c) { c->f_z = !c->f_z; }},
    {"f_c", "cpu", [](GBContext* c) { c->f_c = !c->f_c; }},
    {"ime_pending", "cpu", [](GBContext* c) { c->ime_pending ^= 1; }},
    {"stop_mode_active", "cpu", [](GBContext* c) { c->stop_mode_active ^= 1; }},
    {"cgb_double_speed", "cpu", [](GBContext* c) { c->cgb_double_speed ^= 1; }},
    {"div_counter high byte", "timer", [](GBContext* c) { c->div_counter ^= 0x8000; }},
    {"tima_reload_pending", "timer", [](GBContext* c) { c->tima_reload_pending ^= 1; }},
    {"dma.pending", "dma", [](GBContext* c) { c->dma.pending ^= 1; }},
    {"dma.cycles_remaining", "dma", [](GBContext* c) { c->dma.cycles_remaining ^= 0x100; }},
    {"dma.start_delay", "dma", [](GBContext* c) { c->dma.start_delay ^= 1; }},
    {"hdma.dest", "dma", [](GBContext* c) { c->hdma.dest ^= 0x8000; }},
    {"hdma.hblank_mode", "dma", [](GBContext* c) { c->hdma.hblank_mode ^= 1; }},
    {"serial_cycles_remaining", "serial", [](GBContext* c) { c->serial_cycles_remaining = 12; }},
    {"serial_transfer.cycles_remaining", "serial", [](GBContext* c) { c->serial_transfer.cycles_remaining ^= 1u << 24; }},
    {"serial_transfer.slave_outgoing", "serial", [](GBContext* c) { c->serial_transfer.slave_outgoing ^= 1; }},
    {"rom_bank", "mbc", [](GBContext* c) { c->rom_bank ^= 0x100; }},
    {"vram_bank", "mbc", [](GBContext* c) { c->vram_bank ^= 1; }},
    {"rtc_reg", "mbc", [](GBContext* c) { c->rtc_reg ^= 1; }},
    {"rtc.latched_dh", "mbc", [](GBContext* c) { c->rtc.latched_dh ^= 1; }},
    {"rtc.last_time", "mbc", [](GBContext* c) { c->rtc.last_time ^= 1ull << 60; }},
    {"rtc.active", "mbc", [](GBContext* c) { c->rtc.active ^= 1; }},
    {"lcdc", "ppu", [](GBContext* c) { c->ppu->lcdc ^= 1; }},
    {"opri", "ppu", [](GBContext* c) { c->ppu->opri ^= 1; }},
    {"latched_wx", "ppu", [](GBContext* c) { c->ppu->latched_wx ^= 1; }},
    {"mode_cycles", "ppu", [](GBContext* c) { c->ppu->mode_cycles ^= 1u << 20; }},
    {"render_x", "ppu", [](GBContext* c) { c->ppu->render_x = -8; }},
    {"line_bg_color[255]", "ppu", [](GBContext* c) { c->ppu->line_bg_color[255] ^= 1; }},
    {"line_bg_priority[0]", "ppu", [](GBContext* c) { c->ppu->line_bg_priority[0] ^= 1; }},
    {"last sprite entry's tile high byte", "ppu", [](GBContext* c) { c->ppu->scanline_sprite_list[9].bytes[13] ^= 1; }},
    {"sprite OAM index high byte", "ppu", [](GBContext* c) { c->ppu->scanline_sprite_list[0].bytes[3] ^= 1; }},
    {"scanline_sprite_list_count", "ppu", [](GBContext* c) { c->ppu->scanline_sprite_list_count ^= 1; }},
    {"sprite_list_built", "ppu", [](GBContext* c) { c->ppu->sprite_list_built ^= 1; }},
    {"obj_palette_ram[63]", "ppu", [](GBContext* c) { c->ppu->obj_palette_ram[63] ^= 1; }},
    {"sound unit", "apu", [](GBContext* c) { gb_audio_cosim_inject(c->apu); }},
    {"last work-RAM byte", "wram", [](GBContext* c) { c->wram[GB_WRAM_SIZE - 1] ^= 1; }},
    {"VRAM bank 1", "vram", [](GBContext* c) { c->vram[0x2000] ^= 1; }},
    {"last OAM byte", "oam", [](GBContext* c) { c->oam[GB_OAM_SIZE - 1] ^= 1; }},
    {"HRAM", "hram", [](GBContext* c) { c->hram[0] ^= 1; }},
    {"IE", "io", [](GBContext* c) { c->io[GB_IE_INDEX] ^= 1; }},
    {"cartridge RAM", "eram", [](GBContext* c) { c->eram[c->eram_size - 1] ^= 1; }},
    {"cycles high byte", "clock", [](GBContext* c) { c->cycles ^= 1u << 31; }},
};

TEST_F(StateHash, EachFieldChangesExactlyItsSubHash)
{
    // The cartridge RAM row indexes eram_size - 1, so it needs a machine that really has such RAM.
    ASSERT_NE(ctx->eram, nullptr);
    GBCosimHashes before;
    u64 total_before = gb_cosim_state_hash(ctx, &before);
    for (const HashCase& c : HASH_CASES) {
        SCOPED_TRACE(c.field);
        GBContext* m = diag_machine(rom_with_ram());
        // A new machine must hash like the reference before it is changed. Otherwise the
        // differences found below could come from building the machine and not from the row's
        // change.
        ASSERT_EQ(gb_cosim_state_hash(m, nullptr), total_before);
        c.change(m);
        GBCosimHashes after;
        EXPECT_NE(gb_cosim_state_hash(m, &after), total_before);
        for (int i = 0; i < GB_COSIM_SUBHASHES; i++) {
            // This works in both directions: the row's own area has to change and the others have
            // to stay as they were. A field hashed into two areas fails as surely as one that is
            // not hashed.
            bool expected_change = strcmp(gb_cosim_subhash_name(i), c.area) == 0;
            EXPECT_EQ(after.h[i] != before.h[i], expected_change) << gb_cosim_subhash_name(i);
        }
        gb_context_destroy(m);
    }
}

TEST_F(StateHash, LeftOutFieldsChangeNothing)
{
    // Some of these, such as pc, last_joypad and the frame buffers, are reported by
    // gb_diff_compare_contexts, so equal hashes do not mean that the comparison finds no
    // difference. The flag row keeps a set flag set, turning 1 into 2, because the hash only takes
    // a flag as set or clear. Byte 15 of a sprite entry is padding, while byte 13 is hashed.
    const struct {
        const char* field;
        void (*change)(GBContext* ctx);
    } cases[] = {
        {"pc", [](GBContext* c) { c->pc ^= 0x1234; }},
        {"stored f", [](GBContext* c) { c->f ^= 0xF0; }},
        {"single_step", [](GBContext* c) { c->single_step ^= 1; }},
        {"step_took_interrupt", [](GBContext* c) { c->step_took_interrupt ^= 1; }},
        {"flag byte 2 for 1", [](GBContext* c) { c->f_z = c->f_z ? 2 : 0; }},
        {"frame_cycles", [](GBContext* c) { c->frame_cycles ^= 1; }},
        {"frame_done", [](GBContext* c) { c->frame_done ^= 1; }},
        {"last_joypad", [](GBContext* c) { c->last_joypad ^= 1; }},
        {"shade frame buffer", [](GBContext* c) { c->ppu->framebuffer[100] ^= 1; }},
        {"colour frame buffer", [](GBContext* c) { c->ppu->color_framebuffer[100] ^= 1; }},
        {"ARGB frame buffer", [](GBContext* c) { c->ppu->rgb_framebuffer[100] ^= 1; }},
        {"frame_ready", [](GBContext* c) { c->ppu->frame_ready ^= 1; }},
        {"view margins", [](GBContext* c) { c->ppu->margin_left = 8; }},
        {"sprite entry padding", [](GBContext* c) { c->ppu->scanline_sprite_list[0].bytes[15] ^= 1; }},
    };
    const u64 total = gb_cosim_state_hash(ctx, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        GBContext* m = diag_machine(rom_with_ram());
        c.change(m);
        EXPECT_EQ(gb_cosim_state_hash(m, nullptr), total);
        gb_context_destroy(m);
    }
}

TEST_F(StateHash, AbsentPartsHashAsTheSeed)
{
    GBCosimHashes h;
    gb_cosim_state_hash(ctx, &h);
    // Index 12 is the cartridge RAM. Checking that it is not the seed while RAM is present gives
    // the later equality a meaning.
    EXPECT_NE(h.h[12], GB_COSIM_FNV_SEED);
    GBPpu* ppu = ctx->ppu;
    GBAudio* apu = ctx->apu;
    u8* wram = ctx->wram;
    u64 eram_size = ctx->eram_size;
    ctx->ppu = nullptr;
    ctx->apu = nullptr;
    ctx->wram = nullptr;
    // The eram pointer stays in place, so the size alone decides: hashing zero bytes leaves the
    // seed unchanged.
    ctx->eram_size = 0;
    gb_cosim_state_hash(ctx, &h);
    // The parts go back before the checks, because the fixture's destructor frees the machine
    // through these same pointers.
    ctx->ppu = ppu;
    ctx->apu = apu;
    ctx->wram = wram;
    ctx->eram_size = eram_size;
    // The indices are ppu, apu, wram and eram in the order of the name table.
    for (int i : {5, 6, 7, 12})
        EXPECT_EQ(h.h[i], GB_COSIM_FNV_SEED) << gb_cosim_subhash_name(i);
}

TEST_F(StateHash, TotalFoldsTheSubHashesAndReadsOnly)
{
    GBCosimHashes h;
    std::vector<u8> ppu_before((u8*)ctx->ppu, (u8*)ctx->ppu + sizeof(GBPpu));
    // This copies the structure with its pointers but not the blocks behind them, so the PPU needs
    // the separate byte copy above.
    GBContext ctx_before = *ctx;
    u64 total = gb_cosim_state_hash(ctx, &h);
    EXPECT_EQ(memcmp(&ctx_before, ctx, sizeof *ctx), 0);
    EXPECT_EQ(memcmp(ppu_before.data(), ctx->ppu, sizeof(GBPpu)), 0);
    // The total starts at the seed and takes in each sub-hash as 8 bytes in index order, so
    // reordering the areas would change the total even if every sub-hash stayed the same.
    u64 fold = GB_COSIM_FNV_SEED;
    for (u64 v : h.h)
        fold = gb_cosim_fnv_bytes(fold, &v, 8); // x86-64 stores little-endian
    EXPECT_EQ(total, fold);
    // The output for the sub-hashes is optional, and passing null must not change the total.
    EXPECT_EQ(gb_cosim_state_hash(ctx, nullptr), total);
}

TEST_F(StateHash, PairEqualsTwoSingleHashes)
{
    // Each case makes the second machine differ in at most one place. Neither machine's result may
    // depend on whether the other one matches it.
    const struct {
        const char* what;
        void (*change)(GBContext* b);
    } cases[] = {
        {"equal machines", [](GBContext*) {}},
        {"work RAM", [](GBContext* b) { b->wram[0x7000] ^= 1; }},
        {"video RAM", [](GBContext* b) { b->vram[5] ^= 1; }},
        {"cartridge RAM", [](GBContext* b) { b->eram[0] ^= 1; }},
        {"no cartridge RAM", [](GBContext* b) { b->eram_size = 0; }},
        {"registers", [](GBContext* b) { b->a ^= 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GBContext* b = diag_machine(rom_with_ram());
        // The case without cartridge RAM sets the size to 0, so the real size is kept here and put
        // back before the machine is destroyed.
        u64 eram_size = b->eram_size;
        c.change(b);
        GBCosimHashes ha, hb, sa, sb;
        u64 total_b = 0;
        // The first machine's total is the return value and the second one's comes back through
        // the last pointer.
        u64 total_a = gb_cosim_state_hash_pair(ctx, b, &ha, &hb, &total_b);
        EXPECT_EQ(total_a, gb_cosim_state_hash(ctx, &sa));
        EXPECT_EQ(total_b, gb_cosim_state_hash(b, &sb));
        // Matching totals are not enough, as callers also read the single areas, so the complete
        // sub-hash sets are compared byte for byte.
        EXPECT_EQ(memcmp(&ha, &sa, sizeof ha), 0);
        EXPECT_EQ(memcmp(&hb, &sb, sizeof hb), 0);
        b->eram_size = eram_size;
        gb_context_destroy(b);
    }
}

TEST(StateHashNames, IndexTable)
{
    // The order is fixed, since other tests address areas by number, for example 12 for eram and
    // 13 for clock.
    const char* names[] = {"cpu", "timer", "dma", "serial", "mbc", "ppu", "apu",
                           "wram", "vram", "oam", "hram", "io", "eram", "clock"};
    GBCosimHashes h;
    for (int i = 0; i < GB_COSIM_SUBHASHES; i++) {
        // Every slot gets a different value, so a lookup that returned the wrong slot would be
        // noticed.
        h.h[i] = 100 + i;
        EXPECT_STREQ(gb_cosim_subhash_name(i), names[i]);
        EXPECT_EQ(gb_cosim_subhash_by_index(&h, i), (u64)(100 + i));
    }
    // 14 is one past the last area. Out-of-range indices give 0 or "?" instead of reading beyond
    // the table.
    EXPECT_EQ(gb_cosim_subhash_by_index(&h, 14), 0u);
    EXPECT_STREQ(gb_cosim_subhash_name(14), "?");
    EXPECT_STREQ(gb_cosim_subhash_name(-1), "?");
    EXPECT_EQ(gb_body_active(), nullptr);
}

TEST_F(StateHash, DmaStartFieldsSplitTheHashButNotTheComparison)
{
    GBContext* m = diag_machine(rom_with_ram());
    // Both fields belong to the dma area of the hash but are left out of the comparison. When two
    // hashes differ and the comparison finds nothing, a DMA start that is still pending is one
    // possible cause.
    m->dma.pending = 1;
    m->dma.start_delay = 2;
    char message[GB_DIFF_MESSAGE_SIZE] = "";
    EXPECT_TRUE(gb_diff_compare_contexts(ctx, m, true, message)) << message;
    EXPECT_NE(gb_cosim_state_hash(ctx, nullptr), gb_cosim_state_hash(m, nullptr));
    gb_context_destroy(m);
}

} // namespace
