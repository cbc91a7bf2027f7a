// The player's input and motion in the in-level frame: the A button on the jump by ability bits,
// look up and down, the screen-entry script and the view clamp, the horizontal speed from the
// d-pad and the horizontal motion through the speed tables with its wall undo.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

// Entry addresses of the routines under test, one for each group of cases below; kNarrowSpeed is
// the variant that shares the speed test.
constexpr u16 kAction = 0x0FF2, kLook = 0x307D, kScreenScript = 0x0F0B, kClamp = 0x0FBF, kSpeed = 0x1701,
              kNarrowSpeed = 0x17DA, kMotion = 0x181C;

// ---- the A button ---------------------------------------------------------------------------------

// Ability bits, ground, A held / newly pressed, the jump counter, the boost timer and the pose.
struct ActionCase {
    const char* name;
    u8 ability, ground, held, pressed, counter, boost, pose;
    u8 counter_after, boost_after, pose_after, sound;
    // Goes to sA24F and comes last with a default, so only the row that needs it has to name it.
    u8 automatic = 0;
};

// In the air the default adds 2 to the counter and bit 0 adds 4. The limit is tested before the
// step, so 0x49 + 2 and 0x47 + 4 both end at 0x4B, while 0x4A and 0x48 take no step. Bit 1 reacts
// to new presses alone and restarts the counter at 0x34. Bit 3 steps by 2 while sA2B2 lasts:
// standing refills it to 0x32, letting go empties it, and holding A costs 1 per call even at the
// limit. With bits 0 and 1 together, bit 0 wins.
TEST(ActionButton, AbilityBitsOnTheJump)
{
    const ActionCase cases[] = {
        {"no ability", 0x00, 0, 1, 1, 0x20, 9, 0, 0x20, 9, 0, 0},
        {"walked automatically", 0x01, 0, 1, 1, 0x20, 9, 0, 0x20, 9, 0, 0, 1},
        {"default: standing", 0x04, 1, 1, 1, 0x20, 9, 0, 0x20, 9, 0, 0},
        {"default: A not held", 0x04, 0, 0, 0, 0x20, 9, 0, 0x20, 9, 0, 0},
        {"default: held in the air", 0x04, 0, 1, 0, 0x20, 9, 0, 0x22, 9, 0, 0},
        {"default: new press at the limit still sounds", 0x04, 0, 1, 1, 0x4A, 9, 0, 0x4A, 9, 0, 0x12},
        {"default: the last step reaches 0x4B", 0x04, 0, 1, 0, 0x49, 9, 0, 0x4B, 9, 0, 0},
        {"bit 0: four steps", 0x01, 0, 1, 0, 0x20, 9, 0, 0x24, 9, 0, 0},
        {"bits 0 and 1 act as bit 0", 0x03, 0, 1, 1, 0x20, 9, 0, 0x24, 9, 0, 0x12},
        {"bit 0: the last step reaches 0x4B", 0x01, 0, 1, 0, 0x47, 9, 0, 0x4B, 9, 0, 0},
        {"bit 0: no step from 0x48", 0x01, 0, 1, 0, 0x48, 9, 0, 0x48, 9, 0, 0},
        {"bit 0: standing", 0x01, 1, 1, 1, 0x20, 9, 0, 0x20, 9, 0, 0},
        {"bit 0: A not held", 0x01, 0, 0, 0, 0x20, 9, 0, 0x20, 9, 0, 0},
        {"bit 1: a press on the ground restarts the jump", 0x02, 1, 1, 1, 0x05, 9, 0, 0x34, 9, 8, 0x03},
        {"bit 1: a press in the air during the pose", 0x02, 0, 1, 1, 0x05, 9, 3, 0x34, 9, 3, 0},
        {"bit 1: held only", 0x02, 0, 1, 0, 0x05, 9, 0, 0x05, 9, 0, 0},
        {"bit 3: standing refills the boost", 0x08, 1, 1, 1, 0x20, 9, 0, 0x20, 0x32, 0, 0},
        {"bit 3: letting go empties it", 0x08, 0, 0, 0, 0x20, 9, 0, 0x20, 0, 0, 0},
        {"bit 3: no boost left", 0x08, 0, 1, 0, 0x20, 0, 0, 0x20, 0, 0, 0},
        {"bit 3: boost", 0x08, 0, 1, 1, 0x20, 5, 0, 0x22, 4, 0, 0},
        {"bit 3: the boost runs down at the limit", 0x08, 0, 1, 0, 0x4A, 5, 0, 0x4A, 4, 0, 0},
        {"other bits take the default", 0x30, 0, 1, 0, 0x20, 9, 0, 0x22, 9, 0, 0},
    };
    std::vector<RigCase> rows;
    // The upper four bits of hFF80 are set whether A is held or not, so a routine that tested the
    // whole byte instead of bit 0 would fail the rows without A.
    for (const ActionCase& c : cases)
        rows.push_back({c.name, kAction,
                        {{sA24F, c.automatic}, {sA287, c.ability}, {sA214, c.ground},
                         {hFF80, (u16)(c.held ? 0xF1 : 0xF0)}, {hFF81, (u16)(c.pressed ? 0x01 : 0x00)},
                         {sA201, c.counter}, {sA2B2, c.boost}, {sA285, c.pose}, {sA460, 0}},
                        {{sA201, c.counter_after}, {sA2B2, c.boost_after}, {sA285, c.pose_after}, {sA460, c.sound}}});
    rig_run_cases(rig_game_cart(), rows);
}

// ---- look up and down -----------------------------------------------------------------------------

struct LookCase {
    const char* name;
    u8 mode, ground, carried, buttons, screen_y, flags;
    // The camera's Y before the call; its high byte also selects the screen whose flags are used.
    u16 cam;
    u16 cam_after;
    u8 request; // sA223 after (from 0x01); 0x01: nothing looked
};

// The button byte must be exactly 0x82 or 0x42, so any further button refuses the look. Down needs
// a screen Y of at least 0x20 and up one of at most 0x6F. Flag 0x08 stops the camera at low byte
// 0xC0 going down and flag 0x04 at 0x48 going up; without them it moves on across the screen edge,
// as from 0x01FF to 0x0200. At a limit the camera stays but the request in sA223 is still made.
TEST(Look, BPlusUpOrDownMovesTheCameraWithinTheFlagsLimits)
{
    const LookCase cases[] = {
        {"down", 0, 1, 0, 0x82, 0x20, 0x00, 0x0150, 0x0151, 0x81},
        {"down: screen Y below the band", 0, 1, 0, 0x82, 0x1F, 0x00, 0x0150, 0x0150, 0x01},
        {"down with A too", 0, 1, 0, 0x83, 0x40, 0x00, 0x0150, 0x0150, 0x01},
        {"down with Left too", 0, 1, 0, 0xA2, 0x40, 0x00, 0x0150, 0x0150, 0x01},
        {"any mode byte", 0x0F, 1, 0, 0x82, 0x40, 0x00, 0x0150, 0x0150, 0x01},
        {"in the air, not carried", 0, 0, 0, 0x82, 0x40, 0x00, 0x0150, 0x0150, 0x01},
        {"carried by an object", 0, 0, 1, 0x82, 0x40, 0x00, 0x0150, 0x0151, 0x81},
        {"down to the lower limit", 0, 1, 0, 0x82, 0x40, 0x08, 0x01BF, 0x01C0, 0x81},
        {"at the lower limit: the row is wanted all the same", 0, 1, 0, 0x82, 0x40, 0x08, 0x01C0, 0x01C0, 0x81},
        {"across the screen below", 0, 1, 0, 0x82, 0x40, 0x00, 0x01FF, 0x0200, 0x81},
        {"up", 0, 1, 0, 0x42, 0x6F, 0x00, 0x0150, 0x014F, 0x41},
        {"up: screen Y above the band", 0, 1, 0, 0x42, 0x70, 0x00, 0x0150, 0x0150, 0x01},
        {"up to the upper limit", 0, 1, 0, 0x42, 0x40, 0x04, 0x0149, 0x0148, 0x41},
        {"at the upper limit", 0, 1, 0, 0x42, 0x40, 0x04, 0x0148, 0x0148, 0x41},
        {"across the screen above", 0, 1, 0, 0x42, 0x40, 0x00, 0x0100, 0x00FF, 0x41},
        {"B alone", 0, 1, 0, 0x02, 0x40, 0x00, 0x0150, 0x0150, 0x01},
    };
    std::vector<RigCase> rows;
    for (const LookCase& c : cases) {
        // Judged by the request and not by the camera, since a look at a limit leaves the camera
        // where it was but still reads the flags and switches the bank.
        const bool looked = c.request != 0x01;
        // The flags of the camera's screen: row 1 (camera Y) and column 3 (camera X 0x03A0).
        const u16 flags_at = (u16)(sA960 + ((c.cam >> 8) << 4 | 0x03));
        // A look reads the flags into hFF98 and leaves the bank named by sA258 selected, with
        // sA24E agreeing. A refused look must keep bank 0x05 and the 0xEE in hFF98, which shows
        // that it stopped before reading any flags.
        rows.push_back({c.name, kLook,
                        {{RIG_ROM_BANK, 0x05}, {sA258, 0x31}, {sA28B, c.mode}, {sA214, c.ground}, {sA26B, c.carried},
                         {hFF80, c.buttons}, {sA23B, c.screen_y}, {flags_at, c.flags}, {RIG_WORD | hFFC8, c.cam},
                         {RIG_WORD | hFFCA, 0x03A0}, {sA223, 0x01}, {hFF98, 0xEE}},
                        {{RIG_WORD | hFFC8, c.cam_after}, {sA223, c.request}, {hFF98, (u16)(looked ? c.flags : 0xEE)},
                         {RIG_ROM_BANK, (u16)(looked ? 0x31 : 0x05)}, {sA24E, (u16)(looked ? 0x31 : 0x05)}}});
    }
    rig_run_cases(rig_game_cart(), rows);
}

// ---- the screen-entry script and the view clamp ------------------------------------------------------

TEST(ScreenEntry, ScriptOfThePlayersScreen)
{
    // The index is the row byte with its nibbles swapped plus the low nibble of the column. Row
    // 0x12 becomes 0x21, and adding 3 gives 0x24; joining them with an OR would give 0x23, so this
    // row tells the two apart. For column 0x3C only 0x0C counts: 0x20 + 0x0C = 0x2C.
    struct {
        const char* name;
        u8 row, column;
        u16 index;
        u8 script;
    } cases[] = {
        {"row 1, column 0x0A", 0x01, 0x0A, 0x1A, 0x33},
        {"no script", 0x01, 0x0A, 0x1A, 0x00},
        {"the whole row byte, nibble-swapped", 0x12, 0x03, 0x24, 0x07},
        {"only the column's low nibble", 0x02, 0x3C, 0x2C, 0x09},
    };
    std::vector<RigCase> rows;
    // A script of 0 is stored like any other and still sets sA29E and clears sA29B. The 0xEE in
    // sA28E makes that zero visible as a write. A and the zero flag come from the end of the
    // routine, not from the script, so they are the same in all rows.
    for (const auto& c : cases)
        rows.push_back({c.name, kScreenScript,
                        {{hFFC1, c.row}, {hFFC3, c.column}, {(u16)(sA900 + c.index), c.script}, {sA28E, 0xEE},
                         {sA29E, 0}, {sA29B, 0x40}},
                        {{sA28E, c.script}, {sA29E, 0xFF}, {sA29B, 0}, {RIG_A, 0}, {RIG_FZ, 1}}});
    rig_run_cases(rig_game_cart(), rows);
}

TEST(ViewClamp, PlayerKeptBetweenTheViewsEdges)
{
    // The left edge is the camera's X minus 0x50 and the right edge is 0x90 further on. The
    // results fit an offset from the left edge held in one byte: for X 0x0128 it is 0xF8, eight
    // short, so 8 is added; for 0x01C3 it is 0x93, so 3 is taken off. For 0x0110 it is 0xE0, which
    // counts as 0x50 past the right edge, and X ends at 0x00C0. The edge 0x01C0 itself is where a
    // player from the right is put.
    struct {
        const char* name;
        u16 x, cam, x_after;
    } cases[] = {
        {"8 left of the left edge", 0x0128, 0x0180, 0x0130},
        {"3 past the right edge", 0x01C3, 0x0180, 0x01C0},
        {"on the left edge", 0x0130, 0x0180, 0x0130},
        {"on the right edge", 0x01BF, 0x0180, 0x01BF},
        {"the carry into the high byte", 0x01F8, 0x0256, 0x0206},
        {"the borrow from the high byte", 0x0302, 0x02BD, 0x02FD},
        {"far left reads as right of the view", 0x0110, 0x0180, 0x00C0},
        {"the high byte is not masked", 0x0FF8, 0x0F58, 0x1008},
    };
    std::vector<RigCase> rows;
    // The camera is expected back unchanged, because the clamp may move the player only.
    for (const auto& c : cases)
        rows.push_back({c.name, kClamp, {{RIG_WORD | hFFC2, c.x}, {RIG_WORD | hFFCA, c.cam}},
                        {{RIG_WORD | hFFC2, c.x_after}, {RIG_WORD | hFFCA, c.cam}}});
    rig_run_cases(rig_game_cart(), rows);
}

// ---- the horizontal speed ---------------------------------------------------------------------------

struct SpeedCase {
    const char* name;
    u8 buttons, ground, mode, ability, speed;
    u8 speed_after, facing_after;
    // Extra starting values for the few rows that need them; they follow the common ones and must
    // win over them.
    std::vector<RigVal> more = {};
};

// A direction changes the speed by 8 first and the caps apply to the result. On the ground 0xBC +
// 8 = 0xC4 is cut to 0xBF when walking and kept when running with B, unless an ability bit is set.
// In the air the same 0xC4 is pulled back to 0xB8 and B plays no part, yet 0xD0 is kept. The outer
// caps are 0xF3 to the right and 0x08 to the left. Walking automatically ignores the pad and sets
// 0xB8 on the ground or 0x80 in the air.
TEST(HorizontalSpeed, AccelerationAndTheCaps)
{
    constexpr u8 R = 0x10, L = 0x20, B = 0x02;
    const SpeedCase cases[] = {
        {"air, right: pulled back from 0xC0", R, 0, 0, 0, 0xB8, 0xB8, 0x01},
        {"air, right: pulled back from 0xC4", R, 0, 0, 0, 0xBC, 0xB8, 0x01},
        {"air, right: 0xD0 kept", R, 0, 0, 0, 0xC8, 0xD0, 0x01},
        {"air, right: running cap", R, 0, 0, 0, 0xF0, 0xF3, 0x01},
        {"air, right with B: no difference", R | B, 0, 0, 0, 0xBC, 0xB8, 0x01},
        {"air, left: pulled back from 0x40", L, 0, 0, 0, 0x48, 0x48, 0xFF},
        {"air, left: pulled back from 0x4C", L, 0, 0, 0, 0x54, 0x48, 0xFF},
        {"air, left from a speed to the right: 0xC4 kept", L, 0, 0, 0, 0xCC, 0xC4, 0xFF},
        {"air, left: 0x3C kept", L, 0, 0, 0, 0x44, 0x3C, 0xFF},
        {"air, left: running cap", L, 0, 0, 0, 0x0C, 0x08, 0xFF},
        {"ground, right: walking cap", R, 1, 0, 0, 0xBC, 0xBF, 0x01},
        {"ground, right: 0xC0 is capped", R, 1, 0, 0, 0xB8, 0xBF, 0x01},
        {"ground, right: 0xBF is kept", R, 1, 0, 0, 0xB7, 0xBF, 0x01},
        {"ground, right running", R | B, 1, 0, 0, 0xBC, 0xC4, 0x01},
        {"ground, right running with an ability: walking cap", R | B, 1, 0, 0x08, 0xBC, 0xBF, 0x01},
        {"ground, right running: cap", R | B, 1, 0, 0, 0xF0, 0xF3, 0x01},
        {"ground, left: walking cap", L, 1, 0, 0, 0x4C, 0x48, 0xFF},
        {"ground, left: 0x47 is capped", L, 1, 0, 0, 0x4F, 0x48, 0xFF},
        {"ground, left: 0x48 is kept", L, 1, 0, 0, 0x50, 0x48, 0xFF},
        {"ground, left running", L | B, 1, 0, 0, 0x4C, 0x44, 0xFF},
        {"ground, left running: cap", L | B, 1, 0, 0, 0x0C, 0x08, 0xFF},
        {"movement mode in the air walks as on the ground", R, 0, 1, 0, 0xBC, 0xBF, 0x01},
        {"both directions: right acts", R | L, 1, 0, 0, 0x80, 0x88, 0x01},
        {"no direction", B, 1, 0, 0, 0x93, 0x93, 0x55},
        {"walked automatically on the ground", L, 1, 0, 0, 0x50, 0xB8, 0x01, {{sA24F, 1}}},
        {"walked automatically in the air", L, 0, 0, 0, 0x50, 0x80, 0x01, {{sA24F, 1}}},
        {"screen shake: no steering", R, 1, 0, 0, 0x80, 0x80, 0x55, {{sA2B3, 1}}},
        {"crouching: no steering", R, 1, 0, 0, 0x80, 0x80, 0x55, {{sA291, 0xFF}}},
        {"pushed out of a wall: no steering", R, 1, 0, 0, 0x80, 0x80, 0x55, {{sA218, 0xFF}}},
    };
    std::vector<RigCase> rows;
    for (const SpeedCase& c : cases) {
        // The facing starts at 0x55, which is neither 0x01 nor 0xFF, so a row without steering can
        // show that it was not written.
        std::vector<RigVal> set = {{sA24F, 0}, {sA2B3, 0}, {sA291, 0}, {sA218, 0},         {hFF80, c.buttons},
                                   {sA214, c.ground}, {sA26D, c.mode}, {sA287, c.ability}, {sA200, c.speed},
                                   {sA22B, 0x55}};
        set.insert(set.end(), c.more.begin(), c.more.end());
        rows.push_back({c.name, kSpeed, set, {{sA200, c.speed_after}, {sA22B, c.facing_after}}});
    }
    // The variant also steps by 8 but within 0x60 to 0xA7: 0xA0 + 8 = 0xA8 is cut to 0xA7, and
    // 0x60 - 8 = 0x58 is raised back to 0x60.
    const struct {
        const char* name;
        u8 buttons, speed, speed_after, facing;
    } narrow[] = {
        {"variant, right: cap 0xA7", R, 0xA0, 0xA7, 0x01}, {"variant, right", R, 0x98, 0xA0, 0x01},
        {"variant, left", L, 0x70, 0x68, 0xFF},            {"variant, left: floor 0x60", L, 0x60, 0x60, 0xFF},
        {"variant, no direction", B, 0x90, 0x90, 0x55},     {"variant, both directions: capped right", R | L, 0xA0, 0xA7, 0x01},
    };
    // Only the pad, the speed and the facing are set here; the ground, mode and ability bytes that
    // steer the other routine are left as the rig has them.
    for (const auto& c : narrow)
        rows.push_back({c.name, kNarrowSpeed, {{hFF80, c.buttons}, {sA200, c.speed}, {sA22B, 0x55}},
                        {{sA200, c.speed_after}, {sA22B, c.facing}}});
    rig_run_cases(rig_game_cart(), rows);
}

// ---- the horizontal motion --------------------------------------------------------------------------

// The speed tables: bank 1's are 2 (0x4000) and 3 (0x42E4) at every index; the home table 0x1AFF
// is 1 except at a few indices.
RigCart motion_cartridge()
{
    // Each table holds its own step, so the distance moved tells which one was read: with the push
    // of 2 from X 0x0108, a step of 1 ends at 0x010B, 2 at 0x010C and 3 at 0x010D.
    RigCart cart = rig_game_cart();
    std::vector<u8> home(0x100, 0x01);
    // Reached only by the wrapping index, so the step of 5 proves that the sum stays within one
    // byte.
    home[0x01] = 0x05;
    home[0x40] = 0xFD; // three to the left
    home[0x41] = 0x00;
    home[0x42] = 0x04;
    rig_table(&cart, 0, 0x1AFF, home);
    rig_table(&cart, 0x01, 0x4000, std::vector<u8>(0x100, 0x02));
    rig_table(&cart, 0x01, 0x42E4, std::vector<u8>(0x100, 0x03));
    return cart;
}

// The cases depend on the player's two probes falling on different sides of the border between
// columns 0x10 and 0x11.
enum MapKind : u8 { OPEN, SOLID, RIGHT_SOLID, RIGHT_PIPE, LEFT_SOLID, LEFT_PIPE };

// Columns 0x00-0x10 of the block map open (kind 0x50), 0x11 and on solid (or side-pipe blocks);
// or the other way round (the LEFT kinds); or all one kind.
void place_map(GBContext* m, MapKind kind)
{
    // The high byte of the address is the row and the low byte the column, so each of the sixteen
    // pages gets the same pattern and the probe's row does not matter.
    for (u32 page = 0xB0; page < 0xC0; page++)
        for (u32 c = 0; c < 256; c++) {
            const bool left = kind == LEFT_SOLID || kind == LEFT_PIPE;
            const bool blocked_side = left ? c <= 0x10 : c > 0x10;
            // Both values block the player, but 0x0E also turns the pipe code in sA221 from 1 into
            // 3.
            const u8 wall = kind == RIGHT_PIPE || kind == LEFT_PIPE ? 0x0E : 0x10;
            u8 v = kind == OPEN ? 0x50 : kind == SOLID ? 0x10 : blocked_side ? wall : 0x50;
            rig_poke(m, (u16)(page << 8 | c), v);
        }
}

struct MotionCase {
    const char* name;
    std::vector<RigVal> set;
    MapKind map;
    u16 x_after;
    // A blocked step puts the speed back to 0x80, so a kept 0x40 or 0x42 shows that no wall was
    // met.
    u8 push_after, speed_after, pipe_after;
    // Stored in hFF97, which shifts the table index; at 0 the speed itself is the index.
    u8 frame = 0;
};

// The table step is added to the push in sA202 and X moves by the sum: 2 + 4 = 6 takes 0x0108 to
// 0x010E. When the probed side is blocked, X returns to 0x0108 and the push loses only this step,
// going back to 2. The sign of the step chooses the side, and 0 counts as right: it resets the
// speed at a wall although nothing moved. The wrapping row uses frame 0x0D, whose low three bits
// are 5, so 0xFC + 5 becomes index 0x01.
TEST(HorizontalMotion, TableStepProbeAndUndo)
{
    // Player at X 0x0108 (the right probe's column 0x11, the left one's 0x10), Y 0x0080, speed
    // 0x80, a push of 2 this frame, pipe code 1.
    auto with = [](std::vector<RigVal> v) {
        // sA227, sA228 and sA219 start at 0xEE so that the saved X and the saved push are seen to
        // be written by this call.
        std::vector<RigVal> set = {{RIG_WORD | hFFC2, 0x0108}, {RIG_WORD | hFFC0, 0x0080}, {sA200, 0x80},
                                   {sA202, 0x02}, {sA221, 0x01}, {sA24F, 0}, {sA26D, 0}, {sA287, 0},
                                   {sA214, 0}, {hFFF6, 0}, {sA216, 1}, {sA291, 0}, {sA227, 0xEE},
                                   {sA228, 0xEE}, {sA219, 0xEE}};
        // The row's values go behind the defaults, so one byte can appear twice and the later
        // entry is the one that counts.
        set.insert(set.end(), v.begin(), v.end());
        return set;
    };
    const MotionCase cases[] = {
        {"bank 1's table", with({}), OPEN, 0x010C, 0x04, 0x80, 0x01},
        {"bank 1's second table with the colour variant", with({{hFFF6, 1}}), OPEN, 0x010D, 0x05, 0x80, 0x01},
        {"movement mode: the home table", with({{sA26D, 1}}), OPEN, 0x010B, 0x03, 0x80, 0x01},
        {"walked automatically: bank 1 even in movement mode", with({{sA24F, 1}, {sA26D, 1}}), OPEN, 0x010C, 0x04,
         0x80, 0x01},
        {"standing in a region: the home table", with({{sA287, 0x02}, {sA214, 1}}), OPEN, 0x010B, 0x03, 0x80, 0x01},
        {"a region in the air: bank 1", with({{sA287, 0x02}}), OPEN, 0x010C, 0x04, 0x80, 0x01},
        {"other flags standing: bank 1", with({{sA287, 0x01}, {sA214, 1}}), OPEN, 0x010C, 0x04, 0x80, 0x01},
        {"index 0xFC + phase 5 wraps to 0x01", with({{sA26D, 1}, {sA200, 0xFC}}), OPEN, 0x010F, 0x07, 0xFC, 0x01,
         0x0D},
        {"a step left probes the left side", with({{sA26D, 1}, {sA200, 0x40}, {sA202, 0x00}}), RIGHT_SOLID, 0x0105,
         0xFD, 0x40, 0x01},
        {"a step of 0 probes the right side", with({{sA26D, 1}, {sA200, 0x41}, {sA202, 0x00}}), RIGHT_SOLID, 0x0108,
         0x00, 0x80, 0x01},
        {"blocked: only this step is undone", with({{sA26D, 1}, {sA200, 0x42}}), SOLID, 0x0108, 0x02, 0x80, 0x01},
        {"blocked by a side pipe", with({{sA26D, 1}, {sA200, 0x42}}), RIGHT_PIPE, 0x0108, 0x02, 0x80, 0x03},
        {"a step left blocked on the left", with({{sA26D, 1}, {sA200, 0x40}, {sA202, 0x00}}), LEFT_SOLID, 0x0108,
         0x00, 0x80, 0x01},
        {"a step left blocked by a side pipe", with({{sA26D, 1}, {sA200, 0x40}, {sA202, 0x01}}), LEFT_PIPE, 0x0108,
         0x01, 0x80, 0x03},
        {"a step right with the left side walled", with({{sA26D, 1}, {sA200, 0x42}}), LEFT_SOLID, 0x010E, 0x06,
         0x42, 0x01},
    };
    RigCart cart = motion_cartridge();
    for (const MotionCase& c : cases) {
        std::vector<RigVal> set = c.set;
        set.push_back({hFF97, c.frame});
        const MapKind map = c.map;
        // The word at sA227 must be the X from before the step, in blocked and open rows alike.
        RigCase row = {c.name, kMotion, set,
                       {{RIG_WORD | hFFC2, c.x_after}, {sA202, c.push_after}, {sA200, c.speed_after},
                        {sA221, c.pipe_after}, {RIG_WORD | sA227, 0x0108}},
                       0, [map](GBContext* m) { place_map(m, map); }};
        // Capturing the row by reference is fine because the check runs inside rig_run_cases
        // below, within the same pass of the loop.
        row.check = [&c](GBContext* m) {
            // sA219 keeps the push before the step
            u8 push = 0x02;
            // Runs through the whole list without stopping at the first match, because a row's own
            // sA202 comes after the default of 2.
            for (const RigVal& v : c.set)
                if (v.at == sA202)
                    push = (u8)v.value;
            EXPECT_EQ(rig_peek(m, sA219), push);
        };
        rig_run_cases(cart, {row});
    }
}

} // namespace
