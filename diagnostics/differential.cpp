// The differential run: translated code on A, the interpreter on B, one step each, compared
// exactly after every step; the first difference ends the run with the step, the instruction
// bytes, the difference and both states.
#include <cstring>

#include "diagnostics/diag_modes.h"
#include "diagnostics/input_script.h"
#include "diagnostics/run_guard.h"
#include "diagnostics/state_compare.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_timing.h"

namespace {

// Runs two machines in lockstep, with everything the run needs kept in one record that the helpers
// pass along. gb_run_differential fills it, lets the run guard save the global controls, then
// repeats step until a budget is reached or a check fails. Within a step the order is keys, one
// step of each machine, fallback check, comparison, frame end, counters. A failure fills the
// result through fail; a success is written after the loop. The joypad bytes live in this record,
// so the contexts may point at them only until the guard ends.
struct DiffRun {
    GBContext* a;
    GBContext* b;
    GBDiffOptions options;
    GBDiffResult* result;
    GBRunGuard guard;
    GBDiffInputScript script;
    bool scripted;
    u8 joypad_a[2], joypad_b[2];
    u8 logged_bank;
    u16 logged_addr;
    u64 steps, frames, step_budget;
};

void apply_script(DiffRun* run)
{
    gb_diff_apply_input_state(&run->script, run->a, run->joypad_a);
    gb_diff_apply_input_state(&run->script, run->b, run->joypad_b);
}

void fail(DiffRun* run, u16 pc, u16 bank, const char* message)
{
    GBDiffResult* r = run->result;
    r->matched = false;
    r->steps = run->steps;
    r->frames = run->frames;
    // steps counts only the steps that matched, so the failing one is the next: a difference in
    // the very first step gives steps 0 and failing_step 1.
    r->failing_step = run->steps + 1;
    r->pc = pc;
    r->bank = bank;
    gb_diff_message(r->message, sizeof r->message, "%s", message);
}

// False when a fallback ends the run.
bool check_fallback(DiffRun* run)
{
    GBContext* a = run->a;
    if (!a->fallback_seen)
        return true;
    u8 bank = a->last_fallback_bank;
    u16 addr = a->last_fallback_addr;
    // Only the last logged place is remembered: the same fallback seen step after step is logged
    // once, but two that alternate are logged at each change.
    if (run->options.log_fallbacks && (bank != run->logged_bank || addr != run->logged_addr)) {
        fprintf(stderr, "[DIFF] Generated fallback to interpreter at %03X:%04X\n", bank, addr);
        if (addr >= 0x8000)
            gb_diff_print_code_bytes(stderr, "Generated fallback", a, addr);
        run->logged_bank = bank;
        run->logged_addr = addr;
    }
    if (!run->options.fail_on_fallback)
        return true;
    char message[GB_DIFF_MESSAGE_SIZE];
    gb_diff_message(message, sizeof message, "generated fallback to interpreter at %03X:%04X", bank, addr);
    fail(run, addr, bank, message);
    fprintf(stderr, "[DIFF] %s\n", message);
    return false;
}

void report_mismatch(DiffRun* run, u16 pc, u16 bank, const u8 opcode[3], const char* message)
{
    fprintf(stderr, "[DIFF] Mismatch at step %llu before %03X:%04X opcode=%02X %02X %02X\n",
            (unsigned long long)(run->steps + 1), bank, pc, opcode[0], opcode[1], opcode[2]);
    fprintf(stderr, "[DIFF] %s\n", message);
    gb_diff_print_state(stderr, "Generated", run->a);
    gb_diff_print_state(stderr, "Interpreter", run->b);
    if (pc >= 0x8000) {
        gb_diff_print_code_bytes(stderr, "Generated", run->a, pc);
        gb_diff_print_code_bytes(stderr, "Interpreter", run->b, pc);
    }
    fail(run, pc, bank, message);
}

void progress(const DiffRun* run)
{
    u16 pc = run->a->pc;
    u16 bank = gb_diff_display_bank(run->a, pc);
    if (run->step_budget)
        fprintf(stderr, "[DIFF] Matched %llu/%llu steps at %03X:%04X (frames=%llu)\n",
                (unsigned long long)run->steps, (unsigned long long)run->step_budget, bank, pc,
                (unsigned long long)run->frames);
    else
        fprintf(stderr, "[DIFF] Matched %llu steps at %03X:%04X (frames=%llu)\n", (unsigned long long)run->steps,
                bank, pc, (unsigned long long)run->frames);
}

// One step of both machines; false when the run ended with a failure. *done is set when a
// budget was reached.
bool step(DiffRun* run, bool* done)
{
    GBContext* a = run->a;
    GBContext* b = run->b;
    if (run->scripted)
        apply_script(run);
    // Taken before stepping, because afterwards pc, the mapped banks and the code bytes may have
    // changed, and the report must show the instruction that led to the difference.
    u16 pc = a->pc;
    u16 bank = gb_diff_display_bank(a, pc);
    u8 opcode[3];
    for (int i = 0; i < 3; i++)
        opcode[i] = gb_read8(a, (u16)(pc + i));
    gb_run_guard_step(&run->guard, a, 0);
    gb_run_guard_step(&run->guard, b, 1);
    // Checked before the comparison, so a fallback that is set to fail is reported as such even if
    // the states differ too.
    if (!check_fallback(run))
        return false;
    char message[GB_DIFF_MESSAGE_SIZE];
    if (!gb_diff_compare_contexts(a, b, run->options.compare_memory != 0, message)) {
        report_mismatch(run, pc, bank, opcode, message);
        return false;
    }
    // frame_done is among the compared fields, so here both machines already agree on it and their
    // frames end at the same step.
    if (a->frame_done && b->frame_done) {
        gb_reset_frame(a);
        gb_reset_frame(b);
        if (run->scripted) {
            run->script.frame++;
            apply_script(run);
        }
        run->frames++;
        if (run->options.max_frames && run->frames >= run->options.max_frames) {
            // The return below skips the common increment, so the step that finished the last
            // frame is counted here.
            run->steps++;
            *done = true;
            return true;
        }
    }
    run->steps++;
    // A zero interval turns the progress lines off and also keeps the remainder from dividing by
    // zero.
    if (run->options.report_interval && run->steps % run->options.report_interval == 0)
        progress(run);
    if (run->step_budget && run->steps >= run->step_budget)
        *done = true;
    return true;
}

} // namespace

void gb_diff_default_options(GBDiffOptions* options)
{
    memset(options, 0, sizeof *options);
    options->max_steps = 10000;
    options->report_interval = 1000;
    options->compare_memory = 1;
}

bool gb_run_differential(GBContext* a, GBContext* b, const GBDiffOptions* options, GBDiffResult* result)
{
    DiffRun state = {};
    DiffRun* run = &state;
    GBDiffResult local;
    run->result = result ? result : &local;
    memset(run->result, 0, sizeof *run->result);
    if (options)
        run->options = *options;
    else
        gb_diff_default_options(&run->options);
    run->a = a;
    run->b = b;
    char message[GB_DIFF_MESSAGE_SIZE];
    if (!gb_diff_parse_input_script(run->options.input_script, &run->script, message)) {
        gb_diff_message(run->result->message, sizeof run->result->message, "%s", message);
        fprintf(stderr, "[DIFF] %s\n", message);
        return false;
    }
    run->step_budget = run->options.max_steps;
    // A step budget of 0 means no step limit, which is kept only with a frame limit; with both at
    // 0 nothing but a failure would end the loop, so 10000 is used.
    if (run->step_budget == 0 && run->options.max_frames == 0)
        run->step_budget = 10000;
    run->logged_bank = 0xFF;
    run->logged_addr = 0xFFFF;
    // Must come before the joypad pointers are replaced below, since it saves them for
    // gb_run_guard_end.
    gb_run_guard_begin(&run->guard, a, b);
    // All bits set means no key held, so a key active from frame 0 counts as a new press in the
    // first apply_script.
    memset(run->joypad_a, 0xFF, 2);
    memset(run->joypad_b, 0xFF, 2);
    run->scripted = run->options.input_script && *run->options.input_script;
    if (run->scripted) {
        a->joypad = run->joypad_a;
        b->joypad = run->joypad_b;
        apply_script(run);
    }
    bool done = false;
    bool ok = true;
    while (ok && !done)
        ok = step(run, &done);
    if (ok) {
        fprintf(stderr, "[DIFF] Matched generated and interpreter execution for %llu steps / %llu frames\n",
                (unsigned long long)run->steps, (unsigned long long)run->frames);
        GBDiffResult* r = run->result;
        r->matched = true;
        r->steps = run->steps;
        r->frames = run->frames;
        r->failing_step = 0;
        r->pc = a->pc;
        r->bank = gb_diff_display_bank(a, a->pc);
        gb_diff_message(r->message, sizeof r->message, "matched");
    }
    // Reached after success and failure alike; without it the contexts would keep joypad pointers
    // into this function's stack frame.
    gb_run_guard_end(&run->guard);
    return ok;
}
