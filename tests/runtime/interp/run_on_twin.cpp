/*
 * Steps two machines with the same cartridge through the same frames, one after the other, and
 * names the first value on which they disagree. The constructor enters both in a file-wide table,
 * through which the audio and serial callbacks, plain functions that get only a context, find the
 * record to update. The dispatcher, the summary switch and the instruction counter are globals, so
 * run_frame sets them for one machine and takes them back before the other runs. Because of this
 * shared state, two twins must not be alive at once. expect_alike alternates frame and difference,
 * then checks the hotspot tables.
 */
#include "tests/runtime/interp/run_on_twin.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "diagnostics/state_hash.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "tests/runtime/machine_fixture.h"

namespace {

// The machines whose callbacks report here (one twin at a time).
RunOnMachine* s_machines[2];

// Finds the owner by comparing context pointers. A context that is not in the table gives null,
// and both callbacks then drop their data.
RunOnMachine* machine_of(GBContext* ctx)
{
    for (RunOnMachine* m : s_machines)
        if (m && m->ctx == ctx)
            return m;
    return nullptr;
}

void on_sample(GBContext* ctx, i16 left, i16 right)
{
    if (RunOnMachine* m = machine_of(ctx)) {
        // The hash depends on the order of the samples as well as their values. Going through u16
        // stops a negative right sample from spreading its sign over the left half: left 1 and
        // right -1 mix in 0001FFFF, not FFFFFFFF.
        m->sample_hash = (m->sample_hash ^ ((u32)(u16)left << 16 | (u16)right)) * GB_COSIM_FNV_PRIME;
        m->samples++;
    }
}

void on_serial(GBContext* ctx, u8 byte)
{
    if (RunOnMachine* m = machine_of(ctx))
        m->serial.push_back((char)byte);
}

bool load(RunOnMachine* m, const std::vector<u8>& rom, int model)
{
    // The cartridge header ends at 0x14F, and byte 0x143 is read below, so a shorter image is
    // refused before a context exists.
    if (rom.size() < 0x150)
        return false;
    GBConfig config = test_config(model == 1);
    // Replaces the value test_config chose, since here the cartridge decides too. On model 1, 0x80
    // at 0x143 gives supported 1 and compatibility 0, while 0x00 gives 0 and 1; on model 0 both
    // are 0.
    config.cgb_supported = model == 1 && (rom[0x143] & 0x80) ? 1 : 0;
    config.cgb_compatibility_mode = model == 1 && !config.cgb_supported ? 1 : 0;
    m->ctx = gb_context_create(&config);
    if (!m->ctx)
        return false;
    m->ctx->hardware_kind = model == 1 ? 3 : 1;
    gb_context_load_rom(m->ctx, rom.data(), rom.size());
    GBPlatformCallbacks cb = {};
    cb.audio_sample = on_sample;
    cb.serial_byte_out = on_serial;
    gb_set_platform_callbacks(m->ctx, &cb);
    gb_boot_start(m->ctx);
    m->sample_hash = GB_COSIM_FNV_SEED;
    return true;
}

// Sums over the whole table, so the result does not depend on which addresses the sessions started
// at.
u64 hotspot_entries(const GBContext* ctx)
{
    u64 n = 0;
    for (const GBInterpHotspot& h : ctx->hotspots)
        n += h.entries;
    return n;
}

} // namespace

RunOnTwin::RunOnTwin(const std::vector<u8>& rom, int model, RunOnWatcher watcher, void (*dispatcher)(GBContext*, u16))
    : watcher_(watcher), dispatcher_(dispatcher)
{
    // The logging flag is global: it is kept here for the destructor to put back, so that a twin
    // leaves other tests as it found them.
    saved_logging_ = gbrt_interp_fallback_logging;
    gbrt_interp_fallback_logging = 0;
    s_machines[0] = &free_;
    s_machines[1] = &watched_;
    // The table is filled before this line, so a callback that fires during loading already finds
    // its machine. If the first load fails, the second is not tried.
    loaded_ = load(&free_, rom, model) && load(&watched_, rom, model);
    if (loaded_ && watcher == RunOnWatcher::EntryTrace) {
        // The lines themselves are thrown away; what matters is that tracing is on for this
        // context.
        watched_.ctx->entry_trace_file = fopen("/dev/null", "w");
        watched_.ctx->entry_trace_enabled = 1;
    }
}

RunOnTwin::~RunOnTwin()
{
    gb_context_destroy(free_.ctx);
    gb_context_destroy(watched_.ctx);
    // Clears the table so that no later callback can reach the records of a twin that is gone.
    s_machines[0] = s_machines[1] = nullptr;
    gbrt_interp_fallback_logging = saved_logging_;
}

void RunOnTwin::frame(u32 cap)
{
    run_frame(&free_, cap, false);
    run_frame(&watched_, cap, true);
}

void RunOnTwin::run_frame(RunOnMachine* m, u32 cap, bool watched)
{
    // Only the summary needs arming per frame, because its switch is global and would otherwise
    // watch the free machine too. The entry trace belongs to the watched context and stays on from
    // the constructor.
    const bool arm = watched && watcher_ == RunOnWatcher::Summary;
    gbrt_interpreter_summary_ctx = arm ? m->ctx : nullptr;
    gbrt_interpreter_summary_enabled = arm;
    // The counter is shared, so each machine resumes from its own total and stores it again after
    // its slices. Without this, the watched machine would start from the count the free one had
    // just reached.
    gbrt_instruction_count = m->instruction_count;
    void (*saved_dispatcher)(GBContext*, u16) = g_gbrt_dispatch;
    g_gbrt_dispatch = dispatcher_;
    GBContext* ctx = m->ctx;
    gb_reset_frame(ctx);
    ctx->stopped = 0;
    // A frame ends when the machine reports it or when the LCD is off, as no picture can then
    // complete. The limit of 512 keeps a stuck machine from hanging the test: a DMG frame of 70224
    // cycles takes about 64 slices of 1111.
    for (int slice = 0; slice < 512; slice++) {
        gb_run_cycles(ctx, cap ? cap : 0xFFFFFFFFu);
        if (ctx->frame_done || !(ctx->ppu && (ctx->ppu->lcdc & 0x80)))
            break;
        // Open-ended slices are long, so four of them without a finished frame are enough to give
        // up.
        if (!cap && slice >= 3)
            break;
    }
    g_gbrt_dispatch = saved_dispatcher;
    m->instruction_count = gbrt_instruction_count;
    gbrt_interpreter_summary_ctx = nullptr;
    gbrt_interpreter_summary_enabled = false;
}

std::string RunOnTwin::difference() const
{
    const GBContext* a = free_.ctx;
    const GBContext* b = watched_.ctx;
    GBCosimHashes ha, hb;
    u64 total_b = 0;
    // The pair call returns the second machine's total when the states agree. On a mismatch the
    // sub-hashes are searched in index order to name the part that differs.
    if (gb_cosim_state_hash_pair(a, b, &ha, &hb, &total_b) != total_b) {
        for (int i = 0; i < GB_COSIM_SUBHASHES; i++)
            if (ha.h[i] != hb.h[i])
                return std::string("state hash differs in ") + gb_cosim_subhash_name(i);
        return "state hash differs";
    }
    // Values compared by name, so that a failure shows both numbers. Fallback places pack the bank
    // above the 16-bit address and print in decimal: bank 2 at 4000 becomes 0x24000, shown as
    // 147456.
    struct Field {
        const char* name;
        u64 a, b;
    } fields[] = {
        {"cycles", a->cycles, b->cycles},
        {"frame_cycles", a->frame_cycles, b->frame_cycles},
        {"pc", a->pc, b->pc},
        {"last_sync_cycles", a->last_sync_cycles, b->last_sync_cycles},
        {"sound samples", free_.samples, watched_.samples},
        {"sound sample hash", free_.sample_hash, watched_.sample_hash},
        {"instruction count", free_.instruction_count, watched_.instruction_count},
        {"fallback_seen", a->fallback_seen, b->fallback_seen},
        {"last fallback", (u64)a->last_fallback_bank << 16 | a->last_fallback_addr,
         (u64)b->last_fallback_bank << 16 | b->last_fallback_addr},
        {"frame_fallbacks", a->frame_fallbacks, b->frame_fallbacks},
        {"total_fallbacks", a->total_fallbacks, b->total_fallbacks},
        {"frame's first fallback", (u64)a->frame_first_fallback_bank << 16 | a->frame_first_fallback_addr,
         (u64)b->frame_first_fallback_bank << 16 | b->frame_first_fallback_addr},
        {"frame's last fallback", (u64)a->frame_last_fallback_bank << 16 | a->frame_last_fallback_addr,
         (u64)b->frame_last_fallback_bank << 16 | b->frame_last_fallback_addr},
        {"interp_entries", a->interp_entries, b->interp_entries},
        {"interp_instructions", a->interp_instructions, b->interp_instructions},
        {"interp_cycles", a->interp_cycles, b->interp_cycles},
        {"frame_interp_instructions", a->frame_interp_instructions, b->frame_interp_instructions},
        {"frame_interp_cycles", a->frame_interp_cycles, b->frame_interp_cycles},
    };
    for (const Field& f : fields)
        if (f.a != f.b)
            return std::string(f.name) + " differs: " + std::to_string(f.a) + " running on, " +
                   std::to_string(f.b) + " session by session";
    if (free_.serial != watched_.serial)
        return "serial output differs";
    return "";
}

void RunOnTwin::expect_alike(int frames, u32 cap, const std::string& what)
{
    // A failed ASSERT leaves this function, so the frame number in the message is the first bad
    // one and the hotspot checks run only if all frames agreed.
    ASSERT_TRUE(loaded_) << what;
    for (int i = 0; i < frames; i++) {
        frame(cap);
        ASSERT_EQ(difference(), "") << what << ", slices of " << cap << " cycles, after frame " << i;
    }
    // The free machine ran on: its hotspot table saw only the sessions that always stand
    // alone (the instruction after a HALT bug); the watched one saw every session.
    EXPECT_GT(free_.ctx->interp_entries, hotspot_entries(free_.ctx) * 10) << what;
    // With the entry trace the summary is not armed, so nothing is expected of the watched table.
    // The factor of ten is strict: 12 entries on the free machine require at least 121 here.
    if (watcher_ == RunOnWatcher::Summary) {
        EXPECT_GT(hotspot_entries(watched_.ctx), hotspot_entries(free_.ctx) * 10) << what;
    }
}

