// Catch-ups of the LCD controller over long stretches end exactly where the same stretch in
// small pieces ends, and the controller's answer to "how far is the next interrupt request"
// matches what stepping cycle by cycle finds.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

#include "runtime/gb_snapshot.h"
#include "tests/runtime/devices/test_ppu_fixture.h"

namespace {

struct LineSetup {
    const char* name;
    u8 stat_enables; // STAT bits 3-6
    u8 lyc;
    bool restart;    // LCD switched off and on first (short first line)
};

const LineSetup SETUPS[] = {
    {"no STAT source", 0x00, 0x00, false},
    {"no STAT source, short first line", 0x00, 0x00, true},
    {"LY=LYC in VBlank", 0x40, 150, false},
    {"LY=LYC on the last line", 0x40, 153, false},
    {"LY=LYC on line 0", 0x40, 0, true},
    {"VBlank source", 0x10, 0x00, false},
    {"HBlank source", 0x08, 0x20, false},
    {"OAM source", 0x20, 0x90, true},
    {"all sources", 0x78, 148, false},
};

void prepare(PpuMachine& m, const LineSetup& s)
{
    if (s.restart)
        m.restart_lcd(0x91);
    m.write(0xFF45, s.lyc);
    m.write(0xFF41, s.stat_enables);
    m.ctx->io[IO_IF] = 0;
}

TEST(PpuCatchUp, LongStretchesEndAsSmallSteps)
{
    const u32 stretches[] = {456 * 3 + 17, 456 * 12, GB_FRAME_CYCLES, GB_FRAME_CYCLES * 2 + 1234};
    for (const LineSetup& s : SETUPS) {
        for (u32 offset : {0u, 70000u, 65000u}) {
            for (u32 stretch : stretches) {
                PpuMachine big(KIND_CGB), small(KIND_CGB);
                prepare(big, s);
                prepare(small, s);
                big.run(offset);
                small.run(offset);
                big.run(stretch);
                for (u32 done = 0; done < stretch; done += 4)
                    small.run(stretch - done < 4 ? stretch - done : 4);
                std::string where = std::string(s.name) + " from " + std::to_string(offset) + " over " +
                                    std::to_string(stretch);
                EXPECT_EQ(memcmp(big.ppu, small.ppu, sizeof(GBPpu)), 0) << where;
                EXPECT_EQ(big.ctx->io[IO_IF], small.ctx->io[IO_IF]) << where;
                EXPECT_EQ(big.ctx->io[IO_LY], small.ctx->io[IO_LY]) << where;
                EXPECT_EQ(big.ctx->io[IO_STAT], small.ctx->io[IO_STAT]) << where;
                EXPECT_EQ(big.ctx->frame_done, small.ctx->frame_done) << where;
            }
        }
    }
}

// Cycle by cycle from the same state: the first cycle after which IF gained a bit or the frame
// completed.
u32 stepped_distance(PpuMachine& m, u32 limit)
{
    u8 if_before = m.ctx->io[IO_IF];
    for (u32 n = 1; n <= limit; n++) {
        m.run(1);
        if ((m.ctx->io[IO_IF] & ~if_before) || m.ctx->frame_done)
            return n;
    }
    return limit;
}

TEST(PpuCatchUp, DistanceToTheNextRequestMatchesStepping)
{
    // DMG hardware's short first line ends its HBlank a cycle later.
    for (int kind : {KIND_CGB, KIND_DMG}) {
        for (const LineSetup& s : SETUPS) {
            for (u32 offset : {0u, 1u, 200u, 372u, 456u * 143 + 300, 456u * 150 + 10, 70000u}) {
                for (u32 limit : {100u, 5000u, 2 * GB_FRAME_CYCLES}) {
                    PpuMachine m(kind);
                    prepare(m, s);
                    m.run(offset);
                    m.ctx->io[IO_IF] = 0;
                    m.ctx->frame_done = 0;
                    m.ppu->frame_ready = 0;
                    u32 answer = ppu_cycles_to_interrupt(m.ppu, m.ctx, limit);
                    u32 stepped = stepped_distance(m, limit);
                    EXPECT_EQ(answer, stepped)
                        << s.name << " (kind " << kind << ") from " << offset << " within " << limit;
                }
            }
        }
    }
    // LCD off: nothing ever comes.
    PpuMachine m(KIND_CGB);
    m.write(0xFF40, 0x00);
    EXPECT_EQ(ppu_cycles_to_interrupt(m.ppu, m.ctx, 12345), 12345u);
    EXPECT_EQ(ppu_cycles_to_hblank(m.ppu, m.ctx, 12345), 12345u);
}

// Cycle by cycle from the same state: the first cycle after which a drawing period ended.
u32 stepped_hblank_distance(PpuMachine& m, u32 limit)
{
    for (u32 n = 1; n <= limit; n++) {
        const u32 mode = m.ppu->mode;
        m.run(1);
        if (mode == 3 && m.ppu->mode == 0)
            return n;
    }
    return limit;
}

TEST(PpuCatchUp, DistanceToTheNextHBlankMatchesStepping)
{
    // From every mode of a line, of the short first line (on both kinds of hardware) and of
    // VBlank, with the last line's HBlank and VBlank's last line among them.
    const u32 offsets[] = {0u, 1u, 77u, 78u, 79u, 200u, 250u, 372u, 373u, 455u, 456u * 2 + 81,
                           456u * 143 + 300, 456u * 144 - 1, 456u * 150 + 10, 456u * 153 + 455, 70000u};
    for (int kind : {KIND_CGB, KIND_DMG}) {
        for (bool restart : {false, true}) {
            for (u32 offset : offsets) {
                for (u32 limit : {100u, 5000u, 2 * GB_FRAME_CYCLES}) {
                    PpuMachine m(kind);
                    if (restart)
                        m.restart_lcd(0x91);
                    m.run(offset);
                    const u32 answer = ppu_cycles_to_hblank(m.ppu, m.ctx, limit);
                    EXPECT_EQ(answer, stepped_hblank_distance(m, limit))
                        << "kind " << kind << (restart ? ", first line" : "") << " from " << offset << " within "
                        << limit;
                }
            }
        }
    }
}

// What a hook inside a line (the custom snapshot at line 0, the game's margin tile) finds of the
// STAT bookkeeping, in call order.
std::vector<std::array<u32, 6>> g_hook_views;

void note_hook_view(GBContext* ctx)
{
    const GBPpu* p = ctx->ppu;
    g_hook_views.push_back({p->ly, p->mode, p->stat, ctx->io[IO_STAT], ctx->io[IO_LY], p->stat_changed_at});
}

// The custom renderer may change the machine too: within the long catch-up it turns the HBlank
// source on.
bool g_in_stretch = false;

void snapshot_hook(GBContext* ctx)
{
    note_hook_view(ctx);
    if (g_in_stretch) gb_write8(ctx, 0xFF41, 0x08);
}

int margin_tile_hook(GBContext* ctx, int, int, u8*, u8*)
{
    note_hook_view(ctx);
    return 0;
}

struct WholeLineEdge {
    const char* name;
    int start_line;   // caught up cycle by cycle to this line's OAM scan (-1: where reset leaves it)
    u32 lead;         // then this many cycles in small steps
    u32 stretch;      // then one catch-up of this many cycles
    std::function<void(PpuMachine&)> setup;
    std::function<void(PpuMachine&)> before_stretch = {}; // after the lead, if given
};

void set_lyc(PpuMachine& m, u8 lyc) { m.write(0xFF45, lyc); }

// HBlank DMA of 32 blocks from work RAM to `to`.
void arm_hblank_dma_to(PpuMachine& m, u16 to)
{
    for (int i = 0; i < 512; ++i) m.ctx->wram[i] = (u8)(i * 13 + 1);
    m.write(0xFF51, 0xC0);
    m.write(0xFF52, 0x00);
    m.write(0xFF53, (u8)(to >> 8));
    m.write(0xFF54, (u8)to);
    m.write(0xFF55, 0x80 | 0x1F);
}

// The same into the first tile map.
void arm_hblank_dma(PpuMachine& m) { arm_hblank_dma_to(m, 0x9800); }

// The scene every edge is drawn from: varied tile data and maps, twelve sprites on the top lines.
void fill_scene(PpuMachine& m)
{
    for (u32 i = 0; i < GB_VRAM_SIZE; ++i) m.ctx->vram[i] = (u8)(i * 31 + (i >> 7));
    for (int i = 0; i < 12; ++i) m.set_sprite(i, 16 + i * 3, 8 + i * 12, i, 0);
}

// A state names its cartridge: the machine gets a blank one (and the scene again) first.
void give_blank_cartridge(PpuMachine& m)
{
    std::vector<u8> rom(0x8000, 0x00);
    ASSERT_TRUE(gb_context_load_rom(m.ctx, rom.data(), rom.size()));
    fill_scene(m);
}

// A state saved here, some other cycles run, and the state loaded back.
void load_saved_state(PpuMachine& m)
{
    u8* blob = nullptr;
    size_t size = 0;
    ASSERT_TRUE(gb_snapshot_serialize(m.ctx, &blob, &size));
    m.write(0xFF43, 0x55);
    m.run(456 * 2 + 33);
    EXPECT_TRUE(gb_snapshot_deserialize(m.ctx, blob, size));
    free(blob);
}

const WholeLineEdge kWholeLineEdges[] = {
    {"LY=LYC on a line inside the stretch", 0, 0, 456 * 10, [](PpuMachine& m) { set_lyc(m, 5); }},
    {"LY=LYC on the line the stretch ends in", 0, 0, 456 * 10 + 40, [](PpuMachine& m) { set_lyc(m, 10); }},
    {"LY=LYC on the line before the end", 20, 0, 456 * 10, [](PpuMachine& m) { set_lyc(m, 29); }},
    {"from mid-drawing to mid-HBlank", 3, 90, 456 * 7 + 200, [](PpuMachine& m) { set_lyc(m, 4); }},
    {"from HBlank into VBlank", 130, 300, 456 * 20, [](PpuMachine& m) { set_lyc(m, 143); }},
    {"from the drawing of line 143 into VBlank", 143, 100, 456 * 2, [](PpuMachine& m) { set_lyc(m, 144); }},
    {"from the HBlank of line 143 into VBlank", 143, 300, 456, [](PpuMachine& m) { set_lyc(m, 143); }},
    {"whole lines into VBlank, LY=LYC on its first line", 120, 0, 456 * 24 + 10,
     [](PpuMachine& m) { set_lyc(m, 144); }},
    {"over the whole frame and on", 0, 0, GB_FRAME_CYCLES + 456 * 3 + 8, [](PpuMachine& m) { set_lyc(m, 0); }},
    {"LY=LYC source enabled", 0, 0, 456 * 12,
     [](PpuMachine& m) {
         set_lyc(m, 6);
         m.write(0xFF41, 0x40);
     }},
    {"HBlank source enabled", 0, 0, 456 * 12, [](PpuMachine& m) { m.write(0xFF41, 0x08); }},
    {"short first line after the LCD is switched on", -1, 0, 456 * 6,
     [](PpuMachine& m) {
         m.restart_lcd(0x91);
         set_lyc(m, 2);
     }},
    {"HBlank DMA on every line", 5, 0, 456 * 12, arm_hblank_dma},
    {"HBlank DMA, from the HBlank of a line it copied in", 5, 300, 456 * 4 + 100, arm_hblank_dma},
    {"custom snapshot at line 0", 143, 456 * 8 + 10, 456 * 10,
     [](PpuMachine& m) {
         gb_custom_snapshot = snapshot_hook;
         set_lyc(m, 1);
     }},
    {"game tile hook in the margins", 0, 0, 456 * 8,
     [](PpuMachine& m) {
         ppu_set_view_margins(m.ppu, 8, 8);
         g_gbws_hooks.game_bg_tile = margin_tile_hook;
         set_lyc(m, 3);
     }},
    {"margins without game hooks", 0, 0, 456 * 8,
     [](PpuMachine& m) {
         ppu_set_view_margins(m.ppu, 8, 8);
         set_lyc(m, 3);
     }},
    // Each line's sprite count overwrites the one before it; the stretch counts its last line.
    {"tall sprites, the stretch ending on a line with others than the lines before", 0, 0, 456 * 9 + 100,
     [](PpuMachine& m) {
         m.write(0xFF40, 0x95);
         set_lyc(m, 8);
     }},
    {"from HBlank", 7, 300, 456 * 3 + 5, [](PpuMachine& m) { set_lyc(m, 8); }},
    {"from HBlank to the next line's OAM scan exactly", 7, 300, 456 - 300, [](PpuMachine& m) { set_lyc(m, 8); }},
    {"from the drawing, its sprite list taken by a catch-up", 4, 150, 456 * 3 + 10,
     [](PpuMachine& m) { set_lyc(m, 5); }},
    {"from the drawing, its first dots drawn by a register write", 4, 120, 456 * 5 + 17,
     [](PpuMachine& m) { set_lyc(m, 6); }, [](PpuMachine& m) { m.write(0xFF43, 0x05); }},
    {"from a state loaded in the drawing", 9, 100, 456 * 6 + 250,
     [](PpuMachine& m) {
         give_blank_cartridge(m);
         set_lyc(m, 12);
     },
     load_saved_state},
    {"from a state loaded in HBlank", 9, 390, 456 * 6,
     [](PpuMachine& m) {
         give_blank_cartridge(m);
         set_lyc(m, 10);
     },
     load_saved_state},
};

struct EdgeRun {
    std::vector<u8> ppu, io, vram;
    std::vector<std::array<u32, 6>> hook_views;
    u8 stopped, frame_done;
};

EdgeRun run_edge(const WholeLineEdge& e, bool whole_lines)
{
    const bool saved = g_ppu_whole_lines;
    g_ppu_whole_lines = true;
    g_hook_views.clear();
    EdgeRun r;
    {
        PpuMachine m(KIND_CGB);
        fill_scene(m);
        e.setup(m);
        if (e.start_line >= 0) m.run_to_line(e.start_line);
        for (u32 done = 0; done < e.lead; ++done) m.run(1);
        if (e.before_stretch) e.before_stretch(m);
        m.ctx->io[IO_IF] = 0;
        m.ctx->stopped = 0;
        g_ppu_whole_lines = whole_lines;
        g_in_stretch = true;
        m.run(e.stretch);
        g_in_stretch = false;
        g_ppu_whole_lines = true;
        const u8* p = reinterpret_cast<const u8*>(m.ppu);
        r.ppu.assign(p, p + sizeof(GBPpu));
        r.io.assign(m.ctx->io, m.ctx->io + GB_IO_SIZE);
        r.vram.assign(m.ctx->vram, m.ctx->vram + GB_VRAM_SIZE);
        r.stopped = m.ctx->stopped;
        r.frame_done = m.ctx->frame_done;
    }
    r.hook_views = g_hook_views;
    gb_custom_snapshot = nullptr;
    g_gbws_hooks.game_bg_tile = nullptr;
    g_ppu_whole_lines = saved;
    return r;
}

// A catch-up over whole lines ends as the mode steps end, at every edge of its shortcut: the
// STAT bookkeeping written once for the lines (coincidence inside, at and before the end of
// the stretch), stretches that start and end inside lines, VBlank, STAT sources, the short first
// line, HBlank DMA between the lines, and hooks that run inside a line and see STAT.
TEST(PpuCatchUp, WholeLinesEndAsTheModeSteps)
{
    for (const WholeLineEdge& e : kWholeLineEdges) {
        const EdgeRun whole = run_edge(e, true);
        const EdgeRun steps = run_edge(e, false);
        EXPECT_TRUE(whole.ppu == steps.ppu) << e.name;
        EXPECT_TRUE(whole.io == steps.io) << e.name;
        EXPECT_TRUE(whole.vram == steps.vram) << e.name;
        EXPECT_TRUE(whole.hook_views == steps.hook_views) << e.name;
        EXPECT_EQ(whole.stopped, steps.stopped) << e.name;
        EXPECT_EQ(whole.frame_done, steps.frame_done) << e.name;
    }
}


// The sprite list a catch-up takes with the line's sprite count, from the entries that the count
// found, against searching OAM again for it: a catch-up ends just before or at the first due
// dot, or runs whole lines into the next line's drawing, and then something changes what the
// list is taken from.
struct OamSearchEdge {
    const char* name;
    int line;       // caught up cycle by cycle to this line's OAM scan
    u32 first;      // then one catch-up of this many cycles
    std::function<void(PpuMachine&)> setup;   // before the line
    std::function<void(PpuMachine&)> between; // after the catch-up
};

void move_sprites_by(PpuMachine& m, int dy)
{
    for (int i = 0; i < 40; ++i) m.ctx->oam[i * 4] = (u8)(m.ctx->oam[i * 4] + dy);
}

// Copies OAM, every entry two lines lower, into work RAM and starts OAM DMA from there.
void start_oam_dma(PpuMachine& m)
{
    for (int i = 0; i < 160; ++i) m.ctx->wram[0x100 + i] = (u8)(m.ctx->oam[i] + (i % 4 == 0 ? 2 : 0));
    m.write(0xFF46, 0xC1);
}

void show_sprites(PpuMachine& m) { m.write(0xFF40, 0x93); }

// Tall sprites, several of them partly above the screen's top edge (the count leaves those out).
void tall_sprites_at_the_top(PpuMachine& m)
{
    m.write(0xFF40, 0x97);
    for (int i = 0; i < 12; ++i) m.set_sprite(i, 2 + i * 2, 4 + i * 13, i * 2, i % 3 ? 0x00 : 0x40);
}

void nothing(PpuMachine&) {}

const OamSearchEdge kOamSearchEdges[] = {
    {"the catch-up reaches the first due dot, OAM poked after it", 20, 80 + 13, show_sprites,
     [](PpuMachine& m) { move_sprites_by(m, 1); }},
    {"the catch-up stops a dot before the first due one, OAM poked after it", 20, 80 + 12, show_sprites,
     [](PpuMachine& m) { move_sprites_by(m, 1); }},
    {"the catch-up ends the drawing period", 20, 80 + 172 + 3, show_sprites,
     [](PpuMachine& m) { move_sprites_by(m, -3); }},
    {"OAM DMA running when the OAM scan ends", 25, 80 + 40,
     [](PpuMachine& m) {
         show_sprites(m);
         m.run_to_line(24);
         m.run(300);
         start_oam_dma(m);
     },
     nothing},
    {"OAM DMA started after the list was taken", 25, 80 + 40, show_sprites, start_oam_dma},
    {"tall sprites above the top edge, from line 0", 0, 80 + 50, tall_sprites_at_the_top,
     [](PpuMachine& m) { move_sprites_by(m, 5); }},
    {"tall sprites above the top edge, whole lines into line 9", 0, 456 * 9 + 80 + 20, tall_sprites_at_the_top,
     [](PpuMachine& m) { move_sprites_by(m, 1); }},
    {"whole lines ending a dot before the last line's first due dot", 10, 456 * 4 + 80 + 12, show_sprites,
     [](PpuMachine& m) { move_sprites_by(m, 2); }},
    {"sprite size written in the OAM scan", 12, 80 + 30,
     [](PpuMachine& m) {
         show_sprites(m);
         m.run_to_line(12);
         m.run(20);
         m.write(0xFF40, 0x97);
     },
     [](PpuMachine& m) { m.write(0xFF40, 0x93); }},
    {"a state loaded after the list was taken", 14, 80 + 30,
     [](PpuMachine& m) {
         give_blank_cartridge(m);
         show_sprites(m);
     },
     load_saved_state},
    // Whole lines take their lists from Y bytes gathered once for the stretch.
    {"whole lines over sprites that begin and end inside the stretch", 10, 456 * 30 + 100, show_sprites,
     [](PpuMachine& m) { move_sprites_by(m, 1); }},
    {"OAM changed between two stretches of whole lines", 10, 456 * 6 + 30, show_sprites,
     [](PpuMachine& m) {
         move_sprites_by(m, 2);
         m.ctx->oam[4 * 3 + 2] ^= 0x01;
         m.run(456 * 8);
     }},
    {"tall sprites written before a stretch of whole lines", 10, 456 * 8 + 200,
     [](PpuMachine& m) {
         show_sprites(m);
         m.run_to_line(8);
         m.write(0xFF40, 0x97);
     },
     [](PpuMachine& m) { m.write(0xFF40, 0x93); }},
    {"OAM DMA started before a stretch of whole lines", 10, 456 * 10,
     [](PpuMachine& m) {
         show_sprites(m);
         m.run_to_line(9);
         m.run(100);
         start_oam_dma(m);
     },
     nothing},
    {"HBlank DMA writing sprite rows between whole lines", 4, 456 * 12,
     [](PpuMachine& m) {
         show_sprites(m);
         arm_hblank_dma_to(m, 0x8000); // over the sprites' tiles
     },
     nothing},
};

std::vector<u8> run_oam_search_edge(const OamSearchEdge& e, bool one_search)
{
    const bool saved = g_ppu_one_oam_search;
    g_ppu_one_oam_search = one_search;
    std::vector<u8> out;
    {
        PpuMachine m(KIND_CGB);
        fill_scene(m);
        e.setup(m);
        m.run_to_line(e.line);
        m.run(e.first);
        e.between(m);
        for (int i = 0; i < 456 * 3 / 4; ++i) m.run(4);
        const u8* p = reinterpret_cast<const u8*>(m.ppu);
        out.assign(p, p + sizeof(GBPpu));
        out.insert(out.end(), m.ctx->oam, m.ctx->oam + GB_OAM_SIZE);
        out.insert(out.end(), m.ctx->io, m.ctx->io + GB_IO_SIZE);
    }
    g_ppu_one_oam_search = saved;
    return out;
}

TEST(PpuCatchUp, SpriteListFromTheCountsSearchAsFromItsOwn)
{
    for (const OamSearchEdge& e : kOamSearchEdges)
        EXPECT_TRUE(run_oam_search_edge(e, true) == run_oam_search_edge(e, false)) << e.name;
}

} // namespace
