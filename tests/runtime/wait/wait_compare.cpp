/*
 * Builds two identically configured machines from one image and advances each by a frame, one with
 * the fast settings and one with the step-by-step settings, then describes the first mismatch as
 * text. The settings are globals shared by both machines, so the two frames run one after the
 * other and the switches are flipped between them. Loading must come first: it creates the
 * contexts and registers both machines, which is how the sample and serial callbacks find where to
 * record. Freeing undoes the registration and clears the switches.
 */
#include "tests/runtime/wait/wait_compare.h"

#include <gtest/gtest.h>

#include "diagnostics/state_hash.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"

namespace {

// The machines whose callbacks report here (a twin at a time per test).
WaitMachine* s_machines[2];

WaitMachine* machine_of(GBContext* ctx)
{
    for (WaitMachine* m : s_machines)
        if (m && m->ctx == ctx)
            return m;
    return nullptr;
}

void on_sample(GBContext* ctx, i16 left, i16 right)
{
    WaitMachine* m = machine_of(ctx);
    if (!m)
        return;
    // Casting through u16 stops sign extension: left -1 and right 2 give 0xFFFF0002, while a
    // negative right sample widened directly would overwrite the left half.
    u32 pair = (u32)(u16)left << 16 | (u16)right;
    m->sample_hash = (m->sample_hash ^ pair) * GB_COSIM_FNV_PRIME;
    m->samples++;
}

void on_serial(GBContext* ctx, u8 byte)
{
    if (WaitMachine* m = machine_of(ctx))
        m->serial.push_back((char)byte);
}

bool load(WaitMachine* m, const std::vector<u8>& rom, int model)
{
    GBConfig config = {};
    config.reserved1 = 1;
    config.serial_enabled = 1;
    config.reserved_value = 100;
    config.model = (u32)model;
    // Bit 7 of header byte 0x143 decides between the two CGB modes: on model 1, 0xC0 gives
    // supported 1 and compatibility 0, and 0x00 gives the reverse. Model 0 leaves both at 0.
    config.cgb_supported = model == 1 && (rom[0x143] & 0x80) ? 1 : 0;
    config.cgb_compatibility_mode = model == 1 && !config.cgb_supported ? 1 : 0;
    m->ctx = gb_context_create(&config);
    if (!m->ctx)
        return false;
    m->ctx->hardware_kind = model == 1 ? 3 : 1;
    m->ctx->mbc_type = rom[0x147];
    gb_context_load_rom(m->ctx, rom.data(), rom.size());
    GBPlatformCallbacks cb = {};
    cb.audio_sample = on_sample;
    cb.serial_byte_out = on_serial;
    gb_set_platform_callbacks(m->ctx, &cb);
    gb_boot_start(m->ctx);
    // The context keeps a pointer to this array, so the WaitMachine must stay in place while the
    // context lives; a test presses buttons by writing to the array.
    m->ctx->joypad = m->joypad;
    m->sample_hash = GB_COSIM_FNV_SEED;
    return true;
}

void run_frame(GBContext* ctx, u32 cap)
{
    gb_reset_frame(ctx);
    ctx->stopped = 0;
    // With a cap, up to 256 slices are allowed: at 4096 cycles a slice, 70224 cycles take about
    // 18. Without one, the loop gives up after the fourth slice. A slice that ends with LCDC bit 7
    // clear ends the frame too, as waiting for completion could then go on without result.
    for (int slice = 0; slice < 256; slice++) {
        gb_run_cycles(ctx, cap ? cap : 0xFFFFFFFFu);
        if (ctx->frame_done || !(ctx->ppu && (ctx->ppu->lcdc & 0x80)))
            break;
        if (!cap && slice >= 3)
            break;
    }
}

} // namespace

bool wait_twin_load(WaitTwin* twin, const std::vector<u8>& rom, int model, void (*prepare)(GBContext*))
{
    if (rom.size() < 0x150)
        return false;
    gbrt_interp_fallback_logging = 0;
    // Registered before loading, so that output produced during the boot start already finds its
    // machine.
    s_machines[0] = &twin->fast;
    s_machines[1] = &twin->stepwise;
    if (!load(&twin->fast, rom, model) || !load(&twin->stepwise, rom, model))
        return false;
    if (prepare) {
        prepare(twin->fast.ctx);
        prepare(twin->stepwise.ctx);
    }
    return true;
}

void wait_twin_free(WaitTwin* twin)
{
    for (WaitMachine* m : {&twin->fast, &twin->stepwise}) {
        gb_context_destroy(m->ctx);
        m->ctx = nullptr;
    }
    s_machines[0] = s_machines[1] = nullptr;
    gbrt_wait_step_by_step = gbrt_tick_step_by_step = gbrt_lcd_catch_up_on_grid = false;
}

void wait_twin_frame(WaitTwin* twin, u32 cap)
{
    // Clears just the wait switch; the other two are expected to be false already, as the end of
    // this function and wait_twin_free leave them.
    gbrt_wait_step_by_step = false;
    run_frame(twin->fast.ctx, cap);
    gbrt_wait_step_by_step = gbrt_tick_step_by_step = gbrt_lcd_catch_up_on_grid = true;
    run_frame(twin->stepwise.ctx, cap);
    gbrt_wait_step_by_step = gbrt_tick_step_by_step = gbrt_lcd_catch_up_on_grid = false;
}

std::string wait_twin_difference(const WaitTwin* twin)
{
    const GBContext* a = twin->fast.ctx;
    const GBContext* b = twin->stepwise.ctx;
    GBCosimHashes ha, hb;
    u64 total_b = 0;
    u64 total_a = gb_cosim_state_hash_pair(a, b, &ha, &hb, &total_b);
    if (total_a != total_b) {
        // The totals say that something differs; the sub-hashes narrow it to the first differing
        // area, with a general message if none stands out.
        for (int i = 0; i < GB_COSIM_SUBHASHES; i++)
            if (ha.h[i] != hb.h[i])
                return std::string("state hash differs in ") + gb_cosim_subhash_name(i);
        return "state hash differs";
    }
    // Checked even though the hashes agree. Values are compared as u64, so a negative
    // serial_cycles_remaining still compares correctly, but -1 would be printed as
    // 18446744073709551615.
    struct Field {
        const char* name;
        u64 fast, stepwise;
    } fields[] = {
        {"cycles", a->cycles, b->cycles},
        {"frame_cycles", a->frame_cycles, b->frame_cycles},
        {"frame_count", a->frame_count, b->frame_count},
        {"pc", a->pc, b->pc},
        {"last_sync_cycles", a->last_sync_cycles, b->last_sync_cycles},
        {"serial_cycles_remaining", (u64)(i64)a->serial_cycles_remaining, (u64)(i64)b->serial_cycles_remaining},
        {"serial transfer cycles", a->serial_transfer.cycles_remaining, b->serial_transfer.cycles_remaining},
        {"clock cycles", a->rtc.last_time, b->rtc.last_time},
        {"lcd off cycles", a->total_lcd_off_cycles, b->total_lcd_off_cycles},
        {"sound samples", twin->fast.samples, twin->stepwise.samples},
        {"sound sample hash", twin->fast.sample_hash, twin->stepwise.sample_hash},
    };
    for (const Field& f : fields)
        if (f.fast != f.stepwise)
            return std::string(f.name) + " differs: " + std::to_string(f.fast) + " fast, " + std::to_string(f.stepwise) +
                   " tick by tick";
    if (twin->fast.serial != twin->stepwise.serial)
        return "serial output differs";
    return "";
}

void wait_twin_expect_alike(WaitTwin* twin, int frames, u32 cap, const std::string& what,
                            void (*each_frame)(WaitTwin*, int))
{
    for (int frame = 0; frame < frames; frame++) {
        if (each_frame)
            each_frame(twin, frame);
        wait_twin_frame(twin, cap);
        std::string d = wait_twin_difference(twin);
        // ASSERT_EQ returns from this function alone, so the calling test carries on after a
        // failure.
        ASSERT_EQ(d, "") << what << ", slices of " << cap << " cycles, after frame " << frame;
    }
}
