// Objects of a level, pass by pass: bank 03 builds the level's object list, a stand-in for the
// object engine of bank 02 spawns the list's objects into the table and runs each active one
// through 16:4000 and the level drawer of bank 0x23, as the engine's step does. A walker drops
// onto a platform, walks towards the player and turns at the ledge; a kicked block slides the
// other way, bounces off a wall, comes back and knocks the walker over; the walker is counted,
// falls off the screen upside down and its slot is freed.
#include <algorithm>

#include "tests/game/bank16/object_rig.h"

namespace {

constexpr u8 kLevel = 2, kWalkerKind = 0x41, kSliderKind = 0x03, kFallKind = 0x00;
constexpr u16 kWalkerSlot = sAD00, kSliderSlot = sAD20; // the spawner fills slots 0 and 1 in the list's order

RigCart level_cart()
{
    RigCart cart = object_cart();
    // Level 2's list: the walker at X 0x28 and the block at X 0x80, both on row 8 (Y 0x80).
    // Compact entries: X low = (b1 & 0x1F) << 3, kind = (b0 >> 5) << 3 | b1 >> 5 (b0 bit 4: bit 6).
    rig_table(&cart, 0x03, 0x6037 + 2 * kLevel, object_words({0x6100}));
    rig_table(&cart, 0x03, 0x6100,
              {0x10 | 0x00, 0x20 | 0x05, 0x10, // kind 0x41, X 0x28, Y 0x80
               0x00, 0x60 | 0x10, 0x10,        // kind 0x03, X 0x80, Y 0x80
               0xFF});
    // The kinds: the ledge-turning walker (0x41, as the cartridge has it), the sliding block and
    // the defeat fall where this level set would have them.
    rig_table(&cart, kObjectBank, 0x4040 + 2 * kWalkerKind, object_words({0x5431}));
    rig_table(&cart, kObjectBank, 0x4040 + 2 * kSliderKind, object_words({0x439B}));
    rig_table(&cart, kObjectBank, 0x4040 + 2 * kFallKind, object_words({0x41B1}));
    rig_table(&cart, kObjectBank, 0x7635, {0x00, 0x00, 0x00, 0x00});
    // One sprite for every frame of bank 0x23's first table.
    std::vector<u8> pointers;
    for (int i = 0; i < 256; i++) {
        pointers.push_back(0x00);
        pointers.push_back(0x58);
    }
    rig_table(&cart, 0x23, 0x40B1, pointers);
    rig_table(&cart, 0x23, 0x5800, {0xF8, 0xFC, 0x01, 0x00, 0x80});
    return cart;
}

// The terrain: a platform on row 8 from X 0x20 to 0x9F, a wall in the column X 0xA0-0xAF.
void platform(GBContext* m)
{
    object_terrain(m, {0xFF, 0xFF, 8, 8, 8, 8, 8, 8, 8, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    object_wall(m, 0x00A0, 0x0080); // beside the objects on the platform
}

void call_in(GBContext* m, u8 bank, u16 entry, RigMode mode)
{
    rig_select_bank(m, bank);
    RigCallOptions opt;
    opt.mode = mode;
    RigResult r = rig_call(m, entry, opt);
    ASSERT_TRUE(r.returned) << std::hex << (int)bank << ":" << entry << ": " << r.failure;
}

// The engine's spawner as far as this level needs it: every record of the list whose flag byte
// has none of bits 1-3 goes into the first free slot (flag byte 2 from then on), loaded.
void spawn_list(GBContext* m)
{
    for (u16 rec = sAB06; rig_peek(m, rec) != 0xFF; rec += 6) {
        if (rig_peek(m, (u16)(rec + 2)) & 0x0E)
            continue;
        u16 slot = sAD00;
        while (rig_peek(m, (u16)(slot + 8)))
            slot += 0x20;
        for (u16 b = 0; b < 6; b++)
            rig_poke(m, (u16)(slot + b), rig_peek(m, (u16)(rec + b)));
        rig_poke(m, (u16)(slot + 6), (u8)((rec + 2) >> 8));
        rig_poke(m, (u16)(slot + 7), (u8)(rec + 2));
        rig_poke(m, (u16)(slot + 8), 1);
        rig_poke(m, (u16)(rec + 2), 2);
        rig_poke(m, sAF40, (u8)(rig_peek(m, sAF40) + 1));
    }
}

// One engine pass: the parity and frame counter, then every slot: a loaded one is activated, an
// active one copied into the record, run through 16:4000 and the drawer, and copied back (with
// its contact box, which the engine takes from its frame's record).
void engine_pass(GBContext* m, RigMode mode)
{
    rig_poke(m, sAF08, rig_peek(m, sAF08) ^ 1);
    if (rig_peek(m, sAF08) == 1)
        rig_poke(m, hFFF0, (u8)(rig_peek(m, hFFF0) + 1));
    rig_poke(m, hFF8D, 0);
    for (u16 slot = sAD00; slot < sAF00; slot += 0x20) {
        const u8 status = rig_peek(m, (u16)(slot + 8));
        if (status == 1) {
            rig_poke(m, (u16)(slot + 8), 2);
            rig_poke(m, sAF40, (u8)(rig_peek(m, sAF40) - 1));
            rig_poke(m, sAF41, (u8)(rig_peek(m, sAF41) + 1));
        } else if (status < 2) {
            continue;
        }
        for (u16 b = 0; b < 0x20; b++)
            rig_poke(m, (u16)(hFFD0 + b), rig_peek(m, (u16)(slot + b)));
        rig_poke(m, sAF28, (u8)(slot >> 8));
        rig_poke(m, sAF29, (u8)slot);
        rig_poke(m, sAF3E, 0);
        rig_poke(m, sAF2E, 0);
        call_in(m, kObjectBank, 0x4000, mode);
        call_in(m, 0x23, 0x4000, mode);
        if (rig_peek(m, sAF09)) {
            rig_poke(m, hFFE7, 0);
            rig_poke(m, sAF09, 0);
        }
        const u8 box[4] = {0xF0, 0x00, 0xF8, 0x08};
        for (u16 b = 0; b < 4; b++)
            rig_poke(m, (u16)(hFFE3 + b), box[b]);
        for (u16 b = 0; b < 0x20; b++)
            rig_poke(m, (u16)(slot + b), rig_peek(m, (u16)(hFFD0 + b)));
    }
}

struct Seen {
    u16 walker_min_x = 0xFFFF;
    bool walker_turned = false, slider_bounced = false, walker_hit = false, walker_upside_down = false;
    int removed_at = -1;
    u8 count_when_removed = 0;
};

TEST(ObjectPass, ALevelsObjectsPassByPass)
{
    Seen seen;
    GBContext* ctx = object_sequence(
        level_cart(),
        [](GBContext* m) {
            platform(m);
            rig_poke(m, sA269, kLevel);
            object_set_player(m, 0x0010, 0x00A0); // to the -X side of both
        },
        [&](GBContext* m, RigMode mode) {
            seen = Seen();
            call_in(m, 0x03, 0x6BBB, mode);
            spawn_list(m);
            ASSERT_EQ(rig_peek(m, kWalkerSlot + 5), kWalkerKind);
            ASSERT_EQ(rig_peek(m, kSliderSlot + 5), kSliderKind);
            for (int pass = 0; pass < 400 && seen.removed_at < 0; pass++) {
                engine_pass(m, mode);
                const u16 wx = (u16)(rig_peek(m, kWalkerSlot) << 8 | rig_peek(m, kWalkerSlot + 1));
                const u8 kind = rig_peek(m, kWalkerSlot + 5), state = rig_peek(m, kWalkerSlot + 0x0F);
                if (kind == kWalkerKind) {
                    seen.walker_min_x = std::min(seen.walker_min_x, wx);
                    seen.walker_turned |= state == 2 && seen.walker_min_x < 0x0022;
                } else if (kind == kFallKind) {
                    seen.walker_hit = true;
                    seen.walker_upside_down |= (rig_peek(m, kWalkerSlot + 0x0D) & 0x40) != 0;
                }
                seen.slider_bounced |= rig_peek(m, sA460) == 2;
                rig_poke(m, sA460, 0); // the sound driver serves the request
                if (seen.walker_hit && rig_peek(m, kWalkerSlot + 8) == 0) {
                    seen.removed_at = pass;
                    seen.count_when_removed = rig_peek(m, sA28D);
                }
            }
        });
    EXPECT_LE(seen.walker_min_x, 0x0020) << "walked to the ledge";
    EXPECT_GE(seen.walker_min_x, 0x001F) << "and not over it";
    EXPECT_TRUE(seen.walker_turned) << "turned at the ledge";
    EXPECT_TRUE(seen.slider_bounced) << "the block bounced off the wall";
    EXPECT_TRUE(seen.walker_hit) << "the block knocked the walker over";
    EXPECT_TRUE(seen.walker_upside_down);
    EXPECT_GE(seen.removed_at, 0) << "the walker fell off the screen";
    EXPECT_EQ(seen.count_when_removed, 0x01) << "counted once";
    EXPECT_EQ(rig_peek(ctx, sAB06 + 2), 2) << "its list entry stays spent";
    EXPECT_EQ(rig_peek(ctx, kSliderSlot + 8), 2) << "the block slides on";
    EXPECT_EQ(rig_peek(ctx, sAF41), 1);
    rig_destroy(ctx);
}

// The same level on bank 02's own object loop (02:4000) instead of the stand-in: the camera
// scrolls to +X a pixel a frame, so that the spawner brings the objects in as its edge reaches
// them, the activation window takes them in, and the loop hands each active one to 16:4000 and
// the level bank's drawer, with its contact box from bank 02's box table. The level lies one page
// further on (X 0x100 more) than the stand-in's, where the camera can come from the -X side.
RigCart engine_level_cart()
{
    RigCart cart = level_cart();
    constexpr u16 kList = 0x6140;
    rig_table(&cart, 0x03, 0x6037 + 2 * kLevel, object_words({kList}));
    rig_table(&cart, 0x03, kList,
              {0x10 | 0x01, 0x20 | 0x05, 0x10, // kind 0x41, X 0x128, Y 0x80
               0x01, 0x60 | 0x10, 0x10,        // kind 0x03, X 0x180, Y 0x80
               0xFF});
    // Every shape's contact box (top, bottom, left, right) is the stand-in's.
    constexpr u16 kBoxes = 0x4737, kBox = 0x4B40;
    std::vector<u8> pointers;
    for (int i = 0; i < 256; i++) {
        pointers.push_back((u8)kBox);
        pointers.push_back((u8)(kBox >> 8));
    }
    rig_table(&cart, 0x02, kBoxes, pointers);
    rig_table(&cart, 0x02, kBox, {0xF0, 0x00, 0xF8, 0x08});
    return cart;
}

TEST(ObjectPass, OnTheObjectLoopOfBank02)
{
    constexpr u16 kCameraFrom = 0x00A8, kCameraTo = 0x0130, kCameraY = 0x0060;
    Seen seen;
    int spawned_walker = -1, spawned_slider = -1, active_walker = -1;
    GBContext* ctx = object_sequence(
        engine_level_cart(),
        [](GBContext* m) {
            object_terrain(m, {0xFF, 0xFF, 8, 8, 8, 8, 8, 8, 8, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
            object_wall(m, 0x01A0, 0x0080);
            rig_poke(m, sA269, kLevel);
            rig_poke16(m, hFFC2, 0x00F0); // the player, to the -X side of both
            rig_poke16(m, hFFC0, 0x0080);
            rig_poke16(m, hFFC8, kCameraY);
            rig_poke(m, sA2B0, (u8)(kCameraY - 0x48));
        },
        [&](GBContext* m, RigMode mode) {
            seen = Seen();
            spawned_walker = spawned_slider = active_walker = -1;
            call_in(m, 0x03, 0x6BBB, mode);
            rig_poke(m, sAF24, kCameraFrom >> 8);
            rig_poke(m, sAF25, (u8)kCameraFrom);
            u16 camera = kCameraFrom;
            for (int frame = 0; frame < 600 && seen.removed_at < 0; frame++) {
                if (camera < kCameraTo)
                    camera++;
                rig_poke16(m, hFFCA, camera);
                rig_poke(m, sA2B1, (u8)(camera - 0x50));
                rig_poke(m, hFF8D, 0); // the frame wait starts the sprite buffer again
                call_in(m, 0x02, 0x4000, mode);
                if (spawned_walker < 0 && rig_peek(m, kWalkerSlot + 8))
                    spawned_walker = camera;
                if (spawned_slider < 0 && rig_peek(m, kSliderSlot + 8))
                    spawned_slider = camera;
                if (active_walker < 0 && rig_peek(m, kWalkerSlot + 8) == 2)
                    active_walker = camera;
                const u16 wx = (u16)(rig_peek(m, kWalkerSlot) << 8 | rig_peek(m, kWalkerSlot + 1));
                const u8 kind = rig_peek(m, kWalkerSlot + 5), state = rig_peek(m, kWalkerSlot + 0x0F);
                if (rig_peek(m, kWalkerSlot + 8) == 2 && kind == kWalkerKind) {
                    seen.walker_min_x = std::min(seen.walker_min_x, wx);
                    seen.walker_turned |= state == 2 && seen.walker_min_x < 0x0122;
                } else if (active_walker >= 0 && kind == kFallKind) {
                    seen.walker_hit = true;
                    seen.walker_upside_down |= (rig_peek(m, kWalkerSlot + 0x0D) & 0x40) != 0;
                }
                seen.slider_bounced |= rig_peek(m, sA460) == 2;
                rig_poke(m, sA460, 0);
                if (seen.walker_hit && rig_peek(m, kWalkerSlot + 8) == 0) {
                    seen.removed_at = frame;
                    seen.count_when_removed = rig_peek(m, sA28D);
                }
            }
        });
    EXPECT_EQ(spawned_walker, 0x0128 - 0x70) << "the spawn edge, camera X + 0x70, reached the walker";
    EXPECT_EQ(spawned_slider, 0x0180 - 0x70);
    EXPECT_GE(active_walker, 0x0128 - 0x60) << "activated inside camera X +/- 0x60";
    EXPECT_LE(seen.walker_min_x, 0x0120) << "walked to the ledge";
    EXPECT_GE(seen.walker_min_x, 0x011F) << "and not over it";
    EXPECT_TRUE(seen.walker_turned) << "turned at the ledge";
    EXPECT_TRUE(seen.slider_bounced) << "the block bounced off the wall";
    EXPECT_TRUE(seen.walker_hit) << "the block knocked the walker over";
    EXPECT_TRUE(seen.walker_upside_down);
    EXPECT_GE(seen.removed_at, 0) << "the walker fell off the screen";
    EXPECT_EQ(seen.count_when_removed, 0x01) << "counted once";
    EXPECT_EQ(rig_peek(ctx, sAB06 + 2), 2) << "its list entry stays spent";
    rig_destroy(ctx);
}

} // namespace
