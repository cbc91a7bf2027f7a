// The command-line test modes that prove translated code against the interpreter: the
// differential run (exact comparison after every instruction), the co-simulation run (state
// hashes at checkpoints, with a chain hash, fault injection and audits) and the boot gate (a
// real boot ROM's hand-off against the built-in post-boot state).
//
// The game program's main function fills the option records from its command line, builds
// the two machine contexts and calls one runner; every runner returns true on a match and
// writes one line per event to standard error.
#pragma once
#include "runtime/gb_context.h"

// Backends of a context in the test modes.
enum { GB_BACKEND_TRANSLATED = 0, GB_BACKEND_INTERPRETER = 1 };

// Fault injection targets of the co-simulation.
enum {
    GB_COSIM_INJECT_NONE = 0,
    GB_COSIM_INJECT_WRAM = 1,
    GB_COSIM_INJECT_PPU = 2,
    GB_COSIM_INJECT_APU = 3,
    GB_COSIM_INJECT_CPU = 4,
    GB_COSIM_INJECT_TIMER = 5,
};

struct GBDiffOptions {
    u64 max_steps;       // 0: no step limit when max_frames is set, else 10000
    u64 max_frames;      // 0: no frame limit
    u64 report_interval; // a progress line every that many steps, 0 = none
    u8 compare_memory;   // compare memory blocks and frame buffers too
    u8 log_fallbacks;
    u8 fail_on_fallback;
    u8 reserved[5];
    const char* input_script; // text of the input script, or null
};

struct GBDiffResult {
    bool matched;
    u64 steps;        // steps that matched
    u64 frames;       // frames completed by both contexts
    u64 failing_step; // 0 on success
    u16 pc;           // place of the failure, or A's place at the end of a match
    u16 bank;
    char message[256];
};

struct GBCosimOptions {
    u32 backend_a; // GB_BACKEND_*
    u32 backend_b;
    u32 stride; // cycles between checkpoints, 0 = 456
    u32 reserved0;
    u64 frames;          // frame budget, 0 = none
    u64 checkpoints;     // checkpoint budget, 0 = none
    u64 audit_interval;  // exact comparison every that many checkpoints, 0 = never
    u64 log_interval;    // progress line every that many checkpoints, 0 = never
    u32 inject_target;   // GB_COSIM_INJECT_*
    u32 reserved1;
    u64 inject_checkpoint;
    const char* input_script; // text of the input script, or null
};

// Result of the co-simulation and of the boot gate.
struct GBCosimResult {
    bool matched;
    u64 checkpoints;
    u64 frames;
    u64 checkpoint;  // checkpoint at which the run failed
    u32 cycles;      // A's cycle counter at the failure (boot gate: at the hand-off)
    i32 subhash;     // first differing sub-hash, -1 when none is known
    u64 chain;
    u16 pc_a;
    u16 pc_b;
    char message[256];
};

// The records as a null options pointer means them.
void gb_diff_default_options(GBDiffOptions* options);
void gb_cosim_default_options(GBCosimOptions* options);

// A runs translated code, B the interpreter; both hold the same cartridge and configuration.
bool gb_run_differential(GBContext* a, GBContext* b, const GBDiffOptions* options, GBDiffResult* result);
// Two contexts in lock step, compared by state hashes every stride cycles.
bool gb_run_cosim(GBContext* a, GBContext* b, const GBCosimOptions* options, GBCosimResult* result);
// Lock steps (one step of each machine) taken by the latest co-simulation run.
u64 gb_cosim_last_run_steps(void);
// A has its boot ROM mapped (reset without skipping the boot), B is in the post-boot state;
// a cycle limit of 0 means 50000000.
bool gb_run_boot_gate(GBContext* a, GBContext* b, u64 cycle_limit, GBCosimResult* result);

// Boot-gate set-up steps for the main function, with their failure lines.
enum { GB_BOOT_ROM_MAX = 2304 };
// Reads at most GB_BOOT_ROM_MAX bytes of the file; a null path or an unreadable file prints
// its line and gives false.
bool gb_boot_gate_read_rom(const char* path, u8 buffer[GB_BOOT_ROM_MAX], size_t* size);
// Installs the boot ROM into A and resets A into it; a size other than 256 or 2304 prints
// its line and gives false.
bool gb_boot_gate_install_rom(GBContext* a, const u8* data, size_t size);
