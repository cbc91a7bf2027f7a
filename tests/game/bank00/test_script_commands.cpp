// Script commands that take frames: the VRAM block copies of 0xBn and 0x0n through the VBlank
// handler's queue, and 0x40, which moves the player and the camera into another screen and draws
// the strips beyond one edge of the view again, one a frame.
#include <gtest/gtest.h>

#include "tests/game/bank00/script_rig.h"

namespace {

constexpr u16 kInterpreter = 0x20A4, kScreenMove = 0x2323, kColumn = 0x0A35, kRow = 0x0969;

std::vector<u8> pattern(size_t n, u8 seed)
{
    std::vector<u8> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = (u8)(i * 3 + seed + (i >> 7));
    return v;
}

struct CopyCase {
    const char* name;
    std::vector<u8> script;
    u16 from, count, to; // the block in bank 0x0E
    u8 frames;
};

// 0xBn: a fixed block to one of the two tile areas; the interpreter returns only once the whole
// block is in VRAM (64 bytes a frame) whatever destination the last copy left, the bytes after it
// untouched, and with bank 05 named by the shadow again for the end marker (the command leaves the
// copy's bank there).
TEST(ScriptCopies, FixedBlocks)
{
    RigHooks hooks;
    const CopyCase cases[] = {
        {"0xB3: 0x400 bytes to 0x8B00", {0xB3, 0x0E, 0x00, 0x50, 0xFF}, 0x5000, 0x400, 0x8B00, 1 + 16 + 1},
        {"0xB1: 0x600 bytes to 0x9200", {0xB1, 0x0E, 0x00, 0x50, 0xFF}, 0x5000, 0x600, 0x9200, 1 + 24 + 1},
        {"0xB0: 0x380 bytes to 0x8B00", {0xB0, 0x0E, 0x00, 0x50, 0xFF}, 0x5000, 0x380, 0x8B00, 1 + 14 + 1},
        {"0xBF: 0x380 bytes to 0x8B00", {0xBF, 0x0E, 0x00, 0x50, 0xFF}, 0x5000, 0x380, 0x8B00, 1 + 14 + 1},
        {"0xB9: 0x380 bytes to 0x8B00", {0xB9, 0x0E, 0x00, 0x50, 0xFF}, 0x5000, 0x380, 0x8B00, 1 + 14 + 1},
    };
    for (const CopyCase& k : cases) {
        SCOPED_TRACE(k.name);
        RigCart cart = rig_game_cart();
        place_script(&cart, 1, 0x6000, k.script);
        const std::vector<u8> data = pattern(0x800, 0x21);
        rig_table(&cart, 0x0E, 0x5000, data);
        RigCase c{k.name, kInterpreter,
                  {{sA28E, 1}, {hFF97, 0}, {sA288, 0x44}, {rWY, 0x20}, {RIG_WORD | hFFB3, 0x9A5A}},
                  {{hFF97, k.frames}, {sA248, 0}, {sA288, 0}, {rWY, 0x88}, {sA265, 0x0E}, {RIG_HL, 0x6005},
                   {sA24E, 0x05}, {RIG_ROM_BANK, 0x05}}};
        c.setup = frames_pass;
        c.halts = true;
        c.check = [k, data](GBContext* m) {
            for (u16 i = 0; i < k.count; i++)
                ASSERT_EQ(m->vram[k.to - 0x8000 + i], data[i]) << i;
            EXPECT_EQ(m->vram[k.to - 0x8000 + k.count], 0x00);
            EXPECT_EQ(m->vram[k.to - 0x8000 - 1], 0x00);
        };
        rig_run_cases(cart, {c});
    }
}

// 0x0n: every parameter given. The bank is mapped before the six parameter bytes are read, so for a
// script in 0x4000-0x7FFF they come from that bank; n = 1 or 2 keeps the source in sA808/sA809. A
// count of 0x50 takes 16 bytes in the first frame and 64 in the second.
TEST(ScriptCopies, GivenBlocks)
{
    RigHooks hooks;
    for (u8 n : {0x00, 0x01, 0x02, 0x03, 0x09, 0x0A}) {
        SCOPED_TRACE(n);
        RigCart cart = rig_game_cart();
        // In bank 05 the bytes after the bank name another block; bank 0x0E's bytes hold.
        place_script(&cart, 1, 0x5000, {n, 0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0xFF});
        rig_table(&cart, 0x0E, 0x5002, {0x00, 0x60, 0x00, 0x90, 0x50, 0x00});
        const std::vector<u8> data = pattern(0x60, 0x5A);
        rig_table(&cart, 0x0E, 0x6000, data);
        const bool kept = n == 1 || n == 2;
        RigCase c{"0x0n", kInterpreter, {{sA28E, 1}, {hFF97, 0}, {RIG_WORD | sA808, 0xBEEF}},
                  {{hFF97, 1 + 2 + 1}, {sA248, 0}, {rWY, 0x88}, {RIG_WORD | sA808, (u16)(kept ? 0x6000 : 0xBEEF)},
                   {RIG_WORD | hFFB1, 0x6050}, {RIG_WORD | hFFB3, 0x9050}, {RIG_WORD | hFFB5, 0}, {RIG_HL, 0x5009}}};
        c.setup = frames_pass;
        c.halts = true;
        c.check = [data](GBContext* m) {
            for (u16 i = 0; i < 0x50; i++)
                ASSERT_EQ(m->vram[0x1000 + i], data[i]) << i;
            EXPECT_EQ(m->vram[0x1050], 0x00);
        };
        rig_run_cases(cart, {c});
    }
}

// The copy chunks frame by frame: after the first VBlank 16 bytes, after the second all 0x50.
TEST(ScriptCopies, FirstChunkIsTheRemainder)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    place_script(&cart, 1, 0x4800, {0x00, 0x0E, 0x00, 0x60, 0x00, 0x90, 0x50, 0x00, 0xFF});
    rig_table(&cart, 0x0E, 0x4802, {0x00, 0x60, 0x00, 0x90, 0x50, 0x00});
    rig_table(&cart, 0x0E, 0x6000, pattern(0x50, 1));
    GBContext* m = rig_game_machine(cart, [](GBContext* c) {
        frames_pass(c);
        rig_poke(c, sA28E, 1);
        rig_poke(c, hFF97, 0);
    });
    rig_begin_call(m, kInterpreter);
    std::vector<u16> left; // the count after each frame of the copy
    u8 frame = 0;
    for (u32 i = 0; i < 1'000'000 && !rig_returned(m); i++) {
        rig_step(m, RIG_SINGLE_STEP, 1);
        if (rig_peek(m, hFF97) != frame) {
            frame = rig_peek(m, hFF97);
            left.push_back(rig_peek16(m, hFFB5));
        }
    }
    ASSERT_TRUE(rig_returned(m));
    EXPECT_EQ(left, (std::vector<u16>{0x0000, 0x0040, 0x0000, 0x0000})); // start, two copy frames, the command's
    gb_context_destroy(m);
}

// The handlers called on their own (the command in work RAM): HL past the command, A = 0, the
// command's bank recorded in the shadow and mapped (for 0xBn by the VBlank handler's restore).
TEST(ScriptCopies, HandlersLeaveTheCopyBank)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x0E, 0x5000, pattern(0x400, 0x11));
    struct Handler {
        const char* name;
        u16 entry;
        std::vector<u8> command;
        u16 to, count;
    };
    const Handler handlers[] = {
        {"0xB3", 0x2202, {0xB3, 0x0E, 0x00, 0x50}, 0x8B00, 0x400},
        {"0x01", 0x226D, {0x01, 0x0E, 0x00, 0x50, 0x40, 0x88, 0x80, 0x00}, 0x8840, 0x80},
    };
    std::vector<RigCase> cases;
    for (const Handler& k : handlers) {
        RigCase c{k.name, k.entry, {{RIG_ROM_BANK, 0x05}, {RIG_HL, 0xC300}, {RIG_WORD | sA808, 0}},
                  {{RIG_HL, (u16)(0xC300 + k.command.size())}, {RIG_A, 0}, {sA24E, 0x0E}, {RIG_ROM_BANK, 0x0E},
                   {sA265, 0x0E}, {sA248, 0}, {RIG_WORD | hFFB5, 0}, {RIG_WORD | hFFB3, (u16)(k.to + k.count)}}};
        c.setup = [k](GBContext* m) {
            frames_pass(m);
            for (size_t i = 0; i < k.command.size(); i++)
                rig_poke(m, (u16)(0xC300 + i), k.command[i]);
        };
        c.halts = true;
        cases.push_back(c);
    }
    rig_run_cases(cart, cases);
}

// With sA28C set, every frame of the wait also draws the sprites, runs the objects and clears the
// stale sprite entries, in this order, with bank 01 mapped for the clearing.
TEST(ScriptCopies, WaitRunsTheObjectsWhenAsked)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    place_script(&cart, 1, 0x6000, {0xB1, 0x0E, 0x00, 0x50, 0xFF});
    // The objects' frame maps bank 02, as the real one does.
    rig_intercept(0x0652, [](GBContext* m) {
        rig_select_bank(m, 0x02);
        rig_ret(m);
    });
    rig_intercept(0x530D, rig_stub_ret_fn);
    rig_intercept(0x52E7, rig_stub_ret_fn);
    RigCase c{"sA28C set", kInterpreter, {{sA28E, 1}, {sA28C, 1}, {hFF97, 0}},
              {{hFF97, 1 + 24 + 1}, {sA248, 0}, {RIG_ROM_BANK, 0x05}}};
    c.setup = frames_pass;
    c.halts = true;
    c.check = [](GBContext* m) {
        std::vector<RigCall> want = {{0x52E7, 0x01}};
        for (int i = 0; i < 24; i++)
            want.insert(want.end(), {{0x530D, 0x01}, {0x0652, 0x01}, {0x52E7, 0x01}});
        EXPECT_EQ(rig_calls(m), want);
    };
    rig_run_cases(cart, {c});
}

// ---- command 0x40 -----------------------------------------------------------------------------------

// Where each strip was queued from: noted by an instrument at the strip routines (which then
// return as they would), one record of sixteen bytes per strip in work RAM.
constexpr u16 kLog = 0xC400;
void note_strip(GBContext* m)
{
    const u8 n = rig_peek(m, 0xC3FF);
    const u16 at = (u16)(kLog + 16 * n);
    rig_poke16(m, at, rig_peek16(m, hFFCC));
    rig_poke16(m, (u16)(at + 2), rig_peek16(m, hFFCE));
    rig_poke(m, (u16)(at + 4), rig_peek(m, hFF97));
    rig_poke(m, (u16)(at + 5), (u8)m->rom_bank);
    rig_poke16(m, (u16)(at + 6), rig_peek16(m, hFFAF));
    rig_poke(m, (u16)(at + 8), rig_peek(m, sA24C));
    rig_poke(m, (u16)(at + 9), rig_peek(m, sA24E));
    rig_poke(m, 0xC3FF, (u8)(n + 1));
    rig_poke16(m, hFFAF, 0xAA10); // as a strip leaves the pointer
    rig_poke(m, sA24C, 0x00);
    rig_ret(m);
}

struct Strip {
    u16 y, x;
    u8 frame;
};

struct MoveCase {
    const char* name;
    u8 param, edge;
    u16 camera_y, camera_x;
    u16 routine;
    std::vector<Strip> strips;
};

TEST(ScreenMove, StripsBeyondTheEdge)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    rig_intercept(kColumn, note_strip);
    rig_intercept(kRow, note_strip);
    const MoveCase cases[] = {
        {"right", 0x12, 0x01, 0x0380, 0x0450, kColumn, {{0x010C, 0x02A0, 1}, {0x010C, 0x02B0, 2}, {0x010C, 0x02C0, 3}}},
        {"right, in screens 8 and above", 0x9E, 0x01, 0x0080, 0x0050, kColumn,
         {{0x090C, 0x0EA0, 1}, {0x090C, 0x0EB0, 2}, {0x090C, 0x0EC0, 3}}},
        {"right, wrapping past screen 0x0F and below 0", 0x0F, 0x01, 0x0050, 0x00C0, kColumn,
         {{0x0FDC, 0x0010, 1}, {0x0FDC, 0x0020, 2}, {0x0FDC, 0x0030, 3}}},
        {"left, wrapping below 0", 0x30, 0x02, 0x0290, 0x0530, kColumn,
         {{0x031C, 0x0FD0, 1}, {0x031C, 0x0FC0, 2}, {0x031C, 0x0FB0, 3}}},
        {"left, in screens 8 and above", 0xA9, 0x02, 0x0090, 0x0050, kColumn,
         {{0x0A1C, 0x08F0, 1}, {0x0A1C, 0x08E0, 2}, {0x0A1C, 0x08D0, 3}}},
        {"left, the origin Y wrapping below 0", 0x05, 0x02, 0x0020, 0x0080, kColumn,
         {{0x0FAC, 0x0520, 1}, {0x0FAC, 0x0510, 2}, {0x0FAC, 0x0500, 3}}},
        {"top", 0x21, 0x04, 0x0050, 0x0090, kRow, {{0x01D8, 0x0110, 1}, {0x01E8, 0x0110, 2}, {0x01F8, 0x0110, 3}}},
        {"top, wrapping below 0", 0x00, 0x04, 0x0020, 0x0050, kRow,
         {{0x0FA8, 0x0FD0, 1}, {0x0FB8, 0x0FD0, 2}, {0x0FC8, 0x0FD0, 3}}},
        {"top, in screens 8 and above", 0xB9, 0x04, 0x0050, 0x0090, kRow,
         {{0x0AD8, 0x0910, 1}, {0x0AE8, 0x0910, 2}, {0x0AF8, 0x0910, 3}}},
        {"bottom", 0x2F, 0x08, 0x00C0, 0x0070, kRow,
         {{0x0338, 0x0EF0, 1}, {0x0328, 0x0EF0, 2}, {0x0318, 0x0EF0, 3}, {0x0308, 0x0EF0, 4}}},
        {"bottom, wrapping past screen 0x0F and below 0", 0xF0, 0x08, 0x00C0, 0x0040, kRow,
         {{0x0038, 0x0FC0, 1}, {0x0028, 0x0FC0, 2}, {0x0018, 0x0FC0, 3}, {0x0008, 0x0FC0, 4}}},
        {"bottom, in screens 8 and above", 0x85, 0x08, 0x0020, 0x0090, kRow,
         {{0x0898, 0x0510, 1}, {0x0888, 0x0510, 2}, {0x0878, 0x0510, 3}, {0x0868, 0x0510, 4}}},
        {"no edge (0x03)", 0x45, 0x03, 0x0180, 0x0180, kRow, {}},
        {"no edge (0x00)", 0x45, 0x00, 0x0180, 0x0180, kRow, {}},
    };
    std::vector<RigCase> runs;
    for (const MoveCase& k : cases) {
        const u8 frames = (u8)(k.strips.empty() ? 1 : k.strips.size());
        RigCase c{k.name, kScreenMove,
                  {{sA20E, k.edge}, {sA258, 0x23}, {RIG_ROM_BANK, 0x05}, {RIG_WORD | hFFC8, k.camera_y},
                   {RIG_WORD | hFFCA, k.camera_x}, {RIG_WORD | hFFC0, 0x0D77}, {RIG_WORD | hFFC2, 0x0E66},
                   {hFF97, 0}, {RIG_HL, 0xC300}},
                  {{hFFC9, (u16)(k.param >> 4)}, {hFFC1, (u16)(k.param >> 4)}, {hFFCB, (u16)(k.param & 0x0F)},
                   {hFFC3, (u16)(k.param & 0x0F)}, {hFFC8, (u16)(k.camera_y & 0xFF)}, {hFFC0, 0x77}, {hFFC2, 0x66},
                   {RIG_HL, 0xC302}, {hFF97, frames}, {0xC3FF, (u16)k.strips.size()}}};
        if (!k.strips.empty()) {
            c.expect.push_back({RIG_ROM_BANK, 0x23});
            c.expect.push_back({sA24E, 0x23});
        }
        c.setup = [k](GBContext* m) {
            frames_pass(m);
            rig_poke(m, sA28E, 1); // within a script: the VBlank handler's short path
            rig_poke(m, 0xC300, 0x40);
            rig_poke(m, 0xC301, k.param);
            rig_poke(m, 0xC3FF, 0);
        };
        c.check = [k](GBContext* m) {
            for (size_t i = 0; i < k.strips.size(); i++) {
                const u16 at = (u16)(kLog + 16 * i);
                EXPECT_EQ(rig_peek16(m, at), k.strips[i].y) << i;
                EXPECT_EQ(rig_peek16(m, (u16)(at + 2)), k.strips[i].x) << i;
                EXPECT_EQ(rig_peek(m, (u16)(at + 4)), k.strips[i].frame) << i; // one strip a frame
                EXPECT_EQ(rig_peek(m, (u16)(at + 5)), 0x23) << i;              // the level bank
                EXPECT_EQ(rig_peek16(m, (u16)(at + 6)), sAA00) << i;          // the queue from its start
                EXPECT_EQ(rig_peek(m, (u16)(at + 8)), 0xFF) << i;              // sA24C raised
                EXPECT_EQ(rig_peek(m, (u16)(at + 9)), 0x23) << i;              // the shadow names the level bank
            }
            std::vector<u16> routines(k.strips.size(), k.routine);
            EXPECT_EQ(rig_call_addrs(m), routines);
        };
        c.halts = true;
        runs.push_back(c);
    }
    rig_run_cases(cart, runs);
}

} // namespace
