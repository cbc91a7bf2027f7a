// The level camera: its edge thresholds, the follow requests and their direction latches, the
// auto-scroll, and the screen transitions with their lengths and their end.
#include <gtest/gtest.h>

#include "runtime/gb_bus.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kCamera = 0x0B2A;
// What it calls: the screen's event script (A = 0), the walk counter, the auto-scroll speed, the
// bank-2 screen set-up, the bank-36 screen set-up (back at 0x0ED2); the far jump's bank select.
// The event script, the walk counter and the speed are the game's own routines: their calls are
// watched.
constexpr u16 kScript = 0x0F0B, kWalk = 0x14E3, kSpeed = 0x1A2C, kBank2 = 0x3C94, kScreenSetup = 0x7306,
              kSelectBank = 0x2B0C;

// Watches the calls of the event script, the walk counter and the speed for one test.
struct WatchOwnRoutines {
    WatchOwnRoutines()
    {
        rig_clear_hooks();
        rig_watch(kScript);
        rig_watch(kWalk);
        rig_watch(kSpeed);
        rig_watch(kSelectBank); // translated: the far jump's bank select
        rig_watch(0x3C94); // the boss-fight set-up's jump entry, translated
        rig_watch(kScreenSetup); // translated in bank 0x36
    }
    ~WatchOwnRoutines() { rig_clear_hooks(); }
};

// A screen set-up: camera and player, the edge flags of the camera's screen, and the player's
// movement of the frame (none unless set).
struct Scene {
    u16 cam_y = 0x0148, cam_x = 0x0180, player_y = 0x0190, player_x = 0x01C0;
    u8 edges = 0;
    u8 sprite_x = 0x50, sprite_y = 0x50;
};

void place_scene(GBContext* m, const Scene& s)
{
    rig_poke16(m, hFFC8, s.cam_y);
    rig_poke16(m, hFFCA, s.cam_x);
    rig_poke16(m, hFFC0, s.player_y);
    rig_poke16(m, hFFC2, s.player_x);
    rig_poke(m, sA20C, (u8)s.player_y);
    const u8 index = (u8)((s.cam_y >> 8) << 4 | (s.cam_x >> 8));
    rig_poke(m, (u16)(sA960 + index), s.edges);
    rig_poke(m, sA23C, s.sprite_x);
    rig_poke(m, sA23B, s.sprite_y);
}

struct EdgeCase {
    const char* name;
    u8 edges;
    u16 cam_x;
    u8 sprite_x;
    u16 cam_x_after;
    u8 transition;
};

TEST(Camera, HorizontalEdges)
{
    WatchOwnRoutines watch;
    const EdgeCase cases[] = {
        {"right edge, sprite inside", 0x01, 0x01B0, 0xA0, 0x01B0, 0},
        {"right edge, sprite out", 0x01, 0x01B0, 0xA1, 0x01B0, 1},
        {"right edge, camera past it", 0x01, 0x01B4, 0x50, 0x01B3, 0},
        {"left edge, sprite inside", 0x02, 0x0150, 0x0F, 0x0150, 0},
        {"left edge, sprite out", 0x02, 0x0150, 0x0E, 0x0150, 2},
        {"left edge, camera before it", 0x02, 0x014C, 0x50, 0x014D, 0},
        {"open screen", 0x00, 0x01B0, 0xFF, 0x01B0, 0},
    };
    RigCart cart = rig_game_cart();
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.edges = c.edges;
        s.cam_x = c.cam_x;
        s.sprite_x = c.sprite_x;
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) { place_scene(m, s); }, kCamera);
        EXPECT_EQ(rig_peek16(ctx, hFFCA), c.cam_x_after);
        EXPECT_EQ(rig_peek(ctx, sA20E), c.transition);
        EXPECT_EQ(rig_peek(ctx, hFF98), c.edges);
        EXPECT_EQ(rig_call_addrs(ctx), c.transition ? std::vector<u16>{kScript} : std::vector<u16>{});
        if (c.transition == 2) {
            EXPECT_EQ(rig_peek16(ctx, hFFC2), 0x0200); // X low 0, screen + 1
        }
        gb_context_destroy(ctx);
    }
}

struct FollowCase {
    const char* name;
    u8 right, left, latch_right, latch_left;
    u16 player_x;
    u16 cam_x_after;
    u8 moved;
    u8 moved_before = 0; // sA223 before the frame
    u16 cam_x = 0x0180;
};

TEST(Camera, FollowRequestsNeedTheirLatch)
{
    // Camera X 0x0180; D = player X - new camera X + 0x60.
    const FollowCase cases[] = {
        {"right without latch", 3, 0, 0, 0, 0x0160, 0x0180, 0x00},
        {"right, player centred (D = 0x3F)", 3, 0, 1, 0, 0x0162, 0x0183, 0x10},
        {"right, player ahead (D = 0x40)", 3, 0, 1, 0, 0x0163, 0x0184, 0x10},
        {"right, player behind (D = 0x3E)", 3, 0, 1, 0, 0x0161, 0x0182, 0x10},
        {"left without latch", 0, 3, 0, 0, 0x018D, 0x0180, 0x00},
        {"left, player at D = 0x70", 0, 3, 0, 1, 0x018D, 0x017D, 0x20},
        {"left, player at D = 0x6F", 0, 3, 0, 1, 0x018C, 0x017C, 0x20},
        {"left, player at D = 0x71", 0, 3, 0, 1, 0x018E, 0x017E, 0x20},
        // The moved bits are added to those the frame already has.
        {"right, with a move already noted", 3, 0, 1, 0, 0x0162, 0x0183, 0x50, 0x40},
        // The extra pixel carries into the high byte, or borrows from it.
        {"right, player ahead, into the next screen", 3, 0, 1, 0, 0x01DF, 0x0200, 0x10, 0, 0x01FC},
        {"left, player at D = 0x6F, into the screen before", 0, 3, 0, 1, 0x020F, 0x01FF, 0x20, 0, 0x0203},
    };
    RigCart cart = rig_game_cart();
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.player_x = c.player_x;
        s.cam_x = c.cam_x;
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            place_scene(m, s);
            rig_poke(m, sA235, c.right);
            rig_poke(m, sA236, c.left);
            rig_poke(m, sA232, c.latch_right);
            rig_poke(m, sA233, c.latch_left);
            rig_poke(m, sA223, c.moved_before);
        }, kCamera);
        EXPECT_EQ(rig_peek16(ctx, hFFCA), c.cam_x_after);
        EXPECT_EQ(rig_peek(ctx, sA223), c.moved);
        EXPECT_EQ(rig_peek(ctx, sA235), 0);
        EXPECT_EQ(rig_peek(ctx, sA236), 0);
        const u8 moved_now = c.moved & ~c.moved_before;
        if (moved_now == 0x10) {
            EXPECT_EQ(rig_peek(ctx, sA233), 0);
        }
        if (moved_now == 0x20) {
            EXPECT_EQ(rig_peek(ctx, sA232), 0);
        }
        gb_context_destroy(ctx);
    }
}

struct VerticalCase {
    const char* name;
    u8 edges, flag_2d9;
    u16 cam_y;
    u16 player_y_before, player_y;
    u8 sprite_y;
    u16 cam_y_after;
    u8 moved, transition;
};

TEST(Camera, VerticalFollowAndEdges)
{
    // Relative Y (0xFF99) = player Y - camera Y + 0x60.
    const VerticalCase cases[] = {
        {"down, open, below 0x50", 0, 0, 0x0148, 0x0134, 0x0137, 0x50, 0x0148, 0x80, 0},
        {"down, open, at 0x50", 0, 0, 0x0148, 0x0134, 0x0138, 0x50, 0x014C, 0x80, 0},
        {"down, closed, at 0x57", 0x08, 0, 0x0148, 0x0134, 0x013F, 0x50, 0x0148, 0x80, 0},
        {"down, closed, at 0x58", 0x08, 0, 0x0148, 0x0134, 0x0140, 0x50, 0x0154, 0x80, 0},
        {"down, at the bottom edge", 0x08, 0, 0x01C0, 0x01C0, 0x01C2, 0x8F, 0x01C0, 0x80, 0},
        {"down, out at the bottom", 0x08, 0, 0x01C0, 0x01C0, 0x01C2, 0x90, 0x01C0, 0xC0, 8},
        {"down, past the bottom edge", 0x08, 0, 0x01C4, 0x01C0, 0x01C2, 0x50, 0x01C3, 0x80, 0},
        {"up, open, below 0x28", 0, 0, 0x0148, 0x0114, 0x0107, 0x50, 0x013B, 0x40, 0},
        {"up, open, at 0x28", 0, 0, 0x0148, 0x0114, 0x0110, 0x50, 0x0148, 0x40, 0},
        {"up, open, larger threshold", 0, 1, 0x0148, 0x0120, 0x011F, 0x50, 0x0147, 0x40, 0},
        {"up, closed, below 0x38", 0x04, 0, 0x0150, 0x0120, 0x0117, 0x50, 0x0147, 0x40, 0},
        {"up, before the top edge", 0x04, 0, 0x0144, 0x0120, 0x011F, 0x50, 0x0145, 0x40, 0},
        {"up, at the top edge", 0x04, 0, 0x0148, 0x0120, 0x011F, 0x1B, 0x0148, 0x40, 0},
        {"up, out at the top", 0x04, 0, 0x0148, 0x0120, 0x011F, 0x1A, 0x0148, 0x40, 4},
        // Out at the bottom with the player high on the screen (relative Y 0x20, below the
        // upward threshold): the upward step runs with M = 0 and moves nothing.
        {"down, out at the bottom, player high", 0x08, 0, 0x01C0, 0x017E, 0x0180, 0x90, 0x01C0, 0xC0, 8},
        // The follow steps leave the screen number unmasked: 0x0FFE + 4 is 0x1002.
        {"down, following across 0x0FFF", 0, 0, 0x0FFE, 0x0FF4, 0x0FF8, 0x50, 0x1002, 0x80, 0},
    };
    RigCart cart = rig_game_cart();
    for (const VerticalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.edges = c.edges;
        s.cam_y = c.cam_y;
        s.player_y = c.player_y;
        s.sprite_y = c.sprite_y;
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            place_scene(m, s);
            rig_poke(m, sA20C, (u8)c.player_y_before);
            rig_poke(m, sA2D9, c.flag_2d9);
            rig_poke(m, sA223, 0);
        }, kCamera);
        EXPECT_EQ(rig_peek16(ctx, hFFC8), c.cam_y_after);
        EXPECT_EQ(rig_peek(ctx, sA223), c.moved);
        EXPECT_EQ(rig_peek(ctx, sA20E), c.transition);
        EXPECT_EQ(rig_peek(ctx, sA237), 0);
        EXPECT_EQ(rig_peek(ctx, sA238), 0);
        if (c.transition == 4) {
            EXPECT_EQ(rig_peek16(ctx, hFFC0), c.cam_y & 0xFF00);
        } else {
            EXPECT_EQ(rig_peek(ctx, sA20C), (u8)c.player_y);
        }
        gb_context_destroy(ctx);
    }
}

TEST(Camera, FrozenCameraDoesNothing)
{
    RigCart cart = rig_game_cart();
    for (auto freeze : {std::pair<u8, u8>{0x10, 0}, std::pair<u8, u8>{0, 0x05}}) {
        Scene s;
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            place_scene(m, s);
            rig_poke(m, sA28B, freeze.first);
            rig_poke(m, sA2E0, freeze.second);
            rig_poke(m, sA235, 3);
            rig_poke(m, sA232, 1);
            rig_poke(m, sA20E, 1);
        }, kCamera);
        EXPECT_EQ(rig_peek16(ctx, hFFCA), s.cam_x);
        EXPECT_EQ(rig_peek(ctx, sA235), 3);
        gb_context_destroy(ctx);
    }
}

struct AutoScrollCase {
    const char* name;
    u8 edges;
    u16 cam_x;
    u8 sprite_x;
    std::vector<u16> xs; // camera X after each frame
    u8 latch_left_after, transition;
    std::vector<u16> calls;
};

// The level's speed byte (3 here) every other frame; the follow requests are neither applied nor
// cleared. A closed right edge holds the camera, and the player leaving through it starts a
// transition.
TEST(Camera, AutoScroll)
{
    WatchOwnRoutines watch;
    const AutoScrollCase cases[] = {
        {"every other frame", 0x00, 0x0180, 0x50, {0x0183, 0x0183, 0x0186, 0x0186}, 0, 0, {kSpeed, kSpeed}},
        {"held at the right edge", 0x01, 0x01B2, 0xA0, {0x01B2, 0x01B2, 0x01B2, 0x01B2}, 1, 0, {}},
        {"out at the right edge", 0x01, 0x01B0, 0xA1, {0x01B0}, 1, 1, {kScript}},
    };
    RigCart cart = rig_game_cart();
    for (const AutoScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_game_machine(cart, [&](GBContext* m) {
            Scene s;
            s.edges = c.edges;
            s.cam_x = c.cam_x;
            s.sprite_x = c.sprite_x;
            place_scene(m, s);
            rig_poke(m, sA269, 0);
            rig_poke(m, sA580, 3);
            rig_poke(m, sA2C8, 1);
            rig_poke(m, sA235, 5);
            rig_poke(m, sA232, 1);
            rig_poke(m, sA233, 1);
        });
        std::vector<u16> xs;
        for (size_t frame = 0; frame < c.xs.size(); frame++) {
            rig_poke(ctx, hFF97, (u8)frame);
            ASSERT_TRUE(rig_call(ctx, kCamera).returned);
            xs.push_back(rig_peek16(ctx, hFFCA));
        }
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(rig_peek(ctx, sA235), 5);
        EXPECT_EQ(rig_peek(ctx, sA233), c.latch_left_after);
        EXPECT_EQ(rig_peek(ctx, sA20E), c.transition);
        EXPECT_EQ(rig_call_addrs(ctx), c.calls);
        gb_context_destroy(ctx);
    }
}

struct TransitionCase {
    const char* name;
    u8 direction;
    u16 cam, player;
    int frames;
    u16 cam_end, player_end;
};

TEST(Camera, TransitionLengths)
{
    WatchOwnRoutines watch;
    const TransitionCase cases[] = {
        {"right", 1, 0x01B0, 0x0100, 40, 0x0250, 0x0128},
        {"right, screen wraps to 0", 1, 0x0FB0, 0x0100, 40, 0x0050, 0x0128},
        {"right, from screen 8", 1, 0x08B0, 0x0100, 40, 0x0950, 0x0128},
        {"left", 2, 0x0250, 0x0200, 40, 0x01B0, 0x01D8},
        {"up", 4, 0x0248, 0x0200, 36, 0x01B8, 0x01DC},
        {"down", 8, 0x01C0, 0x0100, 34, 0x0248, 0x0133}, // 1 or 2 pixels by the frame's parity
    };
    RigCart cart = rig_game_cart();
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool vertical = c.direction >= 4;
        GBContext* ctx = rig_game_machine(cart, [&](GBContext* m) {
            rig_poke16(m, vertical ? hFFC8 : hFFCA, c.cam);
            rig_poke16(m, vertical ? hFFC0 : hFFC2, c.player);
            rig_poke(m, sA20E, c.direction);
            for (u16 a = sA80F; a <= sA811; a++)
                rig_poke(m, a, (u8)(a & 0xFF));
        });
        int frames = 0;
        while (rig_peek(ctx, sA20E) != 0 && frames < 100) {
            rig_poke(ctx, hFF97, (u8)frames);
            ASSERT_TRUE(rig_call(ctx, kCamera).returned);
            frames++;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(rig_peek16(ctx, vertical ? hFFC8 : hFFCA), c.cam_end);
        EXPECT_EQ(rig_peek16(ctx, vertical ? hFFC0 : hFFC2), c.player_end);
        EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>((size_t)c.frames, kWalk));
        EXPECT_EQ(rig_peek(ctx, sA223), c.direction << 4);
        // the common tail
        EXPECT_EQ(rig_peek(ctx, sA460), 5);
        EXPECT_EQ(rig_peek(ctx, sA27E), 0x0F);
        EXPECT_EQ(rig_peek(ctx, sA27F), 0x10);
        EXPECT_EQ(rig_peek(ctx, sA280), 0x11);
        gb_context_destroy(ctx);
    }
}

struct EndCase {
    const char* name;
    u8 flags_28b, flags_2e0, level, music;
    u8 flags_28b_after, flags_2e0_after, sound;
    bool screen_setup;
};

TEST(Camera, TransitionEnd)
{
    WatchOwnRoutines watch;
    const EndCase cases[] = {
        {"plain", 0x00, 0x3D, 3, 2, 0x00, 0x0D, 0x00, false},
        {"screen set-up in bank 0x36 (which requests sound 0x20)", 0x01, 0x00, 3, 2, 0xF0, 0x00, 0x20, true},
        {"level 0x18 plays its music after the set-up", 0x02, 0x00, 0x18, 2, 0xF0, 0x00, 0x23, true},
        {"level 0x18 without the set-up", 0x00, 0x00, 0x18, 2, 0x00, 0x00, 0x00, false},
    };
    RigCart cart = rig_game_cart();
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_poke16(m, hFFCA, 0x024C);
            rig_poke(m, sA20E, 1);
            rig_poke(m, sA28B, c.flags_28b);
            rig_poke(m, sA2E0, c.flags_2e0);
            rig_poke(m, sA269, c.level);
            rig_poke(m, sA2DC, c.music);
            rig_poke(m, sA468, 0);
            rig_poke(m, sA292, 0);
        }, kCamera);
        EXPECT_EQ(rig_peek(ctx, sA20E), 0);
        EXPECT_EQ(rig_peek(ctx, sA28B), c.flags_28b_after);
        EXPECT_EQ(rig_peek(ctx, sA2E0), c.flags_2e0_after);
        EXPECT_EQ(rig_peek(ctx, sA468), c.sound);
        EXPECT_EQ(rig_peek(ctx, sA292), c.sound);
        EXPECT_EQ(rig_peek(ctx, sA460), 5);
        if (c.screen_setup) {
            // The set-up's palette-set load maps bank 0x36 back through 0x2B0C.
            EXPECT_EQ(rig_call_addrs(ctx), (std::vector<u16>{kWalk, kBank2, kSelectBank, kScreenSetup, kSelectBank}));
            EXPECT_EQ(rig_peek(ctx, rLCDC), 0xC3);
            EXPECT_EQ(rig_peek(ctx, sA24E), 0x36);
        } else {
            EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{kWalk});
        }
        gb_context_destroy(ctx);
    }
}

} // namespace
