// The co-simulation run: two machines in lock step, one step each, compared by their state
// hashes at checkpoints every stride cycles, with a chain hash over the checkpoints, optional
// exact audits, a fault injection that proves a split is caught, and on the first split the
// area, the exact difference and the last 64 checkpoints.
#include <cstring>

#include "diagnostics/diag_modes.h"
#include "diagnostics/input_script.h"
#include "diagnostics/run_guard.h"
#include "diagnostics/state_compare.h"
#include "diagnostics/state_hash.h"
#include "runtime/devices/audio.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_timing.h"

namespace {

// Runs two contexts side by side and stops at the first checkpoint where they disagree.
// gb_run_cosim builds a CosimRun on its stack and alternates run_to_checkpoint, which steps both
// contexts, with checkpoint, which hashes, records and judges them, until a check fails or a
// budget is spent. A checkpoint enters the ring and the chain before it is judged, and slot and
// index move on only after it passes, so the report still finds the failing one in place. The ring
// and the step count are shared by all runs, so two runs must not overlap.
enum { WINDOW = 64, DEFAULT_STRIDE = 456 };

// The cycle count and the bank are A's; B adds only its hash and PC.
struct GBCosimCheckpoint {
    u64 index;
    u32 cycles;
    u64 hash_a, hash_b;
    u16 pc_a, pc_b;
    u16 bank_a;
    u8 split;
};

// The last checkpoints of the latest run, kept for the program's life.
GBCosimCheckpoint ring[WINDOW];
// Lock steps of the latest run.
u64 s_steps = 0;

struct CosimRun {
    GBContext* a;
    GBContext* b;
    GBCosimOptions options;
    GBCosimResult* result;
    GBRunGuard guard;
    GBDiffInputScript script;
    bool scripted;
    // One pair per machine, so a write through one context's joypad pointer cannot reach the
    // other.
    u8 joypad_a[2], joypad_b[2];
    u32 stride;
    // The value of A's cycle counter at which the next checkpoint is due; it wraps together with
    // the counter.
    u32 target;
    // index starts at 0 and rises only after a pass, so it is also the number of checkpoints
    // passed so far.
    u64 index, frames, chain;
    // slot is the ring place of the current checkpoint; held counts the valid entries and stops at
    // WINDOW, which keeps entries of an earlier run out of the report.
    size_t slot, held;
};

// Only for the log: each value other than 1 prints as "generated".
const char* backend_name(u32 backend) { return backend == 1 ? "interpreter" : "generated"; }

void apply_script(CosimRun* run)
{
    gb_diff_apply_input_state(&run->script, run->a, run->joypad_a);
    gb_diff_apply_input_state(&run->script, run->b, run->joypad_b);
}

// Steps both machines until A's cycle counter reaches the next checkpoint; false when the
// frame budget ended the run first.
bool run_to_checkpoint(CosimRun* run)
{
    GBContext* a = run->a;
    GBContext* b = run->b;
    do {
        if (run->scripted)
            apply_script(run);
        // Both machines step once per pass, each with its own backend, and only A's counter ends
        // the loop.
        gb_run_guard_step(&run->guard, a, (int)run->options.backend_a);
        gb_run_guard_step(&run->guard, b, (int)run->options.backend_b);
        s_steps++;
        // Neither flag is reset until both are up, so a frame counts once for the pair even when
        // one machine finishes it some steps earlier.
        if (a->frame_done && b->frame_done) {
            gb_reset_frame(a);
            gb_reset_frame(b);
            if (run->scripted) {
                // The new frame's input goes in at once, because the loop may end here and the
                // checkpoint should then see both machines with the same input.
                run->script.frame++;
                apply_script(run);
            }
            run->frames++;
            // A budget of 0 means no limit. When the budget ends the run, no checkpoint is taken
            // for this step, even if the target was reached too.
            if (run->options.frames && run->frames >= run->options.frames)
                return false;
        }
        // The counter wraps every 1024 emulated seconds; the distance decides.
    } while ((i32)(a->cycles - run->target) < 0);
    return true;
}

// Changes A alone; B stays as the reference that the next hash is compared with.
void inject(CosimRun* run)
{
    GBContext* a = run->a;
    switch (run->options.inject_target) {
    case GB_COSIM_INJECT_WRAM:
        if (a->wram)
            a->wram[0x123] = (u8)~a->wram[0x123];
        break;
    case GB_COSIM_INJECT_PPU:
        if (a->ppu)
            a->ppu->mode_cycles++;
        break;
    case GB_COSIM_INJECT_APU: gb_audio_cosim_inject(a->apu); break;
    case GB_COSIM_INJECT_CPU: a->b ^= 1; break;
    case GB_COSIM_INJECT_TIMER: a->div_counter++; break;
    default: break;
    }
    fprintf(stderr, "[COSIM] injected fault target=%d at checkpoint %llu\n", (int)run->options.inject_target,
            (unsigned long long)run->options.inject_checkpoint);
}

void print_window(const CosimRun* run)
{
    fprintf(stderr, "[COSIM] window (last %zu checkpoints):\n", run->held);
    // In a full ring the oldest entry follows the current one: with slot 5 the walk starts at 6
    // and ends at (6 + 63) % 64 = 5. Before that the entries start at 0. This relies on slot not
    // having moved on yet.
    size_t first = run->held < WINDOW ? 0 : (run->slot + 1) % WINDOW;
    for (size_t i = 0; i < run->held; i++) {
        const GBCosimCheckpoint& c = ring[(first + i) % WINDOW];
        fprintf(stderr, "[COSIM]   cp=%-8llu cyc=%-10u A=%016llX B=%016llX pcA=%03X:%04X%s\n",
                (unsigned long long)c.index, c.cycles, (unsigned long long)c.hash_a, (unsigned long long)c.hash_b,
                c.bank_a, c.pc_a, c.split ? "  <-- SPLIT" : "");
    }
}

void report_split(CosimRun* run, const GBCosimHashes& ha, const GBCosimHashes& hb)
{
    GBContext* a = run->a;
    GBContext* b = run->b;
    // The lowest differing index wins, so the order of the subhashes decides which area is named
    // when several differ.
    int sub = -1;
    for (int i = 0; i < GB_COSIM_SUBHASHES && sub < 0; i++)
        if (ha.h[i] != hb.h[i])
            sub = i;
    char message[GB_DIFF_MESSAGE_SIZE];
    // The exact compare returns true when it finds no difference; only then is its message
    // replaced by the name of the hashed area.
    if (gb_diff_compare_contexts(a, b, true, message))
        gb_diff_message(message, sizeof message, "hash split in subsystem '%s' not localized by exact compare",
                 gb_cosim_subhash_name(sub));
    fprintf(stderr, "[COSIM] FIRST DIVERGENCE at checkpoint %llu cyc=%u subsystem=%s\n[COSIM] %s\n",
            (unsigned long long)run->index, a->cycles, gb_cosim_subhash_name(sub), message);
    print_window(run);
    gb_diff_print_state(stderr, "A", a);
    gb_diff_print_state(stderr, "B", b);
    GBCosimResult* r = run->result;
    r->matched = false;
    r->checkpoints = run->index;
    r->checkpoint = run->index;
    r->frames = run->frames;
    r->cycles = a->cycles;
    r->subhash = sub;
    r->chain = run->chain;
    r->pc_a = a->pc;
    r->pc_b = b->pc;
    gb_diff_message(r->message, sizeof r->message, "%s", message);
}

// False after an audit failure.
bool audit(CosimRun* run)
{
    // An interval of 0 turns audits off. Index 0 is a multiple of any interval, so 10 audits
    // checkpoints 0, 10, 20 and so on.
    if (!run->options.audit_interval || run->index % run->options.audit_interval != 0)
        return true;
    char message[GB_DIFF_MESSAGE_SIZE];
    // Reached only with equal hashes, so a difference found here is one the hashes did not show.
    if (gb_diff_compare_contexts(run->a, run->b, true, message))
        return true;
    fprintf(stderr, "[COSIM] AUDIT FAILURE at checkpoint %llu: hashes matched but bytes differ (%s) — TOOL BUG\n",
            (unsigned long long)run->index, message);
    GBCosimResult* r = run->result;
    r->matched = false;
    r->checkpoint = run->index;
    r->cycles = run->a->cycles;
    r->chain = run->chain;
    gb_diff_message(r->message, sizeof r->message, "audit failure (hash/byte disagree): %s", message);
    return false;
}

// One checkpoint; false when the run ended with a failure.
bool checkpoint(CosimRun* run)
{
    GBContext* a = run->a;
    GBContext* b = run->b;
    // Must come before the hashing, so that the fault shows at this very checkpoint and not one
    // stride later.
    if (run->options.inject_target != GB_COSIM_INJECT_NONE && run->index == run->options.inject_checkpoint)
        inject(run);
    GBCosimHashes ha, hb;
    u64 hash_b = 0;
    u64 hash_a = gb_cosim_state_hash_pair(a, b, &ha, &hb, &hash_b);
    // Counts from the old target, not from A's counter, so overshoot does not add up: from 0 with
    // stride 456, a stop at 460 is still followed by 912.
    run->target += run->stride;
    GBCosimCheckpoint& c = ring[run->slot];
    c.index = run->index;
    c.cycles = a->cycles;
    c.hash_a = hash_a;
    c.hash_b = hash_b;
    c.pc_a = a->pc;
    c.pc_b = b->pc;
    c.bank_a = gb_diff_display_bank(a, a->pc);
    c.split = hash_a != hash_b;
    u8 bytes[8];
    // Low byte first whatever the host's byte order, so that equal hashes give equal chains on all
    // hosts.
    for (int i = 0; i < 8; i++)
        bytes[i] = (u8)(hash_a >> (8 * i));
    // A's hash is enough, since B's is equal at each checkpoint that passes. The hash of a split
    // goes in as well.
    run->chain = gb_cosim_fnv_bytes(run->chain, bytes, sizeof bytes);
    if (run->held < WINDOW)
        run->held++;
    if (c.split) {
        report_split(run, ha, hb);
        return false;
    }
    if (!audit(run))
        return false;
    if (run->options.log_interval && run->index % run->options.log_interval == 0)
        fprintf(stderr, "[COSIM] cp=%llu cyc=%u frames=%llu chain=%016llX A@%03X:%04X\n",
                (unsigned long long)run->index, a->cycles, (unsigned long long)run->frames,
                (unsigned long long)run->chain, gb_diff_display_bank(a, a->pc), a->pc);
    run->slot = (run->slot + 1) % WINDOW;
    run->index++;
    return true;
}

} // namespace

void gb_cosim_default_options(GBCosimOptions* options)
{
    // Zero leaves both frames and checkpoints without a limit, so a caller must set one of them
    // for a matching run to end.
    memset(options, 0, sizeof *options);
    options->backend_a = GB_BACKEND_TRANSLATED;
    options->backend_b = GB_BACKEND_INTERPRETER;
    options->stride = DEFAULT_STRIDE;
}

u64 gb_cosim_last_run_steps(void) { return s_steps; }

bool gb_run_cosim(GBContext* a, GBContext* b, const GBCosimOptions* options, GBCosimResult* result)
{
    CosimRun state = {};
    CosimRun* run = &state;
    GBCosimResult local;
    run->result = result ? result : &local;
    // Cleared before anything can fail, so an early return already reads as not matched, with no
    // subhash.
    memset(run->result, 0, sizeof *run->result);
    run->result->subhash = -1;
    if (options)
        run->options = *options;
    else
        gb_cosim_default_options(&run->options);
    run->a = a;
    run->b = b;
    char message[GB_DIFF_MESSAGE_SIZE];
    // Parsed before the guard begins, so this return has no guard to end.
    if (!gb_diff_parse_input_script(run->options.input_script, &run->script, message)) {
        gb_diff_message(run->result->message, sizeof run->result->message, "%s", message);
        fprintf(stderr, "[COSIM] %s\n", message);
        return false;
    }
    gb_run_guard_begin(&run->guard, a, b);
    s_steps = 0;
    // All bits set is the Game Boy's released state, so no button is down before the script
    // speaks.
    memset(run->joypad_a, 0xFF, 2);
    memset(run->joypad_b, 0xFF, 2);
    // With a null or empty script the contexts keep the joypad pointers they came with.
    run->scripted = run->options.input_script && *run->options.input_script;
    if (run->scripted) {
        a->joypad = run->joypad_a;
        b->joypad = run->joypad_b;
        apply_script(run);
    }
    run->stride = run->options.stride ? run->options.stride : (u32)DEFAULT_STRIDE;
    fprintf(stderr, "[COSIM] start pair=(%s vs %s) stride=%u audit=%llu inject=%d@%llu\n",
            backend_name(run->options.backend_a), backend_name(run->options.backend_b), run->stride,
            (unsigned long long)run->options.audit_interval, (int)run->options.inject_target,
            (unsigned long long)run->options.inject_checkpoint);
    run->chain = GB_COSIM_FNV_SEED;
    // The sum may wrap: 0xFFFFFFF0 + 456 gives 0x1B8, and the signed distance in run_to_checkpoint
    // is still -456. This holds for strides below 2^31.
    run->target = a->cycles + run->stride;
    bool ok = true;
    for (;;) {
        // Running out of frames leaves ok true, so it counts as a match of the checkpoints taken
        // so far.
        if (!run_to_checkpoint(run))
            break;
        if (!checkpoint(run)) {
            ok = false;
            break;
        }
        if (run->options.checkpoints && run->index >= run->options.checkpoints)
            break;
    }
    if (ok) {
        fprintf(stderr, "[COSIM] MATCHED %llu checkpoints / %llu frames; chain=%016llX\n",
                (unsigned long long)run->index, (unsigned long long)run->frames, (unsigned long long)run->chain);
        GBCosimResult* r = run->result;
        r->matched = true;
        r->checkpoints = run->index;
        r->frames = run->frames;
        r->checkpoint = 0;
        r->chain = run->chain;
        r->pc_a = a->pc;
        r->pc_b = b->pc;
        gb_diff_message(r->message, sizeof r->message, "matched");
    }
    // Matched and failed runs both come through here, so each guard that was begun is also ended.
    gb_run_guard_end(&run->guard);
    return ok;
}
