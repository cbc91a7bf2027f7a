// The ground step (conveyors, hazards, the on-ground flag, settling) and the push step (the
// frame's horizontal push as a camera follow request).
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

// Runs two routines of the game's bank 0 on a prepared machine and compares the memory they leave
// with expected values. Each test pokes the player's position, state bytes and map blocks, calls
// the routine by its address, then reads the results back. The hooks replace the hazard check and
// record calls, so a test can also tell which inner routines ran. They are shared by the whole
// rig, so a Hooks object has to exist before the machine runs and outlive the last call.
constexpr u16 kGroundStep = 0x129F, kPushStep = 0x14BF;
constexpr u16 kHazard = 0x1993, kWalk = 0x14D5; // the hazard check and the walk step
constexpr u16 kHitFlag = 0xA0F8; // what the hazard check's stand-in leaves in sA220

// 0x1993 stands in: A = sA220 = the test's hit flag.
void hazard_check(GBContext* c)
{
    // The flag goes to both A and sA220, so the caller sees the same answer whichever one it
    // reads.
    c->a = rig_peek(c, kHitFlag);
    rig_poke(c, sA220, c->a);
    rig_ret(c);
}

// The hazard check's stand-in and the walk step's calls, for one test.
struct Hooks {
    Hooks()
    {
        // Clearing first drops hooks left by an earlier test; the destructor clears again, so
        // these do not reach the next one.
        rig_clear_hooks();
        rig_intercept(kHazard, hazard_check);
        rig_watch(kWalk);
    }
    ~Hooks() { rig_clear_hooks(); }
};

RigCart ground_cartridge() { return rig_game_cart(); }

u16 map_addr(u16 y, u16 x)
{
    // The high byte is 0xB0 plus the 16-pixel row, the low byte the 16-pixel column. For y 0x0060
    // and x 0x0140, (0x50 >> 4) + 0xB0 = 0xB5 and 0x138 >> 4 = 0x13, giving 0xB513.
    return (u16)((((u16)(y - 0x10) >> 4) + 0xB0) << 8 | (u8)((u16)(x - 8) >> 4));
}

// One row of the table: the state before the step, then the state expected after it. Rows are
// filled by position, so a new field must go in at the matching place in every row.
struct GroundCase {
    const char* name;
    u8 action;       // sA201
    u8 stand_only;   // sA26B
    u8 y;            // player Y low byte
    u8 block;        // under both feet
    u8 frame;        // hFF97
    u8 pos;          // sA200
    u8 was_on_ground;
    u8 hazard, hit, buttons;
    // results
    u8 action_after, on_ground, standing8, y_after;
    u16 x_after;
    u8 facing, follow_right, follow_left;
    bool hazard_checked;
    // Kept last with a default, so only the rows that cross a 256-pixel boundary need to give it.
    u16 x = 0x0134; // player X before
};

TEST(GroundStep, Cases)
{
    Hooks hooks;
    const u16 x = 0x0134;
    // Rows come in pairs around each limit. At sA200 = 0x80 both conveyors ask the camera to
    // follow; at 0x7F the right one does not, and at 0x81 the left one does not. Leaving the
    // ground changes the action to 0x1C only outside the window and only if the player was on the
    // ground before.
    const GroundCase cases[] = {
        {"busy action state", 0x19, 0, 0x34, 0x10, 0, 0x80, 0xAA, 0, 0, 0, 0x19, 0xAA, 0xEE, 0x34, x, 0, 0, 0, false},
        {"stands only", 0x10, 1, 0x34, 0x50, 0, 0x80, 0, 0, 0, 0, 0x10, 0xFF, 0, 0x34, x, 0, 0, 0, false},
        {"falls off inside the window", 0x10, 0, 0x34, 0x50, 0, 0x80, 0xFF, 0, 0, 0, 0x10, 0, 0xEE, 0x34, x, 0, 0, 0, false},
        {"falls off outside the window", 0x10, 0, 0x34, 0x50, 0, 0x40, 0xFF, 0, 0, 0, 0x1C, 0, 0xEE, 0x34, x, 0, 0, 0, false},
        {"at 0xC0 too", 0x10, 0, 0x34, 0x50, 0, 0xC0, 0xFF, 0, 0, 0, 0x1C, 0, 0xEE, 0x34, x, 0, 0, 0, false},
        // The window is 0x48-0xBF.
        {"at 0x47, below the window", 0x10, 0, 0x34, 0x50, 0, 0x47, 0xFF, 0, 0, 0, 0x1C, 0, 0xEE, 0x34, x, 0, 0, 0, false},
        {"at 0x48, the window's first", 0x10, 0, 0x34, 0x50, 0, 0x48, 0xFF, 0, 0, 0, 0x10, 0, 0xEE, 0x34, x, 0, 0, 0, false},
        {"at 0xBF, the window's last", 0x10, 0, 0x34, 0x50, 0, 0xBF, 0xFF, 0, 0, 0, 0x10, 0, 0xEE, 0x34, x, 0, 0, 0, false},
        {"was in the air", 0x10, 0, 0x34, 0x50, 0, 0x40, 0x00, 0, 0, 0, 0x10, 0, 0xEE, 0x34, x, 0, 0, 0, false},
        {"solid ground", 0x10, 0, 0x34, 0x10, 1, 0x80, 0, 0, 0, 0, 0x10, 0xFF, 0, 0x34, x, 0, 0, 0, false},
        {"block 8", 0x10, 0, 0x34, 0x08, 1, 0x80, 0, 0, 0, 0, 0x10, 0xFF, 1, 0x34, x, 0, 0, 0, false},
        {"block 9", 0x10, 0, 0x34, 0x09, 1, 0x80, 0, 0, 0, 0, 0x10, 0xFF, 1, 0x34, x, 0, 0, 0, false},
        {"settles one pixel", 0x10, 0, 0x36, 0x10, 1, 0x80, 0, 0, 0, 0, 0x10, 0xFF, 0, 0x35, x, 0, 0, 0, false},
        {"conveyor right, odd frame", 0x10, 0, 0x34, 0x04, 1, 0x80, 0, 0, 0, 0, 0x10, 0xFF, 0, 0x34, (u16)(x + 1), 1, 1, 0, false},
        {"conveyor right, no follow", 0x10, 0, 0x34, 0x04, 3, 0x7F, 0, 0, 0, 0, 0x10, 0xFF, 0, 0x34, (u16)(x + 1), 1, 0, 0, false},
        {"conveyor left", 0x10, 0, 0x34, 0x05, 1, 0x80, 0, 0, 0, 0, 0x10, 0xFF, 0, 0x34, (u16)(x - 1), 0xFF, 0, 1, false},
        {"conveyor right into X's high byte", 0x10, 0, 0x34, 0x04, 1, 0x80, 0, 0, 0, 0, 0x10, 0xFF, 0, 0x34, 0x0200, 1, 1, 0,
         false, 0x01FF},
        {"conveyor left out of X's high byte", 0x10, 0, 0x34, 0x05, 1, 0x80, 0, 0, 0, 0, 0x10, 0xFF, 0, 0x34, 0x01FF, 0xFF, 0,
         1, false, 0x0200},
        {"conveyor left, no follow", 0x10, 0, 0x34, 0x05, 1, 0x81, 0, 0, 0, 0, 0x10, 0xFF, 0, 0x34, (u16)(x - 1), 0xFF, 0, 0, false},
        {"conveyor, even frame", 0x10, 0, 0x34, 0x05, 2, 0x80, 0, 0, 0, 0, 0x10, 0xFF, 0, 0x34, x, 0, 0, 0, false},
        {"hazard, no hit", 0x10, 0, 0x34, 0x10, 0, 0x80, 0, 1, 0, 0, 0x10, 0xFF, 0, 0x34, x, 0, 0, 0, true},
        {"hit", 0x10, 0, 0x34, 0x10, 0, 0x80, 0x77, 1, 1, 0, 0x30, 0x77, 0xEE, 0x34, x, 0, 0, 0, true},
        {"hit with A held", 0x10, 0, 0x34, 0x10, 0, 0x80, 0x77, 1, 1, 1, 0x4B, 0, 0xEE, 0x34, x, 0, 0, 0, true},
    };
    RigCart cart = ground_cartridge();
    for (const GroundCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_poke(m, sA201, c.action);
            rig_poke(m, sA26B, c.stand_only);
            rig_poke16(m, hFFC0, c.y);
            rig_poke16(m, hFFC2, c.x);
            // The feet are 0x2C below the player's Y, at X + 0x0C and X + 0x14. With X = 0x0134
            // they fall in neighbouring columns, 0x13 and 0x14, so both cells need the block.
            const u16 fy = (u16)(c.y + 0x2C);
            rig_poke(m, map_addr(fy, (u16)(c.x + 0x0C)), c.block);
            rig_poke(m, map_addr(fy, (u16)(c.x + 0x14)), c.block);
            rig_poke(m, hFF97, c.frame);
            rig_poke(m, hFF80, c.buttons);
            rig_poke(m, sA200, c.pos);
            rig_poke(m, sA214, c.was_on_ground);
            rig_poke(m, sA268, c.hazard);
            rig_poke(m, kHitFlag, c.hit);
            // 0xEE is a marker: a row that expects 0xEE in standing8 states that the step leaves
            // sA221 unwritten.
            rig_poke(m, sA221, 0xEE);
            rig_poke(m, sA283, 0);
            rig_poke(m, sA2DE, 0x55);
        }, kGroundStep);
        EXPECT_EQ(rig_peek(ctx, sA201), c.action_after);
        EXPECT_EQ(rig_peek(ctx, sA214), c.on_ground);
        EXPECT_EQ(rig_peek(ctx, sA221), c.standing8);
        EXPECT_EQ(rig_peek(ctx, hFFC0), c.y_after);
        // Compared as 16 bits because a conveyor must carry between the bytes: 0x01FF + 1 is
        // 0x0200, and 0x0200 - 1 is 0x01FF.
        EXPECT_EQ(rig_peek16(ctx, hFFC2), c.x_after);
        EXPECT_EQ(rig_peek(ctx, sA28A), c.facing);
        EXPECT_EQ(rig_peek(ctx, sA235), c.follow_right);
        EXPECT_EQ(rig_peek(ctx, sA236), c.follow_left);
        // The step clears sA2DE in every row but the busy one, where the 0x55 poked above
        // survives.
        EXPECT_EQ(rig_peek(ctx, sA2DE), c.action == 0x19 ? 0x55 : 0x00);
        // The whole call list is compared, so a row also fails if the ground step reaches the
        // watched walk step.
        EXPECT_EQ(rig_call_addrs(ctx), c.hazard_checked ? std::vector<u16>{kHazard} : std::vector<u16>{});
        if (c.hit) {
            EXPECT_EQ(rig_peek(ctx, sA215), 0xFF);
        }
        gb_context_destroy(ctx);
    }
}

TEST(GroundStep, SettlesOnePixelPerFrameUntilAligned)
{
    Hooks hooks;
    RigCart cart = ground_cartridge();
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) {
        rig_poke(m, sA201, 0x10);
        rig_poke16(m, hFFC0, 0x0138);
        rig_poke16(m, hFFC2, 0x0134);
        // All five foot rows give the same cell, 0xC513, because (y - 0x10) >> 4 is 0x15 from
        // 0x0160 to 0x0164. The block therefore stays under the left foot while the player rises.
        for (u16 y = 0x0160; y <= 0x0164; y++) {
            rig_poke(m, map_addr(y, 0x0140), 0x10);
        }
        rig_poke(m, sA283, 0x01);
    });
    std::vector<u8> ys;
    // The same machine is reused, so each call starts from the Y the previous one left.
    for (int frame = 0; frame < 6; frame++) {
        ASSERT_TRUE(rig_call(ctx, kGroundStep).returned);
        ys.push_back(rig_peek(ctx, hFFC0));
    }
    // Settling stops at 0x35, where the feet are at 0x0161, one pixel into the block's row; the
    // later frames show that Y then holds.
    EXPECT_EQ(ys, (std::vector<u8>{0x37, 0x36, 0x35, 0x35, 0x35, 0x35}));
    gb_context_destroy(ctx);
}

TEST(PushStep, PushBecomesAFollowRequest)
{
    Hooks hooks;
    struct Case {
        u8 push, right, left;
    };
    // The requests of earlier routines (0x55) stay where the push does not go.
    const Case cases[] = {{0x03, 3, 0x55}, {0xFD, 0x55, 3}, {0x00, 0x55, 0x55}, {0x7F, 0x7F, 0x55}, {0x80, 0x55, 0x80}};
    RigCart cart = ground_cartridge();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "push " << (int)c.push);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            // The push is a signed byte and the request its size: 0xFD is -3 and gives 3 on the
            // left. 0x80 is -128, whose negation in eight bits is again 0x80.
            rig_poke(m, sA202, c.push);
            rig_poke(m, sA235, 0x55);
            rig_poke(m, sA236, 0x55);
        }, kPushStep);
        EXPECT_EQ(rig_peek(ctx, sA235), c.right);
        EXPECT_EQ(rig_peek(ctx, sA236), c.left);
        // The walk step is expected exactly once for every push, zero included.
        EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{kWalk});
        gb_context_destroy(ctx);
    }
}

} // namespace
