// The player's motion routines: the frame's contact reset, the push out of walls, the crouch flag,
// the jump start, the vertical motion on the velocity tables (which the test supplies), the speed
// decay, the animation counter and the free movement.
#include <gtest/gtest.h>

#include <string>

#include "runtime/gb_ops.h"
#include "tests/game/bank00/player_rig.h"

namespace {

// Each test writes a machine state into memory, calls one routine of the game's bank 00 at the
// address named here, and compares memory, and at times registers, with worked-out results. Plain
// value checks go through rig_run_cases as lists of inputs and expected outputs; cases that need a
// map or computed addresses build their state in a lambda for rig_call_modes and read the returned
// context. Most seeds are odd values such as 0x33, 0x55 or 0x77, so a cell left alone can be told
// from one that was written. The tests share no state: each loads its own cartridge, and the
// velocity tests overwrite tables in theirs before the call.
constexpr u16 kReset = 0x13FE, kWallPush = 0x1413, kCrouch = 0x14A6, kJumpStart = 0x160A, kSecondJump = 0x16AF,
              kVertical = 0x14FA, kDecay = 0x16CC, kAnimation = 0x14D5, kAnimationStep = 0x14E3, kFreeMove = 0x1382;
// Button bits as they appear in the bytes at 0xFF80 (held) and 0xFF81 (newly pressed). They
// combine by or, so 0x7F means everything but Down.
constexpr u8 kA = 0x01, kB = 0x02, kRight = 0x10, kLeft = 0x20, kUp = 0x40, kDown = 0x80;

// The pipe code at 0xA221 survives the reset from 0x10 up and is cleared below that: 0x0F becomes
// 0, 0x10 stays 0x10. The other three cells are cleared whatever the code is.
TEST(PlayerMotion, FrameReset)
{
    RigCart cart = rig_game_cart();
    std::vector<RigCase> cases;
    std::vector<std::string> names;
    const u8 codes[] = {0x00, 0x03, 0x0F, 0x10, 0x40, 0xFF};
    // Room for the whole list is reserved first because the loop takes c_str() pointers into these
    // strings. Growing the vector would move the strings and leave the earlier pointers dangling.
    names.reserve(std::size(codes));
    for (u8 code : codes) {
        names.push_back("pipe code " + std::to_string(code));
        cases.push_back({names.back().c_str(),
                         kReset,
                         {{sA221, code}, {sA202, 0x55}, {sA218, 0x55}, {sA283, 0x55}},
                         {{sA221, (u16)(code < 0x10 ? 0 : code)}, {sA202, 0}, {sA218, 0}, {sA283, 0}}});
    }
    rig_run_cases(cart, cases);
}

// ---- walls ------------------------------------------------------------------------------------------------

struct WallCase {
    const char* name;
    u16 x;
    u8 left, right; // blocks at the left and right probes' middle height (0x40: open)
    // A nonzero scrolls together with a screen_x at the left edge is what can turn a right wall
    // into a crush; with scrolls at 0, screen_x has no effect in these cases.
    u8 scrolls, screen_x;
    u16 x_after;
    // push is a signed byte, 1 for right and 0xFF for left. contact is 0xFF for either wall, and
    // pipe becomes 3 for the side pipe blocks 0x0D on the left and 0x0C on the right.
    u8 push, contact, pipe;
    // Expected when a wall pushes left while the screen position is 0x11 in a scrolling level; at
    // 0x12 the same wall only pushes. A left wall at 0x08 does not crush.
    bool crushed;
};

// The left probe is looked at first and ends the search, so walls on both sides move the player
// right by one pixel. Blocks up to 0x37 count as walls in these cases and 0x38 does not.
TEST(PlayerMotion, WallPush)
{
    RigCart cart = rig_game_cart();
    const WallCase cases[] = {
        {"no wall", 0x0128, 0x40, 0x40, 0, 0x50, 0x0128, 0, 0, 0, false},
        {"left wall: one pixel right", 0x0128, 0x10, 0x40, 0, 0x50, 0x0129, 1, 0xFF, 0, false},
        {"left wall of a side pipe", 0x0128, 0x0D, 0x40, 0, 0x50, 0x0129, 1, 0xFF, 3, false},
        // At X = 0x00FF both probes look at one column: a left wall, which wins.
        {"left wall across a page", 0x00FF, 0x10, 0x10, 0, 0x50, 0x0100, 1, 0xFF, 0, false},
        {"right wall: one pixel left", 0x0128, 0x40, 0x37, 0, 0x50, 0x0127, 0xFF, 0xFF, 0, false},
        {"right wall of a side pipe", 0x0128, 0x40, 0x0C, 0, 0x50, 0x0127, 0xFF, 0xFF, 3, false},
        {"walls on both sides: the left one wins", 0x0128, 0x10, 0x10, 0, 0x50, 0x0129, 1, 0xFF, 0, false},
        {"0x38 is no wall", 0x0128, 0x38, 0x38, 0, 0x50, 0x0128, 0, 0, 0, false},
        {"scrolling level, right wall at the screen's left edge", 0x0128, 0x40, 0x10, 1, 0x11, 0x0127, 0xFF, 0xFF, 0,
         true},
        {"scrolling level, right wall further in", 0x0128, 0x40, 0x10, 1, 0x12, 0x0127, 0xFF, 0xFF, 0, false},
        {"scrolling level, left wall at the edge", 0x0128, 0x10, 0x40, 1, 0x08, 0x0129, 1, 0xFF, 0, false},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.name);
        const u16 y = 0x0140;
        // The setup lambda runs before the routine and the returned context holds the state after
        // it. The loop owns that context and must destroy it once the checks are done.
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                fill_map(m, 0x40);
                rig_poke(m, probe_block(y + 0x20, (u16)(c.x + 0x0B)), c.left);
                // Written after the left block, so it wins if both probes fall on one map cell.
                // The case at X = 0x00FF therefore gives both sides the same block, or its left
                // wall would be overwritten.
                rig_poke(m, probe_block(y + 0x20, (u16)(c.x + 0x14)), c.right);
                rig_poke16(m, hFFC0, y);
                rig_poke16(m, hFFC2, c.x);
                rig_poke(m, sA216, 0);
                rig_poke(m, sA2C8, c.scrolls);
                rig_poke(m, sA23C, c.screen_x);
                // This and the next two seeds differ from the crush results 0x80, 0x0F and 0, so
                // the checks below tell a crush from an ordinary push.
                rig_poke(m, sA224, 0x0F);
                rig_poke(m, sA460, 0x33);
                rig_poke(m, sA53F, 1);
            },
            kWallPush);
        EXPECT_EQ(rig_peek16(ctx, hFFC2), c.x_after);
        EXPECT_EQ(rig_peek(ctx, sA202), c.push);
        EXPECT_EQ(rig_peek(ctx, sA218), c.contact);
        EXPECT_EQ(rig_peek(ctx, sA221), c.pipe);
        EXPECT_EQ(rig_peek(ctx, sA224), c.crushed ? 0x80 : 0x0F);
        EXPECT_EQ(rig_peek(ctx, sA460), c.crushed ? 0x0F : 0x33);
        EXPECT_EQ(rig_peek(ctx, sA53F), c.crushed ? 0 : 1);
        gb_context_destroy(ctx);
    }
}

// The flag at 0xA291 starts at 0x55 and must end as 0xFF or 0, which shows that the routine writes
// it on both paths. Crouching needs Down held, ground contact in 0xA214 and 0xA24F at 0; each
// later case breaks one of these.
TEST(PlayerMotion, CrouchFlag)
{
    RigCart cart = rig_game_cart();
    // A push pending for the push step that follows in the frame: the crouch flag leaves it alone.
    const std::vector<RigVal> common = {{sA291, 0x55}, {sA24F, 0}, {hFF80, kDown}, {sA214, 0xFF}, {sA202, 3}, {sA235, 0}};
    rig_run_cases(cart, {
                            {"Down on the ground", kCrouch, common, {{sA291, 0xFF}, {sA235, 0}}},
                            {"Down in the air", kCrouch, with(common, {{sA214, 0}}), {{sA291, 0}}},
                            {"no Down", kCrouch, with(common, {{hFF80, 0x7F}}), {{sA291, 0}}},
                            {"while walked", kCrouch, with(common, {{sA24F, 1}}), {{sA291, 0}}},
                        });
}

// ---- the jump start ---------------------------------------------------------------------------------------

const std::vector<RigVal> kJumpCommon = {{sA2B3, 0},    {sA214, 0xFF}, {sA26D, 0},    {sA216, 1},    {hFF80, 0},
                                         {hFF81, kA},   {sA24F, 0},    {sA287, 0},    {sA200, 0x80}, {sA215, 0x77},
                                         {sA284, 0x77}, {sA286, 0},    {sA460, 0x33}, {sA201, 0x10}};

// Builds a case where the jump starts. Besides the given counter and sound it expects the jump
// flag 0xA215 at 0xFF, the ground flag 0xA214 at 0, 0xA286 at 1 and 0xA284 cleared; the common
// state holds other values for these unless a case overrides the ground flag.
RigCase jump(const char* name, const std::vector<RigVal>& own, u8 counter, u8 sound)
{
    return RigCase{name,
                   kJumpStart,
                   with(kJumpCommon, own),
                   {{sA201, counter}, {sA460, sound}, {sA286, 1}, {sA215, 0xFF}, {sA214, 0}, {sA284, 0}}};
}

// Builds a case where nothing starts: counter, sound, 0xA286 and 0xA284 keep their seeds. Only the
// jump flag varies, either left at 0x77 by an early exit or dropped to 0. The ground flag is not
// checked because the cases set it differently.
RigCase no_jump(const char* name, const std::vector<RigVal>& own, u8 jump_flag)
{
    return RigCase{name,
                   kJumpStart,
                   with(kJumpCommon, own),
                   {{sA201, 0x10}, {sA460, 0x33}, {sA286, 0}, {sA215, jump_flag}, {sA284, 0x77}}};
}

// Speeds 0x48 to 0xBF give the low jump, counter 0x30; a speed outside that band, Up or form 2
// gives 0x4B, and the movement mode gives 0x48. For the sound, ability bits 0 and 3 come before
// the movement mode: 0x01 with the mode on plays 0x12, not 3. Down silences the jump except in
// form 2. Screen shake and being in the air without the mode leave before the jump flag is
// touched, hence 0x77 there.
TEST(PlayerMotion, JumpStart)
{
    RigCart cart = rig_game_cart();
    rig_run_cases(
        cart, {
                  jump("at walking speed without Up: the low jump", {}, 0x30, 0x01),
                  jump("Up held: the full jump", {{hFF80, kUp}}, 0x4B, 0x01),
                  jump("speed 0x48", {{sA200, 0x48}}, 0x30, 0x01),
                  jump("speed 0x47", {{sA200, 0x47}}, 0x4B, 0x01),
                  jump("speed 0xBF", {{sA200, 0xBF}}, 0x30, 0x01),
                  jump("speed 0xC0", {{sA200, 0xC0}}, 0x4B, 0x01),
                  jump("form 2 jumps while A is held, always full", {{sA216, 2}, {hFF80, kA}, {hFF81, 0}}, 0x4B, 0x01),
                  jump("movement mode in the air", {{sA214, 0}, {sA26D, 0xFF}}, 0x48, 0x03),
                  jump("movement mode on the ground", {{sA26D, 0xFF}}, 0x48, 0x03),
                  jump("region ability: sound 3", {{sA287, 0x02}}, 0x30, 0x03),
                  jump("another ability: sound 0x12", {{sA287, 0x01}, {sA26D, 0xFF}}, 0x48, 0x12),
                  jump("ability bit 3: sound 0x12", {{sA287, 0x08}, {sA26D, 0xFF}}, 0x48, 0x12),
                  jump("high ability bits only: the plain sound", {{sA287, 0x50}}, 0x30, 0x01),
                  jump("Down held: silent", {{hFF80, kDown}, {sA287, 0x02}}, 0x30, 0x00),
                  jump("form 2 with Down: the sound stays", {{sA216, 2}, {hFF80, kA | kDown}}, 0x4B, 0x01),
                  no_jump("screen shake", {{sA2B3, 1}}, 0x77),
                  no_jump("standing without a press: the jump flag drops", {{hFF81, 0}}, 0),
                  no_jump("in the air without the movement mode", {{sA214, 0}}, 0x77),
                  no_jump("form 2 needs A held", {{sA216, 2}}, 0),
                  no_jump("other forms need a new press", {{hFF80, kA}, {hFF81, 0}}, 0),
                  no_jump("while walked", {{sA24F, 1}}, 0),
              });
}

// The second jump uses the same speed band as the first: inside it the counter is 0x26, while
// 0x47, 0xC0 or form 2 give 0x28.
TEST(PlayerMotion, SecondJumpCounter)
{
    RigCart cart = rig_game_cart();
    rig_run_cases(cart, {
                            {"walking speed", kSecondJump, {{sA216, 1}, {sA200, 0x80}}, {{sA201, 0x26}}},
                            {"form 2", kSecondJump, {{sA216, 2}, {sA200, 0x80}}, {{sA201, 0x28}}},
                            {"slow", kSecondJump, {{sA216, 0}, {sA200, 0x47}}, {{sA201, 0x28}}},
                            {"fast", kSecondJump, {{sA216, 0}, {sA200, 0xC0}}, {{sA201, 0x28}}},
                        });
}

// ---- the vertical motion ----------------------------------------------------------------------------------

// Velocity tables of bank 01: each byte is a step that names the table (high nibble) and the
// index's low three bits, so the player's move tells which byte was read (bytes below 0xF0 move
// the player down by their value).
RigCart velocity_cartridge()
{
    RigCart cart = rig_game_cart();
    // The first three tables lie back to back, 0x4C bytes apart, and so do the three of the colour
    // variant. A length of 0x4C covers indices 0 to 0x4B, and 0x4B is also the highest counter the
    // jump start sets.
    const u16 bases[6] = {0x4200, 0x424C, 0x4298, 0x44E4, 0x4530, 0x457C};
    for (int t = 0; t < 6; t++) {
        std::vector<u8> bytes(0x4C);
        for (u8 i = 0; i < 0x4C; i++)
            bytes[i] = (u8)(0x10 * (t + 2) + (i & 7));
        rig_table(&cart, 0x01, bases[t], bytes);
    }
    return cart;
}

// The move for the byte read: table t (0-5: normal, mode, region; the same for the variant),
// index i.
u16 step_of(int t, u8 i) { return (u16)(0x10 * (t + 2) + (i & 7)); }

// One call of the vertical motion. The counter after the call is also the table index, so
// counter_after serves both as an expected value and as the key to the expected move.
struct VerticalCase {
    const char* name;
    u8 counter, regions, mode, variant, buttons, late_release, pause;
    u8 counter_after;
    // Tables 0 to 2 are the normal set and 3 to 5 the variant's.
    int table; // -1: no move
    u8 pause_after;
};

// The pause is tested first, and only without a region bit. Then a counter above 0x21 is cut to
// 0x21 if A is up and 0xA2DE is 0, and the count goes down by one, stopping at 0. From 0x40
// without A this gives 0x21, then 0x20; table 0 holds 0x20 there, so Y goes from 0x0180 to 0x01A0.
// A count that lands on 0x30 goes on to 0x18, or to 0x2F in a region.
TEST(PlayerMotion, VerticalMotionFollowsTheTables)
{
    RigCart cart = velocity_cartridge();
    const VerticalCase cases[] = {
        {"falling", 0x10, 0, 0, 0, 0, 0, 0, 0x0F, 0, 0},
        {"held at index 0", 0x00, 0, 0, 0, 0, 0, 0, 0x00, 0, 0},
        {"A let go early: cut to 0x21, then counted", 0x40, 0, 0, 0, 0, 0, 0, 0x20, 0, 0},
        {"at 0x21 exactly", 0x21, 0, 0, 0, 0, 0, 0, 0x20, 0, 0},
        {"A held: no cut", 0x40, 0, 0, 0, kA, 0, 0, 0x3F, 0, 0},
        {"0xA2DE keeps the jump", 0x40, 0, 0, 0, 0, 1, 0, 0x3F, 0, 0},
        {"the leap from 0x30 to 0x18", 0x31, 0, 0, 0, kA, 0, 0, 0x18, 0, 0},
        {"in a region 0x31 goes to 0x2F", 0x31, 0x02, 0, 0, kA, 0, 0, 0x2F, 2, 0},
        {"any region bit takes the third table", 0x31, 0x10, 0, 0, kA, 0, 0, 0x2F, 2, 0},
        {"movement mode: the second table", 0x10, 0, 0xFF, 0, 0, 0, 0, 0x0F, 1, 0},
        {"region before mode", 0x10, 0x01, 0xFF, 0, 0, 0, 0, 0x0F, 2, 0},
        {"colour variant: the second set", 0x10, 0, 0, 1, 0, 0, 0, 0x0F, 3, 0},
        {"variant 2 as 1", 0x10, 0, 0xFF, 2, 0, 0, 0, 0x0F, 4, 0},
        {"variant, region", 0x10, 0x04, 0, 1, 0, 0, 0, 0x0F, 5, 0},
        {"a pause only counts down", 0x10, 0, 0, 0, 0, 0, 3, 0x10, -1, 2},
        {"no pause in a region", 0x10, 0x02, 0, 0, 0, 0, 3, 0x0F, 2, 3},
    };
    for (const VerticalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const u16 y = 0x0180;
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                fill_map(m, 0x40);
                // The tables sit in bank 01, so the routine has to switch banks to read them.
                // Starting from bank 5 makes a missing restore visible.
                rig_select_bank(m, 0x05);
                rig_poke16(m, hFFC0, y);
                rig_poke16(m, hFFC2, 0x0100);
                rig_poke(m, sA214, 0);
                rig_poke(m, sA201, c.counter);
                rig_poke(m, sA287, c.regions);
                rig_poke(m, sA26D, c.mode);
                rig_poke(m, hFFF6, c.variant);
                rig_poke(m, hFF80, c.buttons);
                rig_poke(m, sA2DE, c.late_release);
                rig_poke(m, sA24D, c.pause);
                // A head bump would overwrite this cell with 0 or 2, so finding 0x33 afterwards
                // shows that the bump path did not run.
                rig_poke(m, sA221, 0x33);
            },
            kVertical);
        EXPECT_EQ(rig_peek(ctx, sA201), c.counter_after);
        EXPECT_EQ(rig_peek16(ctx, hFFC0), c.table < 0 ? y : (u16)(y + step_of(c.table, c.counter_after)));
        EXPECT_EQ(rig_peek(ctx, sA24D), c.pause_after);
        // The paused case returns before the height is saved, so these checks apply only when a
        // table was read.
        if (c.table >= 0) {
            EXPECT_EQ(rig_peek16(ctx, sA229), y) << "the height before the move";
            EXPECT_EQ(ctx->rom_bank, 0x05) << "the caller's bank again";
            EXPECT_EQ(rig_peek(ctx, sA221), 0x33) << "no head bump";
        }
        gb_context_destroy(ctx);
    }
}

// RIG_WORD marks an address whose value is 16 bits wide. The seed 0x7777 at 0xA229 must survive,
// which shows that the routine leaves before it even saves the old height.
TEST(PlayerMotion, VerticalMotionOnTheGroundDoesNothing)
{
    RigCart cart = velocity_cartridge();
    rig_run_cases(cart, {{"standing",
                          kVertical,
                          {{sA214, 0xFF}, {sA201, 0x10}, {RIG_WORD | hFFC0, 0x0180}, {RIG_WORD | sA229, 0x7777}},
                          {{sA201, 0x10}, {RIG_WORD | hFFC0, 0x0180}, {RIG_WORD | sA229, 0x7777}}}});
}

// The table byte, biased by 0x10 in 8 bits and the bias taken off in 16 bits: 0x00-0xEF move the
// player down by their value, 0xF0-0xFF up by 0x10 to 1.
TEST(PlayerMotion, TableByteBias)
{
    struct Case {
        u8 byte;
        u16 y, y_after;
    };
    // For 0xEF the biased byte is 0xFF, and 0x0180 + 0xFF - 0x10 is 0x026F. For 0xF0 the sum wraps
    // to 0x00, so 0x0105 becomes 0x00F5. The last case wraps below zero to 0xFFF8: at this low
    // counter the result is not held at 0.
    const Case cases[] = {{0x00, 0x0180, 0x0180}, {0x05, 0x01FE, 0x0203}, {0xEF, 0x0180, 0x026F},
                          {0xF0, 0x0105, 0x00F5}, {0xFF, 0x0100, 0x00FF}, {0xF8, 0x0000, 0xFFF8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        RigCart cart = rig_game_cart();
        std::vector<u8> table(0x4C, 0x77);
        // The counter starts at 0x10 and is lowered before the read, so index 0x0F is the byte
        // used. The 0x77 around it would give a different move if a neighbour were read.
        table[0x0F] = c.byte;
        rig_table(&cart, 0x01, 0x4200, table);
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                rig_poke16(m, hFFC0, c.y);
                rig_poke(m, sA214, 0);
                rig_poke(m, sA201, 0x10);
            },
            kVertical);
        EXPECT_EQ(rig_peek16(ctx, hFFC0), c.y_after);
        gb_context_destroy(ctx);
    }
}

// reacted is the value expected at 0xA220, 0xFF when the struck block has a reaction. The sound
// 0x33 is the seed and means that no bump sound was played.
struct BumpCase {
    const char* name;
    u8 head_block, regions, mode;
    u8 sound, pipe, reacted;
};

// Rising into a solid block: back to the height before the move, the counter at 0x18, the struck
// block's reaction, and an up-pipe noted.
TEST(PlayerMotion, HeadBump)
{
    // The steps in these tables move the player down, yet the bump still happens, so the routine
    // does not take the sign of the step as the test for rising. The head block must be placed
    // below the start height to match: with table 0 and index 0x3F the step is 0x27, and the head
    // probe lies at 0x0180 + 0x27 + 0x1C = 0x01C3. The mode and ability cases read other tables,
    // so the block is set at the heights for tables 0, 1 and 2.
    RigCart cart = velocity_cartridge();
    const BumpCase cases[] = {
        {"a wall block", 0x20, 0, 0, 0x02, 0, 0},
        {"an up-pipe block 0x0A", 0x0A, 0, 0, 0x02, 2, 0},
        {"an up-pipe block 0x0B", 0x0B, 0, 0, 0x02, 2, 0},
        {"a struck block 2 reacts", 0x02, 0, 0, 0x02, 0, 0xFF},
        {"no bump sound with a low ability bit", 0x20, 0x01, 0, 0x33, 0, 0},
        {"no bump sound with ability bit 3", 0x20, 0x08, 0, 0x33, 0, 0},
        {"no bump sound in the movement mode", 0x20, 0, 0xFF, 0x33, 0, 0},
        {"a high ability bit keeps the sound", 0x20, 0x80, 0, 0x02, 0, 0},
        {"bit 4 keeps the sound too", 0x20, 0x10, 0, 0x02, 0, 0},
    };
    for (const BumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        const u16 y = 0x0180, x = 0x0100;
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                fill_map(m, 0x40);
                rig_poke16(m, hFFC0, y);
                rig_poke16(m, hFFC2, x);
                rig_poke(m, sA216, 0);
                rig_poke(m, sA214, 0);
                rig_poke(m, sA201, 0x40);
                rig_poke(m, hFF80, kA);
                rig_poke(m, sA287, c.regions);
                rig_poke(m, sA26D, c.mode);
                // Nonzero so that the clearing by the bump shows; the pipe code seeded with 3
                // below does the same for 0xA221, which must end as 0 or 2.
                rig_poke(m, sA2B2, 5);
                rig_poke(m, sA460, 0x33);
                rig_poke(m, sA221, 3);
                // the small head after the move (rising 0x10 + 7 from the first table, more elsewhere)
                for (int t = 0; t < 3; t++)
                    rig_poke(m, probe_block((u16)(y + step_of(t, 0x3F) + 0x1C), x + 0x10), c.head_block);
            },
            kVertical);
        EXPECT_EQ(rig_peek16(ctx, hFFC0), y);
        EXPECT_EQ(rig_peek(ctx, sA201), 0x18);
        EXPECT_EQ(rig_peek(ctx, sA2B2), 0);
        EXPECT_EQ(rig_peek(ctx, sA221), c.pipe);
        EXPECT_EQ(rig_peek(ctx, sA220), c.reacted);
        EXPECT_EQ(rig_peek(ctx, sA460), c.reacted ? 0x02 : c.sound);
        gb_context_destroy(ctx);
    }
}

// Rising above the map's top without a bump ends at Y = 0x0000.
TEST(PlayerMotion, AboveTheTopEndsAtZero)
{
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x01, 0x4200, std::vector<u8>(0x4C, 0xF0)); // every step -0x10
    // Starting at 0x0004 and 0x000F the step of -0x10 passes below zero and the result is held at
    // 0. From 0x0010 it lands on 0 exactly, the limit where no holding is needed.
    for (u16 y : {0x0004, 0x000F, 0x0010}) {
        SCOPED_TRACE(y);
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                fill_map(m, 0x40);
                for (u16 a = sAF00; a < sB000; a++)
                    rig_poke(m, a, 0x40); // the row "above" the map that the head test reads
                rig_poke16(m, hFFC0, y);
                rig_poke16(m, hFFC2, 0x0100);
                rig_poke(m, sA216, 1);
                rig_poke(m, sA214, 0);
                rig_poke(m, sA201, 0x40);
                rig_poke(m, hFF80, kA);
            },
            kVertical);
        EXPECT_EQ(rig_peek16(ctx, hFFC0), y >= 0x0010 ? y - 0x10 : 0x0000);
        gb_context_destroy(ctx);
    }
}

// ---- the speed decay --------------------------------------------------------------------------------------

const std::vector<RigVal> kDecayCommon = {{sA269, 0}, {sA560, 3}, {hFFF6, 0},   {sA214, 0xFF},
                                          {sA26D, 0}, {sA287, 0}, {sA200, 0x70}};

RigCase decay(const char* name, const std::vector<RigVal>& own, u8 after)
{
    return RigCase{name, kDecay, with(kDecayCommon, own), {{sA200, after}}};
}

// Rest is 0x80 and the step comes from 0xA560. From above, 0x83 snaps to rest while 0x84 steps to
// 0x81; from below there is no snap, so 0x7F goes past rest to 0x82. In the air the decay runs
// only in the movement mode or with ability bit 1, which is why 0xFD, the other seven bits, leaves
// the speed alone.
TEST(PlayerMotion, SpeedDecay)
{
    RigCart cart = rig_game_cart();
    rig_run_cases(cart, {
                            decay("toward rest from below", {}, 0x73),
                            decay("toward rest from above", {{sA200, 0x90}}, 0x8D),
                            decay("0x83 snaps to rest", {{sA200, 0x83}}, 0x80),
                            decay("0x80 stays", {{sA200, 0x80}}, 0x80),
                            decay("0x84 takes a step", {{sA200, 0x84}}, 0x81),
                            decay("0x7F takes a step", {{sA200, 0x7F}}, 0x82),
                            decay("a large step passes rest", {{sA560, 0x20}}, 0x90),
                            decay("step 0 holds", {{sA560, 0}, {sA200, 0x90}}, 0x90),
                            decay("0xFF: the default 4", {{sA560, 0xFF}, {sA200, 0x90}}, 0x8C),
                            decay("0xFF in the colour variant: 3", {{sA560, 0xFF}, {hFFF6, 1}, {sA200, 0x90}}, 0x8D),
                            decay("no decay in the air", {{sA214, 0}}, 0x70),
                            decay("in the air in the movement mode", {{sA214, 0}, {sA26D, 0xFF}}, 0x73),
                            decay("in the air in a region", {{sA214, 0}, {sA287, 0x02}}, 0x73),
                            decay("in the air, other ability bits", {{sA214, 0}, {sA287, 0xFD}}, 0x70),
                        });
}

// ---- the animation counter --------------------------------------------------------------------------------

TEST(PlayerMotion, AnimationCounter)
{
    RigCart cart = rig_game_cart();
    const std::vector<RigVal> common = {{sA287, 0}, {sA24F, 0}, {hFF80, 0}, {sA222, 3}};
    // The first entry chooses the step itself, two with B held and no ability bit, otherwise one.
    // The second takes it from register B, given here through RIG_B. In both, a nonzero 0xA24F
    // forces a step of one.
    auto step = [&](const char* name, u16 entry, const std::vector<RigVal>& own, u8 after) {
        return RigCase{name, entry, with(common, own), {{sA222, after}}};
    };
    rig_run_cases(cart, {
                            step("walking: one", kAnimation, {}, 4),
                            step("B held: two", kAnimation, {{hFF80, kB}}, 5),
                            step("B held with an ability: one", kAnimation, {{hFF80, kB}, {sA287, 0x80}}, 4),
                            step("B held while walked: one", kAnimation, {{hFF80, kB}, {sA24F, 1}}, 4),
                            step("0x0B + 1 wraps", kAnimation, {{sA222, 0x0B}}, 0),
                            step("0x0A + 2 wraps", kAnimation, {{sA222, 0x0A}, {hFF80, kB}}, 0),
                            step("0x09 + 2", kAnimation, {{sA222, 0x09}, {hFF80, 0xFF}}, 0x0B),
                            step("a step of B", kAnimationStep, {{RIG_B, 3}}, 6),
                            step("a step of B to 0x0C wraps", kAnimationStep, {{RIG_B, 3}, {sA222, 9}}, 0),
                            step("a step of B while walked: one", kAnimationStep, {{RIG_B, 3}, {sA24F, 1}}, 4),
                        });
}

// ---- the free movement ------------------------------------------------------------------------------------

struct FreeCase {
    const char* name;
    u8 buttons;
    // The net move in pixels; opposite directions cancel here, though both amounts are still
    // recorded in the four fields that follow.
    int dy, dx;
    u8 right, left, up, down, facing;
};

// Each held direction moves by one pixel, or three with B, and records the amount in its own cell.
// Right is handled before left, so with both held the facing ends as 0xFF. Up and down leave the
// facing at its seed 0x55.
TEST(PlayerMotion, FreeMovement)
{
    RigCart cart = rig_game_cart();
    const FreeCase cases[] = {
        {"right", kRight, 0, 1, 1, 0, 0, 0, 1},
        {"right with B: three", kRight | kB, 0, 3, 3, 0, 0, 0, 1},
        {"left", kLeft, 0, -1, 0, 1, 0, 0, 0xFF},
        {"up and down with B", kUp | kDown | kB, 0, 0, 0, 0, 3, 3, 0x55},
        {"up", kUp, -1, 0, 0, 0, 1, 0, 0x55},
        {"down and right", kDown | kRight, 1, 1, 1, 0, 0, 1, 1},
        {"right and left: left faces last", kRight | kLeft, 0, 0, 1, 1, 0, 0, 0xFF},
        {"nothing", 0, 0, 0, 0, 0, 0, 0, 0x55},
    };
    for (const FreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One step up gives 0x00FF and one step left 0x01FF, so the borrow into the high byte is
        // tested on both axes.
        const u16 y = 0x0100, x = 0x0200; // pages cross both ways
        const u16 y_after = (u16)(y + c.dy), x_after = (u16)(x + c.dx);
        // Taken from the position after the move: the routine must look up the map there and
        // return with the block in A and its address in HL.
        const u16 block = probe_block(y_after, x_after);
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                rig_poke16(m, hFFC0, y);
                rig_poke16(m, hFFC2, x);
                rig_poke(m, hFF80, c.buttons);
                for (u16 a : {sA235, sA236, sA237, sA238})
                    rig_poke(m, a, 0);
                rig_poke(m, sA22B, 0x55);
                // A marker placed in this one cell, so reading 0x6A back in A and at 0xA20D shows
                // that the lookup used the new position, not the old one.
                rig_poke(m, block, 0x6A);
            },
            kFreeMove);
        EXPECT_EQ(rig_peek16(ctx, hFFC0), y_after);
        EXPECT_EQ(rig_peek16(ctx, hFFC2), x_after);
        EXPECT_EQ(rig_peek(ctx, sA235), c.right);
        EXPECT_EQ(rig_peek(ctx, sA236), c.left);
        EXPECT_EQ(rig_peek(ctx, sA237), c.up);
        EXPECT_EQ(rig_peek(ctx, sA238), c.down);
        EXPECT_EQ(rig_peek(ctx, sA22B), c.facing);
        EXPECT_EQ(rig_peek16(ctx, hFFB7), y_after);
        EXPECT_EQ(rig_peek16(ctx, hFFB9), x_after);
        EXPECT_EQ(ctx->a, 0x6A);
        EXPECT_EQ(rig_peek(ctx, sA20D), 0x6A);
        EXPECT_EQ(gb_hl(ctx), block);
        gb_context_destroy(ctx);
    }
}

} // namespace
