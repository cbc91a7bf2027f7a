// The last boss's bodies and parts: kind 0x14's jumps, stomps, bounce and walk; the marker wait of
// kind 0x17 and its hop, drift, dive and bounce; kind 0x1A's waits, walk, jumps, fall, rest,
// launch and exit; the patrolling parts shaken down by a stomp and their respawn at an edge; the
// markers, the path follower and the dropper.
#include "tests/game/bank02/boss_kinds_fixture.h"

namespace {

// Several tests here cover the two sides of one exchange. Landings set sAFCE and a patroller
// clears it. An arriving marker sets sAFD0, and the waiting bodies clear it when their count ends.
// sAFC1 goes up when a part is sent out and down when it is removed. Each side runs alone with the
// other's value preset, so a changed meaning has to be carried to both tests.
class LastBoss : public BossKinds {
protected:
    void SetUp() override
    {
        BossKinds::SetUp();
        // The patrollers' states 0 to 3: start, patrol, fall and respawn. The state is the index,
        // so state 2 takes the third word, 0x6AEA.
        rig_table(&cart, 2, 0x6AA8, {0xB0, 0x6A, 0xB5, 0x6A, 0xEA, 0x6A, 0x01, 0x6B});
        // This table and the next one share their second word, 0x6B4D. The two marker kinds differ
        // only in their start, at 0x6B37 or 0x6B75, and slide with the same code.
        rig_table(&cart, 2, 0x6B33, {0x37, 0x6B, 0x4D, 0x6B});
        rig_table(&cart, 2, 0x6B71, {0x75, 0x6B, 0x4D, 0x6B});
        // The path follower's start, its way left and its way right, for states 0, 1 and 2.
        rig_table(&cart, 2, 0x6FE6, {0xEC, 0x6F, 0x00, 0x70, 0x15, 0x70});
        // The dropper's five states: the start, flying left, flying right, the hop and the rest on
        // the floor.
        rig_table(&cart, 2, 0x70C5, {0xCF, 0x70, 0xD3, 0x70, 0xDA, 0x70, 0x1E, 0x71, 0x4D, 0x71});
        // Kind 0x1B's path: X steps 2 and 3 in turn, ending with 0x80 after 0x40 of them; Y steps
        // -1, 0, 1 in turn.
        std::vector<u8> x, y;
        // Step 4 gives X 2 and Y 0, and step 5 gives X 3 and Y 1. Neighbouring steps differ in
        // both tables, so a case that read the wrong index would show it.
        for (int i = 0; i < 0x40; i++)
            x.push_back((u8)(2 + i % 2)), y.push_back((u8)(i % 3 - 1));
        // The 0x80 sits at index 0x40 and is a marker, not a distance. The Y table has no marker
        // of its own: it is read with the same index, 0x45 bytes further on, and relies on X to
        // end the path.
        x.push_back(0x80);
        rig_table(&cart, 2, 0x7039, x);
        rig_table(&cart, 2, 0x707E, y);
    }
};

// The base is pass 8, on which everything tied to a 2nd, 4th or 8th pass happens; a case has to
// set hFFF0 to keep such a step out. The player stands at the body's own X, 0x50, so distance
// tests find him near unless sA23C is moved. sA254 is 1, which keeps the high jump and the chance
// moves from starting by themselves. Ramp index, direction and pause all begin at 0.
std::vector<RigVal> body(u8 state, std::initializer_list<RigVal> more = {})
{
    std::vector<RigVal> v = {kBank02,     {hFFDF, state}, {hFFD9, 0x60}, {hFFDA, 0x50}, {hFFDB, 0x4C}, {hFFDD, 0},
                             {hFFDE, 0},  {hFFE0, 0},     {hFFE8, 0},    {hFFE9, 0},    {hFFEA, 2},    {hFFEC, 0},
                             {hFFF0, 8},  {sA254, 0x01},  {sA23B, 0x90}, {sA23C, 0x50}, {sA2B3, 0},    {sAFCE, 0},
                             {sA460, 0},  {sA470, 0},     {sA478, 0}};
    v.insert(v.end(), more);
    return v;
}
// The list is taken by value, so the shared expectations passed in stay unchanged for the next
// case.
std::vector<RigVal> with(std::vector<RigVal> v, std::initializer_list<RigVal> more)
{
    v.insert(v.end(), more);
    return v;
}

TEST_F(LastBoss, KindFourteenJumpsAndStomps)
{
    // Both ramps have 0x24 steps. A rise of n steps reads the last n of the ramp down, from index
    // 0x24 - n, while a fall reads the ramp up from index 0. For the jump of 0x0C steps, step 3 of
    // the rise is thus index 0x1B.
    const std::vector<u8> up = ramp_up_steps(), down = ramp_down_steps();
    // What both of kind 0x14's landings leave behind. The ramp index and the direction go back to
    // 0 because the bounce in state 9 starts its own rise with them. The jump and the high jump
    // differ only in sA2B3 and in the pause put in hFFEC, which the cases add.
    const std::vector<RigVal> stomped = {{sAFCE, 1}, {sA460, 0x18}, {hFFDF, 9}, {hFFE0, 0}, {hFFE8, 0}};
    // The ordinary jump falls until Y reaches 0x8A, however many steps that takes, so its index
    // stops at 0x18 and repeats that step; 0x89 is still in the air. The high jump never looks at
    // the floor. It lands after 0x15 steps down, the same number as it rose, and even a start at Y
    // 0xA0 goes on falling. The bounce also counts its steps, 0x0C each way, and then walks.
    rig_run_cases(cart, {
        {"the waiting state's call at 0x61", 0x68FF, {kBank02, {sA470, 0}, {sAFCF, 0}}, {{sA470, 0x0F}, {sAFCF, 1}}},
        {"jump: rising", 0x69BD, body(3, {{hFFE0, 3}}), {{hFFD9, (u8)(0x60 - down[0x24 - 0x0C + 3])}, {hFFE0, 4}}},
        {"jump: the top", 0x69BD, body(3, {{hFFE0, 0x0B}}), {{hFFE0, 0}, {hFFE8, 1}, {hFFDF, 3}}},
        {"jump: falling, its last step repeated", 0x69BD, body(3, {{hFFE8, 1}, {hFFE0, 0x18}}),
         {{hFFD9, (u8)(0x60 + up[0x18])}, {hFFE0, 0x18}, {hFFDF, 3}}},
        {"jump: falling to a pixel above the floor", 0x69BD,
         body(3, {{hFFE8, 1}, {hFFE0, 0x18}, {hFFD9, (u8)(0x89 - up[0x18])}}), {{hFFD9, 0x89}, {hFFDF, 3}}},
        {"jump: the stomp at Y 0x8A", 0x69BD, body(3, {{hFFE8, 1}, {hFFE0, 0x18}, {hFFD9, 0x88}}),
         with(stomped, {{sA2B3, 0x34}, {hFFEC, 0x30}})},
        {"high jump: up", 0x6A39, body(5, {{hFFE0, 2}}), {{hFFD9, (u8)(0x60 - down[0x24 - 0x15 + 2])}, {hFFE0, 3}}},
        {"high jump: the top", 0x6A39, body(5, {{hFFE0, 0x14}}), {{hFFE0, 0}, {hFFE8, 1}, {hFFDF, 5}}},
        {"high jump: down, no floor test", 0x6A39, body(5, {{hFFE8, 1}, {hFFE0, 3}, {hFFD9, 0xA0}}),
         {{hFFD9, (u8)(0xA0 + up[3])}, {hFFDF, 5}}},
        {"high jump: the stomp after as many steps down", 0x6A39, body(5, {{hFFE8, 1}, {hFFE0, 0x14}}),
         with(stomped, {{sA2B3, 0x38}, {hFFEC, 0x38}})},
        {"bounce: the pause", 0x6A70, body(9, {{hFFEC, 3}}), {{hFFEC, 2}, {hFFD9, 0x60}}},
        {"bounce: up", 0x6A70, body(9), {{hFFD9, (u8)(0x60 - down[0x24 - 0x0C])}, {hFFE0, 1}}},
        {"bounce: down", 0x6A70, body(9, {{hFFE8, 1}, {hFFE0, 3}}), {{hFFD9, (u8)(0x60 + up[3])}, {hFFE0, 4}}},
        {"bounce: the top in shape 0x4C", 0x6A70, body(9, {{hFFE0, 0x0B}, {hFFDB, 0x4D}}),
         {{hFFE0, 0}, {hFFEA, 0}, {hFFDB, 0x4C}, {hFFE8, 1}, {hFFDF, 9}}},
        {"bounce: landed, the walk", 0x6A70, body(9, {{hFFE0, 0x0B}, {hFFE8, 1}, {hFFDB, 0x4D}}),
         {{hFFE0, 0}, {hFFEA, 0}, {hFFDB, 0x4C}, {hFFE8, 0}, {hFFDF, 4}}},
        {"a stomp sets the flag even with nobody to read it", 0x69BD,
         body(3, {{hFFE8, 1}, {hFFE0, 0x18}, {hFFD9, 0x90}, {sAFCE, 1}}), {{sAFCE, 1}, {hFFDF, 9}}},
    });
}

TEST_F(LastBoss, KindFourteenWalksAndTheTimeCounterStartsTheHighJump)
{
    // The walk moves 2 pixels and tests the edge after the step. The left limit is still inside
    // and the right one is not: 0x12 to 0x10 walks on and 0x11 to 0x0F turns, while 0x97 is inside
    // and 0x98 turns. A turn changes hFFE9, which steers the steps, together with hFFDD, which
    // mirrors the picture; if only one changed, the body would walk backwards. The high jump is
    // decided before the step, so X stays at 0x50.
    rig_run_cases(cart, {
        {"time counter's low bits 0: the high jump at once, no step", 0x6A05, body(4, {{sA254, 0x48}}),
         {{hFFDF, 5}, {hFFDB, 0x4F}, {hFFDA, 0x50}}},
        {"walking left, the time counter's low bits 4", 0x6A05, body(4, {{sA254, 0x04}}), {{hFFDA, 0x4E}, {hFFDF, 4}}},
        {"walking right, wobbling", 0x6A05, body(4, {{hFFE9, 1}}), {{hFFDA, 0x52}, {hFFEA, 3}, {hFFDB, 0x4E}}},
        {"left: the turn below 0x10, nothing more in the run", 0x6A05, body(4, {{hFFDA, 0x11}}),
         {{hFFDA, 0x0F}, {hFFDD, 0x20}, {hFFE9, 1}, {hFFEC, 8}, {hFFDF, 4}, {hFFD9, 0x60}, {hFFE0, 0}}},
        {"left: 0x10 is still in", 0x6A05, body(4, {{hFFDA, 0x12}}), {{hFFDA, 0x10}, {hFFE9, 0}, {hFFEC, 0}}},
        {"right: the turn at 0x98", 0x6A05, body(4, {{hFFE9, 1}, {hFFDA, 0x96}, {hFFDD, 0x20}}),
         {{hFFDA, 0x98}, {hFFDD, 0}, {hFFE9, 0}, {hFFEC, 8}}},
        {"right: 0x97 is still in", 0x6A05, body(4, {{hFFE9, 1}, {hFFDA, 0x95}}),
         {{hFFDA, 0x97}, {hFFE9, 1}, {hFFDD, 0}, {hFFEC, 0}}},
        {"flashing after the drop", 0x6937, body(6, {{hFFEC, 2}, {hFFF0, 4}}), {{hFFEC, 1}, {hFFDE, 8}, {hFFDF, 6}}},
        {"the flash ends: the walk off, facing right", 0x6937,
         body(6, {{hFFEC, 1}, {hFFF0, 5}, {hFFDE, 8}, {sAFD0, 1}}),
         {{hFFEA, 0}, {hFFDE, 0}, {hFFDF, 8}, {hFFDB, 0x4C}, {hFFDD, 0x20}, {hFFEC, 0}, {sAFD0, 1}}},
    });
}

TEST_F(LastBoss, TheMarkerWaitOfKindSeventeen)
{
    // The count in hFFEC stands still until sAFD0 is set. The flag must then survive each pass of
    // the count and is cleared only when the count runs out; cleared earlier, it would stop the
    // wait halfway. The shape toggles by XOR with 0x1F, so 0x52 and 0x4D alternate. In the last
    // case hFFF5 is already 1 and has to come out unchanged.
    rig_run_cases(cart, {
        {"no marker yet: nothing at all", 0x6952, body(7, {{sAFD0, 0}, {hFFEC, 0x20}, {hFFDB, 0x52}, {hFFF0, 8}}),
         {{hFFEC, 0x20}, {hFFDB, 0x52}, {hFFDF, 7}}},
        {"arrived: the count, the flag kept", 0x6952,
         body(7, {{sAFD0, 1}, {hFFEC, 0x20}, {hFFDB, 0x52}, {hFFF0, 9}}), {{hFFEC, 0x1F}, {sAFD0, 1}, {hFFDB, 0x52}}},
        {"the count ends: state 11 in shape 0x72", 0x6952, body(7, {{sAFD0, 1}, {hFFEC, 1}, {hFFF0, 9}}),
         {{hFFDF, 0x0B}, {hFFDB, 0x72}, {sAFD0, 0}, {hFFDA, 0x50}}},
        {"every 8th pass the parts are written once and the shape toggled", 0x6952,
         body(7, {{sAFD0, 1}, {hFFEC, 5}, {hFFDB, 0x52}, {hFFF0, 8}, {hFFF5, 1}}), {{hFFDB, 0x4D}, {hFFF5, 1}}},
    });
}

TEST_F(LastBoss, KindSeventeenHopsDriftsAndDives)
{
    // The hop uses the whole ramp down from index 0 and so rises for 0x24 steps, with its top at
    // index 0x23. The bounce takes the usual last 0x0C steps, and the dive falls on the ramp up.
    const std::vector<u8> up = ramp_up_steps(), down = ramp_down_steps();
    // While drifting, the order within a pass matters: the step of 1 pixel, the turn, the test for
    // a dive, then the sinking on an 8th pass. A turn or a dive therefore leaves Y at 0x60. The
    // distance is taken after the step: from X 0x50 to 0x51, a player at 0x70 is 0x1F away and
    // starts the dive, and one at 0x71 is 0x20 away and does not. The chance needs both low bits
    // of sA254 clear, so 0x04 passes while 0x05 and 0x06 fail. The dive tests the floor before it
    // moves, so at 0x8A it lands without another step.
    rig_run_cases(cart, {
        {"waiting: 0x61 sounds and starts the blinking", 0x6BD1,
         body(11, {{RIG_WORD | sA266, 0x0161}, {sAFCF, 0}, {hFFDB, 0x72}, {hFFF0, 8}}),
         {{sA470, 1}, {sAFCF, 1}, {hFFDB, 0x73}, {hFFDF, 11}}},
        {"waiting: blinking every 8th pass", 0x6BD1, body(11, {{RIG_WORD | sA266, 0x0160}, {sAFCF, 1}, {hFFDB, 0x72}, {hFFF0, 10}}),
         {{sA470, 0}, {hFFDB, 0x72}}},
        {"the countdown out: hittable, the hop", 0x6BD1, body(11, {{RIG_WORD | sA266, 0}, {sAFCF, 1}, {hFFF0, 9}}),
         {{sAFCF, 0}, {hFFDF, 3}, {hFFE2, 0x41}, {hFFDB, 0x56}}},
        {"the sound and blink flag", 0x6BF5, {kBank02, {sA470, 0}, {sAFCF, 0}}, {{sA470, 1}, {sAFCF, 1}}},
        {"hop: rising on the long ramp", 0x6CB2, body(3, {{hFFE0, 4}}), {{hFFD9, (u8)(0x60 - down[4])}, {hFFE0, 5}}},
        {"hop: the top, facing the player on the right", 0x6CB2, body(3, {{hFFE0, 0x23}, {sA23C, 0x80}}),
         {{hFFE0, 0}, {hFFDF, 5}, {hFFDD, 0x20}, {sA478, 2}, {hFFDA, 0x50}}},
        {"hop: the top, the player on the left", 0x6CB2, body(3, {{hFFE0, 0x23}, {sA23C, 0x10}}),
         {{hFFDF, 4}, {hFFDD, 0}}},
        {"drifting left", 0x6CCE, body(4, {{hFFF0, 9}}), {{hFFDA, 0x4F}, {hFFD9, 0x60}, {hFFDF, 4}}},
        {"left to 0x20: no turn", 0x6CCE, body(4, {{hFFDA, 0x21}, {hFFF0, 9}}),
         {{hFFDA, 0x20}, {hFFDF, 4}, {sA478, 0}}},
        {"left at 0x20: the turn with a sound, no sinking", 0x6CCE, body(4, {{hFFDA, 0x20}, {hFFF0, 8}}),
         {{hFFDA, 0x1F}, {hFFDF, 5}, {hFFDD, 0x20}, {sA478, 2}, {hFFD9, 0x60}, {hFFDB, 0x4D}}},
        {"right at 0x90: the turn", 0x6CF0, body(5, {{hFFDA, 0x8F}, {hFFDD, 0x20}}),
         {{hFFDA, 0x90}, {hFFDF, 4}, {hFFDD, 0}, {sA478, 2}}},
        {"every 8th pass, far from the player: a pixel down", 0x6CF0, body(5, {{sA23C, 0x10}}),
         {{hFFDA, 0x51}, {hFFD9, 0x61}, {hFFDF, 5}}},
        {"the 4th pass, far from the player: not down", 0x6CF0, body(5, {{sA23C, 0x10}, {hFFF0, 4}}),
         {{hFFDA, 0x51}, {hFFD9, 0x60}, {hFFDF, 5}}},
        {"close above the player, the chance taken: the dive", 0x6CF0, body(5, {{sA254, 0x04}}),
         {{hFFDF, 10}, {hFFDB, 0x56}, {hFFEC, 0x20}, {hFFD9, 0x60}}},
        {"close, but the chance not taken (an 8th pass: the shape turned)", 0x6CF0, body(5, {{sA254, 0x05}}),
         {{hFFDF, 5}, {hFFD9, 0x61}, {hFFDB, 0x4D}}},
        {"close, the chance's other low bit set: not taken", 0x6CF0, body(5, {{sA254, 0x06}}),
         {{hFFDF, 5}, {hFFD9, 0x61}}},
        {"the player 0x1F away after the step: the dive", 0x6CF0, body(5, {{sA254, 0x04}, {sA23C, 0x70}}),
         {{hFFDF, 10}, {hFFD9, 0x60}}},
        {"the player 0x20 away: no dive, a pixel down", 0x6CF0, body(5, {{sA254, 0x04}, {sA23C, 0x71}}),
         {{hFFDF, 5}, {hFFD9, 0x61}}},
        {"right short of 0x90: no turn", 0x6CF0, body(5, {{hFFDA, 0x8E}, {hFFF0, 9}}),
         {{hFFDA, 0x8F}, {hFFDF, 5}, {sA478, 0}}},
        {"down to the floor: the hop again", 0x6CF0, body(5, {{sA23C, 0x10}, {hFFD9, 0x89}}),
         {{hFFD9, 0x8A}, {hFFDF, 3}, {hFFDB, 0x56}}},
        {"down to a pixel above the floor: no hop", 0x6CF0, body(5, {{sA23C, 0x10}, {hFFD9, 0x88}}),
         {{hFFD9, 0x89}, {hFFDF, 5}}},
        {"dive: the pause", 0x6D31, body(10, {{hFFEC, 2}}), {{hFFEC, 1}, {hFFD9, 0x60}, {hFFE0, 0}}},
        {"dive: falling, the ramp on to its end 0x15", 0x6D31, body(10, {{hFFE0, 0x0F}}),
         {{hFFD9, (u8)(0x60 + up[0x0F])}, {hFFE0, 0x10}}},
        {"dive: falling on the ramp up", 0x6D31, body(10, {{hFFE0, 3}}), {{hFFD9, (u8)(0x60 + up[3])}, {hFFE0, 4}}},
        {"dive: falling to a pixel above the floor", 0x6D31, body(10, {{hFFE0, 3}, {hFFD9, (u8)(0x89 - up[3])}}),
         {{hFFD9, 0x89}, {hFFDF, 10}}},
        {"dive: at or below the floor lands at once", 0x6D31, body(10, {{hFFD9, 0x8A}, {hFFE0, 5}}),
         {{hFFE0, 0}, {hFFDF, 9}, {sA2B3, 0x38}, {hFFEC, 0x30}, {sAFCE, 1}, {sA460, 0x18}}},
        {"bounce: the pause", 0x6D60, body(9, {{hFFEC, 2}}), {{hFFEC, 1}, {hFFD9, 0x60}, {hFFE0, 0}}},
        {"bounce entered falling", 0x6D60, body(9, {{hFFE8, 1}, {hFFE0, 2}}),
         {{hFFD9, (u8)(0x60 + up[2])}, {hFFE0, 3}}},
        {"bounce: up", 0x6D60, body(9), {{hFFD9, (u8)(0x60 - down[0x24 - 0x0C])}, {hFFDA, 0x50}, {hFFE0, 1}}},
        {"bounce: the top in shape 0x53", 0x6D60, body(9, {{hFFE0, 0x0B}}),
         {{hFFE0, 0}, {hFFEA, 0}, {hFFDB, 0x53}, {hFFE8, 1}, {hFFDF, 9}}},
        {"bounce: landed, the hop", 0x6D60, body(9, {{hFFE0, 0x0B}, {hFFE8, 1}}),
         {{hFFE8, 0}, {hFFDF, 3}, {hFFDB, 0x56}}},
    });
}

TEST_F(LastBoss, KindTwentySixWaitsWalksAndJumps)
{
    // Slot 1 links these cases. The walk's start fills it with kind 0x1B in shape 0x0E, and the
    // walk counts the slot as free only while its shape is below that: 0x0D lets the fall begin
    // and 0x0E prevents it. The near test again follows the step: from X 0x52 a player at 0x81 is
    // 0x2F away and starts the jump, and one at 0x82 is 0x30 away and does not. The jump keeps the
    // walk's direction, with 4 going to 6 and 5 to 7. sA216 picks its length through sAFD1.
    rig_run_cases(cart, {
        {"marker not there: nothing", 0x6C3A, body(12, {{sAFD0, 0}, {hFFEC, 0x20}, {hFFDB, 0x0E}}),
         {{hFFEC, 0x20}, {hFFDB, 0x0E}}},
        {"marker there: counting, shape toggled with 0x0B", 0x6C3A,
         body(12, {{sAFD0, 1}, {hFFEC, 0x20}, {hFFDB, 0x70}}), {{hFFEC, 0x1F}, {hFFDB, 0x7B}}},
        {"the count ends: state 11 in shape 0x74", 0x6C3A, body(12, {{sAFD0, 1}, {hFFEC, 1}, {hFFF0, 9}}),
         {{hFFDF, 11}, {hFFDB, 0x74}, {sAFD0, 0}, {hFFDA, 0x50}}},
        {"waiting for the countdown: its end keeps the shape", 0x6DD9,
         body(11, {{RIG_WORD | sA266, 0}, {sAFCF, 1}, {hFFDB, 0x74}, {hFFF0, 9}}),
         {{sAFCF, 0}, {hFFDF, 3}, {hFFE2, 0x41}, {hFFDB, 0x74}}},
        {"waiting: 0x61 on an 8th pass, the blinking from this pass", 0x6DD9,
         body(11, {{RIG_WORD | sA266, 0x0061}, {sAFCF, 0}, {hFFDB, 0x74}, {hFFF0, 8}}),
         {{sA470, 1}, {sAFCF, 1}, {hFFDF, 11}, {hFFDB, 0x75}}},
        {"waiting: blinking every 8th pass", 0x6DD9,
         body(11, {{RIG_WORD | sA266, 0x0100}, {sAFCF, 1}, {hFFDB, 0x74}, {hFFF0, 8}}), {{hFFDB, 0x75}, {hFFDF, 11}}},
        {"waiting: no blink on other passes", 0x6DD9,
         body(11, {{RIG_WORD | sA266, 0x0100}, {sAFCF, 1}, {hFFDB, 0x74}, {hFFF0, 10}}), {{hFFDB, 0x74}, {hFFDF, 11}}},
        {"the walk's start: the path follower sent out", 0x6EDB,
         body(3, {{sA23C, 0x80}, {sAFC1, 0}, {hFFD9, 0x8A}, {hFFDA, 0x50}, {hFFEA, 3}}),
         {{hFFEA, 0}, {hFFDB, 0x5C}, {hFFDF, 5}, {hFFDD, 0x20}, {sA478, 8}, {hFFEC, 0x50}, {sAFC1, 1}, {sAD25, 0x1B},
          {sAD2B, 0x0E}, {0xAD2D, 0x20}, {sAD29, 0x8A}, {0xAD2A, 0x50}}},
        {"walk: the pause's last pass only sets the shape", 0x6F07, body(4, {{hFFEC, 1}}),
         {{hFFEC, 0}, {hFFDB, 0x58}, {hFFDA, 0x50}}},
        {"walk right: the pause's last pass only sets the shape", 0x6F32, body(5, {{hFFEC, 1}}),
         {{hFFEC, 0}, {hFFDB, 0x58}, {hFFDA, 0x50}}},
        {"walk: pausing", 0x6F32, body(5, {{hFFEC, 2}}), {{hFFEC, 1}, {hFFDB, 0x4C}, {hFFDA, 0x50}}},
        {"walk left: pausing", 0x6F07, body(4, {{hFFEC, 2}}), {{hFFEC, 1}, {hFFDB, 0x4C}, {hFFDA, 0x50}}},
        {"walk left, the player far", 0x6F07, body(4, {{sA23C, 0x10}, {sA254, 1}}),
         {{hFFDA, 0x4E}, {hFFDF, 4}, {hFFEA, 3}, {hFFDB, 0x4E}}},
        {"walk right to 0x98: the turn, no distance test", 0x6F32, body(5, {{hFFDA, 0x96}, {hFFDD, 0x20}}),
         {{hFFDA, 0x98}, {hFFDF, 4}, {hFFDD, 0}}},
        {"walk left below 0x18: the turn", 0x6F07, body(4, {{hFFDA, 0x19}}), {{hFFDA, 0x17}, {hFFDF, 5}, {hFFDD, 0x20}}},
        {"walk left to 0x18: no turn", 0x6F07, body(4, {{hFFDA, 0x1A}, {sA23C, 0x80}}),
         {{hFFDA, 0x18}, {hFFDF, 4}, {hFFDD, 0}}},
        {"the player 0x2F away after the step: the jump", 0x6F32, body(5, {{sA23C, 0x81}}), {{hFFDF, 7}}},
        {"the player 0x30 away: walking on, wobbling", 0x6F32, body(5, {{sA23C, 0x82}}),
         {{hFFDF, 5}, {hFFDA, 0x52}, {hFFEA, 3}, {hFFDB, 0x4E}}},
        {"the player near: the jump, long in form 2", 0x6F07, body(4, {{sA216, 2}, {sAFD1, 9}}),
         {{hFFDF, 6}, {hFFDB, 0x5B}, {sAFD1, 0}}},
        {"the player near: the jump, short in form 3", 0x6F32, body(5, {{sA216, 3}}), {{hFFDF, 7}, {sAFD1, 1}}},
        {"far, slot 1 free, the chance: the fall", 0x6F32, body(5, {{sA23C, 0x10}, {sA254, 4}, {sAD2B, 0x0D}}),
         {{hFFDF, 3}, {hFFDA, 0x52}}},
        {"far, slot 1 busy: walking on", 0x6F32, body(5, {{sA23C, 0x10}, {sA254, 4}, {sAD2B, 0x0E}}), {{hFFDF, 5}}},
        {"far, slot 1 free, no chance: walking on", 0x6F32, body(5, {{sA23C, 0x10}, {sA254, 5}, {sAD2B, 0}}),
         {{hFFDF, 5}}},
    });
}

TEST_F(LastBoss, KindTwentySixJumpsLongOrShort)
{
    // Rising on the ramp down, falling on the ramp up, 1 pixel sideways a pass: end index 0x1B
    // (long, sAFD1 = 0) or 0x0F (short).
    struct Case {
        const char* name;
        u8 selector;
        int end;
        // slot1 is the shape in slot 1 at the landing, and state is the one expected then. The
        // values 0x0E and 0x0D lie on either side of the limit between a busy and a free slot.
        u8 slot1, state;
    } cases[] = {
        {"long jump, back to walking", 0, 0x1B, 0x0E, 5},
        {"short jump, back to walking", 1, 0x0F, 0x20, 5},
        {"short jump, slot 1 free (a shape below 0x0E): the fall", 1, 0x0F, 0x0D, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rise and the fall are summed apart because they come from different ramps. The
        // height at the end is then checked against both sums instead of being taken as the
        // starting height.
        const int rise = sum_of(ramp_down_run(c.end, 0, c.end)), fall = sum_of(ramp_up_run(c.end, 0, c.end));
        // Each half takes as many passes as the end index, so the long jump runs 0x36 passes and
        // goes from X 0x40 to 0x76, and the short one runs 0x1E and ends at 0x5E. Both land before
        // the right-hand turn at 0x98 that the walk uses.
        GBContext* m = passes(0x6F86, (u16)(2 * c.end), [&](GBContext* g) {
            for (const RigVal& v : body(7, {{sAFD1, c.selector}, {hFFDA, 0x40}, {hFFD9, 0x8A}, {sAD2B, c.slot1}}))
                rig_set(g, v);
        });
        EXPECT_EQ(rig_peek(m, hFFDF), c.state);
        EXPECT_EQ(rig_peek(m, hFFDA), 0x40 + 2 * c.end);
        EXPECT_EQ(rig_peek(m, hFFD9), (u8)(0x8A - rise + fall));
        EXPECT_EQ(rig_peek(m, hFFDB), 0x58);
        EXPECT_EQ(rig_peek(m, hFFEA), 0); // the walk's wobble from its first phase
        EXPECT_EQ(rig_peek(m, hFFE8), 0);
        gb_context_destroy(m);
    }
    // A turn at the wall uses up the pass: the ramp index stays at 3 and Y at 0x60, and state 7
    // goes on with the same arc from there. At 0x18 the body is still inside, so the arc moves on
    // to index 4.
    rig_run_cases(cart, {
        {"the long jump's top: the fall next", 0x6F86, body(7, {{hFFE0, 0x1A}, {sAFD1, 0}}),
         {{hFFE0, 0}, {hFFE8, 1}, {hFFDF, 7}, {hFFDA, 0x51}}},
        {"jumping left into the wall: the turn, no arc step", 0x6F79, body(6, {{hFFDA, 0x18}, {hFFE0, 3}}),
         {{hFFDA, 0x17}, {hFFDF, 7}, {hFFDD, 0x20}, {hFFE0, 3}, {hFFD9, 0x60}}},
        {"jumping left to 0x18: no turn, the arc step", 0x6F79, body(6, {{hFFDA, 0x19}, {hFFE0, 3}}),
         {{hFFDA, 0x18}, {hFFDF, 6}, {hFFDD, 0}, {hFFE0, 4}}},
    });
}

TEST_F(LastBoss, KindTwentySixFallsRestsLaunchesAndLeaves)
{
    // After the fall, hFFE0 is no longer a ramp index but the number of rounds to rest, set to 2.
    // Through the wind-up, the pause and the walk out, sA266 is put back to 5 on each pass, so the
    // countdown cannot run out while the body leaves. The walk out makes 3 pixels on every 2nd
    // pass: 0xBC to 0xBF stays, and 0xBD to 0xC0 ends it. Unlike the removal of a part, this exit
    // does not lower sAFC1.
    rig_run_cases(cart, {
        {"fall, the shape toggled with 0x31", 0x6E17, body(3, {{hFFE0, 0x15}, {sA2E3, 0}}),
         {{sA2E3, 1}, {hFFD9, 0x63}, {hFFDF, 3}, {hFFDB, 0x7D}, {hFFE0, 0x15}}}, // the ramp's end holds
        {"fallen to the floor", 0x6E17, body(3, {{hFFE0, 0x15}, {hFFD9, 0x88}, {sA468, 0}}),
         {{hFFDF, 13}, {hFFEC, 0x80}, {hFFE0, 2}, {sA468, 0x18}}},
        {"resting", 0x6E3C, body(13, {{hFFEC, 1}, {hFFE0, 2}}), {{hFFEC, 0}, {hFFE0, 1}, {hFFDF, 13}, {hFFDB, 0x7D}}},
        {"rested: the wind-up", 0x6E3C, body(13, {{hFFEC, 1}, {hFFE0, 1}}),
         {{hFFDF, 8}, {hFFEC, 0xFF}, {hFFDB, 0x64}}},
        {"wind-up: the countdown held at 5, no blink on an 8th pass", 0x6E58,
         body(8, {{hFFEC, 0x40}, {sA266, 0x30}, {hFFDB, 0x64}, {hFFF0, 8}}),
         {{sA266, 5}, {hFFEC, 0x3F}, {hFFDB, 0x64}}},
        {"wind-up: the blink on a 16th pass", 0x6E58, body(8, {{hFFEC, 0x40}, {hFFDB, 0x64}, {hFFF0, 0x10}}),
         {{hFFEC, 0x3F}, {hFFDB, 0x65}}},
        {"wind-up: at 0x20 still the shape 0x64", 0x6E58, body(8, {{hFFEC, 0x21}, {hFFDB, 0x64}, {hFFF0, 3}}),
         {{hFFEC, 0x20}, {hFFDB, 0x64}}},
        {"wind-up: below 0x20 the shape 0x63", 0x6E58, body(8, {{hFFEC, 0x20}, {hFFDB, 0x64}, {hFFF0, 3}}),
         {{hFFEC, 0x1F}, {hFFDB, 0x63}}},
        {"the launch: the dropper facing the same way", 0x6E58,
         body(8, {{hFFEC, 1}, {sA23C, 0x10}, {sAFC1, 0}, {hFFF5, 0}, {hFFF0, 3}, {hFFD9, 0x8A}}),
         {{hFFEC, 0x30}, {hFFDF, 9}, {hFFDB, 0x63}, {hFFDD, 0}, {hFFF5, 0x1C}, {sAFC1, 1}, {sAD25, 0x1C},
          {sAD2B, 0x6C}, {0xAD2D, 0x00}, {sAD29, 0x8A}, {sAF36, 0}}},
        {"pause", 0x6E91, body(9, {{hFFEC, 2}, {sA266, 0x30}}), {{sA266, 5}, {hFFEC, 1}, {hFFDF, 9}}},
        {"pause ends", 0x6E91, body(9, {{hFFEC, 1}, {hFFDD, 0x20}, {hFFEA, 2}}),
         {{hFFDF, 10}, {hFFDB, 0x66}, {hFFDD, 0}, {hFFEA, 0}, {hFFEC, 0x30}}},
        {"walk out: pausing", 0x6EAE, body(10, {{hFFEC, 3}, {hFFF0, 2}}), {{hFFEC, 2}, {hFFDA, 0x50}, {sA266, 5}}},
        {"walk out: odd pass", 0x6EAE, body(10, {{hFFF0, 3}}), {{hFFDA, 0x50}}},
        {"walk out", 0x6EAE, body(10, {{hFFF0, 2}, {sA28B, 0xF0}}),
         {{hFFDA, 0x53}, {sA28B, 0xF0}, {hFFEA, 2}, {hFFDD, 0}, {hFFDB, 0x4C}}},
        {"walk out to 0xBF: still there", 0x6EAE, body(10, {{hFFF0, 2}, {hFFDA, 0xBC}, {sA28B, 0xF0}, {hFFD5, 0x1A}}),
         {{hFFDA, 0xBF}, {hFFD5, 0x1A}, {sA28B, 0xF0}}},
        {"gone past 0xC0: the mode ends, the part count kept", 0x6EAE,
         body(10, {{hFFF0, 2}, {hFFDA, 0xBD}, {sA28B, 0xF0}, {sAFC1, 2}, {hFFD5, 0x1A}}),
         {{hFFD5, 0}, {sAF3E, 1}, {sA2DC, 3}, {sA28B, 0}, {sAFC1, 2}}},
    });
    // The rest from the fall: 0x80 + 0x100 passes.
    for (u16 n : {0x17F, 0x180}) {
        // The first round counts 0x80 down to 0. The second starts at 0, wraps to 0xFF and so
        // lasts 0x100 passes, 0x180 in all. One pass less must still find state 13.
        GBContext* m = passes(0x6E3C, n, [](GBContext* g) {
            for (const RigVal& v : body(13, {{hFFEC, 0x80}, {hFFE0, 2}}))
                rig_set(g, v);
        });
        EXPECT_EQ(rig_peek(m, hFFDF), n == 0x180 ? 8 : 13) << n;
        gb_context_destroy(m);
    }
}

TEST_F(LastBoss, PatrollersAreShakenDownByAStompAndComeBackAtAnEdge)
{
    // The patroller that finds sAFCE set clears it, so one stomp brings down one patroller, and
    // one already falling leaves the flag for another. The flag is read after the patrol step,
    // which is why X is 0x4D when the fall begins. Steps are 3 pixels: on the left, 0 wraps round
    // to 0xFD and turns there, and on the right 0xAF is still inside while 0xB0 turns.
    rig_run_cases(cart, {
        {"state 0: on to the patrol from the next pass", 0x6AA5, body(0), {{hFFDF, 1}, {hFFDA, 0x50}}},
        {"patrol left every 4th pass", 0x6AA5, body(1, {{hFFF0, 4}}), {{hFFDA, 0x4D}, {hFFDF, 1}}},
        {"patrol: other passes", 0x6AA5, body(1, {{hFFF0, 6}}), {{hFFDA, 0x50}}},
        {"patrol right to 0xB0: turns, mirror bits kept", 0x6AA5, body(1, {{hFFF0, 4}, {hFFE9, 1}, {hFFDA, 0xAD}}),
         {{hFFDA, 0xB0}, {hFFE9, 0}, {hFFDD, 0}, {hFFDF, 1}, {hFFD9, 0x60}, {hFFE0, 0}, {hFFDE, 0}}},
        {"patrol left past 0: turns", 0x6AA5, body(1, {{hFFF0, 4}, {hFFDA, 0}}),
         {{hFFDA, 0xFD}, {hFFE9, 1}, {hFFDF, 1}, {hFFE0, 0}, {hFFDE, 0}}},
        {"patrol right to 0xAF: no turn", 0x6AA5, body(1, {{hFFF0, 4}, {hFFE9, 1}, {hFFDA, 0xAC}}),
         {{hFFDA, 0xAF}, {hFFE9, 1}}},
        {"a stomp: the flag taken, the fall (after one patrol step)", 0x6AA5, body(1, {{sAFCE, 1}, {hFFE2, 0}}),
         {{sAFCE, 0}, {hFFDF, 2}, {hFFE2, 0x40}, {hFFDA, 0x4D}}},
        {"falling leaves the flag alone", 0x6AA5, body(2, {{sAFCE, 1}, {hFFE0, 4}}), {{sAFCE, 1}, {hFFDF, 2}}},
        {"the fall's end: the flash bit cleared", 0x6AA5, body(2, {{hFFE0, 0x23}, {hFFDE, 0x18}, {hFFF0, 8}}),
         {{hFFE0, 0}, {hFFDE, 0}, {hFFDF, 3}, {hFFDB, 0x4C}}},
        {"respawn: the next shape every 8th pass", 0x6AA5, body(3, {{hFFDB, 0x60}}), {{hFFDB, 0x61}}},
        {"respawn: not an 8th pass", 0x6AA5, body(3, {{hFFDB, 0x60}, {hFFF0, 4}}), {{hFFDB, 0x60}}},
    });
    // Shape 0x62 is the last of the respawn, so on this 8th pass the part is put back at Y 0x38 in
    // state 0. It has to start towards the screen: from X 0xA7 with hFFE9 0, or from X 0 with
    // hFFE9 1.
    RigCase right{"respawn at the right edge", 0x6AA5, body(3, {{hFFDB, 0x62}, {hFFE2, 0x40}, {hFFE9, 1}}),
                  {{hFFD9, 0x38}, {hFFDB, 0x60}, {hFFE2, 0}, {hFFDF, 0}, {hFFE9, 0}, {hFFDA, 0xA7}}};
    // 0x81 is odd and picks the right edge. Together with the even 0x82 of the next case, which
    // picks the left one, it shows the side following the low bit.
    right.setup = [](GBContext* m) { m->div_counter = div_for(0x81, 0x80); };
    RigCase left{"respawn at the left edge, patrolling right", 0x6AA5, body(3, {{hFFDB, 0x62}}),
                 {{hFFDA, 0}, {hFFE9, 1}, {hFFDF, 0}}};
    left.setup = [](GBContext* m) { m->div_counter = div_for(0x82, 0x80); }; // only bit 0 decides
    rig_run_cases(cart, {right, left});
    // The fall of 0x24 passes from index 0, flashing all the way.
    GBContext* m = passes(0x6AA5, 0x24, [](GBContext* g) {
        for (const RigVal& v : body(2, {{hFFD9, 0x20}}))
            rig_set(g, v);
    });
    EXPECT_EQ(rig_peek(m, hFFDF), 3);
    EXPECT_EQ(rig_peek(m, hFFD9), (u8)(0x20 + sum_of(ramp_up_run(0x24, 0, 0x24))));
    gb_context_destroy(m);
}

TEST_F(LastBoss, MarkersSlideOntoTheBody)
{
    // A marker takes its X from the body in sAD0A once, at the start, and then only moves down. It
    // has arrived when its own row of 16 pixels is two rows above the body's. A body at 0x3F is in
    // row 0x30, so a marker going from 0x17 to 0x18, in row 0x10, is there. For a body at 0x98 the
    // row is 0x70, reached from 0x6F. On arrival it sets sAFD0 for the waiting body, lowers sAFC1
    // and frees its own slot by clearing hFFD5.
    rig_run_cases(cart, {
        {"kind 0x16 starts above the body", 0x6B30, body(0, {{sAD0A, 0x44}}),
         {{hFFDB, 0x70}, {hFFDA, 0x44}, {hFFD9, 0x10}, {hFFDF, 1}, {hFFDE, 0x10}}},
        {"kind 0x19 likewise in shape 0x71", 0x6B6E, body(0, {{sAD0A, 0x33}}),
         {{hFFDB, 0x71}, {hFFDA, 0x33}, {hFFD9, 0x10}, {hFFDF, 1}, {hFFDE, 0x10}, {hFFDD, 0}}},
        {"sliding: odd pass", 0x6B30, body(1, {{hFFF0, 3}, {hFFD9, 0x10}}), {{hFFD9, 0x10}}},
        {"the body at row 0x30: arrived on the first step (anywhere in the row)", 0x6B6E,
         body(1, {{hFFF0, 4}, {hFFD9, 0x17}, {sAD09, 0x3F}, {sAFC1, 2}, {hFFD5, 0x19}}),
         {{sAFD0, 1}, {sAFC1, 1}, {hFFD5, 0}, {sAF3E, 1}}},
        {"the body at row 0x90: arrived", 0x6B30,
         body(1, {{hFFF0, 4}, {hFFD9, 0x6F}, {sAD09, 0x98}, {sAFD0, 0}, {sAFC1, 2}, {hFFD5, 0x16}}),
         {{sAFD0, 1}, {sAFC1, 1}, {hFFD5, 0}}},
        {"not there yet", 0x6B30, body(1, {{hFFF0, 4}, {hFFD9, 0x2F}, {sAD09, 0x78}, {sAFD0, 0}}),
         {{hFFD9, 0x30}, {sAFD0, 0}}},
    });
    // Over a body at Y 0x78: 0x40 steps of a pixel on every 2nd pass, stopping at Y 0x50.
    for (u16 n : {0x7E, 0x80}) {
        // The body at 0x78 is in row 0x70, so the marker has to reach 0x50, which is 0x40 steps
        // from 0x10. After 0x7E passes it has made 0x3F of them and stands at 0x4F with the flag
        // still clear; two passes later it is gone.
        GBContext* m = passes(0x6B30, n, [](GBContext* g) {
            for (const RigVal& v : body(1, {{hFFF0, 0}, {hFFD9, 0x10}, {sAD09, 0x78}, {sAFD0, 0}, {sAFC1, 1}, {hFFD5, 0x16}}))
                rig_set(g, v);
        });
        if (n == 0x80) {
            EXPECT_EQ(rig_peek(m, sAFD0), 1);
            EXPECT_EQ(rig_peek(m, hFFD5), 0);
            EXPECT_EQ(rig_peek(m, sAFC1), 0);
        } else {
            EXPECT_EQ(rig_peek(m, sAFD0), 0);
            EXPECT_EQ(rig_peek(m, hFFD9), 0x4F);
        }
        gb_context_destroy(m);
    }
}

TEST_F(LastBoss, ThePathFollower)
{
    // The start lifts the part 0x10 pixels above the Y it was given and picks the state from
    // hFFDD. On the way, hFFE0 indexes both step tables, and the X step is subtracted going left
    // and added going right. The end marker costs a pass without a move and sets the index back to
    // 0x3A, so steps 0x3A to 0x3F repeat until the part leaves; with these tables that is 15
    // pixels a round. On the right 0xAF stays and 0xB0 is removed, and on the left 0x01 - 2 wraps
    // to 0xFF and is removed too.
    rig_run_cases(cart, {
        {"state 0 (its start)", 0x6FE0, body(0, {{hFFDD, 0x20}, {hFFD9, 0x8A}}),
         {{hFFE2, 0x40}, {hFFDF, 2}, {hFFDB, 0x68}, {hFFD9, 0x7A}}},
        {"a step left", 0x6FE0, body(1, {{hFFE0, 4}, {hFFDB, 0x68}, {hFFF0, 3}}),
         {{hFFDA, 0x4E}, {hFFD9, 0x60}, {hFFE0, 5}}},
        {"a step right", 0x6FE0, body(2, {{hFFE0, 5}, {hFFF0, 3}}), {{hFFDA, 0x53}, {hFFD9, 0x61}, {hFFE0, 6}}},
        {"the end marker: back to step 0x3A, no move", 0x6FE0, body(2, {{hFFE0, 0x40}, {hFFF0, 3}}),
         {{hFFE0, 0x3A}, {hFFDA, 0x50}, {hFFD9, 0x60}}},
        {"the end marker on the way left", 0x6FE0, body(1, {{hFFE0, 0x40}, {hFFF0, 3}}),
         {{hFFE0, 0x3A}, {hFFDA, 0x50}, {hFFD9, 0x60}, {hFFDF, 1}}},
        {"leaving on the left: removed", 0x6FE0, body(1, {{hFFE0, 0}, {hFFDA, 0x01}, {sAFC1, 3}, {hFFD5, 0x1B}}),
         {{hFFD5, 0}, {sAFC1, 2}, {sAF3E, 1}}},
        {"right to 0xAF: still on the screen", 0x6FE0,
         body(2, {{hFFE0, 5}, {hFFF0, 3}, {hFFDA, 0xAC}, {sAFC1, 3}, {hFFD5, 0x1B}}),
         {{hFFDA, 0xAF}, {hFFE0, 6}, {hFFD5, 0x1B}, {sAFC1, 3}}},
        {"right to 0xB0: removed", 0x6FE0, body(2, {{hFFE0, 5}, {hFFF0, 3}, {hFFDA, 0xAD}, {sAFC1, 3}, {hFFD5, 0x1B}}),
         {{hFFD5, 0}, {sAFC1, 2}, {sAF3E, 1}}},
        {"animated every 2nd pass", 0x6FE0, body(1, {{hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x68}}), {{hFFDB, 0x69}, {hFFEA, 1}}},
    });
}

TEST_F(LastBoss, TheDropper)
{
    // The bob reads the last 0x0F steps of the ramp down for its rise, so step 2 is index 0x17,
    // and the first 0x0F of the ramp up for its fall. It moves only on 4th passes, while the
    // flight sideways goes on in every pass.
    const std::vector<u8> up = ramp_up_steps(), down = ramp_down_steps();
    // The distance to the player is taken after the 2-pixel step: at X 0x4E, a player at 0x56 is 8
    // away and one at 0x55 is 7 away, which starts the hop. The hop clears hFFE0 and hFFE8, left
    // over from the bob, because it uses both for its own rise. Its floor is Y 0x90, lower than
    // the 0x8A of the bodies, and it is tested before the step, so a dropper at 0x90 rests without
    // moving. In flight X has no limit and simply wraps, from 0xFF to 0x01.
    rig_run_cases(cart, {
        {"state 0: the way it faces", 0x70C2, body(0, {{hFFDD, 0x20}}), {{hFFDF, 2}}},
        {"flying left, not a 4th pass", 0x70C2, body(1, {{hFFF0, 6}, {sA23C, 0x10}}), {{hFFDA, 0x4E}, {hFFD9, 0x60}}},
        {"flying right, not a 4th pass: no bob, no shape step", 0x70C2, body(2, {{hFFF0, 6}, {sA23C, 0x10}}),
         {{hFFDA, 0x52}, {hFFD9, 0x60}, {hFFDB, 0x4C}, {hFFEA, 2}}},
        {"flying right with a bob, the four-shape run wrapping", 0x70C2,
         body(2, {{hFFF0, 4}, {sA23C, 0x10}, {hFFE0, 2}, {hFFEA, 3}}),
         {{hFFDA, 0x52}, {hFFD9, (u8)(0x60 - down[0x24 - 0x0F + 2])}, {hFFE0, 3}, {hFFEA, 0}, {hFFDB, 0x49}}},
        {"the bob's rise ends: the falling half next", 0x70C2, body(2, {{hFFF0, 4}, {sA23C, 0x10}, {hFFE0, 0x0E}}),
         {{hFFDA, 0x52}, {hFFD9, (u8)(0x60 - down[0x24 - 0x0F + 0x0E])}, {hFFE0, 0}, {hFFE8, 1}}},
        {"the bob's falling half", 0x70C2, body(1, {{hFFF0, 8}, {sA23C, 0x10}, {hFFE8, 1}, {hFFE0, 3}}),
         {{hFFDA, 0x4E}, {hFFD9, (u8)(0x60 + up[3])}, {hFFE0, 4}, {hFFE8, 1}}},
        {"the bob's fall ends: rising again", 0x70C2, body(1, {{hFFF0, 8}, {sA23C, 0x10}, {hFFE8, 1}, {hFFE0, 0x0E}}),
         {{hFFD9, (u8)(0x60 + up[0x0E])}, {hFFE0, 0}, {hFFE8, 0}}},
        {"8 from the player: no hop yet", 0x70C2, body(1, {{hFFF0, 4}, {sA23C, 0x56}, {hFFE0, 5}, {hFFE8, 1}}),
         {{hFFDF, 1}, {hFFE0, 6}, {sA460, 0}}},
        {"7 from the player: the hop", 0x70C2, body(1, {{hFFF0, 4}, {sA23C, 0x55}, {hFFE0, 5}, {hFFE8, 1}}),
         {{hFFDF, 3}, {hFFE0, 0}, {hFFE8, 0}, {sA460, 6}, {hFFD9, 0x60}}},
        {"the hop rising", 0x70C2, body(3, {{hFFE0, 4}}), {{hFFE0, 5}, {hFFE8, 0}, {hFFDF, 3}}},
        {"the hop's top", 0x70C2, body(3, {{hFFE0, 0x0B}}), {{hFFE0, 0}, {hFFE8, 1}}},
        {"dropping a pixel above the floor", 0x70C2, body(3, {{hFFE8, 1}, {hFFD9, 0x8F}, {hFFE0, 4}}),
         {{hFFD9, (u8)(0x8F + up[4])}, {hFFDF, 3}}},
        {"dropping, the four-shape run wrapping", 0x70C2, body(3, {{hFFE8, 1}, {hFFE0, 4}, {hFFEA, 3}}),
         {{hFFD9, (u8)(0x60 + up[4])}, {hFFEA, 0}, {hFFDB, 0x49}}},
        {"on the floor: resting in shape 0x6C", 0x70C2, body(3, {{hFFE8, 1}, {hFFD9, 0x90}, {hFFDB, 0x6D}}),
         {{hFFDB, 0x6C}, {hFFDF, 4}, {hFFD9, 0x90}}},
        {"resting", 0x70C2, body(4, {{hFFD9, 0x90}}), {{hFFDF, 4}, {hFFD9, 0x90}, {hFFDA, 0x50}}},
        {"no turn at the edge: X wraps", 0x70C2, body(2, {{hFFDA, 0xFF}, {hFFF0, 5}}), {{hFFDA, 0x01}}},
    });
}

} // namespace
