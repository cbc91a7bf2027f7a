// The boot gate: a real boot ROM runs on A in the interpreter until it unmaps itself, and its
// CPU hand-off is compared with B, which holds the built-in post-boot state. CPU differences
// fail the gate; the divider and the sound unit are reported for information.
#include <cstring>

#include "diagnostics/diag_modes.h"
#include "diagnostics/run_guard.h"
#include "diagnostics/state_compare.h"
#include "runtime/devices/audio.h"
#include "runtime/gb_bus.h"

namespace {

enum { MAX_ESCAPES = 8 };
constexpr u64 DEFAULT_CYCLE_LIMIT = 50000000;

// Runs A's boot ROM until it unmaps itself; false when the cycle limit came first.
bool run_boot(GBRunGuard* guard, GBContext* a, u64 limit)
{
    bool watch = a->config.model != 1;
    int escapes = 0;
    u64 elapsed = 0;
    while (a->boot_rom_mapped) {
        if (elapsed >= limit)
            return false;
        u16 before = a->pc;
        elapsed += gb_run_guard_step(guard, a, 1);
        if (!watch || escapes >= MAX_ESCAPES || !a->boot_rom_mapped)
            continue;
        if (before < 0x100 && a->pc >= 0x100) {
            escapes++;
            u8 lo = gb_read8(a, a->sp);
            u8 hi = gb_read8(a, (u16)(a->sp + 1));
            fprintf(stderr,
                    "[BOOTGATE] ESCAPE #%d: pc %04X -> %04X (BIOS still mapped) sp=%04X [sp]=%02X%02X ime=%u IF=%02X "
                    "IE=%02X\n",
                    escapes, before, a->pc, a->sp, hi, lo, a->ime, a->io[IO_IF], a->io[GB_IE_INDEX]);
        }
    }
    return true;
}

int compare_handoff(const GBContext* a, const GBContext* b)
{
    int diffs = 0;
    const struct {
        const char* name;
        u16 lle, hle;
    } words[] = {{"pc", a->pc, b->pc}, {"sp", a->sp, b->sp}};
    for (const auto& w : words)
        if (w.lle != w.hle) {
            fprintf(stderr, "[BOOTGATE]  DIFF %-12s LLE=%04X  HLE=%04X\n", w.name, w.lle, w.hle);
            diffs++;
        }
    const struct {
        const char* name;
        u8 lle, hle;
    } bytes[] = {{"a", a->a, b->a}, {"f", gb_diff_flags(a), gb_diff_flags(b)},
                 {"b", a->b, b->b}, {"c", a->c, b->c},
                 {"d", a->d, b->d}, {"e", a->e, b->e},
                 {"h", a->h, b->h}, {"l", a->l, b->l}};
    for (const auto& r : bytes)
        if (r.lle != r.hle) {
            fprintf(stderr, "[BOOTGATE]  DIFF %-12s LLE=%02X  HLE=%02X\n", r.name, r.lle, r.hle);
            diffs++;
        }
    if (a->ime != b->ime) {
        fprintf(stderr, "[BOOTGATE]  DIFF %-12s LLE=%u  HLE=%u\n", "ime", a->ime, b->ime);
        diffs++;
    }
    return diffs;
}

void report_info(const GBContext* a, const GBContext* b)
{
    fprintf(stderr, "[BOOTGATE] (info) DIV: LLE div_counter=%04X vs HLE=%04X%s\n", a->div_counter, b->div_counter,
            a->div_counter != b->div_counter
                ? " — boot-timing fidelity signal; SameBoy (Phase B) arbitrates whether our boot timing or the HLE DIV "
                  "constant is off"
                : "");
    u64 ha = a->apu ? gb_audio_cosim_hash(a->apu) : 0;
    u64 hb = b->apu ? gb_audio_cosim_hash(b->apu) : 0;
    fprintf(stderr, "[BOOTGATE] (info) APU state hash: LLE=%016llX HLE=%016llX %s\n", (unsigned long long)ha,
            (unsigned long long)hb, ha == hb ? "(match)" : "(differ — expected: BIOS chime vs HLE defaults)");
}

} // namespace

bool gb_run_boot_gate(GBContext* a, GBContext* b, u64 cycle_limit, GBCosimResult* result)
{
    GBCosimResult local;
    GBCosimResult* r = result ? result : &local;
    memset(r, 0, sizeof *r);
    r->subhash = -1;
    u64 limit = cycle_limit ? cycle_limit : DEFAULT_CYCLE_LIMIT;
    GBRunGuard guard;
    // B is never stepped, so only A's joypad source is in play.
    gb_run_guard_begin(&guard, a, nullptr);
    if (!run_boot(&guard, a, limit)) {
        gb_run_guard_end(&guard);
        fprintf(stderr, "[BOOTGATE] boot ROM did NOT hand off within %llu cycles (pc=%04X)\n",
                (unsigned long long)limit, a->pc);
        r->matched = false;
        gb_diff_message(r->message, sizeof r->message, "boot did not hand off");
        return false;
    }
    gb_run_guard_end(&guard);
    fprintf(stderr, "[BOOTGATE] boot ROM handed off at cycle %u: LLE pc=%04X sp=%04X vs HLE pc=%04X sp=%04X\n",
            a->cycles, a->pc, a->sp, b->pc, b->sp);
    int diffs = compare_handoff(a, b);
    report_info(a, b);
    fprintf(stderr, "[BOOTGATE] %d CPU-handoff diff(s). %s\n", diffs,
            diffs == 0 ? "HLE post-boot CPU state MATCHES the real BIOS handoff."
                       : "HLE CPU state differs from the real BIOS handoff (see DIFFs above).");
    r->matched = diffs == 0;
    r->cycles = a->cycles;
    r->pc_a = a->pc;
    r->pc_b = b->pc;
    gb_diff_message(r->message, sizeof r->message, "%d CPU-handoff diffs", diffs);
    return diffs == 0;
}

bool gb_boot_gate_read_rom(const char* path, u8 buffer[GB_BOOT_ROM_MAX], size_t* size)
{
    *size = 0;
    if (!path) {
        fprintf(stderr, "[BOOTGATE] --boot-gate requires --boot-rom PATH\n");
        return false;
    }
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "[BOOTGATE] cannot open boot ROM: %s\n", path);
        return false;
    }
    *size = fread(buffer, 1, GB_BOOT_ROM_MAX, f);
    fclose(f);
    return true;
}

bool gb_boot_gate_install_rom(GBContext* a, const u8* data, size_t size)
{
    if (!gb_context_load_boot_rom(a, data, size)) {
        fprintf(stderr, "[BOOTGATE] bad boot ROM size %zu (need 256 or 2304)\n", size);
        return false;
    }
    gb_context_reset(a, false);
    return true;
}
