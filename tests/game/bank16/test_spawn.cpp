// Creating objects (at the object and at the camera), the unbounded slot scan, the reload from
// the level list, following the link to the creating object, and the placement at the player.
#include "tests/game/bank16/object_rig.h"

namespace {

// The two spawn routines differ in where the new object's place comes from and share the slot
// scan, so most spawn tests run on either.
constexpr u16 kSpawnHere = 0x736D, kSpawnAtCamera = 0x7346, kReload = 0x72BF, kFollowLink = 0x74F5, kAtPlayer = 0x74C1;

// Slot 5 is at 0xADA0 and slot 15 at 0xAEE0, so the table ends at 0xAEFF and a sixteenth step
// would land in page 0xAF.
u16 slot_addr(int k) { return (u16)(sAD00 + 0x20 * k); }

// Every slot filled with 0xEE and marked in use except the free ones.
RigSetup slots(std::vector<int> free)
{
    return [free](GBContext* m) {
        // 0xEE does two jobs: as a status it is not 0 and so marks the slot as used, and elsewhere
        // it shows which bytes a spawn leaves alone.
        for (int k = 0; k < 16; k++)
            for (u16 b = 0; b < 0x20; b++)
                rig_poke(m, (u16)(slot_addr(k) + b), 0xEE);
        // Clears the status alone, so a free slot still carries 0xEE in its other bytes.
        for (int k : free)
            rig_poke(m, (u16)(slot_addr(k) + 8), 0);
    };
}

// The creator: X 0x0234, flag 0x01, Y 0x0156, in slot 5 (0xADA0); the new object's kind, frame
// and attribute bits pending.
std::vector<RigVal> creator()
{
    // sAF28 and sAF29 point at the status byte of slot 5, 0xADA8, while the link stored in the new
    // object is the slot's start, 0xADA0. The words at hFFCA and hFFC8 are the camera's X 0x0310
    // and Y 0x0120.
    return in_bank16({{hFFD0, 0x02},
                      {hFFD1, 0x34},
                      {hFFD2, 0x01},
                      {hFFD3, 0x01},
                      {hFFD4, 0x56},
                      {hFFD5, 0x40},
                      {sAF28, 0xAD},
                      {sAF29, 0xA8},
                      {sAF36, 0x24},
                      {sAF37, 0x61},
                      {sAF38, 0x20},
                      {sAF40, 2},
                      {RIG_WORD | hFFCA, 0x0310},
                      {RIG_WORD | hFFC8, 0x0120}});
}

// The expected slot k after a spawn. xyflag needs five bytes in slot order: X high, X low, flag, Y
// high, Y low. The count is expected at 3, one more than the creator list sets, and hFFD5 still
// holds the creator's own kind.
std::vector<RigVal> made_in(int k, std::vector<u16> xyflag)
{
    const u16 s = slot_addr(k);
    return {{s, xyflag[0]},
            {(u16)(s + 1), xyflag[1]},
            {(u16)(s + 2), xyflag[2]},
            {(u16)(s + 3), xyflag[3]},
            {(u16)(s + 4), xyflag[4]},
            {(u16)(s + 5), 0x24},
            {(u16)(s + 6), 0xAD},
            {(u16)(s + 7), 0xA0},
            {(u16)(s + 8), 1},
            {(u16)(s + 0x0B), 0x61},
            {(u16)(s + 0x0D), 0x20},
            // the rest of the slot as it was
            {(u16)(s + 9), 0xEE},
            {(u16)(s + 0x0A), 0xEE},
            {(u16)(s + 0x0C), 0xEE},
            {(u16)(s + 0x0E), 0xEE},
            {(u16)(s + 0x1F), 0xEE},
            {sAF40, 3},
            {sAF36, 0},
            {sAF37, 0},
            {sAF38, 0},
            {RIG_A, 0},
            {hFFD5, 0x40}};
}

TEST(Spawn, MakesTheFirstFreeSlot)
{
    std::vector<RigVal> here = made_in(3, {0x02, 0x34, 0x01, 0x01, 0x56});
    // The third byte stays 0xEE because the camera spawn does not write the flag; the other four
    // are the camera's X and Y.
    std::vector<RigVal> camera = made_in(0, {0x03, 0x10, 0xEE, 0x01, 0x20});
    // Slot 1 lies below the creator's slot 5, so the scan has to start at the table's beginning
    // and not behind the creator.
    std::vector<RigVal> lowest = made_in(1, {0x02, 0x34, 0x01, 0x01, 0x56});
    std::vector<RigVal> last = made_in(15, {0x02, 0x34, 0x01, 0x01, 0x56});
    rig_run_cases(
        object_cart(),
        {
            {"at the creator's place", kSpawnHere, creator(), here, 0, slots({3, 9})},
            {"at the camera: its X and Y, the flag byte left", kSpawnAtCamera, creator(), camera, 0, slots({0, 4})},
            {"the lowest free slot, before the creator's", kSpawnHere, creator(), lowest, 0, slots({1, 2, 12})},
            {"the last slot", kSpawnHere, creator(), last, 0, slots({15})},
        });
}

// With every slot in use the scan runs on into the engine variables of page 0xAF: a zero status
// byte there means no object; the parameters are cleared all the same.
TEST(Spawn, AFullTable)
{
    // sAF40 keeps the creator list's 2, and 0xEE in the kind byte of slot 15 shows that the last
    // slot was not overwritten.
    const std::vector<RigVal> nothing = {{sAF40, 2}, {sAF36, 0}, {sAF37, 0},
                                         {sAF38, 0}, {RIG_A, 0}, {(u16)(slot_addr(15) + 5), 0xEE}};
    for (u16 entry : {kSpawnHere, kSpawnAtCamera}) {
        rig_run_cases(object_cart(), {
                                         {"the pass parity 0 stops the scan", entry, creator(), nothing, 0,
                                          [](GBContext* m) {
                                              slots({})(m);
                                              // 0xAF08 is where the status of a slot 16 would be,
                                              // the first byte the scan meets after the table.
                                              rig_poke(m, sAF08, 0);
                                          }},
                                         {"so does the first zero further on", entry, creator(), nothing, 0,
                                          [](GBContext* m) {
                                              slots({})(m);
                                              // Stepping by 0x20 marks 0xAF08 to 0xAFC8 as used,
                                              // so the scan is not stopped early by a zero that
                                              // happens to be there.
                                              for (u16 a = sAF08; a < 0xAFE8; a += 0x20)
                                                  rig_poke(m, a, 1);
                                              // Has to follow the loop, which has just set this
                                              // same byte to 1.
                                              rig_poke(m, sAFC8, 0);
                                          }},
                                     });
    }
}

// As the game has it: when no status byte of page 0xAF is zero either, the scan goes on into the
// block map and makes an object there.
TEST(Spawn, TheScanHasNoBound)
{
    GBContext* ctx = rig_call_modes(
        object_cart(),
        [](GBContext* m) {
            // This test calls the routine without a RigCase, so it applies the creator's values
            // itself.
            for (const RigVal& v : creator())
                rig_set(m, v);
            slots({})(m);
            // The bound is inclusive here: all eight status places of the page, 0xAF08 to 0xAFE8,
            // are taken.
            for (u16 a = sAF08; a <= 0xAFE8; a += 0x20)
                rig_poke(m, a, 1);
            // The next place after 0xAFE8 is 0xB008. Its zero ends the scan, so the object is
            // built at 0xB000 with its kind at 0xB005.
            rig_poke(m, 0xB008, 0);
            rig_poke(m, sAF40, 2);
        },
        kSpawnHere);
    EXPECT_EQ(rig_peek(ctx, 0xB005), 0x24);
    EXPECT_EQ(rig_peek(ctx, 0xB008), 1);
    EXPECT_EQ(rig_peek(ctx, sAF40), 3);
    rig_destroy(ctx);
}

// hFFD6 and hFFD7 point at the flag byte, the third of the five, so the reload has to start two
// bytes earlier. State, hFFE0, hFFE2 and hFFEE are cleared, but 0x44 in hFFEF must survive, and
// both object counts stay as they were because the object never left its slot.
TEST(Spawn, ReloadFromTheList)
{
    // The entry: X 0x0123, flag 0x02, Y 0x0045 at 0xAB0C; its flag byte at 0xAB0E.
    rig_run_cases(
        object_cart(),
        {
            {"back at the list position in state 0, loaded, facing kept",
             kReload,
             in_bank16({{0xAB0C, 0x01}, {0xAB0D, 0x23}, {0xAB0E, 0x02}, {0xAB0F, 0x00}, {0xAB10, 0x45}, {hFFD0, 0x05},
                        {hFFD1, 0x67},  {hFFD2, 0x10},  {hFFD3, 0x02},  {hFFD4, 0x89},  {hFFD5, 0x21},  {hFFD6, 0xAB},
                        {hFFD7, 0x0E},  {hFFD8, 2},     {hFFDD, 0x20},  {hFFDF, 3},     {hFFE0, 7},     {hFFE2, 0x4D},
                        {hFFEE, 9},     {hFFEF, 0x44},  {sAF40, 4},     {sAF41, 6}}),
             {{hFFD0, 0x01},
              {hFFD1, 0x23},
              {hFFD2, 0x02},
              {hFFD3, 0x00},
              {hFFD4, 0x45},
              {hFFD5, 0x21},
              {hFFD8, 1},
              {hFFDD, 0x20},
              {hFFDF, 0},
              {hFFE0, 0},
              {hFFE2, 0},
              {hFFEE, 0},
              {hFFEF, 0x44},
              {sAF3E, 1},
              {sAF40, 4},
              {sAF41, 6},
              {RIG_A, 1},
              {RIG_B, 0}}},
        });
}

TEST(Spawn, FollowTheLink)
{
    // The link names slot 2 at 0xAD40. sAF07 starts at 0x55, so either result, 0 or 1, must have
    // been written by the routine.
    auto row = [](const char* name, u8 status, u8 result) {
        return RigCase{name,
                       kFollowLink,
                       in_bank16({{hFFD6, 0xAD},
                                  {hFFD7, 0x40},
                                  {sAD40, 0x03},
                                  {0xAD41, 0x21},
                                  {0xAD42, 0x07},
                                  {0xAD43, 0x01},
                                  {0xAD44, 0x99},
                                  {0xAD48, status},
                                  {sAF07, 0x55},
                                  {hFFF0, 0},
                                  {hFFDB, 0x30}}),
                       {{hFFD0, 0x03}, {hFFD1, 0x21}, {hFFD2, 0x07}, {hFFD3, 0x01}, {hFFD4, 0x99}, {sAF07, result},
                        {hFFDB, 0x30}}};
    };
    // The place is copied whatever the status; only sAF07 reports it. Status 3 is there to show
    // that exactly 2 counts as active, not 2 and above.
    rig_run_cases(object_cart(), {
                                     row("the creator active", 2, 0),
                                     row("the creator only loaded: its stale place all the same", 1, 1),
                                     row("the creator's slot free", 0, 1),
                                     row("any other status", 3, 1),
                                 });
}

TEST(Spawn, AtThePlayer)
{
    // X is 8 more than the player's: 0x02FC + 8 = 0x0304, chosen so that the low byte carries into
    // the high one.
    auto row = [](const char* name, u8 form_a, u8 form_b, u16 y) {
        return RigCase{
            name,
            kAtPlayer,
            in_bank16({{RIG_WORD | hFFC0, 0x01F8}, {RIG_WORD | hFFC2, 0x02FC}, {sA216, form_a}, {sA291, form_b}}),
            {{hFFD0, 0x03}, {hFFD1, 0x04}, {hFFD3, (u16)(y >> 8)}, {hFFD4, (u16)(y & 0xFF)}}};
    };
    // Offsets from the player's Y 0x01F8: 5 gives 0x01FD, 0x14 gives 0x020C and 0x0E gives 0x0206.
    // With both variables set neither special offset applies, so the two must not be tested one
    // after the other with the first winning.
    rig_run_cases(object_cart(), {
                                     row("sA216 alone: 5 lower", 1, 0, 0x01FD),
                                     row("sA291 alone: 0x14 lower", 0, 2, 0x020C),
                                     row("neither: 0x0E lower", 0, 0, 0x0206),
                                     row("both: 0x0E lower too", 3, 4, 0x0206),
                                 });
}

} // namespace
