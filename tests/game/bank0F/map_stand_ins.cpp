// The map screens' tests (the first half of bank 0F) exercise the screen code above the
// screens' common routines of the second half. The cheap ones run as they are (the wandering
// figure's steps, the exit test, the counter digits, the colour toggle, the view and its edges,
// the white loads, the tile block), their calls recorded. Those that run whole sequences of
// frames or reach far into other banks (the walks out and in, the fades, the map screen's
// set-up, the VBlank path, the sprite hook's far jumps, the node record read from bank 0x18, the
// level flags with their save, the object sets and record drawing) have their own tests
// (test_screen_*.cpp) and stand in here natively, with the effect these callers rely on. Every
// test of these programs starts with them in place.
#include <gtest/gtest.h>

#include "map_fixture.h"
#include "runtime/gb_ops.h"

namespace map {

namespace {

void ret_only(GBContext* c) { rig_ret(c); }
void answer_closed(GBContext* c)
{
    c->a = 0xFF;
    rig_ret(c);
}
void keep_direction(GBContext* c)
{
    rig_poke(c, sA786, c->a);
    rig_ret(c);
}
void fade_in(GBContext* c)
{
    c->ime = 1;
    rig_ret(c);
}
void vblank_tail(GBContext* c) { c->pc = 0x01BB; }
void colour_toggle_not_taken(GBContext* c)
{
    rig_poke(c, sA7A0, c->a);
    rig_ret(c);
}
void cursor_sprites(GBContext* c) { c->pc = 0x49B5; }
void view(GBContext* c)
{
    c->ime = 0;
    c->a = rig_peek(c, hFFB8);
    rig_poke(c, sA680, rig_peek(c, hFFB9));
    rig_poke(c, sA681, rig_peek(c, hFFBA));
    rig_poke(c, sA682, rig_peek(c, hFFB7));
    rig_poke(c, sA683, c->a);
    rig_ret(c);
}
void interrupts_off(GBContext* c)
{
    c->ime = 0;
    rig_ret(c);
}
void map_set_up(GBContext* c)
{
    c->a = 0;
    rig_poke(c, sA690, 0);
    rig_poke(c, sA789, 0);
    rig_poke(c, sA68B, 0);
    rig_ret(c);
}
void white(GBContext* c)
{
    c->a = 7;
    rig_poke(c, hFFF8, 7);
    rig_ret(c);
}

struct StandIn {
    u16 addr;
    RigInterceptFn fn;
};
const StandIn kStandIns[] = {
    {0x60CB, ret_only},       {0x60FD, ret_only},          {0x612F, ret_only},        {0x6147, ret_only},
    {0x615F, ret_only},       {kDirectionTest, answer_closed}, {0x6277, ret_only},    {kObjectSet, ret_only},
    {kWalkOut, keep_direction}, {kWalkIn, keep_direction}, {0x64EB, ret_only},        {kFadeOut, ret_only},
    {kFadeIn, fade_in},       {0x6AFF, vblank_tail},       {kColourToggle, colour_toggle_not_taken},
    {kSpriteFour, cursor_sprites}, {kViewUpdate, view},    {kPositionRecord, interrupts_off},
    {0x6EF0, ret_only},       {kOverviewSetUp, map_set_up}, {0x7873, white},          {kFadeInColours, ret_only},
};

class StandIns : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { reset_hooks(); }
};

const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StandIns);
    return true;
}();

} // namespace

// The routines that run as they are in these tests, their calls recorded.
const u16 kRunAsTheyAre[] = {0x60CB, 0x60FD, 0x612F, 0x6147, 0x615F, 0x61D7, 0x64EB, 0x6B6A, 0x6D4C, 0x7873, 0x7909};

bool runs_as_it_is(u16 addr)
{
    for (u16 a : kRunAsTheyAre)
        if (a == addr)
            return true;
    return false;
}

void stand_in_screen_routines()
{
    for (const StandIn& s : kStandIns)
        if (!runs_as_it_is(s.addr))
            rig_intercept(s.addr, s.fn);
    for (u16 a : kRunAsTheyAre)
        rig_watch(a);
}

void reset_hooks()
{
    rig_clear_hooks();
    stand_in_screen_routines();
}

} // namespace map
