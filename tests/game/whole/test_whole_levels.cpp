// The map screen and a level of the whole game on its synthetic cartridge, run frame by frame
// through the run loop in strict mode: from the hand-over of the file select (game state 0x15,
// a fresh save file loaded) the map screen is set up, the player walks the figure to a level
// node and enters it, the level header is loaded and the level starts, and the player walks and
// runs through it while the song plays. The three ways of running the machine (translated,
// interpreted, one instruction per step) end alike over the map screen and the level's start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/gb_bus.h"
#include "runtime/gb_interp.h"
#include "tests/game/rig_cases.h"
#include "tests/game/whole/whole_cart.h"
#include "tests/game/whole/whole_levels.h"

namespace {

const RigCart& whole_cart()
{
    static const RigCart cart{whole_cart_rom(), {}};
    return cart;
}

// ---- input and sound, as the machine sees them ---------------------------------------------------

// Joypad bits as the game keeps them in hFF80.
enum : u8 { kA = 0x01, kB = 0x02, kStart = 0x08, kRight = 0x10, kLeft = 0x20 };

// Keys held over a stretch of frames, counted from the hand-over.
struct Hold {
    u64 from, to;
    u8 keys;
};

// What a machine is fed and what it plays: the joypad follows the script by the frame in which
// the game reads it (so every way of running sees a press in the same frame), and the writes to
// the sound registers are counted.
struct Player {
    u64 start = 0;
    std::vector<Hold> script;
    u8 masks[2] = {0xFF, 0xFF}; // directions, buttons; active low
    u32 sound_writes = 0;
    u32 note_starts = 0; // writes of NR14 or NR24 with the restart bit
};

std::map<const GBContext*, Player*> g_players;

void on_read(GBContext* ctx, u16 addr)
{
    if (addr != 0xFF00)
        return;
    auto it = g_players.find(ctx);
    if (it == g_players.end())
        return;
    Player* p = it->second;
    u8 keys = 0;
    const u64 frame = ctx->frame_count - p->start;
    for (const Hold& h : p->script)
        if (frame >= h.from && frame < h.to)
            keys |= h.keys;
    p->masks[0] = (u8) ~(keys >> 4);
    p->masks[1] = (u8) ~(keys & 0x0F);
}

void on_write(GBContext* ctx, u16 addr, u8 value)
{
    if (addr < 0xFF10 || addr > 0xFF3F)
        return;
    auto it = g_players.find(ctx);
    if (it == g_players.end())
        return;
    it->second->sound_writes++;
    if ((addr == 0xFF14 || addr == 0xFF19) && (value & 0x80))
        it->second->note_starts++;
}

// Strict mode: a dispatch without a translation ends the program. The interpreted machine
// dispatches nothing translated, so it runs without.
void strict(bool on)
{
    if (on)
        setenv("TRAVOK_STRICT_STATIC", "1", 1);
    else
        unsetenv("TRAVOK_STRICT_STATIC");
    gbrt_reload_strict_mode();
}

enum class Way { kTranslated, kInterpreted, kSingleStep };

struct Game {
    GBContext* m = nullptr;
    Player player;
    Way way = Way::kTranslated;

    Game(Way w, std::vector<Hold> script) : way(w)
    {
        m = w == Way::kInterpreted ? rig_reference_machine(whole_cart()) : rig_machine(whole_cart());
        hand_over();
        player.start = m->frame_count;
        player.script = std::move(script);
        m->joypad = player.masks;
        g_players[m] = &player;
        gb_custom_read_tap = on_read;
        gb_custom_write_tap = on_write;
    }
    ~Game()
    {
        g_players.erase(m);
        if (g_players.empty()) {
            gb_custom_read_tap = nullptr;
            gb_custom_write_tap = nullptr;
        }
        rig_destroy(m);
    }

    // The reset into the main loop, the per-level bytes that the colour start-up copies from
    // 24:7D00 to 0xA540, then what the file select leaves when it loads a fresh save file 0: the
    // 0x40 progress bytes (all 0: cursor position 0), the counters, the entry flag 0x15 and game
    // state 0x15.
    void hand_over()
    {
        EXPECT_TRUE(rig_run_to(m, 0x01E5, 0x0264, 2'000'000)) << std::hex << m->pc;
        for (u16 i = 0; i < 0x60; i++)
            rig_poke(m, (u16)(0xA540 + i), whole_cart().rom[0x24 * 0x4000 + 0x3D00 + i]);
        for (u16 a = sA840; a < sA840 + 0x40; a++)
            rig_poke(m, a, 0x00);
        rig_poke(m, sA262, 0x00);
        rig_poke(m, sA263, 0x00);
        rig_poke(m, sA2C5, 0x00);
        rig_poke(m, sA22C, 0x05);
        rig_poke(m, sA28D, 0x00);
        rig_poke(m, sA2A3, 0x00);
        rig_poke(m, sA224, 0x15);
        rig_poke(m, hFF9B, 0x15);
    }

    u64 frame() const { return m->frame_count - player.start; }

    // Runs until the machine has completed frame `last` (counted from the hand-over).
    bool to_frame(u64 last)
    {
        strict(way != Way::kInterpreted);
        const RigMode mode = way == Way::kSingleStep ? RIG_SINGLE_STEP : RIG_RUN;
        u64 guard = 0;
        while (frame() < last) {
            rig_step(m, mode, 4096);
            if (++guard > 200'000'000)
                break;
        }
        strict(false);
        return frame() >= last;
    }

    // Runs until the machine's cycle counter reaches `target`: passes whose budget ends there, or
    // single instructions, so that the run stops at the first instruction boundary from it.
    bool to_cycle(u32 target)
    {
        strict(way != Way::kInterpreted);
        const RigMode mode = way == Way::kSingleStep ? RIG_SINGLE_STEP : RIG_RUN;
        u64 guard = 0;
        while ((i32)(target - m->cycles) > 0 && ++guard < 200'000'000)
            rig_step(m, mode, std::min<u32>(4096, target - m->cycles));
        strict(false);
        return m->cycles == target;
    }

    // Runs frame by frame until `done` holds (checked after each frame) or `limit` frames
    // have passed; true when it held.
    template <typename F>
    bool until(u64 limit, F done)
    {
        const u64 end = frame() + limit;
        while (frame() < end) {
            if (!to_frame(frame() + 1))
                return false;
            if (done())
                return true;
        }
        return false;
    }

    u8 at(u16 addr) const { return rig_peek(m, addr); }
    u16 at16(u16 addr) const { return rig_peek16(m, addr); }
};

// ---- the map screen, the walk and the level ------------------------------------------------------

// Frames of the script, from the hand-over: the map screen is up well before frame 60; Right
// starts the walk to the level node at frame 60, A enters the level at frame 140; the player
// walks right from frame 400 and runs (B held) from frame 560.
constexpr u64 kWalk = 60, kEnter = 140, kMove = 400, kRun = 560, kEnd = 720;
const std::vector<Hold> kScript = {
    {kWalk, kWalk + 2, kRight},
    {kEnter, kEnter + 2, kA},
    {kMove, kEnd, kRight},
    {kRun, kEnd, kB},
};

constexpr u16 kViewX = kWholeMapViewX, kViewY = kWholeMapViewY;
constexpr u16 kCamY = kWholeCamY, kCamX = kWholeCamX, kPlayerY = kWholePlayerY, kPlayerX = kWholePlayerX;

u8 vram0(const GBContext* m, u16 a) { return m->vram[a - 0x8000]; }
u8 vram1(const GBContext* m, u16 a) { return m->vram[0x2000 + (a - 0x8000)]; }
// The background-map cell that shows map tile (row, column) of a 32x32-wrapped map.
u16 bg_cell(int row, int col) { return (u16)(0x9800 + 32 * (row & 31) + (col & 31)); }

TEST(WholeLevels, FromTheFileSelectThroughTheMapScreenIntoALevel)
{
    Game run(Way::kTranslated, kScript);

    // The hand-over: state 0x15, then 0x14 sets the overview up at the fresh file's position 0
    // and the map screen runs in state 0x0C with its song.
    ASSERT_TRUE(run.to_frame(kWalk - 1));
    EXPECT_EQ(run.at(hFF9B), 0x0C);
    EXPECT_EQ(run.at(sA68B), 0x00) << "the overview";
    EXPECT_EQ(run.at(sA840), kWholeStartNode);
    EXPECT_EQ(run.at(sA690), 0x00) << "the figure stands";
    EXPECT_EQ(run.at(sA842), kWholeStartX);
    EXPECT_EQ(run.at(sA843), kWholeNodeY);
    EXPECT_EQ(run.at(hFFB9) | run.at(hFFBA) << 8, kViewX);
    EXPECT_EQ(run.at(hFFB7) | run.at(hFFB8) << 8, kViewY);
    EXPECT_EQ(run.at(rLCDC), 0xE3);
    EXPECT_EQ(run.at(sA469), 0x06) << "the map screen's song";
    // What is drawn: the map's road with its stones along map row 15 (the start's stone at
    // column 9, the level node's at 15) with their palettes, grass around; the figure's four
    // sprites at its place; the five counters of the status row (lives 05).
    EXPECT_EQ(vram0(run.m, bg_cell(15, 9)), kWholeStone);
    EXPECT_EQ(vram1(run.m, bg_cell(15, 9)) & 0x07, 0x03);
    EXPECT_EQ(vram0(run.m, bg_cell(15, 12)), kWholeRoad);
    EXPECT_EQ(vram1(run.m, bg_cell(15, 12)) & 0x07, 0x02);
    EXPECT_EQ(vram0(run.m, bg_cell(15, 15)), kWholeStone);
    EXPECT_EQ(vram0(run.m, bg_cell(14, 12)), kWholeGrass);
    EXPECT_EQ(vram1(run.m, bg_cell(14, 12)) & 0x07, 0x00);
    EXPECT_EQ(run.at(0xA100), 0x48);
    EXPECT_EQ(run.at(0xA101), 0x10);
    EXPECT_EQ(run.at(0xA10D), 0x18);
    EXPECT_EQ(run.at(0xA11E), 0x70);
    EXPECT_EQ(run.at(0xA122), 0x75);

    // Right: the figure walks the path to the level node, 48 pixels in six steps.
    ASSERT_TRUE(run.to_frame(kWalk + 4));
    EXPECT_EQ(run.at(sA690), 0xFF) << "walking";
    EXPECT_GT(run.at(sA842), 0x10);
    ASSERT_TRUE(run.until(kEnter - kWalk - 8, [&] { return run.at(sA690) == 0x00; })) << "the walk ends";
    EXPECT_EQ(run.at(sA840), kWholeLevelNode);
    EXPECT_EQ(run.at(sA842), kWholeLevelX);
    EXPECT_EQ(run.at(sA843), kWholeNodeY);
    EXPECT_EQ(run.at(hFF9B), 0x0C);

    // A: level 2 is chosen; the screen fades out, the save record is written, and the states
    // 0x16, 0x0B (the header), 2 (the load) and 3 (the start) lead into play (state 4).
    ASSERT_TRUE(run.until(200, [&] { return run.at(hFF9B) == 0x04; })) << "state " << std::hex << (int)run.at(hFF9B);
    EXPECT_LT(run.frame(), kMove);
    EXPECT_EQ(run.at(sA269), kWholeLevel);
    EXPECT_EQ(run.at(sA84B) & 0x80, 0x00) << "the level is not finished yet";
    EXPECT_EQ(run.at(sA258), kWholeLevelBank);
    EXPECT_EQ(run.at16(sA800), kPlayerY) << "the header";
    EXPECT_EQ(run.at16(sA804), kCamY);
    EXPECT_EQ(run.at16(sA806), kCamX);
    EXPECT_EQ(run.at16(hFFC8), kCamY);
    EXPECT_EQ(run.at16(hFFCA), kCamX);
    EXPECT_EQ(run.at(rLCDC), 0xE3);
    // The block map in cartridge RAM: 48 rows of 256 blocks.
    for (int row : {0, 12, 26, 27, 30, 47})
        for (int col : {0x00, 0x1C, 0x40, 0xFF})
            ASSERT_EQ(run.at((u16)(0xB000 + row * 0x100 + col)), whole_level_block(row, col)) << row << " " << col;

    // Standing: the player stays on the ground where the header put it while the level's song
    // plays.
    const u32 notes_before = run.player.note_starts;
    ASSERT_TRUE(run.to_frame(kMove));
    EXPECT_EQ(run.at(hFF9B), 0x04);
    EXPECT_EQ(run.at16(hFFC2), kPlayerX);
    EXPECT_EQ(run.at16(hFFC0), kPlayerY);
    EXPECT_EQ(run.at(sA214), 0xFF) << "on the ground";
    EXPECT_EQ(run.at(sA218), 0x00) << "no wall pushes";
    EXPECT_EQ(run.at(sA469), kWholeSong) << "the level's song";
    EXPECT_GT(run.player.note_starts, notes_before) << "notes started on the pulse channels";
    // The background shows the block kinds around the camera: block (row, column) as tiles
    // 4 kind .. 4 kind + 3 at BG cells (2 (row % 16), 2 (column % 16)).
    for (int row : {20, 25, 26, 27, 28})
        for (int col : {0x18, 0x1A, 0x1C, 0x1F}) {
            const u8 kind = whole_level_block(row, col);
            const u16 cell = (u16)(0x9800 + (row % 16) * 0x40 + (col % 16) * 2);
            EXPECT_EQ(vram0(run.m, cell), (u8)(4 * kind)) << std::hex << row << " " << col;
            EXPECT_EQ(vram0(run.m, (u16)(cell + 0x21)), (u8)(4 * kind + 3)) << std::hex << row << " " << col;
        }

    // Right held: the player walks right on the ground, the camera follows; B held too: runs.
    ASSERT_TRUE(run.to_frame(kRun));
    const u16 walked = run.at16(hFFC2);
    EXPECT_GT(walked, kPlayerX + 0x40);
    EXPECT_GT(run.at(sA200), 0xA0) << "walking speed";
    EXPECT_LT(run.at(sA200), 0xC0) << "walking speed";
    EXPECT_EQ(run.at(sA214), 0xFF);
    ASSERT_TRUE(run.to_frame(kEnd));
    EXPECT_EQ(run.at(hFF9B), 0x04);
    EXPECT_GE(run.at(sA200), 0xC0) << "running speed";
    EXPECT_GT(run.at16(hFFC2) - walked, walked - kPlayerX) << "running covers more ground than walking did";
    EXPECT_GT(run.at16(hFFCA), kCamX + 0x40) << "the camera follows";
    EXPECT_EQ(run.at(sA469), kWholeSong);
    EXPECT_GT(run.player.sound_writes, 0u);
    EXPECT_EQ(rig_unexplained_fallbacks(run.m), "");
}

// The three ways of running end alike: the same machine at the same cycle, frame by frame
// through the map screen's set-up, the walk, the choice and the level's start.
TEST(WholeLevels, TranslatedInterpretedAndSingleSteppedEndAlike)
{
    // Frame 80: the figure walks on the map screen; frame 210: the level plays.
    for (auto [last, state] : {std::pair<u64, u8>{kWalk + 20, 0x0C}, {kEnter + 70, 0x04}}) {
        SCOPED_TRACE("to frame " + std::to_string(last));
        Game translated(Way::kTranslated, kScript);
        Game interpreted(Way::kInterpreted, kScript);
        Game stepped(Way::kSingleStep, kScript);
        ASSERT_TRUE(translated.to_frame(last));
        EXPECT_EQ(translated.at(hFF9B), state);
        const u32 end = translated.m->cycles;
        EXPECT_TRUE(interpreted.to_cycle(end)) << interpreted.m->cycles - end << " cycles past";
        EXPECT_TRUE(stepped.to_cycle(end)) << stepped.m->cycles - end << " cycles past";
        EXPECT_EQ(rig_unexplained_fallbacks(translated.m), "");
        EXPECT_EQ(rig_unexplained_fallbacks(stepped.m), "");
        EXPECT_EQ(interpreted.m->cycles, translated.m->cycles);
        EXPECT_EQ(stepped.m->cycles, translated.m->cycles);
        rig_expect_same_end(translated.m, interpreted.m, "the interpreted run differs from the translated run");
        rig_expect_same_end(translated.m, stepped.m, "the single-stepped run differs from the translated run");
        EXPECT_EQ(interpreted.player.sound_writes, translated.player.sound_writes);
        EXPECT_EQ(stepped.player.sound_writes, translated.player.sound_writes);
    }
}

} // namespace
