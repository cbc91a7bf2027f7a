// Contact between the player and the objects: the test of the player's screen position against
// an object's box, the response by contact class (item, platform, stomp, invincible defeat, harm)
// and the objects marked by a block bumped from below.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

// Checks three routines that share the object table at sAD00 and a few result bytes. The contact
// test measures the player against one object's box and leaves the class in sA2A9 and the relative
// row in sA244; the response reads those two bytes and picks an outcome, so its cases set them
// directly instead of running the test first. The bumped-block routine goes through the slots
// itself and marks objects by setting bit 5 of their contact byte. Small builders supply a default
// state, and each case adds only what differs.
constexpr u16 kContactTest = 0x2EDD, kContactResponse = 0x2DC6, kBumpedBlock = 0x2F72;
// Slot 3 rather than slot 0, so a routine that ignored HL and worked on the start of the table
// would fail.
constexpr u16 kSlot = sAD00 + 3 * 0x20; // slot 3 of the object table

// Slot 3's screen position, class, box (top, bottom, left, right) and contact byte.
std::vector<RigVal> object(u8 cls, u8 event, std::vector<RigVal> more = {})
{
    // The box bytes are signed offsets from the object's position: 0xF0 is 16 rows up and 0xF8 is
    // 8 columns left. The result bytes start at 0x55, which is neither 0 nor 0xFF, so a case can
    // tell a byte that was written from one that was left alone.
    std::vector<RigVal> v = {{(u16)(kSlot + 0x09), 0x60}, {(u16)(kSlot + 0x0A), 0x50}, {(u16)(kSlot + 0x12), cls},
                             {(u16)(kSlot + 0x13), 0xF0}, {(u16)(kSlot + 0x14), 0x08}, {(u16)(kSlot + 0x15), 0xF8},
                             {(u16)(kSlot + 0x16), 0x08}, {(u16)(kSlot + 0x17), event}, {RIG_HL, kSlot + 0x17},
                             {sA2A9, 0x55}, {sA2AE, 0x55}, {sA244, 0x55}, {sA245, 0x55}, {sA246, 0x55}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// The box above: the area's top T = 0x60 - 0x10 - 0x14 = 0x3C, its height 0x2C plus the form's
// adjustment; its left L = 0x50 - 8 - 5 = 0x43, its width 0x19.
std::vector<RigVal> player(u8 y, u8 x, u8 form = 0, u8 crouch = 0)
{
    // The height depends on both form and crouch. Form 0 standing gives 0x2C rows, a larger form
    // adds 8 and crouching takes 8 away, so a larger form that crouches is back at 0x2C.
    return {{sA23B, y}, {sA23C, x}, {sA216, form}, {sA291, crouch}};
}

RigCase test_case(const char* name, u8 cls, u8 event, std::vector<RigVal> pos, std::vector<RigVal> expect)
{
    std::vector<RigVal> set = object(cls, event);
    set.insert(set.end(), pos.begin(), pos.end());
    return {name, kContactTest, set, expect};
}

// Everything a hit writes: the flag, the player's offset from the area's top and left, then copies
// of the class, the four box bytes and the object's position. For the player at (0x50, 0x50) the
// offsets are 0x50 - 0x3C = 0x14 and 0x50 - 0x43 = 0x0D.
std::vector<RigVal> contact(u8 rel_y, u8 rel_x)
{
    return {{sA246, 0xFF}, {sA244, rel_y}, {sA245, rel_x}, {sA2A9, 0x40}, {sA2AA, 0xF0}, {sA2AB, 0x08},
            {sA2AC, 0xF8}, {sA2AD, 0x08}, {sA2AE, 0x60}, {sA2AF, 0x50}};
}

TEST(ContactTest, TheAreaByFormAndItsEdges)
{
    // Each axis needs one unsigned comparison: a player above or left of the area gives a
    // difference such as 0x3B - 0x3C = 0xFF, which is past any size used here. The vertical check
    // comes first, so a miss there leaves sA245 at 0x55. The sizes are exclusive: row offset 0x2B
    // is in and 0x2C is out.
    rig_run_cases(rig_game_cart(), {
        test_case("inside", 0x40, 0, player(0x50, 0x50), contact(0x14, 0x0D)),
        test_case("top-left corner", 0x40, 0, player(0x3C, 0x43), contact(0x00, 0x00)),
        test_case("bottom-right corner", 0x40, 0, player(0x67, 0x5B), contact(0x2B, 0x18)),
        test_case("one row below", 0x40, 0, player(0x68, 0x50), {{sA246, 0}, {sA244, 0x2C}, {sA245, 0x55}}),
        test_case("one row above wraps far away", 0x40, 0, player(0x3B, 0x50), {{sA246, 0}, {sA244, 0xFF}}),
        test_case("one column left wraps far away", 0x40, 0, player(0x50, 0x42), {{sA246, 0}, {sA245, 0xFF}}),
        test_case("one column right", 0x40, 0, player(0x50, 0x5C), {{sA246, 0}, {sA245, 0x19}}),
        test_case("larger form: 8 rows lower", 0x40, 0, player(0x6F, 0x50, 1), {{sA246, 0xFF}, {sA244, 0x33}}),
        test_case("larger form: and no more", 0x40, 0, player(0x70, 0x50, 1), {{sA246, 0}, {sA244, 0x34}}),
        test_case("small and crouched: 8 rows higher", 0x40, 0, player(0x5F, 0x50, 0, 1), {{sA246, 0xFF}, {sA244, 0x23}}),
        test_case("small and crouched: no lower", 0x40, 0, player(0x60, 0x50, 0, 1), {{sA246, 0}, {sA244, 0x24}}),
        test_case("larger and crouched: the last row", 0x40, 0, player(0x67, 0x50, 2, 1), {{sA246, 0xFF}, {sA244, 0x2B}}),
        test_case("larger and crouched", 0x40, 0, player(0x68, 0x50, 2, 1), {{sA246, 0}, {sA244, 0x2C}}),
        test_case("item 0x81", 0x81, 0, player(0x50, 0x50), {{sA246, 0xFF}, {sA2A9, 0x81}}),
        test_case("item 0xC0", 0xC0, 0, player(0x50, 0x50), {{sA246, 0xFF}, {sA2A9, 0xC0}}),
        test_case("stood on (bit 3) still tested", 0x20, 0x08, player(0x50, 0x50), {{sA246, 0xFF}}),
    });
}

TEST(ContactTest, ClassesAndEventsThatNeverMeet)
{
    // The bytes still at 0x55 show how far the routine got. A rejected class stops it before
    // anything is copied, while a waiting event stops it after the box but before the object's
    // position. Bit 3 alone does not block the test, but 0x09 does, because another bit is set
    // with it.
    rig_run_cases(rig_game_cart(), {
        test_case("class 0x80", 0x80, 0, player(0x50, 0x50), {{sA246, 0}, {sA2A9, 0x55}, {sA244, 0x55}}),
        test_case("class 0x04: projectiles only", 0x04, 0, player(0x50, 0x50), {{sA246, 0}, {sA2A9, 0x55}}),
        test_case("class 0x18", 0x18, 0, player(0x50, 0x50), {{sA246, 0}, {sA2A9, 0x55}}),
        // The box is copied before the contact byte is looked at.
        test_case("an event waits", 0x40, 0x10, player(0x50, 0x50), {{sA246, 0}, {sA2A9, 0x40}, {sA2AD, 0x08},
                                                                   {sA2AE, 0x55}, {sA244, 0x55}}),
        test_case("stomped and stood on", 0x41, 0x09, player(0x50, 0x50), {{sA246, 0}, {sA2A9, 0x41}}),
    });
}

// ---- the response -------------------------------------------------------------------------------

// The head test of a stomp looks up the block above the player: open (0x40) or solid (0x00)
// everywhere.
RigSetup blocks(u8 value)
{
    // The value is captured by copy because the setup runs after this function has returned.
    return [value](GBContext* m) {
        for (u16 a = sB000; a < 0xC000; a++)
            rig_poke(m, a, value);
    };
}

// HL anywhere in the slot; the player at Y 0x0080 (screen values as the test left them).
RigCase response(const char* name, u8 cls, u8 rel_y, std::vector<RigVal> more, std::vector<RigVal> expect,
                 u8 open = 0x40)
{
    // HL points at offset 0x05, not at the slot's start or its contact byte, so the routine has to
    // find the contact byte from the slot's own base. The value 0x33 in sA214 and sA284 makes a
    // later clearing visible.
    std::vector<RigVal> set = {{(u16)(kSlot + 0x17), 0}, {RIG_HL, kSlot + 0x05}, {sA2A9, cls}, {sA244, rel_y},
                               {sA214, 0x33}, {sA284, 0x33}, {sA24D, 0}, {sA201, 0x10}, {sA271, 0},
                               {sA287, 0}, {sA217, 0}, {sA28B, 0}, {sA216, 1}, {RIG_WORD | hFFC0, 0x0080},
                               {RIG_WORD | hFFC2, 0x0180}, {sA26B, 0}, {sA2D4, 0}, {sA224, 0}, {sA460, 0}};
    // The case's own values follow the defaults, so one that names an address again, such as sA216
    // or the player's Y, replaces the default. This relies on the list being applied in order.
    set.insert(set.end(), more.begin(), more.end());
    // Whatever the outcome, the routine must clear sA214, so this is checked for every response
    // case.
    expect.push_back({sA214, 0});
    return {name, kContactResponse, set, expect, 0, blocks(open)};
}

constexpr u16 kEvent = kSlot + 0x17;

TEST(ContactResponse, ItemsPlatformsAndStomps)
{
    // An item passes its class without bit 7 to sA26C, so 0x81 gives 0x01. A platform moves the
    // player up by the rows beyond 2. A stomp lifts the player by the relative row plus 6: 0x0B +
    // 6 = 0x11, and 0x0103 - 6 = 0x00FD borrows from the high byte. A solid block overhead undoes
    // the lift but not the stomp. Stomping needs a row below 0x0C and, unless sA24D is set, sA201
    // below 0x18; otherwise the contact harms if class bit 6 is set.
    rig_run_cases(rig_game_cart(), {
        response("item", 0x81, 0x05, {}, {{kEvent, 0x10}, {sA26C, 0x01}, {sA26B, 0}, {sA284, 0x33}}),
        response("item 0xFF", 0xFF, 0x20, {}, {{kEvent, 0x10}, {sA26C, 0x7F}}),
        response("platform, level with it", 0x20, 0x02, {},
                 {{kEvent, 0x08}, {sA26B, 0xFF}, {RIG_WORD | hFFC0, 0x0080}, {sA284, 0x33}}),
        response("platform, pulled up a pixel", 0x20, 0x03, {{RIG_WORD | hFFC0, 0x0100}},
                 {{kEvent, 0x08}, {sA26B, 0xFF}, {RIG_WORD | hFFC0, 0x00FF}}),
        response("platform while invincible", 0x21, 0x0B, {{sA271, 1}}, {{kEvent, 0x08}, {sA26B, 0xFF}}),
        response("stomp", 0x01, 0x0B, {},
                 {{kEvent, 0x01}, {RIG_WORD | hFFC0, 0x0080 - 0x11}, {sA2D4, 0xFF}, {sA284, 0}, {sA201, 0x10},
                  {sA224, 0}, {sA460, 0}}),
        response("stomp across the high byte", 0x02, 0x00, {{RIG_WORD | hFFC0, 0x0103}},
                 {{kEvent, 0x01}, {RIG_WORD | hFFC0, 0x00FD}}),
        response("stomp under a solid block is pushed back", 0x01, 0x0B, {},
                 {{kEvent, 0x01}, {RIG_WORD | hFFC0, 0x0080}, {sA2D4, 0xFF}}, 0x00),
        response("pushed back across the high byte", 0x02, 0x00, {{RIG_WORD | hFFC0, 0x0103}},
                 {{kEvent, 0x01}, {RIG_WORD | hFFC0, 0x0103}, {sA2D4, 0xFF}}, 0x00),
        response("pushed back in a boss fight still bounces", 0x01, 0x0B, {{sA28B, 0xF0}},
                 {{kEvent, 0x01}, {RIG_WORD | hFFC0, 0x0080}, {sA201, 0x31}, {sA215, 0xFF}, {sA2DE, 0xFF}}, 0x00),
        response("stomp in a boss fight bounces", 0x41, 0x04, {{sA28B, 0xF0}},
                 {{kEvent, 0x01}, {sA201, 0x31}, {sA215, 0xFF}, {sA2DE, 0xFF}, {sA224, 0}}),
        response("0x17: still a stomp", 0x41, 0x04, {{sA201, 0x17}}, {{kEvent, 0x01}, {sA224, 0}, {sA2D4, 0xFF}}),
        response("rising fast: no stomp, harm", 0x41, 0x04, {{sA201, 0x18}},
                 {{kEvent, 0x10}, {RIG_WORD | hFFC0, 0x0080}, {sA224, 0x0F}, {sA460, 0x14}, {sA284, 0x33}}),
        response("rising fast with 0xA24D set: stomp", 0x41, 0x04, {{sA201, 0x30}, {sA24D, 1}},
                 {{kEvent, 0x01}, {sA224, 0}}),
        response("0x0C rows down: no stomp, harm", 0x41, 0x0C, {},
                 {{kEvent, 0x10}, {sA224, 0x0F}, {sA460, 0x14}, {sA284, 0x33}}),
        response("harm in the smallest form", 0x40, 0x20, {{sA216, 0}}, {{kEvent, 0x10}, {sA224, 0x0F}, {sA460, 0x0F}}),
        response("stompable only, from the side", 0x01, 0x20, {}, {{kEvent, 0x10}, {sA224, 0}, {sA460, 0}}),
    });
}

TEST(ContactResponse, InvincibleChainAndProtection)
{
    // The chain count in sA279 and the reward in sA22C are decimal, two digits to a byte, so 0x09
    // goes to 0x10 and 0x19 to 0x20. A count that reaches 4 pays nothing, 5 pays one, and the
    // reward stays at 0x99. An invincible stomp neither lifts the player nor sets sA2D4.
    // Protection drops sA287 from 5 straight to 1 and starts sA217 at 0x80; a nonzero sA217 then
    // lets a hit pass without harm.
    rig_run_cases(rig_game_cart(), {
        response("invincible stomp defeats", 0x01, 0x05, {{sA271, 1}, {sA279, 0x03}},
                 {{kEvent, 0x04}, {sA27A, 0x20}, {sA279, 0x04}, {sA460, 0}, {sA284, 0}, {sA2D4, 0},
                  {RIG_WORD | hFFC0, 0x0080}}),
        response("invincible side contact defeats", 0x40, 0x20, {{sA271, 1}, {sA279, 0x00}},
                 {{kEvent, 0x04}, {sA279, 0x01}, {sA224, 0}, {sA284, 0x33}}),
        response("the fifth pays", 0x40, 0x20, {{sA271, 1}, {sA279, 0x04}, {sA22C, 0x05}},
                 {{sA279, 0x05}, {sA460, 0x09}, {sA22C, 0x06}}),
        response("0x09 becomes 0x10 and pays", 0x40, 0x20, {{sA271, 1}, {sA279, 0x09}, {sA22C, 0x19}},
                 {{sA279, 0x10}, {sA460, 0x09}, {sA22C, 0x20}}),
        response("the reward stops at 0x99", 0x40, 0x20, {{sA271, 1}, {sA279, 0x20}, {sA22C, 0x99}},
                 {{sA279, 0x21}, {sA22C, 0x99}}),
        response("a platform from the side stays", 0x60, 0x20, {{sA271, 1}, {sA279, 0x02}},
                 {{kEvent, 0x10}, {sA279, 0x02}, {sA27A, 0}}),
        response("protection takes the hit", 0x40, 0x20, {{sA287, 0x05}},
                 {{kEvent, 0x10}, {sA287, 0x01}, {sA217, 0x80}, {sA224, 0}, {sA460, 0}}),
        response("invulnerable", 0x40, 0x20, {{sA217, 0x12}}, {{sA217, 0x12}, {sA224, 0}, {sA460, 0}}),
    });
}

// ---- a block bumped from below ------------------------------------------------------------------

struct BumpSlot {
    // Here y and x are the object's screen position, and event is its contact byte before the
    // call.
    u8 slot, cls, event, y, x;
    bool bumped;
};

// `left`: the area's left edge on screen for the block at X `block_x`.
void bump_case(const char* name, const std::vector<BumpSlot>& slots, u8 report, u16 block_x = 0x0239, u8 left = 0x30)
{
    SCOPED_TRACE(name);
    // The routine replaces the low bytes of both block coordinates with the area's screen edges
    // and keeps the high bytes, so 0x0185 becomes 0x0168. For X, 0x240 less SCX 0x08 and 8 more
    // gives 0x30; 0x02B7 rounds to 0x2B0 and gives 0xA0. sA256 starts at 0x55, so a report of 0
    // has to be written too.
    RigCase c{name, kBumpedBlock,
              // Block (0x0185, 0x0239) seen with SCY 0x10, SCX 0x08: the area's top 0x68, its
              // left 0x30 (X rounded up to 0x240).
              {{RIG_WORD | hFFB7, 0x0185}, {RIG_WORD | hFFB9, block_x}, {sA2B0, 0x10}, {sA2B1, 0x08},
               {sA256, 0x55}},
              {{sA256, report}, {RIG_WORD | hFFB7, 0x0168}, {RIG_WORD | hFFB9, (u16)((block_x & 0xFF00) | left)}}};
    for (const BumpSlot& s : slots) {
        u16 base = (u16)(sAD00 + s.slot * 0x20);
        c.set.insert(c.set.end(), {{(u16)(base + 9), s.y}, {(u16)(base + 10), s.x}, {(u16)(base + 0x12), s.cls},
                                   {(u16)(base + 0x17), s.event}});
        // A skipped object must keep its contact byte exactly, so slots outside the area are
        // checked as strictly as the marked ones.
        c.expect.push_back({(u16)(base + 0x17), (u16)(s.bumped ? s.event | 0x20 : s.event)});
    }
    rig_run_cases(rig_game_cart(), {c});
}

TEST(BumpedBlock, ObjectsInTheAreaAboveTheBlock)
{
    // The area covers 0x10 rows and 0x14 columns, so rows 0x68 to 0x77 and columns 0x30 to 0x43
    // are in. Slots 0 and 15 are both hit, which proves that the loop reaches both ends of the
    // table.
    bump_case("edges and skips",
              {
                  {0, 0x01, 0, 0x68, 0x30, true},    // the area's corner
                  {1, 0x40, 0, 0x77, 0x43, true},    // 0x0F and 0x13 in
                  {2, 0x40, 0, 0x78, 0x30, false},   // 0x10 rows down
                  {3, 0x40, 0, 0x68, 0x44, false},   // 0x14 columns right
                  {4, 0x00, 0, 0x68, 0x30, false},   // class 0
                  {5, 0x20, 0x08, 0x68, 0x30, false}, // stood on: skipped
                  {6, 0x40, 0, 0x67, 0x30, false},   // a row above: far away
                  {7, 0x40, 0, 0x68, 0x2F, false},   // a column left
                  {15, 0x04, 0, 0x6F, 0x3F, true},   // the last slot
              },
              0x00);
    // A hit does not end the search, and the 0x81 object in slot 12 does not take back the report
    // left by the class-0x80 objects before it.
    bump_case("every class-0x80 object is marked",
              {
                  {2, 0x80, 0, 0x70, 0x38, true},
                  {9, 0x80, 0, 0x68, 0x30, true},
                  {12, 0x81, 0, 0x68, 0x30, true},
              },
              0xFF);
    // X 0x02B7, the last to round down to 0x02B0, in the right half of its page.
    bump_case("a block in the right half of its page",
              {
                  {3, 0x40, 0, 0x68, 0xA0, true},
                  {4, 0x40, 0, 0x68, 0x9F, false},
                  {5, 0x40, 0, 0x77, 0xB3, true},
                  {6, 0x40, 0, 0x68, 0xB4, false},
              },
              0x00, 0x02B7, 0xA0);
    // The report needs class 0x80 exactly; having bit 7 set is not enough, although these objects
    // are still marked.
    bump_case("other item classes do not report",
              {
                  {4, 0x81, 0, 0x68, 0x30, true},
                  {5, 0xC0, 0, 0x70, 0x38, true},
              },
              0x00);
}

// 0xA247 tells about the last slot tested only.
TEST(BumpedBlock, TheLastTestedSlotIsReported)
{
    // Offset 0x1E0 is slot 15, the end of the table. In the first case slot 0 is marked, yet slot
    // 15 at row 0x00 gives 0x00 - 0x68 = 0x98, a miss that overwrites the earlier hit in sA247. In
    // the second, sA2A9 holds slot 15's class.
    rig_run_cases(rig_game_cart(), {
        {"last slot out of the area", kBumpedBlock,
         {{RIG_WORD | hFFB7, 0x0185}, {RIG_WORD | hFFB9, 0x0239}, {sA2B0, 0x10}, {sA2B1, 0x08}, {sAD00 + 0x09, 0x68},
          {sAD00 + 0x0A, 0x30}, {sAD00 + 0x12, 0x01}, {sAD00 + 0x1E0 + 0x12, 0x01}, {sAD00 + 0x1E0 + 0x09, 0x00}},
         {{sAD00 + 0x17, 0x20}, {sA247, 0x00}, {sA2A9, 0x01}}},
        {"last slot in it", kBumpedBlock,
         {{RIG_WORD | hFFB7, 0x0185}, {RIG_WORD | hFFB9, 0x0239}, {sA2B0, 0x10}, {sA2B1, 0x08},
          {sAD00 + 0x1E0 + 0x12, 0x02}, {sAD00 + 0x1E0 + 0x09, 0x70}, {sAD00 + 0x1E0 + 0x0A, 0x30}},
         {{sAD00 + 0x1E0 + 0x17, 0x20}, {sA247, 0xFF}, {sA2A9, 0x02}}},
    });
}

} // namespace
