// The pacing shooter, the drifter it fires and the hidden marker.
#include "tests/game/bank16/late_kinds.h"

namespace {

// Unlike the walkers' helper, no terrain is laid here: a case that needs the object table passes
// its own setup, the rest leave it null.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = nullptr,
           std::function<void(GBContext*)> check = nullptr)
{
    return RigCase{name, entry, kind_object(set), expect, 0, setup, check};
}

constexpr u16 kShooter = 0x6773, kDrifter = 0x6816, kMarker = 0x68D2;

// The shooter in slot 2 (0xAD40) of the object table; `used` slots taken.
RigSetup slots(int used)
{
    // The slots are 0x20 bytes apart, so with three taken the first free one is at 0xAD60, and the
    // shot's bytes are looked for there. With 16 taken the table is full.
    return [=](GBContext* m) { object_slots(m, used); };
}

// sAF28 and sAF29 together give 0xAD47, a byte inside the shooter's own slot. sAF40 goes up by one
// when a shot is placed. sA470 starts at 0 so that the sound number 0x11 can only come from the
// run under test.
std::vector<RigVal> shooter(std::vector<RigVal> more)
{
    std::vector<RigVal> set = {{sAF28, 0xAD}, {sAF29, 0x47}, {sAF40, 3}, {sA470, 0}};
    set.insert(set.end(), more.begin(), more.end());
    return set;
}

// The state after the shot is a routine of its own: the dispatch into it is watched.
class PacingShooter : public RigTest {
protected:
    // 0x6801 is watched so that the state 4 case can prove the dispatch alone, without saying what
    // the routine does; the rhythm test further down follows its effects.
    void SetUp() override
    {
        RigTest::SetUp();
        rig_watch(0x6801);
    }
};

TEST_F(PacingShooter, WalksAimsAndFires)
{
    // Walking counts hFFE9 down; the run that takes it from 1 to 0 still steps, saves the walking
    // state in hFFEF and picks the pose. Only a player above (sAF2C 0xFF) gives 0x94, while level
    // or below gives 0x93. The shot goes by that pose and not by the player's place at the time:
    // with 0x94, attributes 0x20 become 0x21, and with 0x95 they stay 0x20. A full table changes
    // neither the sound nor the move to state 4, and sAF40 stays at 3.
    rig_run_cases(
        late_cart(),
        {
            at("set-up: towards the player, half a leg first, bank 16 still mapped", kShooter, {{hFFDF, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFE9, 0x18}, {hFFE8, 0x30}, {RIG_ROM_BANK, kObjectBank},
                {sA24E, kObjectBank}}),
            at("walking to -X, the frame toggled on fourth frames", kShooter, {{hFFDF, 1}, {hFFE9, 9}, {hFFF0, 4}, {hFFDB, 0x92}},
               {{hFFDF, 1}, {hFFE9, 8}, {hFFD1, 0x4F}, {hFFDB, 0x93}}),
            at("no toggle on the even frames between", kShooter, {{hFFDF, 1}, {hFFE9, 9}, {hFFF0, 2}, {hFFDB, 0x92}},
               {{hFFDF, 1}, {hFFE9, 8}, {hFFD1, 0x4F}, {hFFDB, 0x92}}),
            at("walking to +X on any frame", kShooter, {{hFFDF, 2}, {hFFE9, 9}, {hFFF0, 1}, {hFFDB, 0x92}},
               {{hFFDF, 2}, {hFFE9, 8}, {hFFD1, 0x51}, {hFFDB, 0x92}}),
            at("walking to +X, the frame toggled on fourth frames", kShooter,
               {{hFFDF, 2}, {hFFE9, 9}, {hFFF0, 8}, {hFFDB, 0x93}},
               {{hFFDF, 2}, {hFFE9, 8}, {hFFD1, 0x51}, {hFFDB, 0x92}}),
            at("walking to +X, no toggle on the even frames between", kShooter,
               {{hFFDF, 2}, {hFFE9, 9}, {hFFF0, 6}, {hFFDB, 0x93}}, {{hFFD1, 0x51}, {hFFDB, 0x93}}),
            at("the leg's end, the player above: aiming up", kShooter, {{hFFDF, 2}, {hFFE9, 1}, {hFFF0, 1}},
               {{hFFDF, 3}, {hFFEF, 2}, {hFFEC, 0x10}, {hFFDB, 0x94}, {sAF2C, 0xFF}, {hFFD1, 0x51}}),
            at("the player below: aiming level", kShooter,
               {{hFFDF, 1}, {hFFE9, 1}, {hFFF0, 1}, {RIG_WORD | sAF32, 0x0200}},
               {{hFFDF, 3}, {hFFEF, 1}, {hFFDB, 0x93}, {sAF2C, 1}, {hFFEC, 0x10}}),
            at("the player's reference at the same height: level", kShooter,
               {{hFFDF, 1}, {hFFE9, 1}, {hFFF0, 1}, {RIG_WORD | sAF32, 0x0180}}, {{hFFDF, 3}, {hFFDB, 0x93}, {sAF2C, 0}}),
            at("aiming: waiting", kShooter, shooter({{hFFDF, 3}, {hFFEC, 0x10}}), {{hFFDF, 3}, {hFFEC, 0x0F}, {sAF40, 3}},
               slots(3)),
            at("the shot upward: bit 0 of its attributes, a sound", kShooter,
               shooter({{hFFDF, 3}, {hFFEC, 0}, {hFFDB, 0x94}, {hFFDD, 0x20}}),
               {{hFFDF, 4}, {hFFEC, 0x20}, {sA470, 0x11}, {sAF40, 4}, {0xAD68, 1}, {0xAD65, 0x4E}, {0xAD6B, 0x91},
                {0xAD6D, 0x21}, {0xAD61, 0x50}, {0xAD64, 0x80}, {0xAD66, 0xAD}, {0xAD67, 0x40}, {sAF36, 0}, {sAF37, 0},
                {sAF38, 0}},
               slots(3)),
            at("the shot level to -X", kShooter, shooter({{hFFDF, 3}, {hFFEC, 0}, {hFFDB, 0x93}, {hFFDD, 0x00}}),
               {{hFFDF, 4}, {0xAD65, 0x4E}, {0xAD6D, 0x00}}, slots(3)),
            at("a frame other than the upward one: level", kShooter, shooter({{hFFDF, 3}, {hFFEC, 0}, {hFFDB, 0x95}, {hFFDD, 0x20}}),
               {{hFFDF, 4}, {0xAD6D, 0x20}}, slots(3)),
            at("no free slot: no shot, the rest the same", kShooter, shooter({{hFFDF, 3}, {hFFEC, 0}, {hFFDB, 0x94}}),
               {{hFFDF, 4}, {hFFEC, 0x20}, {sA470, 0x11}, {sAF40, 3}, {sAF36, 0}, {sAF38, 0}}, slots(16)),
            at("after the shot: its own state routine", kShooter, {{hFFDF, 4}, {hFFEC, 0x20}}, {},
               nullptr, [](GBContext* m) { EXPECT_EQ(rig_call_addrs(m), std::vector<u16>{0x6801}); }),
        });
}

// From the set-up: 0x18 steps to the first stop, then 0x10 runs of waiting and the shot on the
// next one.
TEST(PacingShooterRhythm, FirstLegAndWait)
{
    // The frame counter is left alone throughout, which is possible because steps and waiting go
    // on at any frame; only the toggling of hFFDB depends on it.
    GBContext* ctx = object_sequence(
        late_cart(),
        [](GBContext* m) {
            object_slots(m, 3);
            for (const RigVal& v : kind_object(shooter({{hFFDF, 0}})))
                rig_set(m, v);
        },
        [](GBContext* m, RigMode mode) {
            object_call(m, kShooter, mode);
            int walked = 0;
            // The limit of 0x40 runs keeps a shooter that never stops from hanging the test; the
            // count checked below then fails instead.
            while (rig_peek(m, hFFDF) != 3 && walked < 0x40) {
                object_call(m, kShooter, mode);
                walked++;
            }
            EXPECT_EQ(walked, 0x18);
            // One pixel per run: 0x18 runs end at X 0x0168.
            EXPECT_EQ(object_x(m), 0x0150 + 0x18);
            int waited = 0;
            while (rig_peek(m, hFFDF) == 3 && waited < 0x40) {
                object_call(m, kShooter, mode);
                waited++;
            }
            // hFFEC needs 0x10 runs to fall from 0x10 to 0, and the shot waits for a run that
            // finds it at 0 already, which makes one more than the number loaded.
            EXPECT_EQ(waited, 0x11) << "0x10 runs of waiting, then the shot";
            // 0xAD65 is the kind byte of the slot at 0xAD60, so the shot was really placed and not
            // merely timed.
            EXPECT_EQ(rig_peek(m, 0xAD65), 0x4E);
        });
    rig_destroy(ctx);
}

// A whole round from the set-up with the player above and to +X: half a leg to +X, the aim up
// and the shot, 0x20 runs of waiting, then a full leg of 0x30 back to -X and the aim there.
TEST(PacingShooterRhythm, ShootsTurnsAndWalksAFullLegBack)
{
    GBContext* ctx = object_sequence(
        late_cart(),
        [](GBContext* m) {
            object_slots(m, 3);
            for (const RigVal& v : kind_object(shooter({{hFFDF, 0}})))
                rig_set(m, v);
        },
        [](GBContext* m, RigMode mode) {
            int frame = 0;
            // The counter advances by one per run, as in play, so the fourth-frame toggling takes
            // part in the round too.
            auto run = [&] {
                rig_poke(m, hFFF0, (u8)frame++);
                object_call(m, kShooter, mode);
            };
            // The run that leaves the state is counted as well. If the object is not in the given
            // state the answer is 0, so a wrong order of states shows up as a wrong count.
            auto runs_in = [&](u8 state) {
                int n = 0;
                while (rig_peek(m, hFFDF) == state && n < 0x100) {
                    run();
                    n++;
                }
                return n;
            };
            run();
            ASSERT_EQ(rig_peek(m, hFFDF), 2);
            EXPECT_EQ(runs_in(2), 0x18);
            // The pose is read before the next runs_in, because the shot takes its direction from
            // it.
            EXPECT_EQ(rig_peek(m, hFFDB), 0x94) << "the player above";
            EXPECT_EQ(runs_in(3), 0x11);
            EXPECT_EQ(rig_peek(m, 0xAD6D), 0x21) << "the shot to +X and upward";
            EXPECT_EQ(rig_peek(m, sA470), 0x11);
            // This wait ends on the run that brings hFFEC to 0, so 0x20 loaded means 0x20 runs,
            // unlike the aiming, where 0x10 loaded takes 0x11.
            EXPECT_EQ(runs_in(4), 0x20) << "the wait after the shot";
            // State 2 was kept in hFFEF while aiming, and the shooter now goes the opposite way:
            // state 1, hFFDD cleared and a leg of 0x30, the length the set-up stored in hFFE8.
            EXPECT_EQ(rig_peek(m, hFFDF), 1);
            EXPECT_EQ(rig_peek(m, hFFDD), 0);
            EXPECT_EQ(rig_peek(m, hFFE9), 0x30);
            EXPECT_EQ(object_x(m), 0x0150 + 0x18);
            EXPECT_EQ(runs_in(1), 0x30);
            // The half leg at the start puts the beat evenly about the first position: 0x0168 at
            // one end, 0x0138 at the other, 0x18 either side of 0x0150.
            EXPECT_EQ(object_x(m), 0x0150 + 0x18 - 0x30);
            EXPECT_EQ(rig_peek(m, hFFDF), 3);
            EXPECT_EQ(rig_peek(m, hFFEF), 1) << "walking to -X kept for after the next shot";
            EXPECT_EQ(rig_peek(m, hFFEC), 0x10);
        });
    rig_destroy(ctx);
}

TEST(Drifter, RisesOrDrifts)
{
    // Bit 0 of hFFDD chooses rising and bit 5 chooses +X: 0x01 gives state 1, 0x21 state 2, 0x00
    // state 3, 0x20 state 4. Bit 0 is then cleared and the others stay, so 0xE3 becomes 0xE2. A
    // rising drifter goes one across and one up per run, a level one two across. The last case
    // carries into the high byte: 0x01FF + 2 = 0x0201.
    rig_run_cases(
        late_cart(),
        {
            at("set-up 0x21: rising to +X, the rise bit cleared", kDrifter, {{hFFDF, 0}, {hFFDD, 0x21}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x49}, {hFFD1, 0x50}}),
            at("set-up 0x01: rising to -X", kDrifter, {{hFFDF, 0}, {hFFDD, 0x01}}, {{hFFDF, 1}, {hFFDD, 0x00}}),
            at("set-up 0x00: level to -X, no step yet", kDrifter, {{hFFDF, 0}, {hFFDD, 0x00}},
               {{hFFDF, 3}, {hFFDD, 0x00}, {hFFD1, 0x50}}),
            at("set-up 0x20: level to +X, no step yet", kDrifter, {{hFFDF, 0}, {hFFDD, 0x20}},
               {{hFFDF, 4}, {hFFDD, 0x20}, {hFFD1, 0x50}}),
            at("the other attribute bits kept", kDrifter, {{hFFDF, 0}, {hFFDD, 0x63}}, {{hFFDF, 2}, {hFFDD, 0x62}}),
            at("the highest attribute bit kept too", kDrifter, {{hFFDF, 0}, {hFFDD, 0xE3}},
               {{hFFDF, 2}, {hFFDD, 0xE2}}),
            at("state 1: one across to -X, one up", kDrifter, {{hFFDF, 1}, {hFFF0, 1}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFD4, 0x7F}}),
            at("state 2: one to +X, one up", kDrifter, {{hFFDF, 2}, {hFFF0, 2}}, {{hFFD1, 0x51}, {hFFD4, 0x7F}}),
            at("state 3: two to -X", kDrifter, {{hFFDF, 3}, {hFFF0, 1}}, {{hFFDF, 3}, {hFFD1, 0x4E}, {hFFD4, 0x80}}),
            at("state 4: two to +X, across the high byte; nothing else", kDrifter,
               {{hFFDF, 4}, {hFFD1, 0xFF}, {hFFF0, 0}, {hFFEC, 5}, {hFFDE, 0}},
               {{hFFD0, 0x02}, {hFFD1, 0x01}, {hFFD4, 0x80}, {hFFEC, 5}, {hFFDE, 0}}),
        });
}

// The shooter's shot as the engine starts it: kind 0x4E through the alternate kind table (the slot
// is cartridge data, placed here), its attribute bits as the shooter gave them.
TEST(Drifter, TheShootersShotThroughTheKindTable)
{
    // The kind slot is put into this test's own cart before the cases run, since the start goes by
    // kind number and not by a direct call to kDrifter.
    RigCart cart = late_cart();
    place_kind_slots(&cart, {{true, 0x4E, kDrifter}});
    // The attribute byte is added to the case's start values after kind_setup_case has built them,
    // standing in for what the shooter wrote into the slot. The expected X of 0x50 shows that the
    // first run only sets up.
    auto shot = [](const char* name, u8 attributes, u8 state, u8 kept) {
        RigCase c = kind_setup_case(name, true, 0x4E, {{hFFDF, state}, {hFFDD, kept}, {hFFE2, 0x49}, {hFFD1, 0x50}});
        c.set.push_back({hFFDD, attributes});
        return c;
    };
    rig_run_cases(cart, {
                            shot("fired upward to +X", 0x21, 2, 0x20),
                            shot("fired upward to -X", 0x01, 1, 0x00),
                            shot("fired level to +X", 0x20, 4, 0x20),
                            shot("fired level to -X", 0x00, 3, 0x00),
                        });
}

TEST(HiddenMarker, OnlyKeepsItsSlot)
{
    // hFFE2 is written on the first run only: a later run leaves 0x33 standing. sAF3E, by
    // contrast, is set to 1 on every run, and that is what the drawing test below depends on.
    rig_run_cases(
        late_cart(),
        {
            at("first run: its contact type, slot done", kMarker, {{hFFDF, 0}, {sAF3E, 0}, {hFFE2, 0}},
               {{hFFDF, 1}, {hFFE2, 0x10}, {sAF3E, 1}, {hFFD1, 0x50}}),
            at("later runs: slot done, nothing else", kMarker, {{hFFDF, 1}, {sAF3E, 0}, {hFFE2, 0x33}, {hFFDB, 7}},
               {{hFFDF, 1}, {hFFE2, 0x33}, {sAF3E, 1}, {hFFDB, 7}}),
        });
}

// The marker through the engine's order, its kind routine and then the level drawer of bank 0x23
// on each pass: never a sprite, from the first pass on. The same object is drawn when the marker
// has not run (the drawer's tables here give every frame one sprite).
TEST(HiddenMarker, NeverDrawn)
{
    RigCart cart = late_cart();
    std::vector<u8> pointers;
    // All 256 frame pointers are 0x5800, low byte first, so whatever hFFDB holds leads to the same
    // sprite data.
    for (int i = 0; i < 256; i++)
        pointers.insert(pointers.end(), {0x00, 0x58});
    rig_table(&cart, 0x23, 0x4F11, pointers);
    rig_table(&cart, 0x23, 0x5800, {0xF8, 0xFC, 0x01, 0x00, 0x80});
    // The drawer's bank has to be mapped before the call, as 0x4000 lies in the switchable part of
    // the ROM.
    auto drawer = [](GBContext* m, RigMode mode) {
        rig_select_bank(m, 0x23);
        RigCallOptions opt;
        opt.mode = mode;
        EXPECT_TRUE(rig_call(m, 0x4000, opt).returned);
    };
    GBContext* ctx = object_sequence(
        cart,
        [](GBContext* m) {
            for (const RigVal& v : kind_object({{hFFDF, 0},
                                                {hFFD8, 2},
                                                {hFFDB, 5},
                                                {sAF06, 1},
                                                {sA2B0, 0x10},
                                                {sA2B1, 0},
                                                {hFF8D, 0x08},
                                                {sAF3E, 0}}))
                rig_set(m, v);
        },
        [&](GBContext* m, RigMode mode) {
            // The control comes first: the same object with sAF3E at 0 moves hFF8D from 0x08 to
            // 0x0C, the four bytes of one sprite. Without it, an unchanged hFF8D later could just
            // mean that nothing was drawable.
            drawer(m, mode);
            EXPECT_EQ(rig_peek(m, hFF8D), 0x0C) << "drawn without the marker's run";
            // Put back to the starting value, so that the passes below are measured from 0x08
            // again.
            rig_poke(m, hFF8D, 0x08);
            for (int pass = 0; pass < 3; pass++) {
                // Cleared before each pass, so a 1 left by the previous pass cannot hide a marker
                // run that failed to set it.
                rig_poke(m, sAF3E, 0);
                object_call(m, kMarker, mode);
                drawer(m, mode);
                // hFF8D must stay put on all three passes, the first of which is the set-up run
                // itself.
                EXPECT_EQ(rig_peek(m, hFF8D), 0x08) << "pass " << pass;
            }
            EXPECT_EQ(rig_peek(m, hFFDF), 1);
            EXPECT_EQ(rig_peek(m, hFFE2), 0x10);
        });
    rig_destroy(ctx);
}

} // namespace
