// The line cache against drawing without it: a busy scene drawn frame after frame, with one
// change made by one kind of writer between two frames (or in mid-frame), and every frame's
// whole record compared with the same run drawn without the cache.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "runtime/gb_snapshot.h"
#include "test_ppu_fixture.h"

namespace {

constexpr u8 kLcdc = 0xF3; // on: window from 0x9C00, tiles at 0x8000, sprites, background
constexpr int kFrames = 6;
constexpr int kChangeAt = 2; // the change is made just before this frame

// Random tiles, maps and attributes, every palette, a window over the lower half and sprites
// that pile up on some lines (and a few lower down, which list over what those lines left in
// the record's sprite list); the LCD is switched on at line 0.
void build_scene(PpuMachine& m)
{
    std::mt19937 rng(2024);
    m.write(0xFF40, 0x00);
    m.fill_vram_and_palettes(rng);
    m.write(0xFF47, 0xE4);
    m.write(0xFF48, 0xD2);
    m.write(0xFF49, 0x1B);
    m.write(0xFF42, 5);
    m.write(0xFF43, 3);
    m.write(0xFF4A, 100);
    m.write(0xFF4B, 47);
    m.hide_all_sprites();
    for (int i = 0; i < 14; ++i)
        m.set_sprite(i, 16 + 50 + (i % 3) * 4, 8 + i * 11, (int)(rng() & 0xFF), (int)(rng() & 0xFF));
    for (int i = 14; i < 17; ++i) m.set_sprite(i, 16 + 120, 8 + i * 7, (int)(rng() & 0xFF), (int)(rng() & 0xFF));
    m.write(0xFF40, kLcdc);
}

// The LCD record as a number, but for the 32-bit frame (which only VBlank writes, and whose
// whole record the frames compare): four lanes of eight bytes at a time.
u64 record_hash(const PpuMachine& m)
{
    const u8* record = reinterpret_cast<const u8*>(m.ppu);
    const size_t skip_from = offsetof(GBPpu, rgb_framebuffer), skip_to = skip_from + sizeof(m.ppu->rgb_framebuffer);
    u64 lanes[4] = {0xCBF29CE484222325ull, 1, 2, 3};
    size_t i = 0;
    for (; i + 32 <= sizeof(GBPpu); i += 32) {
        if (i >= skip_from && i + 32 <= skip_to) continue;
        for (int k = 0; k < 4; ++k) {
            u64 word;
            memcpy(&word, record + i + 8 * k, 8);
            lanes[k] = (lanes[k] ^ word) * 0x100000001B3ull;
            lanes[k] ^= lanes[k] >> 29;
        }
    }
    u64 hash = lanes[0] ^ lanes[1] * 3 ^ lanes[2] * 5 ^ lanes[3] * 7;
    for (; i < sizeof(GBPpu); ++i) hash = (hash ^ record[i]) * 0x100000001B3ull;
    return hash;
}

// Run on to the start of the next VBlank, in catch-ups of `step` cycles (a step of many lines
// runs stretches of whole lines, which the memo draws from what the lines share). With `notes`,
// the record after each catch-up of many lines: however a stretch is done, it leaves the record
// as in mid-frame a saved state would find it.
void run_to_vblank(PpuMachine& m, u32 step = 4, std::vector<u64>* notes = nullptr)
{
    while (m.ppu->mode == 1) m.run(4);
    while (m.ppu->mode != 1) {
        m.run(step);
        if (notes && step >= 456) notes->push_back(record_hash(m));
    }
}

// Catch-ups of thirty-seven lines: stretches long enough for the memo to compare VRAM and palette
// memory as a whole, once for all their lines, and to keep a record of each stretch whose lines
// were all stored lines (the fourth ends in VBlank, so that no frame goes by unseen).
constexpr u32 kLongCatchUp = 456 * 37;

// Frames that leave a record of each of their stretches, before a change.
void run_still_frames(PpuMachine& m)
{
    for (int f = 0; f < 3; ++f) run_to_vblank(m, kLongCatchUp);
}

// From VBlank to the OAM scan of `line`, line 0 excluded, in catch-ups of many lines that start
// where those of kLongCatchUp start.
void run_on_to(PpuMachine& m, int line)
{
    while (m.ppu->mode == 1) m.run(4);
    while (m.ppu->ly + 37 <= line) m.run(kLongCatchUp);
    if (m.ppu->ly < line) m.run(456u * (u32)(line - m.ppu->ly));
}

void set_hdma(PpuMachine& m, u16 src, u16 dst)
{
    m.write(0xFF51, (u8)(src >> 8));
    m.write(0xFF52, (u8)src);
    m.write(0xFF53, (u8)(dst >> 8));
    m.write(0xFF54, (u8)dst);
}

// HBlank DMA armed for 64 blocks to `dst`, from WRAM filled with i * step + first.
void arm_hblank_dma(PpuMachine& m, u16 dst, int step, int first)
{
    for (int i = 0; i < 1024; ++i) m.ctx->wram[i] = (u8)(i * step + first);
    set_hdma(m, 0xC000, dst);
    m.write(0xFF55, 0x80 | 0x3F);
}

// The tile shown at map 0x9800 cell `cell`.
int tile_at(PpuMachine& m, int cell) { return m.ctx->vram[0x1800 + cell]; }

// The cache sees a frame of other content (`meanwhile` makes it), then the state saved before
// that frame comes back. (A state names its cartridge: the machine gets a blank one first.)
void load_back_after_a_frame(PpuMachine& m, void (*meanwhile)(PpuMachine& m))
{
    std::vector<u8> rom(0x8000, 0x00);
    ASSERT_TRUE(gb_context_load_rom(m.ctx, rom.data(), rom.size()));
    m.write(0xFF40, 0x00);
    m.write(0xFF40, kLcdc);
    run_to_vblank(m);
    u8* blob = nullptr;
    size_t size = 0;
    ASSERT_TRUE(gb_snapshot_serialize(m.ctx, &blob, &size));
    meanwhile(m);
    run_to_vblank(m);
    const bool loaded = gb_snapshot_deserialize(m.ctx, blob, size);
    free(blob);
    ASSERT_TRUE(loaded);
}

struct EdgeCase {
    const char* name;
    std::function<void(PpuMachine&)> change;
    bool shows; // the picture after the change differs from the one before
};

const EdgeCase kCases[] = {
    {"tile_data_by_the_bus",
     [](PpuMachine& m) {
         const int tile = tile_at(m, 2 * 32 + 4);
         for (int i = 0; i < 16; ++i) m.write((u16)(0x8000 + tile * 16 + i), (u8)(0x3C ^ i));
     },
     true},
    {"sprite_tile_data_by_the_bus",
     [](PpuMachine& m) {
         // Sprite 0's tile in both banks, so that it changes whatever its attributes say.
         const int tile = m.ctx->oam[2] & 0xFE;
         for (int bank = 0; bank < 2; ++bank) {
             m.write(0xFF4F, (u8)bank);
             for (int i = 0; i < 32; ++i) m.write((u16)(0x8000 + tile * 16 + i), (u8)(0xA7 ^ i));
         }
         m.write(0xFF4F, 0);
     },
     true},
    {"tile_row_of_a_line_s_last_cell",
     [](PpuMachine& m) {
         // Scrolled by whole tiles, a line shows twenty cells (map columns 1 to 20). Map row 2's
         // last cell is given a tile that no other cell of that row shows, the lines are kept,
         // then that tile's rows change and nothing else of those lines does.
         m.write(0xFF43, 8);
         int tile = 0;
         for (bool shown = true; shown; tile += shown) {
             shown = false;
             for (int column = 1; column < 20; ++column) shown |= tile_at(m, 2 * 32 + column) == tile;
         }
         m.write(0x9800 + 2 * 32 + 20, (u8)tile);
         run_to_vblank(m);
         run_to_vblank(m);
         for (int bank = 0; bank < 2; ++bank)
             for (int i = 0; i < 16; ++i) m.ctx->vram[bank * 0x2000 + tile * 16 + i] ^= 0xFF;
     },
     true},
    {"map_cell_by_the_bus", [](PpuMachine& m) { m.write(0x9800 + 6 * 32 + 5, (u8)(tile_at(m, 6 * 32 + 5) + 1)); },
     true},
    {"attribute_by_the_bus",
     [](PpuMachine& m) {
         m.write(0xFF4F, 1);
         m.write(0x9800 + 3 * 32 + 7, (u8)(m.ctx->vram[0x2000 + 0x1800 + 3 * 32 + 7] ^ 0x6F));
         m.write(0xFF4F, 0);
     },
     true},
    {"vram_poked_directly",
     [](PpuMachine& m) {
         m.ctx->vram[0x1800 + 9 * 32 + 8] ^= 0x11;
         m.ctx->vram[tile_at(m, 1 * 32 + 9) * 16 + 5] ^= 0xFF;
         m.ctx->vram[0x2000 + 0x1800 + 10 * 32 + 10] ^= 0x48;
     },
     true},
    {"tile_data_changed_for_some_lines_then_back",
     [](PpuMachine& m) {
         // The lines between are drawn from the changed byte in short stretches, and kept so;
         // the frames after show VRAM as it was before, to which those kept lines no longer
         // belong.
         const u16 at = (u16)(0x8000 + tile_at(m, 7 * 32 + 4) * 16 + 2 * ((55 + 5) & 7));
         const u8 was = m.ctx->vram[at - 0x8000];
         m.run_to_line(50);
         m.write(at, (u8)~was);
         for (int i = 0; i < 3; ++i) m.run(456 * 4);
         m.write(at, was);
     },
     true},
    {"general_purpose_dma",
     [](PpuMachine& m) {
         for (int i = 0; i < 256; ++i) m.ctx->wram[i] = (u8)(i * 7);
         set_hdma(m, 0xC000, (u16)(0x8000 + tile_at(m, 4 * 32 + 3) * 16));
         m.write(0xFF55, 0x0F);
     },
     true},
    {"hblank_dma_during_the_frame", [](PpuMachine& m) { arm_hblank_dma(m, 0x9800, 13, 1); }, true},
    // Each line's HBlank writes one more tile of tiles 0-63; the lines below show them all new.
    {"hblank_dma_over_tile_data", [](PpuMachine& m) { arm_hblank_dma(m, 0x8000, 29, 7); }, true},
    {"oam_dma",
     [](PpuMachine& m) {
         for (int i = 0; i < 160; ++i) m.ctx->wram[0x100 + i] = m.ctx->oam[i];
         for (int i = 0; i < 40; i += 3) m.ctx->wram[0x100 + i * 4 + 1] = (u8)(m.ctx->oam[i * 4 + 1] + 5);
         m.write(0xFF46, 0xC1);
     },
     true},
    {"oam_poked_directly",
     [](PpuMachine& m) {
         m.ctx->oam[4 * 2 + 3] ^= 0xE0;
         m.ctx->oam[4 * 5 + 2] ^= 0x01;
     },
     true},
    {"sprite_moved_down_off_its_lines",
     // One of the lower sprites: its first lines keep the other two, unchanged.
     [](PpuMachine& m) { m.ctx->oam[14 * 4] = (u8)(m.ctx->oam[14 * 4] + 5); },
     true},
    {"tall_sprite_moved_down_off_its_lines",
     [](PpuMachine& m) {
         m.write(0xFF40, kLcdc | 0x04);
         run_still_frames(m);
         m.ctx->oam[14 * 4] = (u8)(m.ctx->oam[14 * 4] + 11);
     },
     true},
    {"sprites_moved_over_changed_tiles",
     [](PpuMachine& m) {
         // The sprites' lines differ in their sprite lists and in a tile row they show: the
         // background kept under the old sprites must not be taken.
         for (int i = 0; i < 14; ++i) m.ctx->oam[i * 4 + 1] = (u8)(m.ctx->oam[i * 4 + 1] + 3);
         const int row = m.ctx->oam[0] - 16 + 5; // sprite 0's first line in the map (SCY is 5)
         const int tile = tile_at(m, (row >> 3) * 32 + 2);
         for (int bank = 0; bank < 2; ++bank) {
             m.write(0xFF4F, (u8)bank);
             for (int i = 0; i < 16; ++i) m.write((u16)(0x8000 + tile * 16 + i), (u8)(0x5A ^ i));
         }
         m.write(0xFF4F, 0);
     },
     true},
    {"palette_memory_by_the_bus",
     [](PpuMachine& m) {
         m.set_cgb_color(false, 0, 1, 0x1234);
         m.set_cgb_color(false, 0, 2, 0x0421);
         m.set_cgb_color(true, 0, 3, 0x7C1F);
         m.set_cgb_color(true, 1, 1, 0x03E0);
     },
     true},
    {"sprite_palettes_holding_the_background_s_colours",
     [](PpuMachine& m) {
         // A line without sprites matches whatever the sprite palettes hold. Kept (as the new
         // background colours make every line drawn again) while they hold the background's
         // colours, such lines must come out as drawn once they hold others.
         const auto word = [&](int i) {
             return (u16)(m.ppu->bg_palette_ram[i * 2] | m.ppu->bg_palette_ram[i * 2 + 1] << 8);
         };
         for (int i = 0; i < 32; ++i) {
             m.set_cgb_color(false, i / 4, i % 4, (u16)(word(i) ^ 0x0842));
             m.set_cgb_color(true, i / 4, i % 4, word(i));
         }
         run_to_vblank(m);
         run_to_vblank(m);
         for (int i = 0; i < 32; ++i) m.set_cgb_color(true, i / 4, i % 4, (u16)(word(i) ^ 0x1CE7));
     },
     false},
    {"palettes_changed_in_mid_frame_then_not",
     [](PpuMachine& m) {
         // Two frames whose lower lines are drawn under other background palettes, then frames
         // under one: a stretch of lines over the middle must not take the lower ones as matching
         // the palettes the upper ones matched.
         u8 was[64];
         memcpy(was, m.ppu->bg_palette_ram, sizeof(was));
         for (int frame = 0; frame < 2; ++frame) {
             m.run_to_line(72);
             for (int i = 0; i < 32; ++i)
                 m.set_cgb_color(false, i / 4, i % 4, (u16)((was[i * 2] | was[i * 2 + 1] << 8) ^ 0x2D6B));
             run_to_vblank(m, 456 * 7);
             for (int i = 0; i < 32; ++i) m.set_cgb_color(false, i / 4, i % 4, (u16)(was[i * 2] | was[i * 2 + 1] << 8));
         }
     },
     false},
    {"sprite_palette_memory_alone",
     [](PpuMachine& m) {
         for (int i = 0; i < 32; ++i) m.set_cgb_color(true, i / 4, i % 4, (u16)(0x7FFF - i * 0x0421));
     },
     true},
    {"palette_memory_poked_directly",
     [](PpuMachine& m) {
         for (int i = 0; i < 64; i += 9) m.ppu->bg_palette_ram[i] ^= 0x55;
         for (int i = 2; i < 64; i += 7) m.ppu->obj_palette_ram[i] ^= 0x2A;
     },
     true},
    {"monochrome_palettes",
     [](PpuMachine& m) {
         m.write(0xFF47, 0x1B);
         m.write(0xFF48, 0xE4);
         m.write(0xFF49, 0x93);
     },
     true},
    {"scroll_in_mid_line",
     [](PpuMachine& m) {
         m.run_to_drawing(60);
         m.run(70);
         m.write(0xFF43, 40);
         m.run_to_drawing(61);
         m.write(0xFF43, 3);
     },
     true},
    {"background_scrolled", [](PpuMachine& m) { m.write(0xFF43, 11); }, true},
    {"background_scrolled_down", [](PpuMachine& m) { m.write(0xFF42, 21); }, true},
    {"background_scrolled_after_still_frames",
     [](PpuMachine& m) {
         run_still_frames(m);
         m.write(0xFF43, 11);
     },
     true},
    {"window_moved_after_still_frames",
     [](PpuMachine& m) {
         run_still_frames(m);
         m.write(0xFF4B, 60);
     },
     true},
    {"window_paused_before_a_kept_stretch",
     // Off over lines 104-110, after its trigger at line 100: the stretch from line 111 starts
     // with the window's counter behind the one it had in the frames before.
     [](PpuMachine& m) {
         run_still_frames(m);
         run_on_to(m, 104);
         m.write(0xFF40, kLcdc & ~0x20);
         run_on_to(m, 111);
         m.write(0xFF40, kLcdc);
     },
     true},
    {"window_moved",
     [](PpuMachine& m) {
         m.write(0xFF4A, 30);
         m.write(0xFF4B, 90);
     },
     true},
    {"window_line_counter_paused",
     [](PpuMachine& m) {
         // Off for some lines of the window: the lines after them show earlier window rows.
         m.run_to_line(110);
         m.write(0xFF40, kLcdc & ~0x20);
         m.run_to_line(118);
         m.write(0xFF40, kLcdc);
     },
     true},
    {"window_off_on_its_first_line",
     [](PpuMachine& m) {
         // Off over line WY, on again below it: this frame the window is not triggered, and its
         // lines, under the registers they had in the frames before, show no window. The two
         // frames before it run in stretches of seven whole lines, one of them over line WY.
         run_to_vblank(m, 456 * 7);
         run_to_vblank(m, 456 * 7);
         m.run_to_line(98);
         m.write(0xFF40, kLcdc & ~0x20);
         m.run_to_line(104);
         m.write(0xFF40, kLcdc);
     },
     true},
    {"sprite_height_and_tile_data_area", [](PpuMachine& m) { m.write(0xFF40, (kLcdc | 0x04) & ~0x10); }, true},
    {"background_priority_before_the_first_dot",
     [](PpuMachine& m) {
         // Written as line 60's drawing starts, before any dot is due: its sprites keep the
         // priority latched at the OAM scan. Two frames so, the second with line 60 as in the
         // first, then the priority stays off: the same line, with every other register as it
         // was, must not come out as drawn with the latched one.
         for (int frame = 0; frame < 2; ++frame) {
             m.run_to_drawing(60);
             m.write(0xFF40, kLcdc & ~0x01);
             run_to_vblank(m);
             if (frame == 0) m.write(0xFF40, kLcdc);
         }
     },
     true},
    {"lcd_off_and_on",
     [](PpuMachine& m) {
         m.write(0xFF40, 0x00);
         m.ctx->vram[0x1800 + 12 * 32 + 1] ^= 0x80;
         m.write(0xFF40, kLcdc);
     },
     true},
    {"frame_rows_and_line_buffers_poked",
     [](PpuMachine& m) {
         memset(m.ppu->color_framebuffer, 0x5A, sizeof(m.ppu->color_framebuffer));
         memset(m.ppu->framebuffer, 3, sizeof(m.ppu->framebuffer));
         memset(m.ppu->line_bg_color, 1, sizeof(m.ppu->line_bg_color));
         memset(m.ppu->line_bg_priority, 1, sizeof(m.ppu->line_bg_priority));
         ppu_frame_rewritten(); // as every writer of the frame from outside tells the LCD
     },
     false},
    {"argb_frame_poked_directly",
     [](PpuMachine& m) {
         memset(m.ppu->rgb_framebuffer, 0x33, sizeof(m.ppu->rgb_framebuffer));
         ppu_frame_rewritten();
     },
     false},
    {"colour_row_changed_after_drawing",
     [](PpuMachine& m) {
         // Between the last line's drawing and the frame's conversion (as the SGB colouring does):
         // the next frame's lines must still come out whole.
         while (!(m.ppu->ly == 143 && m.ppu->mode == 0)) m.run(4);
         for (int x = 0; x < 160; x += 3) m.ppu->color_framebuffer[m.index(x, 20)] ^= 0x1234;
         ppu_frame_rewritten();
     },
     true},
    {"sgb_colouring_for_a_frame",
     // One finished frame coloured by the Super Game Boy's palettes from its shades (over the
     // colour rows the drawing put out), then the colouring off: the next frames are drawn as
     // before it.
     [](PpuMachine& m) {
         m.colour_by_sgb(0x0C63, 2);
         ppu_clear_frame_ready(m.ppu);
         run_to_vblank(m);
         m.ctx->sgb->palettes_active = 0;
     },
     false},
    {"view_margins_set", [](PpuMachine& m) { ppu_set_view_margins(m.ppu, 8, 24); }, true},
    {"state_loaded",
     [](PpuMachine& m) {
         load_back_after_a_frame(m, [](PpuMachine& m) {
             for (int i = 0; i < 0x800; i += 5) m.ctx->vram[0x1800 + i] ^= 0x21;
             m.ctx->oam[4 * 1] ^= 0x08;
             m.ppu->bg_palette_ram[6] ^= 0x1F;
         });
     },
     true},
    {"reset",
     [](PpuMachine& m) {
         gb_context_reset(m.ctx, true);
         m.write(0xFF40, 0x00);
         m.write(0xFF40, kLcdc);
     },
     true},
    {"reset_and_the_scene_built_again",
     // The frame of white a reset leaves, then the very lines the cache holds drawn again.
     [](PpuMachine& m) {
         gb_context_reset(m.ctx, true);
         build_scene(m);
     },
     false},
    {"state_loaded_over_the_picture_it_left",
     // Saved on one picture, loaded after a frame of another, and the other one shown again from
     // the lines the cache holds: the loaded frame's rows are not that picture's.
     [](PpuMachine& m) {
         const auto flip = [](PpuMachine& m) {
             for (int i = 0; i < 0x800; i += 7) m.ctx->vram[0x1800 + i] ^= 0x42;
         };
         load_back_after_a_frame(m, flip);
         flip(m);
     },
     true},
};

struct KindName {
    const char* name;
    int kind;
};
const KindName kKinds[] = {{"dmg", KIND_DMG}, {"compat", KIND_COMPAT}, {"cgb", KIND_CGB}};

struct Frames {
    std::vector<std::vector<u8>> frames; // the whole record at each VBlank
    std::vector<u64> notes;              // and after each catch-up of many lines (see run_to_vblank)
    u64 hits_after_change = 0;
};

// How a run goes: its frames, the frame before which the change is made, what happens before
// every frame (nothing, or a scroll) and the length of the catch-ups that run each frame.
struct Schedule {
    int frames;
    int change_at;
    void (*before_frame)(PpuMachine& m, int frame);
    u32 catch_up = 4;
};
const Schedule kStill = {kFrames, kChangeAt, nullptr};
// Catch-ups of many lines, which run stretches of whole lines: seven lines, so that every frame
// has its stretches on the same lines (22 of them), nine lines and a few cycles, so that they
// start and end at another place each frame, and the long ones.
constexpr u32 kManyLines[] = {456 * 7, 456 * 9 + 5, kLongCatchUp};

Frames run_frames(const std::function<void(PpuMachine&)>& change, const Schedule& schedule, int kind, bool cached,
                  bool wide)
{
    const bool saved = g_ppu_line_cache, saved_wide = g_ppu_wide_lanes, saved_shuffles = g_ppu_byte_shuffles;
    g_ppu_line_cache = cached;
    g_ppu_wide_lanes = wide && saved_wide;
    Frames run;
    PpuMachine m(kind);
    build_scene(m);
    u64 hits_at_change = 0;
    for (int f = 0; f < schedule.frames; ++f) {
        if (schedule.before_frame) schedule.before_frame(m, f);
        if (f == schedule.change_at) {
            hits_at_change = ppu_line_cache_hits();
            change(m);
        }
        run_to_vblank(m, schedule.catch_up, &run.notes);
        const u8* record = reinterpret_cast<const u8*>(m.ppu);
        run.frames.emplace_back(record, record + sizeof(GBPpu));
    }
    run.hits_after_change = ppu_line_cache_hits() - hits_at_change;
    g_ppu_line_cache = saved;
    g_ppu_wide_lanes = saved_wide;
    g_ppu_byte_shuffles = saved_shuffles;
    return run;
}

Frames run_case(const EdgeCase& c, int kind, bool cached, bool wide = false, const Schedule& schedule = kStill)
{
    return run_frames(c.change, schedule, kind, cached, wide);
}

// Every frame's whole record as drawn without the cache, and so after every catch-up noted.
void expect_frames_as_drawn(const Frames& drawn, const Frames& cached, bool wide)
{
    ASSERT_EQ(drawn.notes.size(), cached.notes.size());
    for (size_t i = 0; i < drawn.notes.size(); ++i)
        ASSERT_EQ(drawn.notes[i], cached.notes[i]) << (wide ? "wide" : "plain") << " comparisons, record after catch-up "
                                                   << i;
    ASSERT_EQ(drawn.frames.size(), cached.frames.size());
    for (size_t f = 0; f < drawn.frames.size(); ++f) {
        const std::vector<u8>& a = drawn.frames[f];
        const std::vector<u8>& b = cached.frames[f];
        size_t first = 0;
        while (first < a.size() && a[first] == b[first]) ++first;
        ASSERT_EQ(first, a.size()) << (wide ? "wide" : "plain") << " comparisons, frame " << f
                                   << ": records differ first at byte 0x" << std::hex << first;
    }
}

// The cached runs, with the cache's comparisons in narrow form, then in 256-bit lanes, then in
// 512-bit ones, as far as the processor has them: lines come from the cache, and every frame is as
// drawn without it. The lanes' runs follow the narrow one on the same thread, and so take lines
// the forms before kept; the 512-bit form runs once more on a thread of its own, whose cache holds
// only lines it kept itself.
void expect_cached_runs_as_drawn(const Frames& drawn, const std::function<Frames(bool wide)>& cached_run)
{
    struct Form {
        bool wide, lanes_512, own_thread;
    };
    const bool saved_512 = g_ppu_512_lanes;
    for (const Form form : {Form{false, false, false}, Form{true, false, false}, Form{true, true, false},
                            Form{true, true, true}}) {
        SCOPED_TRACE(form.own_thread ? "512-bit lanes, own thread" : form.lanes_512 ? "512-bit lanes" : "");
        g_ppu_512_lanes = form.lanes_512 && saved_512;
        Frames cached;
        if (form.own_thread)
            std::thread([&] { cached = cached_run(form.wide); }).join();
        else
            cached = cached_run(form.wide);
        g_ppu_512_lanes = saved_512;
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_GT(cached.hits_after_change, 0u) << "lines must come from the cache";
        expect_frames_as_drawn(drawn, cached, form.wide);
    }
}

template <class Info>
std::string case_name(const Info& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

class LineCacheEdge : public ::testing::TestWithParam<std::tuple<EdgeCase, KindName>> {};

TEST_P(LineCacheEdge, EveryFrameAsDrawnWithoutTheCache)
{
    const EdgeCase& c = std::get<0>(GetParam());
    const int kind = std::get<1>(GetParam()).kind;
    const Frames drawn = run_case(c, kind, false);
    ASSERT_FALSE(HasFatalFailure());
    if (c.shows) {
        EXPECT_NE(drawn.frames[kChangeAt], drawn.frames[kChangeAt - 1]) << "the change must show in the picture";
    }
    expect_cached_runs_as_drawn(drawn, [&](bool wide) { return run_case(c, kind, true, wide); });
}

// The same changes with the frames run in long catch-ups, whose whole lines the memo takes from
// what a stretch of them shares: each line's own registers (sprite count, the window's counter
// and trigger) and the VRAM that HBlank DMA writes between them must still be those of the line.
TEST_P(LineCacheEdge, EveryFrameInWholeLinesAsDrawnWithoutTheCache)
{
    const EdgeCase& c = std::get<0>(GetParam());
    const int kind = std::get<1>(GetParam()).kind;
    for (const u32 catch_up : kManyLines) {
        SCOPED_TRACE(catch_up);
        const Schedule schedule = {kFrames, kChangeAt, nullptr, catch_up};
        const Frames drawn = run_case(c, kind, false, false, schedule);
        ASSERT_FALSE(HasFatalFailure());
        expect_cached_runs_as_drawn(drawn, [&](bool wide) { return run_case(c, kind, true, wide, schedule); });
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, LineCacheEdge,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kKinds)),
                         [](const auto& info) { return case_name(info); });

// A line's tile rows are compared in lanes, eight at a time: one tile row changed in one lane, the
// last of a group of eight or of a line's last group, and nothing else of its lines. The cell is
// given a tile that no other cell of its map row on screen shows, its lines are kept, then that
// tile's rows change.
struct LaneCase {
    const char* name;
    int scx;
    int column; // the cell's map column; the line shows columns scx / 8 to (scx + 159) / 8
};
const LaneCase kLaneCases[] = {
    {"first_eight_s_last", 3, 7},
    {"second_eight_s_last", 3, 15},
    {"third_eight_of_twenty_one_cells", 3, 20}, // the line's last cell, in a full third eight
};

void change_one_lane(PpuMachine& m, const LaneCase& c)
{
    m.write(0xFF43, (u8)c.scx);
    int tile = 0;
    for (bool shown = true; shown; tile += shown) {
        shown = false;
        for (int column = c.scx / 8; column <= (c.scx + 159) / 8; ++column)
            shown |= column != c.column && tile_at(m, 2 * 32 + column) == tile;
    }
    m.write((u16)(0x9800 + 2 * 32 + c.column), (u8)tile);
    run_to_vblank(m);
    run_to_vblank(m);
    for (int bank = 0; bank < 2; ++bank)
        for (int i = 0; i < 16; ++i) m.ctx->vram[bank * 0x2000 + tile * 16 + i] ^= 0xFF;
}

class LineCacheLane : public ::testing::TestWithParam<std::tuple<LaneCase, KindName>> {};

TEST_P(LineCacheLane, EveryFrameAsDrawnWithoutTheCache)
{
    const LaneCase& c = std::get<0>(GetParam());
    const int kind = std::get<1>(GetParam()).kind;
    const auto change = [&c](PpuMachine& m) { change_one_lane(m, c); };
    for (const u32 catch_up : {4u, kManyLines[0], kManyLines[1]}) {
        SCOPED_TRACE(catch_up);
        const Schedule schedule = {kFrames, kChangeAt, nullptr, catch_up};
        const Frames drawn = run_frames(change, schedule, kind, false, false);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(drawn.frames[kChangeAt], drawn.frames[kChangeAt - 1]) << "the change must show in the picture";
        expect_cached_runs_as_drawn(drawn, [&](bool wide) { return run_frames(change, schedule, kind, true, wide); });
    }
}

INSTANTIATE_TEST_SUITE_P(TileRows, LineCacheLane,
                         ::testing::Combine(::testing::ValuesIn(kLaneCases), ::testing::ValuesIn(kKinds)),
                         [](const auto& info) { return case_name(info); });

} // namespace

// ---------------------------------------------------------------------------------------------
// Scrolled lines: the scene scrolls every frame, first down, then across the whole map width, so
// every line's registers differ from the frame before (in one scroll register only) and no stored
// line may be taken for it; one change between two frames, every frame's whole record compared
// with the same run drawn without the cache.

namespace {

constexpr int kScrollFrames = 10;
constexpr int kScrollChangeAt = 5;

void scroll_for_frame(PpuMachine& m, int frame)
{
    const int down = frame < 4 ? frame : 3, across = frame < 4 ? 0 : frame - 3;
    m.write(0xFF42, (u8)(5 + 11 * down));
    m.write(0xFF43, (u8)(3 + 37 * across));
}

// The map 0x9800 cell `column` cells right of the screen's left edge on screen line `line`.
int cell_ahead(PpuMachine& m, int line, int column)
{
    const int py = (m.ppu->scy + line) & 255, px = (m.ppu->scx + 8 * column) & 255;
    return (py >> 3) * 32 + (px >> 3);
}

enum : int { SHOWS_NONE = 0, SHOWS_CGB = 1 << KIND_CGB, SHOWS_ALL = 7 }; // kinds in which the change shows

struct ScrollCase {
    const char* name;
    std::function<void(PpuMachine&)> change;
    int shows;
};

const ScrollCase kScrollCases[] = {
    {"scroll_only", [](PpuMachine&) {}, SHOWS_NONE},
    {"tile_data_by_the_bus",
     [](PpuMachine& m) {
         const int tile = tile_at(m, cell_ahead(m, 30, 6));
         for (int i = 0; i < 16; ++i) m.write((u16)(0x8000 + tile * 16 + i), (u8)(0x5A ^ (i * 17)));
     },
     SHOWS_ALL},
    {"map_cells_off_screen_then_scrolled_in",
     [](PpuMachine& m) {
         // Right of the screen now; the next frames bring them in.
         for (int line = 0; line < 144; line += 8)
             m.write((u16)(0x9800 + cell_ahead(m, line, 25)), (u8)(tile_at(m, cell_ahead(m, line, 25)) + 3));
     },
     SHOWS_ALL},
    {"attributes_poked_directly",
     [](PpuMachine& m) {
         for (int line = 0; line < 144; line += 8) m.ctx->vram[0x2000 + 0x1800 + cell_ahead(m, line, 4)] ^= 0x6D;
     },
     SHOWS_CGB},
    {"palette_memory_poked_directly",
     [](PpuMachine& m) {
         for (int i = 0; i < 64; i += 5) m.ppu->bg_palette_ram[i] ^= 0x39;
     },
     SHOWS_ALL},
    {"tile_data_in_the_second_bank",
     [](PpuMachine& m) {
         // A tile that a cell on screen takes from bank 1, rewritten there.
         int cell = cell_ahead(m, 30, 0);
         for (int column = 0; column < 20; ++column) {
             cell = cell_ahead(m, 30, column);
             if (m.ctx->vram[0x2000 + 0x1800 + cell] & 0x08) break;
         }
         const int tile = tile_at(m, cell);
         m.write(0xFF4F, 1);
         for (int i = 0; i < 16; ++i) m.write((u16)(0x8000 + tile * 16 + i), (u8)(0xA5 ^ (i * 29)));
         m.write(0xFF4F, 0);
     },
     SHOWS_CGB},
    {"last_palette_poked_directly",
     [](PpuMachine& m) {
         // Palette 7 alone, the last 16 bytes of the 64 a native row is kept under.
         for (int i = 56; i < 64; i += 3) m.ppu->bg_palette_ram[i] ^= 0x39;
     },
     SHOWS_CGB},
    {"monochrome_palette", [](PpuMachine& m) { m.write(0xFF47, 0x93); }, SHOWS_ALL},
    // Blank in DMG form; in native CGB only the sprites' priority over the background changes.
    {"background_off", [](PpuMachine& m) { m.write(0xFF40, kLcdc & ~0x01); }, SHOWS_ALL & ~SHOWS_CGB},
    // The window's one column at the screen's right edge.
    {"window_at_the_right_edge", [](PpuMachine& m) { m.write(0xFF4B, 166); }, SHOWS_ALL},
    {"view_margins", [](PpuMachine& m) { ppu_set_view_margins(m.ppu, 8, 24); }, SHOWS_ALL},
    {"tile_data_area", [](PpuMachine& m) { m.write(0xFF40, kLcdc & ~0x10); }, SHOWS_ALL},
    {"background_map", [](PpuMachine& m) { m.write(0xFF40, kLcdc | 0x08); }, SHOWS_ALL},
    {"window_off", [](PpuMachine& m) { m.write(0xFF40, kLcdc & ~0x20); }, SHOWS_ALL},
    {"portable_drawing", [](PpuMachine&) { g_ppu_byte_shuffles = false; }, SHOWS_NONE},
    {"state_loaded",
     [](PpuMachine& m) {
         load_back_after_a_frame(m, [](PpuMachine& m) {
             for (int i = 0; i < 0x1800; i += 3) m.ctx->vram[i] ^= 0x42;
             m.ppu->bg_palette_ram[9] ^= 0x0F;
             scroll_for_frame(m, 3);
         });
     },
     SHOWS_ALL},
};

const Schedule kScrolling = {kScrollFrames, kScrollChangeAt, scroll_for_frame};

class LineCacheScroll : public ::testing::TestWithParam<std::tuple<ScrollCase, KindName>> {};

TEST_P(LineCacheScroll, EveryScrolledFrameAsDrawnWithoutTheCache)
{
    const ScrollCase& c = std::get<0>(GetParam());
    const int kind = std::get<1>(GetParam()).kind;
    const Frames drawn = run_frames(c.change, kScrolling, kind, false, false);
    ASSERT_FALSE(HasFatalFailure());
    if (c.shows & (1 << kind)) {
        const Frames unchanged = run_frames(kScrollCases[0].change, kScrolling, kind, false, false);
        EXPECT_NE(drawn.frames, unchanged.frames) << "the change must show in the picture";
    }
    for (const bool wide : {false, true}) {
        const Frames cached = run_frames(c.change, kScrolling, kind, true, wide);
        ASSERT_FALSE(HasFatalFailure());
        expect_frames_as_drawn(drawn, cached, wide);
    }
}

// The scrolled frames in long catch-ups: a stretch's lines under registers that differ from the
// frame before.
TEST_P(LineCacheScroll, EveryScrolledFrameInWholeLinesAsDrawnWithoutTheCache)
{
    const ScrollCase& c = std::get<0>(GetParam());
    const int kind = std::get<1>(GetParam()).kind;
    for (const u32 catch_up : kManyLines) {
        SCOPED_TRACE(catch_up);
        const Schedule schedule = {kScrollFrames, kScrollChangeAt, scroll_for_frame, catch_up};
        const Frames drawn = run_frames(c.change, schedule, kind, false, false);
        ASSERT_FALSE(HasFatalFailure());
        for (const bool wide : {false, true}) {
            const Frames cached = run_frames(c.change, schedule, kind, true, wide);
            ASSERT_FALSE(HasFatalFailure());
            expect_frames_as_drawn(drawn, cached, wide);
        }
    }
}

// Shades that change under the same colours: in compatibility mode a colour number's colour is
// the palette word of its shade, so with two words alike, a BGP that swaps their shades leaves
// every colour as it was and changes the shades alone.
void scroll_with_two_words_alike(PpuMachine& m, int frame)
{
    if (frame == 0) memcpy(m.ppu->bg_palette_ram + 2, m.ppu->bg_palette_ram + 4, 2);
    scroll_for_frame(m, frame);
}

TEST(LineCacheScrollShades, ShadesSwappedUnderTheSameColoursAsDrawnWithoutTheCache)
{
    const Schedule schedule = {kScrollFrames, kScrollChangeAt, scroll_with_two_words_alike};
    const auto swap = [](PpuMachine& m) { m.write(0xFF47, 0xD8); };
    const Frames drawn = run_frames(swap, schedule, KIND_COMPAT, false, false);
    const Frames unchanged = run_frames([](PpuMachine&) {}, schedule, KIND_COMPAT, false, false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(drawn.frames, unchanged.frames) << "the swap must show in the shades";
    for (const bool wide : {false, true}) {
        const Frames cached = run_frames(swap, schedule, KIND_COMPAT, true, wide);
        ASSERT_FALSE(HasFatalFailure());
        expect_frames_as_drawn(drawn, cached, wide);
    }
}

// A scroll over a map that does not change draws each cell of it once: the second time over the
// same scroll, every line (whose registers differ from the frame before in the scroll alone, so
// that no stored line serves it) takes its background and window from the map rows the first
// time kept. (The first time begins at the last frame's scroll, so that its first frame is
// scrolled too.) Each run is on a thread of its own, whose map rows hold nothing yet.
TEST(LineCacheScrollRows, ASecondScrollOverTheSameMapDrawsNoCellAgain)
{
    const bool saved_wide = g_ppu_wide_lanes;
    for (const KindName& k : kKinds)
        for (const bool wide : {false, true})
            for (const u8 lcdc : {kLcdc, (u8)(kLcdc ^ 0x10)}) { // unsigned tile numbers, then signed ones
                SCOPED_TRACE(std::string(k.name) + (wide ? ", wide" : "") + (lcdc & 0x10 ? "" : ", signed tiles"));
                g_ppu_wide_lanes = wide && saved_wide;
                u64 first = 0, second = 0;
                std::thread([&] {
                    PpuMachine m(k.kind);
                    build_scene(m);
                    m.write(0xFF40, lcdc);
                    m.write(0xFF47, 0x93); // shades that are not the colour numbers
                    for (int f = -1; f < kScrollFrames; ++f) {
                        scroll_for_frame(m, f < 0 ? kScrollFrames - 1 : f);
                        run_to_vblank(m);
                    }
                    first = ppu_map_cells_drawn();
                    for (int f = 0; f < kScrollFrames; ++f) {
                        scroll_for_frame(m, f);
                        run_to_vblank(m, f % 2 ? kLongCatchUp : 4);
                    }
                    second = ppu_map_cells_drawn() - first;
                }).join();
                g_ppu_wide_lanes = saved_wide;
                EXPECT_GT(first, 0u);
                EXPECT_EQ(second, 0u);
            }
}

// Palette memory that changes every frame under a scroll (a fade, a palette cycle; BGP, which
// the line memo compares, would keep the lines from the rows): the rows start over at every frame
// (but in DMG form, which shows palette memory nowhere), so after a frame or two they are drawn
// straight into the lines; every frame as
// drawn without the cache. Once the palette stays put, the rows are drawn into again (a row's first
// run after it settled finds it kept under the last palette, its next fills it): a third scroll over
// the same map draws no cell.
void scroll_under_a_changing_palette(PpuMachine& m, int frame)
{
    for (int i = 0; i < 64; i += 7) m.ppu->bg_palette_ram[i] = (u8)(m.ppu->bg_palette_ram[i] + 1 + frame);
    scroll_for_frame(m, frame % kScrollFrames);
}

TEST(LineCacheScrollRows, APaletteChangedEveryFrameIsNotDrawnIntoTheRowsEveryFrame)
{
    constexpr int kFrames = 18;
    const Schedule schedule = {kFrames, kFrames, scroll_under_a_changing_palette};
    const auto nothing = [](PpuMachine&) {};
    for (const KindName& k : kKinds) {
        SCOPED_TRACE(k.name);
        const Frames drawn = run_frames(nothing, schedule, k.kind, false, false);
        ASSERT_FALSE(HasFatalFailure());
        for (const bool wide : {false, true}) {
            const Frames cached = run_frames(nothing, schedule, k.kind, true, wide);
            ASSERT_FALSE(HasFatalFailure());
            expect_frames_as_drawn(drawn, cached, wide);
        }
        u64 early = 0, late = 0, settled = 0;
        std::thread([&] {
            PpuMachine m(k.kind);
            build_scene(m);
            for (int f = 0; f < kFrames; ++f) {
                const u64 before = ppu_map_cells_drawn();
                scroll_under_a_changing_palette(m, f);
                run_to_vblank(m);
                const u64 cells = ppu_map_cells_drawn() - before;
                if (f < 2) early += cells;
                if (f >= kFrames - 8) late += cells;
            }
            for (int pass = 0; pass < 3; ++pass) {
                const u64 before = ppu_map_cells_drawn();
                for (int f = 0; f < kScrollFrames; ++f) {
                    scroll_for_frame(m, f);
                    run_to_vblank(m);
                }
                settled = ppu_map_cells_drawn() - before;
            }
        }).join();
        EXPECT_GT(early, 0u);
        EXPECT_LT(late, early) << "the last eight frames drew fewer cells into the rows than the first two";
        EXPECT_EQ(settled, 0u) << "the third scroll under a settled palette draws no cell";
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, LineCacheScroll,
                         ::testing::Combine(::testing::ValuesIn(kScrollCases), ::testing::ValuesIn(kKinds)),
                         [](const auto& info) { return case_name(info); });

} // namespace

// ---------------------------------------------------------------------------------------------
// The cache belongs to the thread, not to a machine: two machines taking turns frame by frame on
// one thread, the second showing other tile data under the same registers (so that a line the
// first left in the cache matches it in everything but VRAM), and a machine on a thread of its own
// (whose cache is made there and goes with the thread). Every frame of every machine as drawn
// without the cache.

namespace {

// The second machine's scene: the tiles of the screen's top rows drawn otherwise.
void change_tile_data(PpuMachine& m)
{
    for (int cell = 0; cell < 4 * 32; cell += 3) m.ctx->vram[tile_at(m, cell) * 16 + (cell & 15)] ^= 0x5A;
}

// A sprite over the lines where the scene's sprites pile up, a column further right each frame.
void move_a_sprite(PpuMachine& m, int frame) { m.set_sprite(0, 16 + 52, 8 + 3 * frame, 0x21, 0x03); }

// Sprite palette memory the background's every other frame, and every colour of it another in
// between: a line without sprites matches whatever the sprite palettes hold, so its colours must
// be found in the background's.
void swap_sprite_palettes(PpuMachine& m, int frame)
{
    for (int i = 0; i < 64; ++i) m.ppu->obj_palette_ram[i] = (u8)(m.ppu->bg_palette_ram[i] ^ (frame & 1 ? 0x21 : 0));
}

// Both machines' records at each of their VBlanks, in turn, their frames run in catch-ups of
// `step` cycles. The second's scene is `second_scene` (if any) of the first's; `before_frame`
// (if any) runs on each before each of its frames.
Frames run_two_machines_in(int kind, bool cached, bool wide, u32 step, void (*second_scene)(PpuMachine&),
                           void (*before_frame)(PpuMachine&, int) = nullptr)
{
    const bool saved = g_ppu_line_cache, saved_wide = g_ppu_wide_lanes;
    g_ppu_line_cache = cached;
    g_ppu_wide_lanes = wide && saved_wide;
    Frames run;
    PpuMachine first(kind), second(kind);
    build_scene(first);
    build_scene(second);
    if (second_scene) second_scene(second);
    const u64 hits_before = ppu_line_cache_hits();
    for (int f = 0; f < kFrames; ++f)
        for (PpuMachine* m : {&first, &second}) {
            if (before_frame) before_frame(*m, f);
            run_to_vblank(*m, step, &run.notes);
            const u8* record = reinterpret_cast<const u8*>(m->ppu);
            run.frames.emplace_back(record, record + sizeof(GBPpu));
        }
    run.hits_after_change = ppu_line_cache_hits() - hits_before;
    g_ppu_line_cache = saved;
    g_ppu_wide_lanes = saved_wide;
    return run;
}

Frames run_two_machines(int kind, bool cached, bool wide)
{
    return run_two_machines_in(kind, cached, wide, 4, change_tile_data);
}

// In catch-ups of many lines: each machine's stretches come after the other's same stretches.
Frames run_two_machines_in_long_catch_ups(int kind, bool cached, bool wide)
{
    return run_two_machines_in(kind, cached, wide, kLongCatchUp, change_tile_data);
}

// The same scene on both, with a sprite that moves, in catch-ups of many lines: each machine
// draws the moved sprite over the kept background, then the other takes that line from the memo
// into a row that held the line as it was before the move.
Frames run_two_machines_with_a_moving_sprite(int kind, bool cached, bool wide)
{
    return run_two_machines_in(kind, cached, wide, kLongCatchUp, nullptr, move_a_sprite);
}

Frames run_two_machines_under_swapped_sprite_palettes(int kind, bool cached, bool wide)
{
    return run_two_machines_in(kind, cached, wide, kLongCatchUp, nullptr, swap_sprite_palettes);
}

// The edge scene on a new thread (the switches are read there as this thread set them).
Frames run_on_own_thread(int kind, bool cached, bool wide)
{
    Frames run;
    std::thread worker([&run, kind, cached, wide] { run = run_frames(kCases[0].change, kStill, kind, cached, wide); });
    worker.join();
    return run;
}

struct SharingCase {
    const char* name;
    Frames (*run)(int kind, bool cached, bool wide);
};
const SharingCase kSharingCases[] = {
    {"two_machines_taking_turns", run_two_machines},
    {"two_machines_taking_turns_in_long_catch_ups", run_two_machines_in_long_catch_ups},
    {"two_machines_taking_turns_with_a_moving_sprite", run_two_machines_with_a_moving_sprite},
    {"two_machines_taking_turns_under_swapped_sprite_palettes", run_two_machines_under_swapped_sprite_palettes},
    {"machine_on_its_own_thread", run_on_own_thread},
};

class LineCacheSharing : public ::testing::TestWithParam<std::tuple<SharingCase, KindName>> {};

TEST_P(LineCacheSharing, EveryFrameOfEveryMachineAsDrawnWithoutTheCache)
{
    const SharingCase& c = std::get<0>(GetParam());
    const int kind = std::get<1>(GetParam()).kind;
    const Frames drawn = c.run(kind, false, false);
    ASSERT_FALSE(HasFatalFailure());
    expect_cached_runs_as_drawn(drawn, [&](bool wide) { return c.run(kind, true, wide); });
}

INSTANTIATE_TEST_SUITE_P(Threads, LineCacheSharing,
                         ::testing::Combine(::testing::ValuesIn(kSharingCases), ::testing::ValuesIn(kKinds)),
                         [](const auto& info) { return case_name(info); });

} // namespace
