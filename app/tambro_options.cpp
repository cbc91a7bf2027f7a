#include "app/tambro_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/gb_platform.h"
#include "host/gb_ws.h"
#include "runtime/gb_timing.h"
#include "runtime/gb_trace.h"

void tambro_options_defaults(TambroOptions* o)
{
    memset(o, 0, sizeof *o);
    o->hotspot_limit = 8;
    o->smooth_lcd = -1;
    o->model = "auto";
    o->debug_audio_seconds = 10;
    o->diff_steps = 10000;
    o->diff_report_interval = 1000;
    o->diff_compare_memory = true;
    o->cosim_stride = 456;
}

const char* tambro_log_file_argument(int argc, char** argv)
{
    const char* value = nullptr;
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], "--log-file") == 0)
            value = argv[i + 1];
    return value;
}

// Numbers are decimal; a value that is not a number counts as 0.
static u64 number(const char* text) { return strtoull(text, nullptr, 10); }

static int cosim_pair_of(const char* text)
{
    if (strcmp(text, "aa") == 0)
        return 1;
    if (strcmp(text, "bb") == 0)
        return 2;
    return 0;
}

static u32 inject_target_of(const char* text)
{
    static const char* const kTargets[5] = {"wram", "ppu", "apu", "cpu", "timer"};
    for (u32 i = 0; i < 5; i++)
        if (strcmp(text, kTargets[i]) == 0)
            return i + 1;
    return 0;
}

void tambro_parse_options(int argc, char** argv, TambroOptions* o)
{
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        const bool has_value = i + 1 < argc;
        const char* value = has_value ? argv[i + 1] : nullptr;
        auto is = [&](const char* name) { return strcmp(arg, name) == 0; };
        // An option with a value is recognised only when the value is there.
        auto with_value = [&](const char* name) {
            if (!has_value || strcmp(arg, name) != 0)
                return false;
            i++;
            return true;
        };
        if (with_value("--log-file")) {
        } else if (is("--trace")) {
            gbrt_trace_enabled = true;
            printf("Trace enabled\n");
        } else if (with_value("--trace-entries")) {
            gbrt_set_trace_file(value);
        } else if (with_value("--limit")) {
            o->instruction_limit = number(value);
            gbrt_instruction_limit = o->instruction_limit;
            printf("Instruction limit: %llu\n", (unsigned long long)o->instruction_limit);
        } else if (with_value("--limit-frames")) {
            o->frame_limit = number(value);
            printf("Frame limit: %llu\n", (unsigned long long)o->frame_limit);
        } else if (with_value("--input")) {
            o->input_script = value;
            gb_platform_set_input_script(value);
        } else if (with_value("--record-input")) {
            gb_platform_set_input_record_file(value);
        } else if (with_value("--record")) {
            gb_platform_start_recording(value);
        } else if (with_value("--script")) {
            gb_platform_load_script_file(value);
        } else if (with_value("--view-width")) {
            gb_ws_set_cli_request(atoi(value));
        } else if (with_value("--dump-frames")) {
            gb_platform_set_dump_frames(value);
        } else if (with_value("--dump-present-frames")) {
            gb_platform_set_dump_present_frames(value);
        } else if (with_value("--dump-cycle-frames")) {
            gb_platform_set_dump_cycle_frames(value);
        } else if (with_value("--screenshot-prefix")) {
            gb_platform_set_screenshot_prefix(value);
        } else if (is("--debug-performance")) {
            o->debug_performance = true;
        } else if (is("--debug-audio")) {
            o->debug_audio = true;
        } else if (with_value("--debug-audio-seconds")) {
            o->debug_audio_seconds = (u32)number(value);
        } else if (is("--debug-audio-trace")) {
            o->debug_audio_trace = true;
        } else if (is("--audio-stats")) {
            o->audio_stats = true;
        } else if (with_value("--log-slow-frames")) {
            o->slow_frame_ms = strtod(value, nullptr);
        } else if (with_value("--log-slow-vsync")) {
            o->slow_vsync_ms = strtod(value, nullptr);
        } else if (is("--log-frame-fallbacks")) {
            o->log_frame_fallbacks = true;
        } else if (is("--log-lcd-transitions")) {
            o->log_lcd_transitions = true;
        } else if (is("--report-interpreter-hotspots")) {
            o->report_hotspots = true;
        } else if (with_value("--interpreter-hotspot-limit")) {
            o->hotspot_limit = (u32)number(value);
        } else if (is("--smooth-lcd-transitions")) {
            o->smooth_lcd = 1;
        } else if (is("--no-smooth-lcd-transitions")) {
            o->smooth_lcd = 0;
        } else if (with_value("--model")) {
            o->model = value;
        } else if (is("--differential")) {
            o->differential = true;
            if (has_value && value[0] != '-') {
                o->diff_steps = number(value);
                o->diff_steps_given = true;
                i++;
            }
        } else if (with_value("--differential-frames")) {
            o->diff_frames = number(value);
        } else if (with_value("--differential-log")) {
            o->diff_report_interval = number(value);
        } else if (is("--differential-no-memory")) {
            o->diff_compare_memory = false;
        } else if (is("--differential-log-fallbacks")) {
            o->diff_log_fallbacks = true;
        } else if (is("--differential-fail-on-fallback")) {
            o->diff_fail_on_fallback = true;
        } else if (is("--cosim")) {
            o->cosim = true;
        } else if (with_value("--cosim-stride")) {
            o->cosim_stride = (u32)number(value);
        } else if (with_value("--cosim-frames")) {
            o->cosim_frames = number(value);
        } else if (with_value("--cosim-checkpoints")) {
            o->cosim_checkpoints = number(value);
        } else if (with_value("--cosim-audit")) {
            o->cosim_audit = number(value);
        } else if (with_value("--cosim-log")) {
            o->cosim_log = number(value);
        } else if (with_value("--cosim-pair")) {
            o->cosim_pair = cosim_pair_of(value);
        } else if (with_value("--cosim-inject")) {
            o->cosim_inject = inject_target_of(value);
        } else if (with_value("--cosim-inject-at")) {
            o->cosim_inject_at = number(value);
        } else if (with_value("--boot-rom")) {
            o->boot_rom = value;
        } else if (is("--boot-gate")) {
            o->boot_gate = true;
        } else if (is("--oracle-selfcheck") || is("--cosim-oracle")) {
            o->oracle = true;
        } else if (is("--benchmark")) {
            o->benchmark = true;
        }
    }
}

void tambro_apply_performance_mode(TambroOptions* o)
{
    if (!o->debug_performance)
        return;
    if (o->slow_frame_ms <= 0)
        o->slow_frame_ms = 1.0;
    if (o->slow_vsync_ms <= 0)
        o->slow_vsync_ms = 0.1;
    fprintf(stderr,
            "[PERF] Enabled performance debug logging (frame>=%.3fms, vsync>=%.3fms, fallbacks, LCD transitions, audio "
            "stats)\n",
            o->slow_frame_ms, o->slow_vsync_ms);
    o->log_frame_fallbacks = true;
    o->log_lcd_transitions = true;
    o->report_hotspots = true;
    o->audio_stats = true;
}

bool tambro_config_for_model(const char* model, GBConfig* config)
{
    if (strcmp(model, "auto") == 0) {
        config->model = config->cgb_supported;
        config->cgb_compatibility_mode = 0;
        return true;
    }
    if (strcmp(model, "cgb") == 0) {
        config->model = 1;
        config->cgb_compatibility_mode = (u8)(1 - config->cgb_supported);
        return true;
    }
    if (strcmp(model, "dmg") == 0) {
        if (config->cgb_only == 1) {
            fprintf(stderr, "CGB-only ROMs cannot run with --model dmg\n");
            return false;
        }
        config->model = 0;
        config->cgb_compatibility_mode = 0;
        return true;
    }
    fprintf(stderr, "Unknown model '%s' (expected auto, dmg, or cgb)\n", model);
    return false;
}
