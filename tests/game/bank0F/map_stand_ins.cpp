// The map screens' tests (the first half of bank 0F) exercise the screen code above the
// screens' common routines of the second half. Those run as they are, their calls recorded (the
// wandering figure's steps, the exit test, the record drawing, the object sets, the walks out
// and in, the fades, the VBlank path, the colour toggle, the sprite hook, the view and its
// edges, the node record, the level flags, the map screen's set-up, the white loads, the tile
// block); the tests whose runs wait for frames (the walks and fades) give their machines a VBlank
// that runs the game's path (with_frames). Every test of these programs starts with them
// watched and with no instrument of an earlier test left.
#include <gtest/gtest.h>

#include "map_fixture.h"

namespace map {

namespace {

class ScreenRoutines : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { reset_hooks(); }
};

const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScreenRoutines);
    return true;
}();

} // namespace

// The routines that run as they are in these tests, their calls recorded.
// (The counter digits run as they are too, but only the test that looks for them watches them:
// their address is an instruction of bank 0x29's edge drawers, which the map screen's set-up
// runs, and single steps would show it. Nor is the VBlank path watched: the machine's own
// interrupt runs it, at other instructions in single steps; its own tests are test_screen_*.cpp.)
const u16 kRunAsTheyAre[] = {0x60CB, 0x60FD, 0x612F, 0x6147, 0x615F, 0x61D7, 0x6277, 0x62A2, 0x62F7, 0x63BA,
                             0x69FB, 0x6A9A, 0x6B6A, 0x6B83, 0x6D4C, 0x6EA4, 0x6EF0, 0x7156, 0x7873, 0x78AD,
                             0x7909};

void watch_screen_routines()
{
    for (u16 a : kRunAsTheyAre)
        rig_watch(a);
}

void reset_hooks()
{
    rig_clear_hooks();
    watch_screen_routines();
}

} // namespace map
