// Exact comparison of two machines: the first difference in the fixed order, each in its own
// words; what is left out; the state report and the code-byte line.
#include <gtest/gtest.h>

#include <cstring>

#include "diagnostics/state_compare.h"
#include "runtime/devices/audio.h"
#include "runtime/devices/ppu.h"
#include "tests/diagnostics/diag_fixture.h"

namespace {

// Compares two machines built from the same ROM and checks the verdict and the exact text of the
// first difference. Tests change one machine, or both, and then call gb_diff_compare_contexts,
// whose bool argument decides whether memory blocks and frame buffers count. When several things
// differ, only the earliest in a fixed order is reported, so some tests repair one difference to
// uncover the next. The last tests capture the printed state and code-byte lines as strings.
std::vector<u8> rom_with_ram()
{
    return diag_code_rom({0x18, 0xFE}, 0x02, 0x02); // MBC1 with 8 KiB of RAM
}

// Both machines come from identical steps, so a difference can only come from what a test changes.
// The message starts with a marker text, which shows whether a comparison wrote to it. The
// destructor frees both machines, so a test that detaches a part must put it back first.
struct Compare : ::testing::Test {
    DiagGlobals globals;
    GBContext* a = diag_machine(rom_with_ram());
    GBContext* b = diag_machine(rom_with_ram());
    char message[GB_DIFF_MESSAGE_SIZE] = "untouched";
    ~Compare() override
    {
        gb_context_destroy(a);
        gb_context_destroy(b);
    }
};

TEST_F(Compare, FreshMachinesAreEqualAndLeaveTheMessage)
{
    EXPECT_TRUE(gb_diff_compare_contexts(a, b, true, message));
    EXPECT_STREQ(message, "untouched");
}

// The lambdas capture nothing, so they convert to plain function pointers. long long holds both
// negative values and the full u32 range, and each setter narrows it to its field's type.
struct FieldCase {
    void (*set)(GBContext* c, long long v);
    long long va, vb;
    const char* text;
};

// Scalars are printed in decimal and memory bytes in hex with a byte offset. For wider pixels the
// offset still counts bytes: color_framebuffer[1] covers bytes 2 and 3, and 0x7FFF against 0x00FF
// shares the low byte FF, so the difference is at 0x3. rgb_framebuffer[2] starts at byte 8 and
// differs in its top byte, hence 0xB. The shade pixel 256 * 143 + 255 is 36863, or 0x8FFF. Flag
// bytes are compared raw, so f_z of 2 and 1 differ although both mean set.
const FieldCase FIELD_CASES[] = {
    {[](GBContext* c, long long v) { c->a = (u8)v; }, 5, 7, "a mismatch: 5 != 7"},
    {[](GBContext* c, long long v) { c->sp = (u16)v; }, 0xFFFE, 0xC000, "sp mismatch: 65534 != 49152"},
    {[](GBContext* c, long long v) { c->pc = (u16)v; }, 0x150, 0x151, "pc mismatch: 336 != 337"},
    {[](GBContext* c, long long v) { c->f_z = (u8)v; }, 2, 1, "f_z mismatch: 2 != 1"},
    {[](GBContext* c, long long v) { c->cgb_double_speed = (u8)v; }, 1, 0, "cgb_double_speed mismatch: 1 != 0"},
    {[](GBContext* c, long long v) { c->rom_bank = (u16)v; }, 0x1FF, 1, "rom_bank mismatch: 511 != 1"},
    {[](GBContext* c, long long v) { c->config.model = (u32)v; }, 0, 1, "config.model mismatch: 0 != 1"},
    {[](GBContext* c, long long v) { c->config.cgb_compatibility_mode = (u8)v; }, 1, 0,
     "config.cgb_compatibility_mode mismatch: 1 != 0"},
    {[](GBContext* c, long long v) { c->rtc_reg = (u8)v; }, 8, 9, "rtc_reg mismatch: 8 != 9"},
    {[](GBContext* c, long long v) { c->cycles = (u32)v; }, 0xFFFFFFFF, 0, "cycles mismatch: 4294967295 != 0"},
    {[](GBContext* c, long long v) { c->last_sync_cycles = (u32)v; }, 3, 4, "last_sync_cycles mismatch: 3 != 4"},
    {[](GBContext* c, long long v) { c->frame_done = (u8)v; }, 1, 0, "frame_done mismatch: 1 != 0"},
    {[](GBContext* c, long long v) { c->div_counter = (u16)v; }, 0xABCC, 0xABCD, "div_counter mismatch: 43980 != 43981"},
    {[](GBContext* c, long long v) { c->serial_cycles_remaining = (i32)v; }, -1, 12,
     "serial_cycles_remaining mismatch: -1 != 12"},
    {[](GBContext* c, long long v) { c->serial_transfer.cycles_remaining = (u32)v; }, 4096, 0,
     "serial_transfer.cycles_remaining mismatch: 4096 != 0"},
    {[](GBContext* c, long long v) { c->serial_transfer.slave_outgoing = (u8)v; }, 0x42, 0,
     "serial_transfer.slave_outgoing mismatch: 66 != 0"},
    {[](GBContext* c, long long v) { c->last_joypad = (u8)v; }, 0xEF, 0xFF, "last_joypad mismatch: 239 != 255"},
    {[](GBContext* c, long long v) { c->dma.cycles_remaining = (u16)v; }, 640, 636, "dma.cycles_remaining mismatch: 640 != 636"},
    {[](GBContext* c, long long v) { c->hdma.dest = (u16)v; }, 0x8010, 0x8000, "hdma.dest mismatch: 32784 != 32768"},
    {[](GBContext* c, long long v) { c->hdma.hblank_mode = (u8)v; }, 1, 0, "hdma.hblank_mode mismatch: 1 != 0"},
    {[](GBContext* c, long long v) { c->rtc.latched_dh = (u8)v; }, 0xC1, 0x01, "rtc.latched_dh mismatch: 193 != 1"},
    {[](GBContext* c, long long v) { c->rtc.last_time = (u64)v; }, 5000000000LL, 1,
     "rtc.last_time mismatch: 5000000000 != 1"},
    {[](GBContext* c, long long v) { c->rtc.active = (u8)v; }, 0, 1, "rtc.active mismatch: 0 != 1"},
    {[](GBContext* c, long long v) { c->ppu->lcdc = (u8)v; }, 0x91, 0x11, "PPU field lcdc mismatch: 145 != 17"},
    {[](GBContext* c, long long v) { c->ppu->stat_irq_state = (u8)v; }, 1, 0, "PPU field stat_irq_state mismatch: 1 != 0"},
    {[](GBContext* c, long long v) { c->ppu->mode_cycles = (u32)v; }, 81, 80, "PPU field mode_cycles mismatch: 81 != 80"},
    {[](GBContext* c, long long v) { c->ppu->scanline_hblank_cycles = (u32)v; }, 204, 200,
     "PPU field scanline_hblank_cycles mismatch: 204 != 200"},
    {[](GBContext* c, long long v) { c->ppu->render_x = (i32)v; }, -8, 3, "PPU field render_x mismatch: -8 != 3"},
    {[](GBContext* c, long long v) { c->ppu->scanline_sprite_list_count = (i32)v; }, -1, 10,
     "PPU field scanline_sprite_list_count mismatch: -1 != 10"},
    {[](GBContext* c, long long v) { c->ppu->frame_ready = (u8)v; }, 1, 0, "PPU field frame_ready mismatch: 1 != 0"},
    {[](GBContext* c, long long v) { c->wram[0x123] = (u8)v; }, 0xAB, 0x00, "WRAM mismatch at offset 0x123: AB != 00"},
    {[](GBContext* c, long long v) { c->vram[0x3FFF] = (u8)v; }, 1, 2, "VRAM mismatch at offset 0x3FFF: 01 != 02"},
    {[](GBContext* c, long long v) { c->oam[9] = (u8)v; }, 0x10, 0x20, "OAM mismatch at offset 0x9: 10 != 20"},
    {[](GBContext* c, long long v) { c->hram[0x7E] = (u8)v; }, 1, 0, "HRAM mismatch at offset 0x7E: 01 != 00"},
    {[](GBContext* c, long long v) { c->io[GB_IE_INDEX] = (u8)v; }, 0x1F, 0x01, "IO mismatch at offset 0x80: 1F != 01"},
    {[](GBContext* c, long long v) { c->eram[0x1FFF] = (u8)v; }, 0xFF, 0xFE, "ERAM mismatch at offset 0x1FFF: FF != FE"},
    {[](GBContext* c, long long v) { c->ppu->framebuffer[256 * 143 + 255] = (u8)v; }, 3, 0,
     "PPU framebuffer mismatch at offset 0x8FFF: 03 != 00"},
    {[](GBContext* c, long long v) { c->ppu->color_framebuffer[1] = (u16)v; }, 0x7FFF, 0x00FF,
     "PPU color framebuffer mismatch at offset 0x3: 7F != 00"},
    {[](GBContext* c, long long v) { c->ppu->bg_palette_ram[63] = (u8)v; }, 0x7F, 0x00,
     "PPU BG palette RAM mismatch at offset 0x3F: 7F != 00"},
    {[](GBContext* c, long long v) { c->ppu->obj_palette_ram[0] = (u8)v; }, 1, 2,
     "PPU OBJ palette RAM mismatch at offset 0x0: 01 != 02"},
    {[](GBContext* c, long long v) { c->ppu->rgb_framebuffer[2] = (u32)v; }, 0xFF000000LL, 0xFE000000LL,
     "PPU RGB framebuffer mismatch at offset 0xB: FF != FE"},
};

TEST_F(Compare, EachFieldDifferenceInItsOwnWords)
{
    for (const FieldCase& c : FIELD_CASES) {
        SCOPED_TRACE(c.text);
        // Each row gets its own new pair, because a difference left from an earlier row could be
        // reported first and hide this one.
        GBContext* x = diag_machine(rom_with_ram());
        GBContext* y = diag_machine(rom_with_ram());
        // Both sides are set, so the expected text does not depend on the field's value in a new
        // machine.
        c.set(x, c.va);
        c.set(y, c.vb);
        char text[GB_DIFF_MESSAGE_SIZE] = "";
        EXPECT_FALSE(gb_diff_compare_contexts(x, y, true, text));
        EXPECT_STREQ(text, c.text);
        gb_context_destroy(x);
        gb_context_destroy(y);
    }
}

TEST_F(Compare, FirstDifferenceInOrderWins)
{
    // Three differences are planted at once. Only the first in the order may be named, and the 17
    // in the text is the untouched A register of the other machine, 0x11.
    a->a = 1;
    a->pc = 0x4000;
    a->wram[0] = 9;
    EXPECT_FALSE(gb_diff_compare_contexts(a, b, true, message));
    EXPECT_STREQ(message, "a mismatch: 1 != 17");
    // Copying the value back from b removes this difference, so the next comparison moves on to
    // pc.
    a->a = b->a;
    a->ppu->ly = 5; // the LCD controller comes before the sound unit and memory
    // This changes the sound unit of a alone, enough for the comparison to see it.
    gb_audio_cosim_inject(a->apu);
    EXPECT_FALSE(gb_diff_compare_contexts(a, b, true, message));
    EXPECT_STREQ(message, "pc mismatch: 16384 != 256");
    a->pc = b->pc;
    EXPECT_FALSE(gb_diff_compare_contexts(a, b, true, message));
    // Only the prefix is checked, because the other machine's ly is not set by this test.
    EXPECT_EQ(std::string(message).rfind("PPU field ly mismatch: 5 != ", 0), 0u) << message;
    a->ppu->ly = b->ppu->ly;
    // wram[0] still differs here, so getting the sound unit's message shows that it is compared
    // before memory.
    EXPECT_FALSE(gb_diff_compare_contexts(a, b, true, message));
    EXPECT_EQ(std::string(message).rfind("APU internal state mismatch: ", 0), 0u) << message;
    // After the prefix come two 16-character values joined by the 4 characters " != ", 36
    // characters in all.
    EXPECT_EQ(strlen(message), strlen("APU internal state mismatch: ") + 16 + 4 + 16);
}

TEST_F(Compare, LeftOutFieldsCompareEqual)
{
    // This flips the four flag bits of the stored F byte. The flags are compared through the
    // separate f_z to f_c bytes, so a stale F is no difference.
    a->f ^= 0xF0;
    a->single_step = 1;
    a->step_took_interrupt = 1;
    // The two DMA start fields are ignored here but do enter the state hash, so equal machines by
    // this comparison can still have different hashes.
    a->dma.pending = 1;
    a->dma.start_delay = 3;
    a->frame_count = 99;
    a->total_fallbacks = 7;
    a->dispatch_count = 5;
    a->hardware_kind ^= 1;
    EXPECT_TRUE(gb_diff_compare_contexts(a, b, true, message)) << message;
}

TEST_F(Compare, WithoutMemoryOnlyScalarStateCounts)
{
    a->wram[0x123] = 0x55;
    a->ppu->framebuffer[0] = 3;
    a->ppu->bg_palette_ram[0] ^= 1;
    // Even the cartridge RAM size counts as memory, so with the flag false this is not reported
    // either.
    a->eram_size = 0;
    EXPECT_TRUE(gb_diff_compare_contexts(a, b, false, message)) << message;
    // The same differences now count, and the frame buffer is named ahead of eram_size and work
    // RAM.
    EXPECT_FALSE(gb_diff_compare_contexts(a, b, true, message));
    EXPECT_STREQ(message, "PPU framebuffer mismatch at offset 0x0: 03 != 00");
    a->ppu->framebuffer[0] = b->ppu->framebuffer[0];
    // The palette byte goes back together with the pixel, so that nothing in the PPU is left to be
    // reported before eram_size.
    a->ppu->bg_palette_ram[0] = b->ppu->bg_palette_ram[0];
    EXPECT_FALSE(gb_diff_compare_contexts(a, b, true, message));
    EXPECT_STREQ(message, "eram_size mismatch: 0 != 8192");
    // With the sizes equal again, the work RAM byte changed at the start is the one difference
    // left.
    a->eram_size = b->eram_size;
    EXPECT_FALSE(gb_diff_compare_contexts(a, b, true, message));
    EXPECT_STREQ(message, "WRAM mismatch at offset 0x123: 55 != 00");
}

TEST_F(Compare, PresenceOfPartsAndBlocks)
{
    GBPpu* ppu = a->ppu;
    // Clearing the pointer stands for a machine without the part. The old pointer is kept, because
    // the machine needs its own PPU back before the fixture frees it.
    a->ppu = nullptr;
    EXPECT_FALSE(gb_diff_compare_contexts(a, b, false, message));
    EXPECT_STREQ(message, "PPU presence mismatch");
    GBPpu* ppu_b = b->ppu;
    b->ppu = nullptr;
    // When both sides lack the part there is nothing to compare and the result is equal. Only a
    // part missing on one side is a mismatch.
    EXPECT_TRUE(gb_diff_compare_ppu(a, b, true, message));
    a->ppu = ppu;
    b->ppu = ppu_b;
    GBAudio* apu = b->apu;
    b->apu = nullptr;
    // Presence is checked even with memory comparison off.
    EXPECT_FALSE(gb_diff_compare_contexts(a, b, false, message));
    EXPECT_STREQ(message, "APU presence mismatch");
    b->apu = apu;

    // The blocks agree in their first two bytes, so the reported offset is 2. The region check
    // treats null as the PPU check does: two nulls are equal, one null is a presence mismatch.
    const u8 x[3] = {1, 2, 3}, y[3] = {1, 2, 4};
    EXPECT_TRUE(gb_diff_compare_region("X", nullptr, nullptr, 3, message));
    EXPECT_TRUE(gb_diff_compare_region("X", x, x, 3, message));
    EXPECT_FALSE(gb_diff_compare_region("X", x, nullptr, 3, message));
    EXPECT_STREQ(message, "X presence mismatch");
    EXPECT_FALSE(gb_diff_compare_region("X", x, y, 3, message));
    EXPECT_STREQ(message, "X mismatch at offset 0x2: 03 != 04");
}

TEST_F(Compare, MachinesWithoutCartridgeRamStopAfterIo)
{
    GBContext* x = diag_machine(diag_code_rom({}));
    GBContext* y = diag_machine(diag_code_rom({}));
    // The ROM helper's default arguments must give a cartridge without RAM, otherwise the
    // comparison below would not meet two null blocks.
    ASSERT_EQ(x->eram, nullptr);
    EXPECT_TRUE(gb_diff_compare_contexts(x, y, true, message));
    gb_context_destroy(x);
    gb_context_destroy(y);
}

// Runs a writer that prints to a FILE and returns its output as a string, by handing it a memory
// stream. The writer is a plain function pointer, so the callers' lambdas carry their label inside
// instead of capturing it.
std::string capture(void (*write)(FILE* out, GBContext* ctx), GBContext* ctx)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    write(out, ctx);
    // open_memstream only guarantees text and size after a flush or close, so the stream is closed
    // before they are read. The buffer then belongs to the caller, which is why it is copied and
    // freed.
    fclose(out);
    std::string s(text, size);
    free(text);
    return s;
}

TEST_F(Compare, StateReportLine)
{
    // The register bytes all differ, so two registers printed in each other's place would show up
    // in the line.
    a->pc = 0x4567;
    a->rom_bank = 0x1A;
    a->sp = 0xDFF0;
    a->a = 0x12;
    a->b = 0x34;
    a->c = 0x56;
    a->d = 0x78;
    a->e = 0x9A;
    a->h = 0xBC;
    a->l = 0xDE;
    // The printed F is built from the separate flag bytes, and any nonzero value counts as set: Z
    // gives 0x80 and C gives 0x10, hence F=90.
    a->f_z = 2;
    a->f_n = 0;
    a->f_h = 0;
    a->f_c = 1;
    a->ime = 1;
    a->ime_pending = 0;
    a->halted = 1;
    a->stopped = 0;
    a->stop_mode_active = 0;
    a->halt_bug = 1;
    a->cgb_double_speed = 1;
    a->ram_bank = 3;
    a->wram_bank = 7;
    a->vram_bank = 1;
    a->dma.progress = 12;
    a->dma.cycles_remaining = 592;
    a->hdma.source = 0xC000;
    a->hdma.dest = 0x8800;
    a->hdma.blocks_remaining = 4;
    a->cycles = 123456;
    a->frame_cycles = 7890;
    a->div_counter = 0xABCD;
    std::string line = capture([](FILE* out, GBContext* c) { gb_diff_print_state(out, "Generated", c); }, a);
    EXPECT_EQ(line, "[DIFF] Generated PC=01A:4567 SP=DFF0 A=12 B=34 C=56 D=78 E=9A H=BC L=DE F=90 IME=1 "
                    "IME_PENDING=0 HALT=1 STOP=0 STOP_MODE=0 HALT_BUG=1 DS=1 ROM=01A RAM=03 WRAM=7 VRAM=1 "
                    "DMA=12/592 HDMA=C000->8800/4 CYC=123456 FRAME=7890 DIV=ABCD\n");
    // Below 0x4000 the fixed ROM bank is mapped, so the PC prefix is 000 although rom_bank is
    // still 0x1A.
    a->pc = 0x3FFF;
    line = capture([](FILE* out, GBContext* c) { gb_diff_print_state(out, "B", c); }, a);
    EXPECT_EQ(line.rfind("[DIFF] B PC=000:3FFF ", 0), 0u) << line;
}

TEST_F(Compare, CodeByteLineReadsThroughTheBus)
{
    // Work RAM starts at 0xC000 on the bus, so these eight bytes are the ones read back from
    // 0xC010.
    for (int i = 0; i < 8; i++)
        a->wram[0x10 + i] = (u8)(0xA0 + i);
    a->pc = 0x0150;
    std::string line = capture([](FILE* out, GBContext* c) { gb_diff_print_code_bytes(out, "Generated", c, 0xC010); }, a);
    EXPECT_EQ(line, "[DIFF] Generated bytes at 000:C010: A0 A1 A2 A3 A4 A5 A6 A7\n");
    // The bank prefix follows the machine's pc and not the printed address: C010 is shown under
    // 000 while pc is 0x0150 and under 001 once pc is 0xC010.
    a->pc = 0xC010;
    line = capture([](FILE* out, GBContext* c) { gb_diff_print_code_bytes(out, "Interpreter", c, 0xC010); }, a);
    EXPECT_EQ(line.rfind("[DIFF] Interpreter bytes at 001:C010:", 0), 0u) << line;
}

} // namespace
