// Sound unit: a run of equal ticks made at once against the same ticks one call each, and against
// the pair-by-pair path (every pair's call runs the channels for itself).
//
// The run takes shortcuts that only apply when no host callback is set (the timers of a mix
// that nothing reaches run in longer calls; a settled blocker repeats its pair), so the run
// side has no callback and the tick-by-tick side collects its pairs. The run side keeps its
// unit throughout, across writes, sequencer steps and loads; the tick-by-tick side mostly starts
// each stretch in a unit just made from its record. At every mark the two records (as saved) and
// the last pair agree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/devices/audio.h"

namespace {

struct Unit {
    GBContext* ctx = nullptr;
    Unit()
    {
        ctx = (GBContext*)calloc(1, sizeof(GBContext));
        ctx->apu = gb_audio_create();
        gb_audio_reset(ctx->apu);
    }
    ~Unit()
    {
        gb_audio_destroy(ctx->apu);
        free(ctx);
    }
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;
};

std::pair<i16, i16> g_last_pair;
void keep_last(GBContext*, i16 left, i16 right) { g_last_pair = {left, right}; }

struct Step {
    u32 ticks, cycles;
    std::function<void(GBContext*)> before; // applied to both sides first (may be empty)
};

struct Case {
    const char* name;
    std::function<void(GBContext*)> setup;
    std::vector<Step> steps;
    // The tick-by-tick side starts each stretch in a new unit. Not where a single call runs past
    // the noise channel's shift cap: there the cycles a save runs early cap apart from the rest.
    bool new_units = true;
};

void write_all(GBContext* ctx, std::initializer_list<std::pair<u16, u8>> writes)
{
    for (const auto& [address, value] : writes)
        gb_audio_write(ctx, address, value);
}

// All four channels triggered; `nrx2` is the volume byte of channels 1, 2 and 4 (0x08: the
// DAC on at volume 0, so the channels run but nothing reaches the mix), `nr43` the noise clock.
std::function<void(GBContext*)> four_channels(u8 nrx2, u8 nr43, u8 nr30 = 0x00)
{
    return [=](GBContext* ctx) {
        for (u16 i = 0; i < 16; i++)
            gb_audio_write(ctx, (u16)(0xFF30 + i), (u8)(i * 0x11 + 0x3C));
        write_all(ctx, {{0xFF24, 0x77},
                        {0xFF25, 0xFF},
                        {0xFF11, 0x80},
                        {0xFF12, nrx2},
                        {0xFF13, 0x73},
                        {0xFF14, 0x86},
                        {0xFF16, 0x40},
                        {0xFF17, nrx2},
                        {0xFF18, 0xD6},
                        {0xFF19, 0x87},
                        {0xFF1A, nr30},
                        {0xFF1C, 0x20},
                        {0xFF1D, 0x50},
                        {0xFF1E, 0x87},
                        {0xFF21, nrx2},
                        {0xFF22, nr43},
                        {0xFF23, 0x80}});
    };
}

// The record as saved, with its state block reloaded into it (a save and load between pairs).
std::vector<u8> saved(GBAudio* apu)
{
    std::vector<u8> block(gb_audio_state_size());
    EXPECT_TRUE(gb_audio_save_state(apu, block.data(), (u32)block.size()));
    return block;
}

void reload(GBContext* ctx)
{
    std::vector<u8> block = saved(ctx->apu);
    EXPECT_TRUE(gb_audio_load_state(ctx->apu, block.data(), (u32)block.size()));
}

// The record moved into a unit just made, so that nothing the old unit kept beside the record
// carries over.
void move_to_new_unit(GBContext* ctx)
{
    std::vector<u8> block = saved(ctx->apu);
    GBAudio* fresh = gb_audio_create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(gb_audio_load_state(fresh, block.data(), (u32)block.size()));
    gb_audio_destroy(ctx->apu);
    ctx->apu = fresh;
}

// Loads the block of another unit that has played `setup` for a while.
std::function<void(GBContext*)> load_other(std::function<void(GBContext*)> setup)
{
    return [=](GBContext* ctx) {
        Unit other;
        setup(other.ctx);
        gb_audio_step_ticks(other.ctx, 777, 4);
        std::vector<u8> block = saved(other.ctx->apu);
        EXPECT_TRUE(gb_audio_load_state(ctx->apu, block.data(), (u32)block.size()));
    };
}

// Four channels that sound, each changed by the frame sequencer in its own way and at steps of its
// own: channel 1's sweep retunes it and its envelope rises, channel 2's envelope falls to silence,
// channel 3's length runs out, channel 4's envelope rises; then runs with one sequencer step before
// each, most of them changing nothing that the channels' outputs are made of.
std::function<void(GBContext*)> channels_the_sequencer_changes()
{
    return [](GBContext* ctx) {
        for (u16 i = 0; i < 16; i++)
            gb_audio_write(ctx, (u16)(0xFF30 + i), (u8)(i * 0x37 + 0x1E));
        write_all(ctx, {{0xFF24, 0x77}, {0xFF25, 0xF5}, {0xFF10, 0x71}, {0xFF11, 0x80}, {0xFF12, 0x8B},
                        {0xFF13, 0x00}, {0xFF14, 0x81}, {0xFF16, 0x40}, {0xFF17, 0x31}, {0xFF18, 0x90},
                        {0xFF19, 0x86}, {0xFF1A, 0x80}, {0xFF1B, 0xF0}, {0xFF1C, 0x20}, {0xFF1D, 0x30},
                        {0xFF1E, 0xC7}, {0xFF21, 0x1A}, {0xFF22, 0x24}, {0xFF23, 0x80}});
    };
}

std::vector<Step> one_sequencer_step_each(u32 runs)
{
    std::vector<Step> steps;
    for (u32 i = 0; i < runs; i++)
        steps.push_back({397, i % 3 ? 4u : 2u, [](GBContext* c) { gb_audio_div_tick(c->apu, 0x1FFF, 0x2000, false); }});
    return steps;
}

TEST(AudioRuns, RunsOfTicksMatchTheTicksOneByOne)
{
    const auto loud_then_muted = [](GBContext* ctx) {
        four_channels(0xF0, 0x21)(ctx);
        gb_audio_step_ticks(ctx, 300, 4); // the blocker holds a loud history
        write_all(ctx, {{0xFF12, 0x08}, {0xFF17, 0x08}, {0xFF21, 0x08}});
    };
    const auto huge_noise_timer = [](GBContext* ctx) {
        std::vector<u8> block = saved(ctx->apu);
        const u32 timer = 0xFFFFFF00u; // a block may hold any timer
        memcpy(block.data() + 0x90, &timer, sizeof timer);
        EXPECT_TRUE(gb_audio_load_state(ctx->apu, block.data(), (u32)block.size()));
    };
    const Case table[] = {
        {"silent channels, the blocker settling from a loud mix",
         loud_then_muted,
         {{2000, 4, {}}, {5000, 4, {}}, {1, 24, {}}, {3000, 2, {}}}},
        {"silent channels, the blocker falling from either side to where it stays",
         four_channels(0x08, 0x01),
         {{3, 4, [](GBContext* c) { c->apu->dc_out_left = 900, c->apu->dc_out_right = -3; }},
          {60000, 4, {}},
          {3, 4, [](GBContext* c) { c->apu->dc_out_right = -300, c->apu->dc_in_left = 3; }},
          {60000, 4, {}},
          // A settled blocker with another last pair (as a block may hold it).
          {3000, 4, [](GBContext* c) { c->apu->last_left = 1234, c->apu->last_right = -99; }}}},
        {"silent 7-bit noise at its fastest clock over long waits (past its shift cap)",
         four_channels(0x08, 0x08),
         {{20000, 4, {}}, {1, 5000, {}}, {7000, 2, {}}, {1, 70000, {}}, {900, 4, {}}},
         false},
        {"silent 15-bit noise, odd tick lengths",
         four_channels(0x08, 0x00),
         {{999, 3, {}}, {77, 12, {}}, {5000, 5, {}}, {1, 300000, {}}, {50, 20, {}}},
         false},
        {"a noise timer far past its period from a loaded block",
         four_channels(0x08, 0x08),
         {{10, 4, huge_noise_timer}, {4000, 4, {}}, {1, 8, huge_noise_timer}, {2, 1200, {}}},
         false},
        {"writes between runs: trigger, switch off, the DAC on again, routing",
         four_channels(0x08, 0x14),
         {{500, 4, {}},
          {700, 4,
           [](GBContext* c) {
               write_all(c, {{0xFF17, 0xA0}, {0xFF19, 0x87}});
           }},
          {700, 4,
           [](GBContext* c) {
               write_all(c, {{0xFF17, 0x00}});
           }},
          {900, 4,
           [](GBContext* c) {
               write_all(c, {{0xFF1A, 0x80}, {0xFF1E, 0x87}});
           }},
          {600, 2,
           [](GBContext* c) {
               write_all(c, {{0xFF1A, 0x00}, {0xFF25, 0x00}});
           }},
          {800, 4,
           [](GBContext* c) {
               write_all(c, {{0xFF21, 0xF0}, {0xFF23, 0x80}});
           }},
          {800, 4,
           [](GBContext* c) {
               write_all(c, {{0xFF21, 0x08}});
           }}}},
        {"states saved and loaded between pairs of a silent run",
         four_channels(0x08, 0x08),
         {{333, 4, {}}, {1, 4, reload}, {2500, 4, reload}, {1, 96, reload}, {4000, 2, reload}}},
        {"blocks of other sounds loaded between runs",
         four_channels(0x08, 0x08),
         {{900, 4, {}},
          {900, 4, load_other(four_channels(0xF3, 0x30, 0x80))},
          {900, 4, load_other(four_channels(0x08, 0x02))},
          {900, 4, load_other(four_channels(0xA1, 0x0C))}}},
        {"frame-sequencer steps one at a time that retune, quieten, raise and stop channels, or change nothing",
         channels_the_sequencer_changes(), one_sequencer_step_each(72)},
        {"a sweep that overflows at its first step after a shift written since the trigger",
         [](GBContext* ctx) {
             channels_the_sequencer_changes()(ctx);
             write_all(ctx, {{0xFF10, 0x17}, {0xFF13, 0xF0}, {0xFF14, 0x87}, {0xFF10, 0x11}});
         },
         one_sequencer_step_each(12)},
        {"frame-sequencer steps between runs stop and quieten channels",
         four_channels(0x0B, 0x09),
         {{3000, 4, [](GBContext* c) { gb_audio_div_tick(c->apu, 0x1FFF, 0x2000, false); }},
          {3000, 4, [](GBContext* c) { gb_audio_div_tick(c->apu, 0x1FFF, 0xA000, false); }},
          {3000, 4,
           [](GBContext* c) {
               write_all(c, {{0xFF14, 0xC6}, {0xFF11, 0xBF}});
           }},
          {3000, 4, [](GBContext* c) { gb_audio_div_tick(c->apu, 0x1FFF, 0xC000, false); }}}},
    };
    for (const Case& row : table) {
        Unit runs, ticks;
        ticks.ctx->callbacks.audio_sample = keep_last;
        g_last_pair = {0, 0}; // as a unit after reset holds it
        row.setup(runs.ctx);
        row.setup(ticks.ctx);
        for (size_t i = 0; i < row.steps.size(); i++) {
            const Step& s = row.steps[i];
            if (s.before) {
                s.before(runs.ctx);
                s.before(ticks.ctx);
            }
            if (row.new_units)
                move_to_new_unit(ticks.ctx);
            gb_audio_step_ticks(runs.ctx, s.ticks, s.cycles);
            for (u32 k = 0; k < s.ticks; k++)
                gb_audio_step(ticks.ctx, s.cycles);
            EXPECT_EQ(saved(runs.ctx->apu), saved(ticks.ctx->apu)) << row.name << ", step " << i;
            EXPECT_EQ(runs.ctx->apu->last_left, g_last_pair.first) << row.name << ", step " << i;
            EXPECT_EQ(runs.ctx->apu->last_right, g_last_pair.second) << row.name << ", step " << i;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Runs against the pair-by-pair path

// One way of running the same ticks: a run of ticks at once, the same run pair by pair, or the
// ticks one call each. Each side collects the pairs its callback is given; `keep` is how many
// more pairs the callback takes before it takes itself out (-1: never).
struct Side {
    Unit unit;
    std::vector<std::pair<i16, i16>> pairs;
    long keep = -1;
};

Side* g_sides[3];

void collect_pair(GBContext* ctx, i16 left, i16 right)
{
    for (Side* side : g_sides)
        if (side && side->unit.ctx == ctx) {
            side->pairs.emplace_back(left, right);
            if (side->keep > 0 && --side->keep == 0)
                ctx->callbacks.audio_sample = nullptr;
        }
}

// Lets the callback take `n` more pairs and then take itself out. The unit is caught up first, as
// the host's change of callbacks does it, so that the pairs put off go where they went.
std::function<void(GBContext*)> callback_for(long n)
{
    return [=](GBContext* ctx) {
        gb_audio_catch_up(ctx);
        ctx->callbacks.audio_sample = collect_pair;
        for (Side* side : g_sides)
            if (side && side->unit.ctx == ctx)
                side->keep = n;
    };
}

void no_callback(GBContext* ctx)
{
    gb_audio_catch_up(ctx);
    ctx->callbacks.audio_sample = nullptr;
}

// Plays `steps` on three sides, each with the callback or none and made by `prepare`: `run` at once,
// the same on the pair-by-pair path, and `one_by_one` (the ticks one call each); after each step
// the records as saved, the pairs taken and the last pair agree. Where `run` may end with pairs
// put off, as the ticks one call each may (no callback takes them), its last pair is the one its
// record as saved holds.
template <typename S>
void play_on_three_sides(const std::string& name, bool with_callback, const std::function<void(GBContext*)>& prepare,
                         const std::vector<S>& steps, const std::function<void(GBContext*, const S&)>& run,
                         const std::function<void(GBContext*, const S&)>& one_by_one, bool run_may_put_off)
{
    Side runs, pairs, ticks;
    g_sides[0] = &runs, g_sides[1] = &pairs, g_sides[2] = &ticks;
    for (Side* side : g_sides) {
        side->unit.ctx->callbacks.audio_sample = with_callback ? collect_pair : nullptr;
        prepare(side->unit.ctx);
    }
    for (size_t i = 0; i < steps.size(); i++) {
        const S& s = steps[i];
        for (Side* side : g_sides)
            if (s.before)
                s.before(side->unit.ctx);
        run(runs.unit.ctx, s);
        gb_audio_set_pair_by_pair(true);
        run(pairs.unit.ctx, s);
        gb_audio_set_pair_by_pair(false);
        one_by_one(ticks.unit.ctx, s);
        const std::string at = name + (with_callback ? "" : ", no callback") + ", step " + std::to_string(i);
        for (Side* side : {&runs, &ticks}) {
            EXPECT_EQ(saved(side->unit.ctx->apu), saved(pairs.unit.ctx->apu)) << at;
            EXPECT_EQ(side->pairs, pairs.pairs) << at;
            GBAudio last = *side->unit.ctx->apu;
            if (side == &ticks || run_may_put_off)
                memcpy(&last, saved(side->unit.ctx->apu).data(), sizeof last);
            EXPECT_EQ(last.last_left, pairs.unit.ctx->apu->last_left) << at;
            EXPECT_EQ(last.last_right, pairs.unit.ctx->apu->last_right) << at;
        }
    }
    EXPECT_TRUE(!with_callback || !runs.pairs.empty()) << name;
    g_sides[0] = g_sides[1] = g_sides[2] = nullptr;
}

// The noise channel on its own, audible or (volume 0, DAC on) silent, at clock `nr43`.
std::function<void(GBContext*)> noise_only(u8 nr42, u8 nr43)
{
    return [=](GBContext* ctx) {
        write_all(ctx, {{0xFF24, 0x77}, {0xFF25, 0x88}, {0xFF21, nr42}, {0xFF22, nr43}, {0xFF23, 0x80}});
    };
}

// The blocker's outputs set in the live record, which holds every pair only once the unit is
// caught up (without a callback it may put pairs off).
std::function<void(GBContext*)> poke_blocker(i32 left, i32 right)
{
    return [=](GBContext* ctx) {
        gb_audio_catch_up(ctx);
        ctx->apu->dc_out_left = left, ctx->apu->dc_out_right = right;
    };
}

std::function<void(GBContext*)> noise_timer(u32 timer)
{
    return [=](GBContext* ctx) {
        std::vector<u8> block = saved(ctx->apu);
        memcpy(block.data() + offsetof(GBAudio, ch4_timer), &timer, sizeof timer);
        EXPECT_TRUE(gb_audio_load_state(ctx->apu, block.data(), (u32)block.size()));
    };
}

// Silent runs of many lengths from blocker outputs at the edges of the pole's bands (the outputs
// over which it moves the same amount a pair): next to 0, where it moves by 1 or 2, where the
// bands first hold a single pair, and at the ends of the pairs' range; each run is followed by a
// longer one that carries on from where it stopped.
std::vector<Step> blocker_at_band_edges()
{
    static const i32 kOutputs[] = {1,     2,     255,   256,   257,   511,   512,   513,   767,  4096,
                                   4097,  8191,  8192,  8193,  8448,  8449,  32767, -256,  -257, -258,
                                   -511,  -512,  -513,  -4096, -4097, -8191, -8192, -8193, -8447,
                                   -8448, -8449, -8704, -32768};
    static const u32 kTicks[] = {1, 2, 3, 20, 49, 97, 389, 2999};
    std::vector<Step> steps;
    for (size_t i = 0; i < std::size(kOutputs); i++) {
        const i32 right = kOutputs[(i * 7 + 3) % std::size(kOutputs)];
        const u32 cycles = i % 2 ? 2 : 4;
        steps.push_back({kTicks[i % std::size(kTicks)], cycles, poke_blocker(kOutputs[i], right)});
        steps.push_back({kTicks[(i + 3) % std::size(kTicks)] * 11, 6 - cycles, {}});
    }
    // Far from 0, where the bands hold few pairs, and past the pairs' range up to where a band
    // holds a single output (a step of 256) and beyond.
    static const i32 kFarOutputs[] = {16383,  16384,  16385,  16640,  16641,  24577,  32512,  32513,  32768,
                                      32769,  65280,  65281,  65535,  65536,  65537,  65793,  -16384, -16385,
                                      -16639, -16640, -16641, -24576, -32767, -32769, -65535, -65536, -65537,
                                      -65791, -65792, -65793};
    for (size_t i = 0; i < std::size(kFarOutputs); i++) {
        const i32 right = kFarOutputs[(i * 11 + 5) % std::size(kFarOutputs)];
        const u32 cycles = i % 2 ? 4 : 2;
        steps.push_back({kTicks[(i + 1) % std::size(kTicks)], cycles, poke_blocker(kFarOutputs[i], right)});
        steps.push_back({kTicks[(i + 5) % std::size(kTicks)] * 7, 6 - cycles, {}});
    }
    steps.push_back({3, 4, poke_blocker(32767, -32768)});
    steps.push_back({40000, 4, {}});
    return steps;
}

// Noise in runs of many lengths, 7-bit at its fastest clock and 15-bit at a clock of 48 cycles,
// audible and silent, so that the calls of its timer take a few shifts fewer or more than one look
// gives (6 in 7-bit mode, 14 in 15-bit mode) on registers of every kind.
std::vector<Step> noise_in_runs_of_many_lengths()
{
    std::vector<Step> steps;
    for (u32 i = 0; i < 160; i++) {
        const bool fast = i < 80;
        std::function<void(GBContext*)> before;
        if (i % 40 == 0) {
            const u8 nr42 = i % 80 ? 0x08 : 0xF0, nr43 = fast ? 0x08 : 0x03;
            before = [=](GBContext* c) { write_all(c, {{0xFF21, nr42}, {0xFF22, nr43}}); };
        }
        const u32 cycles = i % 3 ? 4u : 2u;
        steps.push_back({fast ? 1 + (i * 5) % 37 : (640 + (i * 37) % 160) / cycles, cycles, before});
    }
    return steps;
}

// Waits of a few dozen ticks each, of lengths that never line up with the pairs, so that each
// begins with some of a pair's cycles counted.
std::vector<Step> short_waits()
{
    std::vector<Step> steps;
    for (u32 i = 0; i < 60; i++)
        steps.push_back({7 + (i * 13) % 31, i % 3 ? 4u : 2u, {}});
    return steps;
}

TEST(AudioRuns, RunsMatchThePairByPairPathAtEveryEdge)
{
    // Channels that sound: square duties 12.5 % and 75 %, a wave with runs of equal samples at
    // half level, 7-bit noise.
    const auto loud = [](GBContext* ctx) {
        four_channels(0xF0, 0x29, 0x80)(ctx);
        write_all(ctx, {{0xFF11, 0x00}, {0xFF16, 0xC0}, {0xFF1C, 0x40}});
    };
    const auto flat_wave = [](GBContext* ctx) {
        write_all(ctx, {{0xFF1A, 0x00}});
        for (u16 i = 0; i < 16; i++)
            gb_audio_write(ctx, (u16)(0xFF30 + i), i < 4 ? 0x77 : (i < 12 ? 0x33 : 0x3C));
        write_all(ctx, {{0xFF1A, 0x80}, {0xFF1C, 0x20}, {0xFF1D, 0xF0}, {0xFF1E, 0x87}});
    };
    const auto square_far_off = [](GBContext* ctx) {
        std::vector<u8> block = saved(ctx->apu);
        const u32 timer = 70000; // past any square period
        memcpy(block.data() + offsetof(GBAudio, ch2_timer), &timer, sizeof timer);
        EXPECT_TRUE(gb_audio_load_state(ctx->apu, block.data(), (u32)block.size()));
    };
    const Case table[] = {
        {"register writes between two pairs of a run: frequency, duty, level, routing, volume",
         loud,
         {{37, 4, {}},
          {1000, 4, [](GBContext* c) { write_all(c, {{0xFF13, 0x10}, {0xFF18, 0x00}}); }},
          {999, 2, [](GBContext* c) { write_all(c, {{0xFF11, 0x80}, {0xFF1C, 0x60}, {0xFF25, 0x5A}}); }},
          {501, 4, [](GBContext* c) { write_all(c, {{0xFF24, 0x31}, {0xFF22, 0x11}}); }},
          {77, 12, [](GBContext* c) { write_all(c, {{0xFF1D, 0x00}, {0xFF1E, 0x07}}); }}}},
        {"states saved and loaded between two pairs, and other sounds' blocks",
         loud,
         {{250, 4, {}},
          {1, 4, reload},
          {23, 4, reload},
          {700, 4, load_other(four_channels(0xA1, 0x0C, 0x80))},
          {700, 2, reload},
          {700, 4, load_other(four_channels(0x08, 0x02))}}},
        {"channels triggered and switched off mid-run, and the unit powered off and on",
         four_channels(0x08, 0x14),
         {{300, 4, {}},
          {600, 4, [](GBContext* c) { write_all(c, {{0xFF17, 0xA0}, {0xFF19, 0x87}}); }},
          {600, 4, [](GBContext* c) { write_all(c, {{0xFF12, 0xF0}, {0xFF14, 0x80}}); }},
          {600, 4, [](GBContext* c) { write_all(c, {{0xFF17, 0x00}, {0xFF1A, 0x00}}); }},
          {600, 4, [](GBContext* c) { write_all(c, {{0xFF21, 0xF0}, {0xFF23, 0x80}}); }},
          {600, 4, [](GBContext* c) { write_all(c, {{0xFF26, 0x00}}); }},
          {600, 4, [](GBContext* c) { write_all(c, {{0xFF26, 0x80}}); }},
          {600, 4, loud}}},
        {"frame-sequencer steps inside runs: envelopes falling and rising, lengths running out",
         [](GBContext* ctx) {
             four_channels(0xF1, 0x31, 0x80)(ctx);
             write_all(ctx, {{0xFF17, 0x19}, {0xFF19, 0x87}, {0xFF1B, 0xF8}, {0xFF1E, 0xC7}, {0xFF20, 0x3C},
                             {0xFF23, 0xC0}});
         },
         {{900, 4, {}},
          {900, 4, [](GBContext* c) { gb_audio_div_tick(c->apu, 0x1FFF, 0x2000, false); }},
          {900, 4, [](GBContext* c) { gb_audio_div_tick(c->apu, 0x1FFF, 0xA000, false); }},
          {900, 4, [](GBContext* c) { gb_audio_div_reset(c->apu, 0x1000, false); }},
          {900, 4, [](GBContext* c) { gb_audio_div_tick(c->apu, 0x1FFF, 0xE000, false); }}}},
        {"a wave with long runs of one level, and one that stays at one level",
         flat_wave,
         {{3000, 4, {}},
          {3000, 2, [](GBContext* c) { write_all(c, {{0xFF1C, 0x60}}); }},
          {3000, 4, [](GBContext* c) { write_all(c, {{0xFF1C, 0x40}}); }}}},
        {"a blocker far past the pairs' range, falling through the clamp over long runs",
         four_channels(0x08, 0x01),
         {{2, 4, poke_blocker(5000000, -90000)}, {3000, 2, {}}, {3, 4, poke_blocker(-40000, 32768)},
          {3000, 4, {}}}},
        {"a square timer loaded past its period, odd tick lengths",
         loud,
         {{10, 4, square_far_off}, {500, 3, {}}, {1, 7, square_far_off}, {200, 24, {}}, {2, 5000, {}}}},
        {"silent 7-bit noise at its fastest clock: runs that reach its shift cap",
         noise_only(0x08, 0x08),
         {{2000, 4, {}}, {1, 1015, {}}, {1, 1016, {}}, {3, 1017, {}}, {300, 4, noise_timer(1000)},
          {300, 2, noise_timer(1016)}, {3, 4, noise_timer(0xFFFFFF00u)}, {300, 4, {}}}},
        {"audible noise near its cap: 7-bit and 15-bit, long calls and a far-off timer",
         noise_only(0xF0, 0x08),
         {{2000, 4, {}}, {2, 1016, {}}, {400, 4, noise_timer(1012)}, {5, 4, noise_timer(0xFFFFFF00u)},
          {300, 4, [](GBContext* c) { write_all(c, {{0xFF22, 0x00}}); }}, {1, 262136, {}}, {1, 262152, {}},
          {300, 4, noise_timer(262140)}}},
        {"audible noise at slow clocks from its trigger, where all its bits are alike",
         noise_only(0xF0, 0x38),
         {{900, 4, {}},
          {900, 4, [](GBContext* c) { write_all(c, {{0xFF23, 0x80}}); }},
          {900, 4, [](GBContext* c) { write_all(c, {{0xFF22, 0x30}, {0xFF23, 0x80}}); }},
          {900, 2, [](GBContext* c) { write_all(c, {{0xFF23, 0x80}}); }}}},
        {"a blocker settling, settled and stirred again over silent runs: writes, loads, steps and callbacks",
         four_channels(0x08, 0x14),
         {{5, 2, poke_blocker(300, -600)},
          {4000, 2, {}},
          {3000, 4, poke_blocker(-255, 0)},
          {3000, 2, poke_blocker(-257, -1)},
          {3000, 4, poke_blocker(2, 0)},
          {3000, 2, poke_blocker(0, 256)},
          {2000, 2, [](GBContext* c) { write_all(c, {{0xFF21, 0xF0}, {0xFF23, 0x80}}); }},
          {2000, 2, [](GBContext* c) { write_all(c, {{0xFF21, 0x08}}); }},
          {3000, 2, reload},
          {3000, 4, [](GBContext* c) { gb_audio_div_tick(c->apu, 0x1FFF, 0x2000, false); }},
          {3000, 2, callback_for(5)},
          {3000, 2, poke_blocker(1, -1)},
          {3000, 4, callback_for(-1)},
          {3000, 2, no_callback}}},
        {"a blocker let go from the edges of the pole's bands over silent runs of many lengths",
         four_channels(0x08, 0x14), blocker_at_band_edges()},
        {"short waits, each begun with cycles counted before it, some across an edge of a fast square", loud,
         short_waits()},
        {"7-bit noise at its fastest clock and 15-bit noise at a slow one, in runs of many lengths",
         noise_only(0xF0, 0x08), noise_in_runs_of_many_lengths()},
        {"ticks a little longer than a pair, some of them holding two", loud,
         {{300, 96, {}}, {300, 4, {}}, {250, 150, {}}, {300, 2, {}}, {200, 190, {}}}},
        {"both sides alike, set apart by routing, gains and the blocker, and made alike again",
         loud,
         {{900, 4, {}},
          {900, 4, [](GBContext* c) { write_all(c, {{0xFF25, 0xF1}}); }},
          {900, 2, [](GBContext* c) { write_all(c, {{0xFF25, 0xFF}}); }},
          {900, 4, [](GBContext* c) { write_all(c, {{0xFF24, 0x73}}); }},
          {900, 4, poke_blocker(-4000, -4000)},
          {900, 2,
           [](GBContext* c) {
               write_all(c, {{0xFF24, 0x77}, {0xFF12, 0x08}, {0xFF17, 0x08}, {0xFF21, 0x08}});
           }},
          {900, 4, poke_blocker(700, 701)},
          {900, 2, poke_blocker(-3000, -3000)},
          {9, 4, poke_blocker(6000, 6000)},
          {900, 4, [](GBContext* c) { write_all(c, {{0xFF25, 0xF0}}); }}}},
        {"edges of each channel's own: squares at clocks that seldom line up, a wave, silent fast 7-bit noise "
         "that runs only near its shift cap",
         [loud](GBContext* ctx) {
             loud(ctx);
             write_all(ctx, {{0xFF21, 0x08}, {0xFF22, 0x08}, {0xFF23, 0x80}});
         },
         {{3000, 4, {}},
          {2999, 2, {}},
          {1, 1015, {}},
          {700, 4, [](GBContext* c) { write_all(c, {{0xFF18, 0x10}, {0xFF19, 0x05}}); }},
          {1500, 4, noise_timer(1000)},
          {900, 2, [](GBContext* c) { gb_audio_div_tick(c->apu, 0x1FFF, 0x2000, false); }},
          {1200, 4, [](GBContext* c) { write_all(c, {{0xFF21, 0xF0}, {0xFF23, 0x80}}); }},
          {1200, 4, [](GBContext* c) { write_all(c, {{0xFF21, 0x08}, {0xFF1C, 0x00}}); }}}},
        {"two squares in step, whose edges come in the same ticks, drifting apart and brought together",
         [](GBContext* ctx) {
             four_channels(0x08, 0x14)(ctx);
             write_all(ctx, {{0xFF11, 0x80}, {0xFF12, 0xF0}, {0xFF13, 0xA0}, {0xFF16, 0x80}, {0xFF17, 0xF0},
                             {0xFF18, 0xA0}, {0xFF14, 0x87}, {0xFF19, 0x87}});
         },
         {{2000, 4, {}},
          {2000, 2, [](GBContext* c) { write_all(c, {{0xFF18, 0xA1}}); }},
          {3000, 4, {}},
          {2000, 4, [](GBContext* c) { write_all(c, {{0xFF18, 0xA0}, {0xFF14, 0x87}, {0xFF19, 0x87}}); }},
          {2000, 4, [](GBContext* c) { write_all(c, {{0xFF16, 0x00}}); }}}},
        {"audible noise at a slow clock beside a slow square, then silent at a clock whose cap lies past 32 bits",
         [](GBContext* ctx) {
             four_channels(0x08, 0x14)(ctx);
             write_all(ctx, {{0xFF12, 0xF0}, {0xFF13, 0x00}, {0xFF14, 0x80}, {0xFF21, 0xF0}, {0xFF22, 0x71},
                             {0xFF23, 0x80}});
         },
         {{5000, 4, {}},
          {3000, 2, [](GBContext* c) { write_all(c, {{0xFF22, 0x69}}); }},
          {4000, 4, [](GBContext* c) { write_all(c, {{0xFF21, 0x08}, {0xFF22, 0xD7}, {0xFF23, 0x80}}); }},
          {4000, 4, noise_timer(900000)},
          {4000, 2, [](GBContext* c) { write_all(c, {{0xFF12, 0x08}}); }}}},
        {"instruction-sized ticks over a square whose edges come a pair or two apart, so that the tick where a "
         "pair falls due reaches its edge, stops short of it or holds room for a few pairs more",
         [](GBContext* ctx) {
             four_channels(0x08, 0x14)(ctx);
             write_all(ctx, {{0xFF11, 0x40}, {0xFF12, 0xF0}, {0xFF13, 0xC0}, {0xFF14, 0x87}});
         },
         {{700, 12, {}},
          {500, 20, {}},
          {400, 24, [](GBContext* c) { write_all(c, {{0xFF13, 0x80}}); }},
          {300, 60, {}},
          {600, 8, [](GBContext* c) { write_all(c, {{0xFF11, 0x00}, {0xFF13, 0x00}}); }}}},
        {"the callback installed and removed between runs, and taking itself out mid-run",
         loud,
         {{500, 4, no_callback},
          {500, 4, callback_for(3)},
          {500, 4, callback_for(-1)},
          {500, 2, callback_for(1)},
          {500, 4, callback_for(17)}}},
    };
    gb_audio_set_pair_by_pair(false);
    for (const bool with_callback : {true, false})
        for (const Case& row : table)
            play_on_three_sides<Step>(
                row.name, with_callback, row.setup, row.steps,
                [](GBContext* c, const Step& s) { gb_audio_step_ticks(c, s.ticks, s.cycles); },
                [](GBContext* c, const Step& s) {
                    for (u32 k = 0; k < s.ticks; k++)
                        gb_audio_step(c, s.cycles);
                },
                false);
}

// ---------------------------------------------------------------------------------------
// Pairs put off against the pair-by-pair path

// What looks at the unit between two ticks: it returns what it reads (0 where it reads nothing).
// Where it runs the channels, the live record is current afterwards. An access may come inside a
// batch of the generated code, whose slack was taken from the budget.
struct Look {
    const char* name;
    std::function<void(GBContext*)> setup;
    std::function<u64(GBContext*)> look;
    bool runs_channels;
    bool access = false;
};

std::vector<std::pair<i16, i16>> g_host_pairs[2];
void host_pair_0(GBContext*, i16 left, i16 right) { g_host_pairs[0].emplace_back(left, right); }
void host_pair_1(GBContext*, i16 left, i16 right) { g_host_pairs[1].emplace_back(left, right); }

// Without a callback, ticks one call each put their pairs off while the outputs stay as they are
// and make them when something looks. Each row plays a steady sound for a while, looks, plays on
// and compares with the same ticks on the pair-by-pair path: what the look read, the records as
// saved, and where the look ran the channels the whole live record, budget included (a look
// keeps the next pair's moment where the pair-by-pair path keeps it), and the generated code's
// note to look again exactly when the budget came nearer.
// The looks, each with a sound that it plays first.
std::vector<Look> looks()
{
    // Channel 1 loud at its slowest clock (an edge every few thousand cycles), the rest quiet.
    const auto slow_square = [](GBContext* ctx) {
        four_channels(0x08, 0x14)(ctx);
        write_all(ctx, {{0xFF11, 0x80}, {0xFF12, 0xF0}, {0xFF13, 0x00}, {0xFF14, 0x80}});
    };
    // The wave channel at one level over the whole table, at half volume.
    const auto flat_wave = [](GBContext* ctx) {
        write_all(ctx, {{0xFF24, 0x77}, {0xFF25, 0x44}, {0xFF1A, 0x00}});
        for (u16 i = 0; i < 16; i++)
            gb_audio_write(ctx, (u16)(0xFF30 + i), 0xBB);
        write_all(ctx, {{0xFF1A, 0x80}, {0xFF1C, 0x40}, {0xFF1D, 0x00}, {0xFF1E, 0x85}});
    };
    const auto write = [](u16 address, u8 value) {
        return [=](GBContext* c) {
            gb_audio_write(c, address, value);
            return (u64)0;
        };
    };
    return {
        {"a volume write", slow_square, write(0xFF24, 0x35), true, true},
        {"a routing write", slow_square, write(0xFF25, 0x12), true, true},
        {"a trigger", slow_square, write(0xFF14, 0x87), true, true},
        {"a wave byte written while the channel is off", four_channels(0x08, 0x14), write(0xFF31, 0x5A), true, true},
        {"power off", slow_square, write(0xFF26, 0x00), true},
        {"a wave read while the channel plays", flat_wave, [](GBContext* c) { return (u64)gb_audio_read(c, 0xFF33); },
         true, true},
        {"PCM12", slow_square, [](GBContext* c) { return (u64)gb_audio_read_pcm12(c->apu); }, true, true},
        {"PCM34", flat_wave, [](GBContext* c) { return (u64)gb_audio_read_pcm34(c->apu); }, true, true},
        {"NR52", slow_square, [](GBContext* c) { return (u64)gb_audio_read(c, 0xFF26); }, false},
        {"a frame-sequencer step", slow_square,
         [](GBContext* c) {
             gb_audio_div_tick(c->apu, 0x1FFF, 0x2000, false);
             return (u64)0;
         },
         true},
        {"a DIV reset", flat_wave,
         [](GBContext* c) {
             gb_audio_div_reset(c->apu, 0x1000, false);
             return (u64)0;
         },
         true},
        {"the co-simulation hash", slow_square, [](GBContext* c) { return gb_audio_cosim_hash(c->apu); }, false},
        {"its own block reloaded", slow_square,
         [](GBContext* c) {
             reload(c);
             return (u64)0;
         },
         true},
        {"another sound's block loaded", flat_wave,
         [](GBContext* c) {
             load_other(four_channels(0xF3, 0x30, 0x80))(c);
             return (u64)0;
         },
         true},
        {"a reset", slow_square,
         [](GBContext* c) {
             gb_audio_reset(c->apu);
             return (u64)0;
         },
         true},
        {"a volume write after a silent stretch whose blocker settles among the pairs put off",
         [](GBContext* c) {
             four_channels(0x08, 0x14)(c);
             gb_audio_step_ticks(c, 10, 4);
             c->apu->dc_out_left = 150, c->apu->dc_out_right = -300;
         },
         write(0xFF24, 0x35), true, true},
        {"a wait's run of ticks", slow_square,
         [](GBContext* c) {
             gb_audio_step_ticks(c, 301, 4);
             return (u64)0;
         },
         true},
        {"a host callback set", flat_wave,
         [](GBContext* c) {
             GBPlatformCallbacks callbacks = {};
             callbacks.audio_sample = c == g_sides[0]->unit.ctx ? host_pair_0 : host_pair_1;
             gb_set_platform_callbacks(c, &callbacks);
             return (u64)0;
         },
         false},
    };
}

// Instruction-sized ticks, a pattern that never lines up with the pairs.
void play(GBContext* ctx, u32 ticks, bool pair_by_pair)
{
    static const u32 pattern[] = {4, 8, 12, 24, 4, 20, 16};
    gb_audio_set_pair_by_pair(pair_by_pair);
    for (u32 k = 0; k < ticks; k++)
        gb_audio_step(ctx, pattern[k % std::size(pattern)]);
    gb_audio_set_pair_by_pair(false);
}

// The look on both sides, the second on the pair-by-pair path: what it read, the records as saved,
// and where it ran the channels the whole live record.
void look_at_both(const Look& row, GBContext* const sides[2], const std::string& name)
{
    u64 seen[2];
    for (int i = 0; i < 2; i++) {
        gb_audio_set_pair_by_pair(i == 1);
        seen[i] = row.look(sides[i]);
        gb_audio_set_pair_by_pair(false);
    }
    EXPECT_EQ(seen[0], seen[1]) << name;
    EXPECT_EQ(saved(sides[0]->apu), saved(sides[1]->apu)) << name;
    if (row.runs_channels) {
        EXPECT_EQ(memcmp(sides[0]->apu, sides[1]->apu, sizeof(GBAudio)), 0) << name;
    }
}

TEST(AudioRuns, PairsPutOffMatchThePairByPairPathAtEveryLook)
{
    const std::vector<Look> table = looks();
    // Each look comes in the middle of a stretch of pairs put off, and again at the tick that
    // made them and stretched the budget anew (nothing counted yet).
    for (const Look& row : table) {
        for (const bool fresh : {false, true}) {
            const std::string name = std::string(row.name) + (fresh ? ", as a stretch begins" : "");
            Side put_off, pairs;
            g_sides[0] = &put_off, g_sides[1] = &pairs, g_sides[2] = nullptr;
            g_host_pairs[0].clear(), g_host_pairs[1].clear();
            GBContext* sides[2] = {put_off.unit.ctx, pairs.unit.ctx};
            for (GBContext* c : sides)
                row.setup(c);
            play(put_off.unit.ctx, 700, false);
            play(pairs.unit.ctx, 700, true);
            for (u32 k = 0; fresh && k < 100000; k++) {
                const u32 budget = put_off.unit.ctx->apu->step_budget;
                play(put_off.unit.ctx, 1, false);
                play(pairs.unit.ctx, 1, true);
                if (put_off.unit.ctx->apu->step_budget > budget && put_off.unit.ctx->apu->step_budget > 96)
                    break;
            }
            EXPECT_GT(put_off.unit.ctx->apu->step_budget, 96u) << name << ": the pairs are put off";
            const u32 budget_before = put_off.unit.ctx->apu->step_budget;
            put_off.unit.ctx->tick_look_again = 0;
            look_at_both(row, sides, name);
            if (row.runs_channels && row.access && put_off.unit.ctx->apu->step_budget < budget_before) {
                EXPECT_NE(put_off.unit.ctx->tick_look_again, 0) << name << ": the budget came nearer";
            }
            play(put_off.unit.ctx, 1500, false);
            play(pairs.unit.ctx, 1500, true);
            EXPECT_EQ(saved(put_off.unit.ctx->apu), saved(pairs.unit.ctx->apu)) << name << ", played on";
            // Catching up makes the pairs put off and changes nothing a save sees.
            for (GBContext* c : sides)
                gb_audio_catch_up(c);
            EXPECT_EQ(saved(put_off.unit.ctx->apu), saved(pairs.unit.ctx->apu)) << name << ", caught up";
            EXPECT_EQ(put_off.unit.ctx->apu->last_left, pairs.unit.ctx->apu->last_left) << name << ", caught up";
            EXPECT_EQ(put_off.unit.ctx->apu->dc_out_right, pairs.unit.ctx->apu->dc_out_right) << name << ", caught up";
            EXPECT_EQ(g_host_pairs[0], g_host_pairs[1]) << name;
            g_sides[0] = g_sides[1] = nullptr;
        }
    }
}

// With a callback the pairs come at the ends of their ticks, but while the outputs stay as they
// are the timers stay behind them and run when something looks. Each row plays a steady sound
// for a while with a callback on both sides, looks, plays on, and compares with the same ticks on
// the pair-by-pair path: what the look read, the records as saved, where the look ran the
// channels the whole live record, and the pairs each callback was given. The looks also come a
// few ticks on, at other places among the pairs; a fault injected into the noise register while
// the timers stand behind lands where the pair-by-pair path puts it.
TEST(AudioRuns, PairsWithTheTimersBehindMatchThePairByPairPathAtEveryLook)
{
    std::vector<Look> table = looks();
    table.push_back({"a fault injected into the noise register and taken out",
                     [](GBContext* c) { write_all(c, {{0xFF21, 0xF0}, {0xFF22, 0x57}, {0xFF23, 0x80}}); },
                     [](GBContext* c) {
                         gb_audio_cosim_inject(c->apu);
                         const u64 hash = gb_audio_cosim_hash(c->apu);
                         gb_audio_cosim_inject(c->apu);
                         return hash;
                     },
                     false});
    table.push_back({"the pair-by-pair path switched on for a few ticks", table[0].setup,
                     [](GBContext* c) {
                         gb_audio_set_pair_by_pair(true);
                         for (u32 k = 0; k < 40; k++)
                             gb_audio_step(c, 8);
                         return (u64)0;
                     },
                     true});
    table.push_back({"a wait's run of ticks past the silent 7-bit noise channel's shift cap, from the clocks behind",
                     noise_only(0x08, 0x08),
                     [](GBContext* c) {
                         gb_audio_step_ticks(c, 301, 4);
                         gb_audio_step_ticks(c, 77, 2);
                         return (u64)0;
                     },
                     true});
    table.push_back({"waits' runs from the clocks behind, after a sequencer step, a write and a load among the pairs",
                     [](GBContext* c) {
                         // Channel 1 loud at a fast clock: an edge every thousand cycles or so.
                         four_channels(0x08, 0x14)(c);
                         write_all(c, {{0xFF11, 0x80}, {0xFF12, 0xF0}, {0xFF13, 0xC0}, {0xFF14, 0x87}});
                     },
                     [](GBContext* c) {
                         const auto ticks_then_wait = [c](u32 ticks, u32 cycles) {
                             for (u32 k = 0; k < 90; k++)
                                 gb_audio_step(c, 8);
                             gb_audio_step_ticks(c, ticks, cycles);
                         };
                         ticks_then_wait(57, 4);
                         gb_audio_div_tick(c->apu, 0x1FFF, 0x2000, false);
                         ticks_then_wait(91, 2);
                         write_all(c, {{0xFF13, 0x40}});
                         ticks_then_wait(400, 4);
                         reload(c);
                         ticks_then_wait(33, 2);
                         gb_audio_div_tick(c->apu, 0x1FFF, 0x2000, false);
                         ticks_then_wait(1200, 4);
                         return (u64)0;
                     },
                     true});
    // The wave channel at one level, at half volume (the sound of the PCM34 look).
    const auto flat_wave = table[7].setup;
    EXPECT_STREQ(table[7].name, "PCM34");
    table.push_back({"a write, then a wait too short for a pair, whose new mix the blocker has not taken in",
                     flat_wave,
                     [](GBContext* c) {
                         write_all(c, {{0xFF24, 0x35}});
                         gb_audio_step_ticks(c, 4, 4);
                         return (u64)0;
                     },
                     true});
    table.push_back({"the blocker pushed past the pairs' range, to fall back into it over the pairs",
                     table[0].setup,
                     [](GBContext* c) {
                         poke_blocker(40000, -33000)(c);
                         return (u64)0;
                     },
                     false});
    table.push_back({"ticks long enough for two and three pairs each", table[0].setup,
                     [](GBContext* c) {
                         for (const u32 cycles : {191u, 200u, 285u, 96u, 190u})
                             gb_audio_step(c, cycles);
                         return (u64)0;
                     },
                     false});
    table.push_back({"the callback taken out", table[0].setup,
                     [](GBContext* c) {
                         GBPlatformCallbacks callbacks = {};
                         gb_set_platform_callbacks(c, &callbacks);
                         return (u64)0;
                     },
                     false});
    for (const Look& row : table) {
        for (const u32 later : {0u, 3u, 11u}) {
            const std::string name = std::string(row.name) + ", " + std::to_string(later) + " ticks on";
            Side behind, pairs;
            g_sides[0] = &behind, g_sides[1] = &pairs, g_sides[2] = nullptr;
            g_host_pairs[0].clear(), g_host_pairs[1].clear();
            GBContext* sides[2] = {behind.unit.ctx, pairs.unit.ctx};
            behind.unit.ctx->callbacks.audio_sample = host_pair_0;
            pairs.unit.ctx->callbacks.audio_sample = host_pair_1;
            for (GBContext* c : sides)
                row.setup(c);
            for (int i = 0; i < 2; i++)
                play(sides[i], 700 + later, i == 1);
            look_at_both(row, sides, name);
            EXPECT_EQ(g_host_pairs[0], g_host_pairs[1]) << name;
            for (int i = 0; i < 2; i++)
                play(sides[i], 1500, i == 1);
            EXPECT_EQ(saved(behind.unit.ctx->apu), saved(pairs.unit.ctx->apu)) << name << ", played on";
            for (GBContext* c : sides)
                gb_audio_catch_up(c);
            EXPECT_EQ(behind.unit.ctx->apu->last_left, pairs.unit.ctx->apu->last_left) << name << ", caught up";
            EXPECT_EQ(behind.unit.ctx->apu->dc_out_right, pairs.unit.ctx->apu->dc_out_right) << name << ", caught up";
            EXPECT_EQ(g_host_pairs[0], g_host_pairs[1]) << name << ", played on";
            EXPECT_GT(g_host_pairs[0].size(), 50u) << name;
            g_sides[0] = g_sides[1] = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Waits against the pair-by-pair path

// A wait of `ticks` machine ticks from the divider at `div`, after `before` (applied to every side).
struct Wait {
    u16 div;
    u32 ticks;
    std::function<void(GBContext*)> before;
};

struct WaitCase {
    const char* name;
    bool double_speed;
    std::function<void(GBContext*)> setup;
    std::vector<Wait> waits;
};

// Instruction-sized ticks between two waits, across a pair or two: without a callback they put
// the pairs after theirs off, with one they leave the clocks behind the pairs.
void instructions(GBContext* ctx)
{
    for (u32 k = 0; k < 40; k++)
        gb_audio_step(ctx, ctx->cgb_double_speed ? 2 + (k % 3) * 4 : 4 + (k % 3) * 8);
}

// `count` waits of a frame-sequencer step's ticks or a little more, each after instruction-sized
// ticks, from dividers that step through the phases of the steps, so that the ticks of some steps
// make a pair.
std::vector<Wait> waits_across_steps(u32 count, u32 sequencer)
{
    std::vector<Wait> waits;
    for (u32 i = 0; i < count; i++)
        waits.push_back({(u16)(i * 0x0A34 + (i % 4) * 0x1FF4), sequencer / 4 + (i * 37) % 600,
                         i % 3 ? instructions : std::function<void(GBContext*)>{}});
    return waits;
}

TEST(AudioRuns, WaitsOverFrameSequencerStepsMatchThePairByPairPath)
{
    const auto loud_steady = [](GBContext* ctx) {
        four_channels(0xF0, 0x29, 0x80)(ctx);
        write_all(ctx, {{0xFF11, 0x00}, {0xFF16, 0xC0}, {0xFF1C, 0x40}});
    };
    const auto write = [](u16 address, u8 value) { return [=](GBContext* c) { gb_audio_write(c, address, value); }; };
    const WaitCase table[] = {
        {"steps that change nothing under a loud steady mix, at every phase of the pairs", false, loud_steady,
         waits_across_steps(48, 0x2000)},
        {"steps that retune, quieten, raise and stop channels inside long waits", false,
         channels_the_sequencer_changes(),
         {{0x0000, 9000, {}},
          {0x1F00, 20000, instructions},
          {0x1FFC, 3000, {}},
          {0x1FF8, 3000, instructions},
          {0x0000, 2048, {}},
          {0x0000, 2047, {}},
          {0x0002, 4097, instructions},
          {0x1FFF, 6000, {}},
          {0x0000, 0, {}},
          {0x1234, 30000, write(0xFF12, 0xF3)},
          {0x0000, 12000, write(0xFF21, 0x1F)}}},
        {"a sweep that overflows at its first step inside a wait", false,
         [](GBContext* ctx) {
             channels_the_sequencer_changes()(ctx);
             write_all(ctx, {{0xFF10, 0x17}, {0xFF13, 0xF0}, {0xFF14, 0x87}, {0xFF10, 0x11}});
         },
         {{0x1000, 9000, {}}, {0x1000, 9000, instructions}}},
        {"silent fast 7-bit noise near its shift cap across steps, from timers loaded near it and far past it, "
         "some a tick or a few before a step",
         false,
         noise_only(0x08, 0x08),
         {{0x1F00, 5000, {}},
          {0x1F00, 5000, noise_timer(1000)},
          {0x1FF0, 300, noise_timer(1012)},
          {0x0F00, 7000, noise_timer(0xFFFFFF00u)},
          {0x1FF8, 3000, noise_timer(0xFFFFFF00u)},
          {0x1FE0, 3000, noise_timer(0xFFFFFF03u)},
          {0x1FF4, 3000, noise_timer(1015)},
          {0x1E00, 5000, instructions}}},
        {"audible noise and squares in double speed", true,
         [](GBContext* ctx) {
             channels_the_sequencer_changes()(ctx);
             write_all(ctx, {{0xFF21, 0xF1}, {0xFF22, 0x21}, {0xFF23, 0x80}});
         },
         waits_across_steps(16, 0x4000)},
        {"sides set apart by routing under steps that change nothing, at every phase of the pairs, and a callback "
         "that takes itself out inside a wait",
         false,
         [loud_steady](GBContext* ctx) {
             loud_steady(ctx);
             write_all(ctx, {{0xFF25, 0xB5}});
         },
         [] {
             std::vector<Wait> waits = waits_across_steps(24, 0x2000);
             waits[5].before = callback_for(37);
             waits[11].before = callback_for(150);
             return waits;
         }()},
        {"states saved and loaded, other sounds' blocks and callbacks changed between waits", false, loud_steady,
         {{0x1F00, 3000, reload},
          {0x1F00, 3000, load_other(four_channels(0xA1, 0x0C, 0x80))},
          {0x1F80, 2500, callback_for(400)},
          {0x1F80, 2500, no_callback},
          {0x1FC0, 2500, callback_for(-1)},
          {0x1FC0, 2500, [](GBContext* c) { write_all(c, {{0xFF26, 0x00}}); }},
          {0x1FC0, 2500, [](GBContext* c) { write_all(c, {{0xFF26, 0x80}}); }},
          {0x1F00, 5000, loud_steady}}},
    };
    gb_audio_set_pair_by_pair(false);
    for (const bool with_callback : {true, false})
        for (const WaitCase& row : table)
            play_on_three_sides<Wait>(
                row.name, with_callback,
                [&row](GBContext* c) {
                    c->cgb_double_speed = row.double_speed ? 1 : 0;
                    row.setup(c);
                },
                row.waits, [](GBContext* c, const Wait& w) { gb_audio_wait(c, w.div, w.ticks); },
                [](GBContext* c, const Wait& w) {
                    u16 div = w.div;
                    for (u32 k = 0; k < w.ticks; k++, div = (u16)(div + 4)) {
                        gb_audio_div_tick(c->apu, div, (u16)(div + 4), c->cgb_double_speed != 0);
                        gb_audio_step(c, c->cgb_double_speed ? 2 : 4);
                    }
                },
                true);
}

} // namespace
