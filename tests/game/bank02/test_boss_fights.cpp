// Whole boss fights on the boss-fight loop, one per boss kind: the set-up from the fight records
// and start records the test supplies, then frame after frame with the countdown lowered as the
// VBlank handler lowers it and scripted hits on the parts that can be hit, until the fight's end:
// the boss gone and its parts turned into the reward (and, where the part count lets the reward
// run, the leaping pair that ends the level), or the end of the last boss's phase with the object
// list of its next form. Translated, interpreted and single-stepped runs end alike.
#include "tests/game/bank02/boss_kinds_fixture.h"

#include <functional>
#include <set>

#include "runtime/gb_bus.h"
#include "runtime/gb_timing.h"

namespace {

constexpr u16 kSetUp = 0x4D9C, kFrame = 0x4DA9, kColourHook = 0x7786;

// The handlers of the part kinds (the cartridge's table; the kinds the Parts do not fix are the
// tests' choice): 1 swooper, 2 side-switcher, 3 the fall, 4 and 5 the leaping pair, 6-8 the
// walkers, 9 the thrown object, 0x0A hoverer, 0x0B/0x0C the platforms, 0x0D waits for the end,
// 0x0E creates the reward, 0x0F the drop, 0x10-0x1C as the Parts give them.
const u16 kHandlers[0x1D] = {0x5322, 0x53A7, 0x56FE, 0x5323, 0x5642, 0x5698, 0x5C36, 0x5D4F, 0x5E07, 0x5927,
                             0x5EF4, 0x5824, 0x58C8, 0x5EE3, 0x5606, 0x6029, 0x60B9, 0x627E, 0x62BE, 0x6372,
                             0x68AB, 0x6AA5, 0x6B30, 0x6B8B, 0x6AA5, 0x6B6E, 0x6D93, 0x6FE0, 0x70C2};

// The state tables, given ones and the tests' choice where the cartridge decides (0x6105 states 1
// and 2: the recoil and 0x612C; 0x63C1 state 1: the recoil; 0x690E state 7: the walk off; 0x6DFD
// states 1 and 2: a hit starts the walk, the beaten drop).
struct Table {
    u16 at;
    std::vector<u16> entries;
};
const std::vector<Table>& state_tables()
{
    static const std::vector<Table> t = {
        {0x534E, {0x5354, 0x5366, 0x5385}},
        {0x53F0, {0x53FE, 0x5443, 0x5463, 0x547B, 0x54B6, 0x5508, 0x5543}},
        {0x5754, {0x5762, 0x5443, 0x5786, 0x57BD, 0x57CF, 0x57E9, 0x57F6}},
        {0x5CA2, {0x5CAC, 0x5CD4, 0x5CDA, 0x5D13, 0x5D29}},
        {0x5D79, {0x5CAC, 0x5CD4, 0x5D83, 0x5D8F, 0x5DDF}},
        {0x5E5D, {0x5CAC, 0x5CD4, 0x5E67, 0x5E6E, 0x5EB5}},
        {0x5F38, {0x5CAC, 0x5443, 0x5F46, 0x5F65, 0x5F82, 0x5F65, 0x5FB1}},
        {0x6105, {0x5CAC, 0x612C, 0x6132, 0x61D4, 0x61F7, 0x618A, 0x6229, 0x624C, 0x6117}},
        {0x566A, {0x5629, 0x5670, 0x5688}},
        {0x56BE, {0x56C4, 0x56E1, 0x5688}},
        {0x594C, {0x5954, 0x595E, 0x59C3, 0x59D9}},
        {0x5864, {0x586C, 0x5883, 0x58A4, 0x58B3}},
        {0x590A, {0x586C, 0x5883, 0x58A4, 0x5912}},
        {0x605E, {0x607D, 0x608C, 0x6064}},
        {0x6297, {0x629B, 0x62A7}},
        {0x62E5, {0x6300, 0x630C, 0x62F1, 0x6321, 0x6337, 0x6353}},
        {0x63C1, {0x5CAC, 0x6420, 0x642B, 0x6448, 0x64A5, 0x64C0, 0x6504, 0x6527, 0x6548, 0x6565, 0x65B0, 0x65CC,
                  0x65F6, 0x6611, 0x663B, 0x665A, 0x6679, 0x6689, 0x66CE, 0x66E9, 0x6706, 0x6747, 0x6763, 0x678D,
                  0x67A9, 0x67D3, 0x67F7, 0x6816, 0x683A, 0x6864, 0x688C}},
        {0x690E, {0x5CAC, 0x6920, 0x69BD, 0x6A05, 0x6A39, 0x6937, 0x696D, 0x696D, 0x6A70}},
        {0x6AA8, {0x6AB0, 0x6AB5, 0x6AEA, 0x6B01}},
        {0x6B33, {0x6B37, 0x6B4D}},
        {0x6B71, {0x6B75, 0x6B4D}},
        {0x6C04, {0x5CAC, 0x6920, 0x6CB2, 0x6CCE, 0x6CF0, 0x6C1A, 0x6952, 0x6C55, 0x6D60, 0x6D31, 0x6BD1}},
        {0x6DFD, {0x6EDB, 0x6920, 0x6E17, 0x6F07, 0x6F32, 0x6F79, 0x6F86, 0x6E58, 0x6E91, 0x6EAE, 0x6DD9, 0x6C3A,
                  0x6E3C}},
        {0x6FE6, {0x6FEC, 0x7000, 0x7015}},
        {0x70C5, {0x70CF, 0x70D3, 0x70DA, 0x711E, 0x714D}},
    };
    return t;
}

std::vector<u8> words(const std::vector<u16>& w)
{
    std::vector<u8> v;
    for (u16 x : w)
        v.push_back((u8)x), v.push_back((u8)(x >> 8));
    return v;
}

// A part's start record (slot bytes 5-22).
struct Part {
    u8 kind, y, x, shape = 0x0E, attr = 0, state = 0, cls = 0, status = 0;
};
std::vector<u8> start_record(const Part& p)
{
    std::vector<u8> r(18, 0);
    r[0] = p.kind, r[3] = p.status, r[4] = p.y, r[5] = p.x, r[6] = p.shape, r[8] = p.attr, r[10] = p.state,
    r[13] = p.cls;
    return r;
}

// The nine fight records as the Parts give them (the counts of 7 and 8: 0).
const u8 kRecords[9][3] = {{1, 6, 0x01}, {3, 6, 0x12}, {2, 6, 0x2A}, {2, 6, 0x30}, {2, 6, 0x36},
                           {1, 6, 0x48}, {1, 6, 0x52}, {0, 6, 0x52}, {0, 6, 0x63}};
const u8 kLevels[7] = {0x05, 0x09, 0x0D, 0x10, 0x13, 0x17, 0x1C};

struct FightSpec {
    int boss;                 // 0-8: the level and phase that choose it
    std::vector<Part> parts;  // slot 0 first, then the part records (the count is the record's)
    std::vector<Part> reload = {}; // boss 7: the part records that the reload writes (sAFC1 = 1)
    u16 countdown = 0;
    u8 player_y = 0x88, player_x = 0x50, form = 2;
    int period = 0x20; // frames between hits
    int max_hits = 1000;
    int max_frames = 6000;
    std::function<bool(const GBContext*)> done = nullptr;
    u16 hit_states = 0xFFFF; // slot 0 is hit only in these states (bit n: state n; 0xFFFF: any)
    bool stomps = false;     // stomp what can be stomped (2 hit points a stomp)
    // Slot 0 is hit only while another part of the pass is of this kind in this state (kind 0:
    // whatever the others do).
    u8 hit_while_kind = 0, hit_while_state = 0;
};

class Fights : public BossKinds {
protected:
    void SetUp() override
    {
        BossKinds::SetUp();
        std::vector<u16> handlers(kHandlers, kHandlers + 0x1D);
        rig_table(&cart, 2, 0x52E8, words(handlers));
        for (const Table& t : state_tables())
            rig_table(&cart, 2, t.at, words(t.entries));
        // The boss bank's drawing: every shape an empty metasprite.
        rig_table(&cart, 0x19, 0x6300, {0x80});
        rig_table(&cart, 0x19, 0x6092, words(std::vector<u16>(0x100, 0x6300)));
        // Every shape's box: one record of zeros.
        rig_table(&cart, 2, 0x5260, {0, 0, 0, 0});
        rig_table(&cart, 2, 0x505B, words(std::vector<u16>(0x100, 0x5260)));
        // The fight records.
        std::vector<u16> ptrs;
        std::vector<u8> records;
        for (int b = 0; b < 9; b++) {
            ptrs.push_back((u16)(0x4E51 + 3 * b));
            records.insert(records.end(), kRecords[b], kRecords[b] + 3);
        }
        rig_table(&cart, 2, 0x4E3F, words(ptrs));
        rig_table(&cart, 2, 0x4E51, records);
        // The thrown object's paths: X steps 2 then 0x80 after 24 steps; Y steps 1 for the paths
        // with a landing.
        for (u16 t : {0x59E2, 0x5A63, 0x5AB4, 0x5AF1}) {
            std::vector<u8> x(24, 2);
            x.push_back(0x80);
            rig_table(&cart, 2, t, x);
        }
        for (u16 t : {0x5B3E, 0x5B8F, 0x5BCC})
            rig_table(&cart, 2, t, std::vector<u8>(25, 1));
        // The route's arcs: 8 steps of 2 and the end byte.
        for (u16 t : {0x6472, 0x64EA, 0x64F7, 0x658F, 0x66B7, 0x6730}) {
            std::vector<u8> a(8, 2);
            a.push_back(0x80);
            rig_table(&cart, 2, t, a);
        }
        for (u16 t : {0x648C, 0x65A0, 0x66C3, 0x673C})
            rig_table(&cart, 2, t, std::vector<u8>(8, 2));
        // The path follower's: 3 pixels a step, ending after 0x40 steps; level.
        std::vector<u8> px(0x40, 3);
        px.push_back(0x80);
        rig_table(&cart, 2, 0x7039, px);
        rig_table(&cart, 2, 0x707E, std::vector<u8>(0x40, 0));
    }

    void place_fight(const FightSpec& f)
    {
        const u16 slot0 = 0x4EC0, parts = 0x4ED2, reload = 0x4FA0;
        rig_table(&cart, 2, slot0, start_record(f.parts[0]));
        std::vector<u8> rest;
        for (size_t i = 1; i < f.parts.size(); i++) {
            std::vector<u8> r = start_record(f.parts[i]);
            rest.insert(rest.end(), r.begin(), r.end());
        }
        if (!rest.empty())
            rig_table(&cart, 2, parts, rest);
        if (!f.reload.empty()) {
            std::vector<u8> r = start_record(f.reload[0]);
            rig_table(&cart, 2, reload, r);
        }
        // Every boss index names these records (the reload of boss 7 those at 0x4FA0).
        rig_table(&cart, 2, 0x4E9A, words(std::vector<u16>(9, slot0)));
        std::vector<u16> part_ptrs(9, parts);
        if (!f.reload.empty())
            part_ptrs[7] = reload;
        rig_table(&cart, 2, 0x4EAC, words(part_ptrs));
    }

    // Every (kind, state) that a slot of the pass held after a frame of the translated run.
    std::set<std::pair<u8, u8>> seen;
    bool saw(u8 kind, std::initializer_list<u8> states) const
    {
        for (u8 st : states)
            if (!seen.count({kind, st}))
                return false;
        return true;
    }

    // The fight in the three modes; returns the translated machine at the end and the frames run.
    GBContext* fight(const FightSpec& f, int* frames_run)
    {
        place_fight(f);
        rig_watch(kColourHook); // translated in bank 0x36
        auto setup = [&](GBContext* g) {
            rig_select_bank(g, 2);
            rig_poke(g, sA269, f.boss < 6 ? kLevels[f.boss] : kLevels[6]);
            rig_poke(g, sA2DC, (u8)(f.boss < 6 ? 0 : f.boss - 6));
            rig_poke(g, sA28B, 0xF0);
            rig_poke16(g, sA266, f.countdown);
            rig_poke(g, sA23B, f.player_y);
            rig_poke(g, sA23C, f.player_x);
            rig_poke(g, sA216, f.form);
            rig_poke(g, hFFF5, 0);
            rig_poke(g, hFF9B, 4);
        };
        GBContext* m[3];
        m[RIG_TRANSLATED] = rig_game_machine(cart, setup);
        m[RIG_INTERPRETED] = rig_reference_machine(cart);
        m[RIG_INTERPRETED]->sp = sA8FF;
        setup(m[RIG_INTERPRETED]);
        m[RIG_STEPPED] = rig_game_machine(cart, setup);
        int hits[3] = {0, 0, 0}, frame = 0;
        auto call = [&](int k, u16 entry) {
            RigCallOptions opt;
            opt.mode = k == RIG_STEPPED ? RIG_SINGLE_STEP : RIG_RUN;
            RigResult r = rig_call(m[k], entry, opt);
            EXPECT_TRUE(r.returned) << rig_mode_name((RigModeKind)k) << " frame " << frame << ": " << r.failure;
            return r.returned;
        };
        for (int k = 0; k < 3; k++)
            call(k, kSetUp);
        // The parts' chances come from the divider, so a fight's course hangs on every cycle
        // before it: the divider starts each fight at 1, whatever the set-up took.
        for (int k = 0; k < 3; k++) {
            gb_write8(m[k], rDIV, 0);
            gb_tick(m[k], 256);
        }
        for (; frame < f.max_frames && !f.done(m[RIG_TRANSLATED]); frame++) {
            for (int k = 0; k < 3; k++) {
                GBContext* g = m[k];
                // The VBlank handler's countdown, held at 0; the time counter's low byte moving on
                // every 0x30 frames.
                u16 c = rig_peek16(g, sA266);
                rig_poke16(g, sA266, c ? (u16)(c - 1) : 0);
                rig_poke(g, sA254, (u8)(frame / 0x30));
                // The hits: a projectile on a part open to them, else (or by choice) a stomp on a
                // stompable one.
                if (frame % f.period == 0 && hits[k] < f.max_hits) {
                    bool boss_open = !f.hit_while_kind;
                    for (int n = 1; n <= rig_peek(g, sAFC1) && n < 16; n++)
                        boss_open |= rig_peek(g, (u16)(slot_base(n) + kKind)) == f.hit_while_kind &&
                                     rig_peek(g, (u16)(slot_base(n) + kState)) == f.hit_while_state;
                    for (int n = boss_open ? 0 : 1; n <= rig_peek(g, sAFC1) && n < 16; n++) {
                        const u16 s = slot_base(n);
                        const u8 cls = rig_peek(g, (u16)(s + kClass));
                        if (!rig_peek(g, (u16)(s + kKind)) || !(cls & 0x05) || (cls & 0x40) == 0)
                            continue;
                        const u8 st = rig_peek(g, (u16)(s + kState));
                        if (n == 0 && f.hit_states != 0xFFFF && (st >= 16 || !(f.hit_states >> st & 1)))
                            continue;
                        rig_poke(g, (u16)(s + kEvents), (cls & 0x04) && !(f.stomps && (cls & 0x01)) ? 0x02 : 0x01);
                        hits[k]++;
                    }
                }
                if (!call(k, kFrame))
                    break;
            }
            if (testing::Test::HasFailure())
                break;
            for (int n = 0; n <= rig_peek(m[RIG_TRANSLATED], sAFC1) && n < 16; n++)
                seen.insert({rig_peek(m[RIG_TRANSLATED], (u16)(slot_base(n) + kKind)),
                             rig_peek(m[RIG_TRANSLATED], (u16)(slot_base(n) + kState))});
        }

        *frames_run = frame;
        rig_expect_same_end(m[RIG_TRANSLATED], m[RIG_STEPPED], "the single-stepped fight differs from the translated one");
        rig_expect_same_end(m[RIG_TRANSLATED], m[RIG_INTERPRETED], "the interpreted fight differs from the translated one");
        EXPECT_EQ(rig_calls(m[RIG_STEPPED]), rig_calls(m[RIG_TRANSLATED]));
        EXPECT_EQ(rig_calls(m[RIG_INTERPRETED]), rig_calls(m[RIG_TRANSLATED]));
        for (int k : {RIG_TRANSLATED, RIG_STEPPED})
            EXPECT_EQ(rig_unexplained_fallbacks(m[k]), "") << rig_mode_name((RigModeKind)k);
        rig_destroy(m[RIG_INTERPRETED]);
        rig_destroy(m[RIG_STEPPED]);
        return m[RIG_TRANSLATED];
    }
};

u8 slot_byte(const GBContext* m, int n, u8 offset) { return rig_peek(m, (u16)(slot_base(n) + offset)); }
bool boss_gone(const GBContext* m) { return rig_peek(m, sAF26) == 2 && slot_byte(m, 0, kKind) == 0; }
bool level_cleared(const GBContext* m) { return rig_peek(m, hFF9B) == 0x1D; }
bool phase_over(const GBContext* m) { return rig_peek(m, sA28B) == 0; }
int colour_hooks(const GBContext* m)
{
    int n = 0;
    for (const RigCall& c : rig_calls(m))
        n += c.addr == kColourHook && c.bank == 0x36;
    return n;
}

// The reward that a part became: kind 4, shape 9, from state 0, harmless, at (y, x).
void expect_reward(const GBContext* m, int n, u8 y, u8 x)
{
    EXPECT_EQ(slot_byte(m, n, kKind), 4) << "slot " << n;
    EXPECT_EQ(slot_byte(m, n, kShape), 9) << "slot " << n;
    EXPECT_EQ(slot_byte(m, n, kState), 0) << "slot " << n;
    EXPECT_EQ(slot_byte(m, n, kClass), 0) << "slot " << n;
    EXPECT_EQ(slot_byte(m, n, kScreenY), y) << "slot " << n;
    EXPECT_EQ(slot_byte(m, n, kScreenX), x) << "slot " << n;
}

// An ordinary boss beaten: it left through the colour hook, the countdown of 0x0280 frames ran
// and the fight is flagged won.
void expect_boss_beaten(const GBContext* m)
{
    EXPECT_EQ(slot_byte(m, 0, kKind), 0);
    EXPECT_EQ(rig_peek(m, sAF26), 2);
    EXPECT_EQ(colour_hooks(m), 1);
    EXPECT_EQ(rig_peek(m, sA2E3), 1);
    EXPECT_GE((int)rig_peek(m, sAFC5), 0);
}

TEST_F(Fights, Swooper)
{
    FightSpec f{0, {{0x01, 0x20, 0x10}, {0x0D, 0x90, 0x80}}};
    f.period = 0x90;
    f.done = boss_gone;
    int frames = 0;
    GBContext* m = fight(f, &frames);
    expect_boss_beaten(m);
    // The part that waited for the end became the reward in the same pass; the part count is 0
    // now, so the loop no longer runs it.
    expect_reward(m, 1, 0x90, 0x58);
    EXPECT_EQ(rig_peek(m, sAFC1), 0);
    EXPECT_EQ(rig_peek(m, sAFC6), 1); // swept back the short way once low on hit points
    EXPECT_TRUE(saw(0x01, {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(saw(0x03, {0, 1, 2, 3}));
    gb_context_destroy(m);
}

TEST_F(Fights, SideSwitcherWithItsPlatformsToTheLeapingPair)
{
    FightSpec f{1, {{0x02, 0x70, 0x98}, {0x0B, 0x84, 0x28}, {0x0C, 0x74, 0x58}, {0x0B, 0x84, 0x88}}};
    f.period = 8;
    f.stomps = true;
    f.done = level_cleared;
    int frames = 0;
    GBContext* m = fight(f, &frames);
    EXPECT_LT(frames, f.max_frames);
    EXPECT_EQ(rig_peek(m, hFF9B), 0x1D);
    EXPECT_EQ(colour_hooks(m), 1);
    // The middle platform became the reward (kind 4), which made the second of the pair.
    EXPECT_EQ(slot_byte(m, 2, kKind), 4);
    EXPECT_EQ(slot_byte(m, 3, kKind), 5);
    EXPECT_TRUE(saw(0x02, {0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(saw(0x09, {0, 1, 2, 3, 4})); // thrown both ways, landed
    EXPECT_TRUE(saw(0x0B, {0, 1, 2, 3, 4}));
    EXPECT_TRUE(saw(0x0C, {0, 1, 2, 3, 4}));
    EXPECT_TRUE(saw(0x04, {0, 1, 2, 3}));
    EXPECT_TRUE(saw(0x05, {0, 1, 2, 3}));
    gb_context_destroy(m);
}

// Beaten while its thrown object waits landed: the object, dropped from the pass but not cleared,
// still stands in the highest slot when the first of the leaping pair creates the second there.
// The second starts in state 0 all the same and goes through its own states only (later than
// usual: its wait counts on from the object's timer), and the first ends the level.
TEST_F(Fights, SideSwitcherBeatenWhileItsThrownObjectWaits)
{
    FightSpec f{1, {{0x02, 0x70, 0x98}, {0x0B, 0x84, 0x28}, {0x0C, 0x74, 0x58}, {0x0B, 0x84, 0x88}}};
    f.period = 8;
    f.stomps = true;
    f.hit_while_kind = 0x09; // the thrown object, landed and waiting for a platform
    f.hit_while_state = 4;
    f.done = level_cleared;
    int frames = 0;
    GBContext* m = fight(f, &frames);
    EXPECT_LT(frames, f.max_frames);
    EXPECT_EQ(rig_peek(m, hFF9B), 0x1D);
    EXPECT_EQ(slot_byte(m, 4, kKind), 5) << "created over the object's slot";
    EXPECT_TRUE(saw(0x09, {4}));
    EXPECT_TRUE(saw(0x05, {0, 1}));
    for (const auto& [kind, state] : seen) {
        if (kind == 0x05) {
            EXPECT_LE(state, 3) << "the second of the pair in a state its table does not have";
        }
    }
    gb_context_destroy(m);
}

TEST_F(Fights, WalkersOneAfterTheOther)
{
    // Slot 2 walks first, slot 1 hops once it is the only part left, then the boss itself with its
    // companion; the walkers have 2 hit points of their own.
    FightSpec f{2, {{0x08, 0x90, 0x50}, {0x07, 0x90, 0x70, 0x20, 0, 0, 0, 3}, {0x06, 0x90, 0x30, 0x20, 0, 0, 0, 3}}};
    f.period = 0x40;
    f.done = boss_gone;
    int frames = 0;
    GBContext* m = fight(f, &frames);
    expect_boss_beaten(m);
    EXPECT_EQ(slot_byte(m, 2, kKind), 0); // the walker left
    expect_reward(m, 1, 0x90, 0x58);      // the companion (kind 0x0D) waited for the end
    EXPECT_TRUE(saw(0x06, {1, 2, 3, 4, 5}));
    EXPECT_TRUE(saw(0x07, {0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(saw(0x08, {0, 1, 2, 3, 4, 5}));
    gb_context_destroy(m);
}

TEST_F(Fights, HovererAndItsDrops)
{
    FightSpec f{3, {{0x0A, 0x70, 0x90}, {0x0F, 0x70, 0x50}, {0x0F, 0x70, 0x50}}};
    f.period = 0x80;
    f.done = boss_gone;
    int frames = 0;
    GBContext* m = fight(f, &frames);
    expect_boss_beaten(m);
    expect_reward(m, 2, 0x70, 0x58);
    EXPECT_EQ(slot_byte(m, 1, kKind), 0x0F); // the drop in slot 1 stays as it is
    EXPECT_TRUE(saw(0x0A, {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(saw(0x0F, {0, 1, 3})); // loaded right of the player: creeping left
    gb_context_destroy(m);
}

TEST_F(Fights, VolleysToTheLeapingPair)
{
    FightSpec f{4, {{0x10, 0x30, 0x90}, {0x12, 0x30, 0x88}, {0x11, 0x40, 0x90}}};
    // Hit while it swoops: a hit in a volley state would take the volley timer as its recoil and
    // come back with the timer at 0, 256 passes from the next volley.
    f.period = 0x38;
    f.hit_states = 1 << 4 | 1 << 5 | 1 << 7 | 1 << 8;
    f.done = level_cleared;
    int frames = 0;
    GBContext* m = fight(f, &frames);
    EXPECT_EQ(rig_peek(m, hFF9B), 0x1D);
    EXPECT_EQ(colour_hooks(m), 1);
    EXPECT_EQ(slot_byte(m, 1, kKind), 4);
    EXPECT_EQ(slot_byte(m, 2, kKind), 5);
    EXPECT_TRUE(saw(0x10, {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(saw(0x11, {0, 1, 2})); // fired from both sides
    EXPECT_TRUE(saw(0x12, {0, 1, 2, 3, 4, 5, 6}));
    gb_context_destroy(m);
}

TEST_F(Fights, TheLoopingRoute)
{
    FightSpec f{5, {{0x13, 0x50, 0x90}, {0x0D, 0x90, 0x80}}};
    f.period = 0x100;
    f.done = boss_gone;
    int frames = 0;
    GBContext* m = fight(f, &frames);
    expect_boss_beaten(m);
    expect_reward(m, 1, 0x90, 0x58);
    EXPECT_TRUE(saw(0x13, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                           25, 26, 27, 28, 29, 30, 31}));
    gb_context_destroy(m);
}

// The end of a last-boss phase: the mode ends with the one-entry list of the next form.
void expect_phase_end(const GBContext* m, u8 phase, u8 x_high, u8 kind)
{
    EXPECT_EQ(rig_peek(m, sA28B), 0);
    EXPECT_EQ(rig_peek(m, sA2DC), phase);
    const std::vector<u8> list = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, x_high, 0xC8, 0x00, 0x00, 0xB0, kind, 0xFF};
    EXPECT_EQ(get_bytes(m, sAB00, 13), list);
    EXPECT_EQ(get_be(m, sAF1E), sAB06);
    EXPECT_EQ(rig_peek(m, sAF06), 1);
}

TEST_F(Fights, LastBossPhaseZero)
{
    FightSpec f{6, {{0x14, 0x60, 0x80}, {0x15, 0x38, 0x40}}, {}, 0x0070};
    f.period = 0x100;
    f.done = phase_over;
    int frames = 0;
    GBContext* m = fight(f, &frames);
    expect_phase_end(m, 1, 0x07, 0x1D);
    EXPECT_EQ(slot_byte(m, 0, kKind), 0);
    EXPECT_EQ(slot_byte(m, 1, kKind), 0x15);
    EXPECT_TRUE(saw(0x14, {0, 1, 2, 3, 4, 5, 6, 8, 9}));
    EXPECT_TRUE(saw(0x15, {0, 1, 2, 3})); // shaken down by a stomp and back
    gb_context_destroy(m);
}

TEST_F(Fights, LastBossPhaseOne)
{
    // No part but the body at first; its marker's arrival has the parts written once more, with a
    // patrolling part (kind 0x18) in slot 1.
    FightSpec f{7, {{0x17, 0x40, 0x50}}, {{0x18, 0x38, 0x10}}};
    f.period = 0x100;
    f.done = phase_over;
    int frames = 0;
    GBContext* m = fight(f, &frames);
    expect_phase_end(m, 2, 0x08, 0x1B);
    EXPECT_EQ(rig_peek(m, hFFF5), 1);
    EXPECT_EQ(slot_byte(m, 1, kKind), 0x18);
    EXPECT_TRUE(saw(0x16, {0, 1}));
    EXPECT_TRUE(saw(0x17, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(saw(0x18, {0, 1, 2, 3}));
    gb_context_destroy(m);
}

TEST_F(Fights, LastBossPhaseTwo)
{
    FightSpec f{8, {{0x1A, 0x40, 0x50}}};
    f.period = 0x40;
    f.max_hits = 2;
    f.player_x = 0x40;
    f.done = phase_over;
    int frames = 0;
    GBContext* m = fight(f, &frames);
    EXPECT_LT(frames, f.max_frames);
    EXPECT_EQ(rig_peek(m, sA28B), 0);
    EXPECT_EQ(rig_peek(m, sA2DC), 3);
    EXPECT_EQ(rig_peek(m, sA2E3), 1);
    EXPECT_EQ(rig_peek(m, hFFF5), 0x1C);
    EXPECT_EQ(slot_byte(m, 0, kKind), 0);
    EXPECT_TRUE(saw(0x19, {0, 1}));
    EXPECT_TRUE(saw(0x1A, {1, 3, 4, 6, 8, 9, 10, 11, 12, 13}));
    EXPECT_TRUE(saw(0x1B, {0, 1}));
    EXPECT_TRUE(saw(0x1C, {0, 2, 3, 4}));
    gb_context_destroy(m);
}

} // namespace
