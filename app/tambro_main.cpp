// The game program's main function: log redirection, the command line, the test modes, and
// normal play (machine, host, cartridge, boot state, frame loop, shutdown).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "diagnostics/diag_modes.h"
#include "host/gb_platform.h"
#include "host/host_paths.h"
#include "runtime/devices/audio_debug.h"
#include "runtime/devices/audio_stats.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_timing.h"
#include "runtime/gb_trace.h"
#include "app/tambro_game.h"

namespace {

// Returns false after printing the failure (the caller ends with status 1).
bool redirect_log(const char* path)
{
    if (!path || !*path)
        return true;
    if (!freopen(path, "w", stdout)) {
        fprintf(stderr, "Failed to open log file '%s' for stdout redirection\n", path);
        return false;
    }
    if (dup2(fileno(stdout), fileno(stderr)) < 0) {
        fprintf(stdout, "Failed to open log file '%s' for stderr redirection\n", path);
        fflush(stdout);
        return false;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
    fprintf(stderr, "[LOG] Redirecting runtime output to %s\n", path);
    return true;
}

// Two machines for a test mode, each with the game's save identifier and cartridge.
bool create_pair(const GBConfig* config, GBContext** a, GBContext** b)
{
    *a = gb_context_create(config);
    *b = gb_context_create(config);
    if (!*a || !*b) {
        gb_context_destroy(*a);
        gb_context_destroy(*b);
        *a = *b = nullptr;
        return false;
    }
    for (GBContext* ctx : {*a, *b}) {
        gb_context_set_save_id(ctx, "TAMBRO");
        TAMBRO_init(ctx);
    }
    return true;
}

int run_differential(const GBConfig* config, const TambroOptions* o)
{
    GBDiffOptions options = {};
    options.max_steps = o->diff_steps;
    if (o->diff_frames != 0 && !o->diff_steps_given)
        options.max_steps = 0;
    options.max_frames = o->diff_frames;
    options.report_interval = o->diff_report_interval;
    options.compare_memory = o->diff_compare_memory;
    options.log_fallbacks = o->diff_log_fallbacks;
    options.fail_on_fallback = o->diff_fail_on_fallback;
    options.input_script = o->input_script;
    GBContext *a, *b;
    if (!create_pair(config, &a, &b)) {
        fprintf(stderr, "Failed to create differential contexts\n");
        return 1;
    }
    GBDiffResult result = {};
    const bool matched = gb_run_differential(a, b, &options, &result);
    gb_context_destroy(a);
    gb_context_destroy(b);
    return matched ? 0 : 1;
}

int run_cosim(const GBConfig* config, const TambroOptions* o)
{
    GBCosimOptions options = {};
    options.backend_a = o->cosim_pair == 2 ? 1 : 0;
    options.backend_b = o->cosim_pair == 1 ? 0 : 1;
    options.stride = o->cosim_stride;
    options.frames = o->cosim_frames;
    options.checkpoints = o->cosim_checkpoints;
    options.audit_interval = o->cosim_audit;
    options.log_interval = o->cosim_log;
    options.inject_target = o->cosim_inject;
    options.inject_checkpoint = o->cosim_inject_at;
    options.input_script = o->input_script;
    GBContext *a, *b;
    if (!create_pair(config, &a, &b)) {
        fprintf(stderr, "Failed to create co-sim contexts\n");
        return 1;
    }
    GBCosimResult result = {};
    const bool matched = gb_run_cosim(a, b, &options, &result);
    fprintf(stderr, "[COSIM] result matched=%d checkpoints=%llu frames=%llu chain=%016llX%s%s\n", matched ? 1 : 0,
            (unsigned long long)result.checkpoints, (unsigned long long)result.frames,
            (unsigned long long)result.chain, matched ? "" : " msg=", matched ? "" : result.message);
    gb_context_destroy(a);
    gb_context_destroy(b);
    return matched ? 0 : 1;
}

int run_boot_gate(const GBConfig* config, const TambroOptions* o)
{
    static u8 boot[GB_BOOT_ROM_MAX];
    size_t size = 0;
    if (!gb_boot_gate_read_rom(o->boot_rom, boot, &size))
        return 1;
    GBContext* a = gb_context_create(config);
    GBContext* b = gb_context_create(config);
    if (!a || !b) {
        fprintf(stderr, "[BOOTGATE] context create failed\n");
        gb_context_destroy(a);
        gb_context_destroy(b);
        return 1;
    }
    for (GBContext* ctx : {a, b}) {
        gb_context_set_save_id(ctx, "TAMBRO");
        TAMBRO_init(ctx);
    }
    int status = 1;
    if (gb_boot_gate_install_rom(a, boot, size)) {
        GBCosimResult result = {};
        status = gb_run_boot_gate(a, b, 0, &result) ? 0 : 1;
    }
    gb_context_destroy(a);
    gb_context_destroy(b);
    return status;
}

void set_title_from_header(void)
{
    if (!rom_data || rom_size <= 0x143)
        return;
    char title[16];
    for (int i = 0; i < 15; i++) {
        const u8 c = rom_data[0x134 + i];
        title[i] = c >= 0x20 && c <= 0x7E ? (char)c : 0;
    }
    title[15] = 0;
    if (title[0])
        gb_platform_set_title(title);
}

bool s_summary_exit_registered = false;

void enable_interpreter_summary(GBContext* ctx, u32 limit)
{
    gbrt_interpreter_summary_ctx = ctx;
    gbrt_interpreter_summary_limit = limit;
    gbrt_interpreter_summary_enabled = true;
    gbrt_instruction_limit_callback = gbrt_flush_interpreter_summary;
    if (!s_summary_exit_registered) {
        s_summary_exit_registered = true;
        atexit(gbrt_flush_interpreter_summary);
    }
}

// "Restart Game" from the menu: the program starts itself again with the same arguments.
void restart_program(char** argv)
{
    fflush(stdout);
    fflush(stderr);
    execv("/proc/self/exe", argv);
    fprintf(stderr, "[TAMBRO] Restart failed; the program ends instead\n");
}

int play(const GBConfig* config, const TambroOptions* o, char** argv)
{
    GBContext* ctx = gb_context_create(config);
    if (!ctx) {
        fprintf(stderr, "Failed to create context\n");
        return 1;
    }
    gb_context_set_save_id(ctx, "TAMBRO");

    gbrt_log_lcd_transitions = o->log_lcd_transitions;
    if (o->debug_audio)
        gb_audio_set_debug(true);
    gb_audio_set_debug_capture_seconds(o->debug_audio_seconds);
    if (o->debug_audio_trace)
        gb_audio_set_debug_trace(true);
    audio_stats_set_log_to_console(o->audio_stats);
    if (o->benchmark)
        gb_platform_set_benchmark_mode(true);

    if (!gb_platform_init(5)) {
        fprintf(stderr, "Failed to initialize platform\n");
        gb_context_destroy(ctx);
        return 1;
    }
    gb_platform_register_context(ctx);
    if (o->smooth_lcd >= 0)
        gb_platform_set_smooth_lcd_transitions(o->smooth_lcd == 1);
    TAMBRO_init(ctx);
    if (!gb_boot_start(ctx)) {
        gb_platform_shutdown();
        gb_context_destroy(ctx);
        return 1;
    }
    if (o->report_hotspots)
        enable_interpreter_summary(ctx, o->hotspot_limit);
    set_title_from_header();

    tambro_frame_loop(ctx, o);

    const int exit_action = gb_platform_get_exit_action();
    gb_platform_shutdown();
    if (o->report_hotspots)
        gbrt_flush_interpreter_summary();
    gbrt_interpreter_summary_ctx = nullptr;
    gbrt_interpreter_summary_enabled = false;
    if (gbrt_instruction_limit_callback == gbrt_flush_interpreter_summary)
        gbrt_instruction_limit_callback = nullptr;
    gbrt_dump_final_regs(ctx);
    gb_context_destroy(ctx);
    if (exit_action == 2)
        restart_program(argv);
    return 0;
}

} // namespace

int TAMBRO_main(int argc, char** argv)
{
    if (!redirect_log(tambro_log_file_argument(argc, argv)))
        return 1;
    tambro_install_hooks();
    TambroOptions options;
    tambro_options_defaults(&options);
    tambro_parse_options(argc, argv, &options);
    tambro_apply_performance_mode(&options);

    GBConfig config = *TAMBRO_default_config();
    if (!tambro_config_for_model(options.model, &config))
        return 1;

    // The fallback log belongs with the program's other files, never in whatever folder the
    // program happened to be started from.
    char interp_log[2048];
    gbrt_set_interp_log_path(gb_host_state_path("interp_fallbacks.log", interp_log, sizeof interp_log));

    if (options.differential)
        return run_differential(&config, &options);
    if (options.cosim)
        return run_cosim(&config, &options);
    if (options.boot_gate)
        return run_boot_gate(&config, &options);
    if (options.oracle) {
        // This build carries no external reference emulator to compare against.
        fprintf(stderr, "[SBORACLE] built without SameBoy oracle (configure -DGBC_COSIM_SAMEBOY=ON)\n");
        return 1;
    }
    return play(&config, &options, argv);
}
