// What the game program uses of its diagnostics: the command-line test modes (differential run,
// co-simulation, boot gate) and the local debug server. The diagnostics library provides them;
// without it, stand-ins answer that the test modes are not available and keep the debug server
// silent.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

#if __has_include("diagnostics/diag_modes.h")
#include "diagnostics/diag_modes.h"
#define HOST_HAVE_TEST_MODES 1
#else
#define HOST_HAVE_TEST_MODES 0
struct GBDiffOptions {
    u64 max_steps;       // 0 with max_frames 0: 10000
    u64 max_frames;      // 0: no frame limit
    u64 report_interval; // a progress line every that many steps, 0: none
    u8 compare_memory;
    u8 log_fallbacks;
    u8 fail_on_fallback;
    u8 reserved[5];
    const char* input_script; // may be null
};
struct GBDiffResult {
    bool matched;
    u64 steps;
    u64 frames;
    u64 failing_step;
    u16 pc;
    u16 bank;
    char message[256];
};
struct GBCosimOptions {
    u32 backend_a; // 0 translated code, 1 interpreter
    u32 backend_b;
    u32 stride; // cycles between checkpoints, 0: 456
    u32 reserved0;
    u64 frames;
    u64 checkpoints;
    u64 audit_interval;
    u64 log_interval;
    u32 inject_target; // 0 none, 1 wram, 2 ppu, 3 apu, 4 cpu, 5 timer
    u32 reserved1;
    u64 inject_checkpoint;
    const char* input_script;
};
struct GBCosimResult {
    bool matched;
    u64 checkpoints;
    u64 frames;
    u64 checkpoint;
    u32 cycles;
    i32 subhash;
    u64 chain;
    u16 pc_a;
    u16 pc_b;
    char message[256];
};
enum { GB_BOOT_ROM_MAX = 2304 };
bool gb_run_differential(GBContext* a, GBContext* b, const GBDiffOptions* options, GBDiffResult* result);
bool gb_run_cosim(GBContext* a, GBContext* b, const GBCosimOptions* options, GBCosimResult* result);
bool gb_run_boot_gate(GBContext* a, GBContext* b, u64 cycle_limit, GBCosimResult* result);
bool gb_boot_gate_read_rom(const char* path, u8 buffer[GB_BOOT_ROM_MAX], size_t* size);
bool gb_boot_gate_install_rom(GBContext* a, const u8* data, size_t size);
#endif

// Debug server (JSON lines over TCP on 127.0.0.1).
bool gb_debug_json_get(const char* json, const char* key, char* out, size_t size);
void gb_debug_server_send_fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
void gb_debug_server_set_context(GBContext* ctx);
int gb_debug_server_init(int port);
void gb_debug_server_poll(void);
void gb_debug_server_wait_if_paused(void);
int gb_debug_server_get_input_override(void);
void gb_debug_server_record_frame(void);
void gb_debug_server_check_watchpoints(void);
void gb_debug_server_shutdown(void);
