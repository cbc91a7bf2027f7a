// The sound driver's cost per frame: a song on all four channels (vibrato, a loop, the drum)
// with sound effects on channels 1, 3 and 4 started every few frames, the driver's tick called
// once a frame, translated against the same image in the interpreter. Prints emulated cycles and
// host time per frame (medians of several runs); judges nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effect_script.h"
#include "game/support/game_hooks.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "song_builder.h"

namespace {

// Builds the one cart image that every run shares, so the translated and the interpreted side play
// exactly the same data. The records, tables and song must be in place before a machine is made
// from it.
RigCart bench_cart()
{
    RigCart cart = rig_game_cart();
    place_effect_tables(&cart);
    SongBuilder songs(&cart);
    EffectData d(&cart);
    // Effects 2 (channel 1), 2 (wave) and 5 (noise) with their records and tables.
    d.record(0x4152, 5, 3);
    d.record(0x4158, 5, 3);
    for (u16 p : {0x5BE6, 0x7800})
        d.bytes(p, std::vector<u8>(16, 0x8C));
    d.record(0x4866, 5, 2);
    std::vector<int> regs;
    // Steps 3, 6, 9, 12 and 15 get five registers and the other twelve get two, so the effect's
    // frames differ in cost.
    for (int s = 1; s <= 17; s++)
        regs.push_back(s % 3 == 0 && s <= 15 ? 5 : 2);
    d.table_of(0x4844, regs, 2);
    d.record(0x4FAB, 4, 2);
    d.table(0x4F9D, 7, 2, 2);
    d.record(0x4F60, 4, 1);
    d.record(0x4F65, 4, 1);
    rig_table(&cart, kSoundBank, 0x6F80, {24, 12, 6, 3});
    const u16 lens = 0x6F80;
    // The list's address is known only once it has been placed, so its last two bytes go in as
    // zeros and are then overwritten with that address, low byte first.
    auto looped = [&](const std::vector<u8>& pattern) {
        const u16 p = songs.place(pattern);
        const u16 list = songs.place({(u8)p, (u8)(p >> 8), 0x00, 0xFF, 0x00, 0x00});
        // the jump's address: the list itself
        rig_table(&cart, kSoundBank, (u16)(list + 4), {(u8)list, (u8)(list >> 8)});
        return list;
    };
    const u16 lists[4] = {
        looped({0x9D, 0xF3, 0x83, 0x81, 0x9B, 0x04, 0xA1, 0x10, 0x14, 0x18, 0x9C, 0xA0, 0x1C, 0x00}),
        looped({0x9D, 0xC4, 0x42, 0x40, 0x95, 0xA2, 0x20, 0x24, 0x01, 0x28, 0x00}),
        looped({0x9D, 0x00, 0x78, 0xA0, 0x99, 0xA1, 0x10, 0x12, 0x00}),
        looped({0xA3, 0x08, 0x1F, 0x10, 0x1F, 0x00}),
    };
    songs.song(1, 0, lens, lens, lists);
    songs.panning(1, {0x00, 0x08, 0xFF, 0xF3, 0x3F, 0xFF});
    return cart;
}

// The call ends when its RET reaches the sentinel; nothing else looks at the dispatches, so
// neither side pays for the test rig's bookkeeping.
bool g_returned = false;
// Returning 0 leaves a dispatch to the normal path. At the sentinel the hook raises the flag that
// call() waits for and stops the machine, so no code is run from that address.
int bench_hook(GBContext* ctx, u16 pc)
{
    if (pc != kRigSentinel)
        return 0;
    g_returned = true;
    ctx->stopped = 1;
    return 1;
}

// Pushes the sentinel as the return address and runs passes of 4096 cycles until the hook sees it.
// The result is an unsigned difference, so it stays right when the cycle counter wraps.
u32 call(GBContext* ctx, u16 entry)
{
    gb_push16(ctx, kRigSentinel);
    ctx->pc = entry;
    g_returned = false;
    const u32 start = ctx->cycles;
    while (!g_returned) {
        const u32 before = ctx->cycles;
        ctx->run_budget = 4096;
        ctx->run_budget_start = before;
        gb_handle_interrupts(ctx);
        gb_run_pass(ctx, before, 4096);
        if (ctx->frame_done)
            gb_reset_frame(ctx);
        // Ten million cycles are about 142 frames, far beyond one tick, so a driver that hangs
        // ends the benchmark instead of looping forever.
        if (ctx->cycles - start > 10'000'000) {
            fprintf(stderr, "the tick did not return\n");
            exit(1);
        }
    }
    return ctx->cycles - start;
}

struct Figures {
    double seconds = 0;
    u64 cycles = 0;
    u32 max_cycles = 0;
    u64 fallbacks = 0;
};

// Makes a fresh machine for each run and sets both global hooks again, so nothing carries over
// from the run before. Initialisation is neither timed nor counted in the cycles, but its
// fallbacks are in the total.
Figures run(const RigCart& cart, u32 frames, bool translated)
{
    GBContext* ctx = rig_game_machine(cart);
    g_game_dispatch_override_hook = bench_hook;
    g_gbrt_dispatch = translated ? nullptr : tambro_interp_only_dispatch;
    rig_select_bank(ctx, kSoundBank);
    call(ctx, kInit);
    rig_poke(ctx, sA468, 1);
    Figures f;
    for (u32 i = 0; i < frames; i++) {
        // The three requests are ten frames apart in a cycle of 40, so 3000 frames start each
        // effect 75 times.
        if (i % 40 == 10)
            rig_poke(ctx, sA460, 2);
        if (i % 40 == 20)
            rig_poke(ctx, sA470, 2);
        if (i % 40 == 30)
            rig_poke(ctx, sA478, 5);
        // The clock is read around the tick alone, which keeps the pokes above out of the measured
        // time.
        const auto t0 = std::chrono::steady_clock::now();
        const u32 cycles = call(ctx, kTick);
        f.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        f.cycles += cycles;
        f.max_cycles = std::max(f.max_cycles, cycles);
    }
    f.fallbacks = ctx->total_fallbacks;
    rig_destroy(ctx);
    return f;
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// 1, 2, 3, 4 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    u32 frames = 3000, runs = 5;
    // Stops one short of the end so that argv[i + 1] exists; a flag given last without a value is
    // ignored.
    for (int i = 1; i + 1 < argc; i++) {
        if (!strcmp(argv[i], "--frames"))
            frames = (u32)atoi(argv[i + 1]);
        if (!strcmp(argv[i], "--runs"))
            runs = (u32)atoi(argv[i + 1]);
    }
    // A count of zero, which atoi also returns for text, becomes 1 so that the divisions by frames
    // stay valid.
    frames = std::max(frames, 1u);
    runs = std::max(runs, 1u);
    const RigCart cart = bench_cart();
    std::vector<double> us[2];
    Figures last[2];
    // The two modes alternate within each round, so a slow change in the host's speed falls on
    // both. Times are kept for every round, while the cycle figures come from the last.
    for (u32 r = 0; r < runs; r++)
        for (int mode = 0; mode < 2; mode++) {
            last[mode] = run(cart, frames, mode == 0);
            us[mode].push_back(last[mode].seconds * 1e6 / frames);
        }
    const double t = median(us[0]), i = median(us[1]);
    // A Game Boy frame is 70224 clock cycles, so a tick averaging 7022 would print as 10%. A
    // speedup above 1 means the translated code is faster.
    printf("sound driver tick: frames=%u runs=%u cycles_per_frame=%.0f max_cycles=%u (%.2f%% of a frame) "
           "translated_us_per_frame=%.2f interpreted_us_per_frame=%.2f speedup=%.2f (medians)\n",
           frames, runs, (double)last[0].cycles / frames, last[0].max_cycles, 100.0 * last[0].cycles / frames / 70224,
           t, i, i / t);
    printf("  translated_fallbacks=%llu (the song and effects run translated throughout)\n",
           (unsigned long long)last[0].fallbacks);
    // Both modes emulate the same work, so their cycle totals should agree. A difference is
    // printed but does not change the exit code.
    if (last[0].cycles != last[1].cycles)
        printf("  the two runs took different cycles: %llu vs %llu\n", (unsigned long long)last[0].cycles,
               (unsigned long long)last[1].cycles);
    return 0;
}
