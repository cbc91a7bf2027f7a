// The game program's command line: every option's value, with its default.
#pragma once
#include "runtime/gb_context.h"

struct TambroOptions {
    u64 instruction_limit;
    u64 frame_limit;
    const char* input_script;
    double slow_frame_ms;
    double slow_vsync_ms;
    bool debug_performance;
    bool debug_audio;
    u32 debug_audio_seconds;
    bool debug_audio_trace;
    bool audio_stats;
    bool log_frame_fallbacks;
    bool log_lcd_transitions;
    bool report_hotspots;
    u32 hotspot_limit;
    int smooth_lcd; // -1 not given, 0 off, 1 on
    const char* model;
    // Test modes.
    bool differential;
    u64 diff_steps;
    bool diff_steps_given;
    u64 diff_frames;
    u64 diff_report_interval;
    bool diff_compare_memory;
    bool diff_log_fallbacks;
    bool diff_fail_on_fallback;
    bool cosim;
    u32 cosim_stride;
    u64 cosim_frames;
    u64 cosim_checkpoints;
    u64 cosim_audit;
    u64 cosim_log;
    int cosim_pair;      // 0 A translated / B interpreted, 1 both translated, 2 both interpreted
    u32 cosim_inject;    // 0 none, 1 wram, 2 ppu, 3 apu, 4 cpu, 5 timer
    u64 cosim_inject_at;
    const char* boot_rom;
    bool boot_gate;
    bool oracle;
    bool benchmark;
};

void tambro_options_defaults(TambroOptions* options);
// The value of the last "--log-file VALUE" pair, or null.
const char* tambro_log_file_argument(int argc, char** argv);
// Reads the options from argv[1] on. Options that feed the host's automation and the trace
// switches take effect at once, as they are read. Unknown arguments are ignored.
void tambro_parse_options(int argc, char** argv, TambroOptions* options);
// Applies --debug-performance to the thresholds and switches (prints the [PERF] line).
void tambro_apply_performance_mode(TambroOptions* options);
// The hardware configuration for the model option; false after printing why it is refused.
bool tambro_config_for_model(const char* model, GBConfig* config);
