// The hit test of a weapon-like object against every slot's contact box: the box's edges, the
// contact types that take no part, several slots at once, and the registers left.
#include "tests/game/bank16/object_rig.h"

namespace {

// Places contact boxes in the object slots, runs the hit test at one point, and checks which slots
// get marked. point() gives the testing object's position and target() a slot to be hit. A hit
// sets bit 1 of the slot's byte 0x17 and puts 1 in sAF2E. kHitTest goes through all 16 slots;
// kHitSlot tests the one whose byte 0x12 HL points to.
constexpr u16 kHitTest = 0x7697, kHitSlot = 0x76A9;

u16 slot_addr(int k) { return (u16)(sAD00 + 0x20 * k); }

// Slot k: sprite point (Y 0x60, X 0x50), box offsets top -8, bottom 0, left -4, right +4, so
// the point hits for Y 0x5B-0x69 and X 0x47-0x58.
std::vector<RigVal> target(int k, u8 type, u8 flags = 0x00)
{
    // The box offsets are signed bytes, 0xF8 for -8 and 0xFC for -4. The range that hits is not
    // the bare box: the top at 0x58 gives 0x5B as the first row, and the left at 0x4C gives 0x47
    // as the first column.
    const u16 s = slot_addr(k);
    return {{(u16)(s + 0x12), type}, {(u16)(s + 0x13), 0xF8}, {(u16)(s + 0x14), 0x00}, {(u16)(s + 0x15), 0xFC},
            {(u16)(s + 0x16), 0x04}, {(u16)(s + 0x09), 0x60}, {(u16)(s + 0x0A), 0x50}, {(u16)(s + 0x17), flags}};
}

std::vector<RigVal> point(u8 y, u8 x, std::vector<RigVal> more)
{
    // sAF2E starts at 0, so a 1 afterwards comes from this call.
    std::vector<RigVal> set = in_bank16({{hFFD9, y}, {hFFDA, x}, {sAF2E, 0}});
    set.insert(set.end(), more.begin(), more.end());
    return set;
}

TEST(HitTest, TheBoxEdges)
{
    const u16 flags = (u16)(slot_addr(6) + 0x17);
    auto row = [&](const char* name, u8 y, u8 x, bool hit) {
        // Bit 3 is set beforehand to show that marking keeps the other flags: 0x08 becomes 0x0A.
        // HL ends at 0xAF12, byte 0x12 of the place just after slot 15, and DE holds the slot size
        // 0x20.
        return RigCase{name,
                       kHitTest,
                       point(y, x, target(6, 0x4D, 0x08)),
                       {{flags, (u16)(hit ? 0x0A : 0x08)}, {sAF2E, hit}, {RIG_DE, 0x0020}, {RIG_HL, 0xAF12}}};
    };
    rig_run_cases(object_cart(), {
                                     row("inside", 0x60, 0x50, true),
                                     row("the top edge hits", 0x5B, 0x50, true),
                                     row("above it", 0x5A, 0x50, false),
                                     row("the bottom edge misses", 0x6A, 0x50, false),
                                     row("the row above the bottom edge", 0x69, 0x50, true),
                                     row("the left edge hits", 0x60, 0x47, true),
                                     row("left of it", 0x60, 0x46, false),
                                     row("the right edge misses", 0x60, 0x59, false),
                                     row("the column before it", 0x60, 0x58, true),
                                 });
}

TEST(HitTest, WhoTakesPart)
{
    auto row = [](const char* name, u8 type, bool hit) {
        const u16 flags = (u16)(slot_addr(2) + 0x17);
        return RigCase{name,
                       kHitTest,
                       point(0x60, 0x50, target(2, type, 0x11)),
                       {{flags, (u16)(hit ? 0x13 : 0x11)}, {sAF2E, hit}}};
    };
    // 0x5F has bits 5 and 7 clear, so those bit tests do not exclude it; its neighbour 0x5E shows
    // that the exclusion is for that one value.
    rig_run_cases(object_cart(), {
                                     row("contact type 0x4D", 0x4D, true),
                                     row("no contact type", 0x00, false),
                                     row("a sliding object (0x5F)", 0x5F, false),
                                     row("bit 7: 0x80", 0x80, false),
                                     row("bit 7: 0xC8", 0xC8, false),
                                     row("bit 5: 0x20", 0x20, false),
                                     row("bit 6 alone takes part: 0x40", 0x40, true),
                                     row("0x5E takes part", 0x5E, true),
                                 });
}

TEST(HitTest, EverySlotIncludingOwnAndFree)
{
    std::vector<RigVal> set = point(0x60, 0x50, {});
    // First, middle and last slot, so a loop that began late would be caught in the count. These
    // start with bit 1 set, which a toggle would clear; slot 12 starts at 0 and shows a fresh
    // mark. Several hits still leave 1 in sAF2E, not their number.
    for (int k : {0, 7, 15}) {
        std::vector<RigVal> t = target(k, 0x48, 0x02);
        set.insert(set.end(), t.begin(), t.end());
    }
    // Slot 9: a stale contact type in a free slot, its box elsewhere.
    std::vector<RigVal> far = target(9, 0x4D, 0x00);
    // Comes after the X of 0x50 from target() and replaces it. The box then lies far to the right
    // of the point, so this slot must stay unmarked although its type takes part.
    far.push_back({(u16)(slot_addr(9) + 0x0A), 0x90});
    set.insert(set.end(), far.begin(), far.end());
    // Slot 12: the current object's own stored slot, its box around its own point.
    std::vector<RigVal> own = target(12, 0x4D, 0x00);
    set.insert(set.end(), own.begin(), own.end());
    rig_run_cases(object_cart(), {
                                     {"several slots at once, an already marked one stays marked",
                                      kHitTest,
                                      set,
                                      {{(u16)(slot_addr(0) + 0x17), 0x02},
                                       {(u16)(slot_addr(7) + 0x17), 0x02},
                                       {(u16)(slot_addr(15) + 0x17), 0x02},
                                       {(u16)(slot_addr(9) + 0x17), 0x00},
                                       {(u16)(slot_addr(12) + 0x17), 0x02},
                                       {sAF2E, 1}}},
                                 });
}

TEST(HitTest, OneSlotKeepsHL)
{
    // HL must come back unchanged on both paths, hit and miss. The miss uses Y 0x70, below the
    // last row that hits, 0x69.
    const u16 s = slot_addr(3);
    std::vector<RigVal> set = point(0x60, 0x50, target(3, 0x4D));
    set.push_back({RIG_HL, (u16)(s + 0x12)});
    std::vector<RigVal> miss = point(0x70, 0x50, target(3, 0x4D));
    miss.push_back({RIG_HL, (u16)(s + 0x12)});
    rig_run_cases(object_cart(),
                  {
                      {"a hit", kHitSlot, set, {{RIG_HL, (u16)(s + 0x12)}, {(u16)(s + 0x17), 0x02}, {sAF2E, 1}}},
                      {"a miss", kHitSlot, miss, {{RIG_HL, (u16)(s + 0x12)}, {(u16)(s + 0x17), 0x00}, {sAF2E, 0}}},
                  });
}

} // namespace
