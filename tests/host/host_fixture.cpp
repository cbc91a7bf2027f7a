/*
 * Puts the host layer, which lives in process-wide globals, into one known state around each test.
 * SetUp moves the process into the fixture's temporary folder, points the state and asset
 * variables there, and then resets the globals; TearDown destroys the context, resets again and
 * leaves the folder. make_context hands out a machine that the fixture keeps owning.
 */
#include "host_fixture.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "host/audio_out.h"
#include "host/automation.h"
#include "host/gb_ws.h"
#include "host/host_paths.h"
#include "host/input.h"
#include "host/platform_state.h"
#include "app/tambro_game.h"

void reset_host_state(void)
{
    g_benchmark_mode = g_headless_mode = false;
    g_scale = 5;
    g_windowed_width = 800;
    g_windowed_height = 720;
    g_fullscreen_mode = 0;
    g_registered_ctx = nullptr;
    g_active_game_id[0] = 0;
    g_exit_action = 0;
    g_save_import_restart = false;
    g_border_files.clear();
    g_border_dir.clear();
    g_mobile_input = 0;
    g_mobile_menu = false;
    g_speed_percent = 100;
    g_features_stretch_aspect = 0;
    g_render_scaling_mode = 0;
    g_show_menu = g_show_overlay = g_max_speed_mode = g_fast_forward_active = false;
    memset(g_runtime_action_pressed, 0, sizeof g_runtime_action_pressed);
    g_savestate_slot = 0;
    g_savestate_status[0] = 0;
    g_app_suspended = g_renderer_reset_pending = g_injected_event_pending = false;
    g_frame_count = 0;
    g_present_count = 0;
    g_render_filter_mode = g_palette_idx = g_color_correction = g_ui_theme = 0;
    g_video_widescreen = false;
    g_border_enabled = false;
    g_border_file.clear();
    g_sgb_colors = g_sgb_cart_border = true;
    g_show_fps = false;
    g_shader_active = "sharp";
    g_lan_enabled = false;
    g_lan_uuid.clear();
    g_lan_nickname.clear();
    g_link_port = 1989;
    g_relay_url.clear();
    g_relay_code.clear();
    g_per_game_prefs.clear();
    g_audio_output_enabled = true;
    g_audio_muted = false;
    g_audio_latency_ms = 80;
    g_audio_volume_percent = 100;
    g_audio_target_device_name.clear();
    g_audio_started = false;
    g_audio_write_pos = 0;
    g_audio_read_pos = 0;
    g_audio_underruns = 0;
    g_audio_samples_written = 0;
    g_last_sample_l = g_last_sample_r = 0;
    set_default_input_bindings();
    cancel_binding_capture();
    // Joypad bits are active low, so 0xFF means no button held. Both masks are set before the call
    // below, which works out the effective state anew.
    g_script_joypad_dpad = g_script_joypad_buttons = 0xFF;
    update_effective_joypad_state();
    automation_reset();
    gb_ws_forget();
    gb_host_paths_forget();
    keybinds_forget();
    tambro_install_hooks();
}

HostTest::HostTest() : dir_("host") {}

HostTest::~HostTest() = default;

void HostTest::SetUp()
{
    char cwd[4096];
    // Saved before the assertion below, because googletest runs TearDown even after a fatal
    // failure in SetUp. If getcwd fails, "/" stands in.
    old_cwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    ASSERT_EQ(chdir(dir_.path.c_str()), 0);
    setenv("TRAVOK_STATE_DIR", dir_.path.c_str(), 1);
    setenv("TRAVOK_ASSET_DIR", dir_.path.c_str(), 1);
    unsetenv("APPIMAGE");
    unsetenv("TRAVOK_HEADLESS");
    unsetenv("TRAVOK_BENCHMARK");
    unsetenv("ZORVEK_VIEW_WIDTH");
    unsetenv("ZORVEK_WS_WIP");
    reset_host_state();
}

void HostTest::TearDown()
{
    if (ctx_) {
        // Emptied first so that destroying the context cannot call back into the host.
        ctx_->callbacks = {};
        gb_context_destroy(ctx_);
        ctx_ = nullptr;
    }
    reset_host_state();
    // The folder is left here, before the destructor of dir_ removes it.
    if (chdir(old_cwd_.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << old_cwd_;
}

// A second call destroys the context of the first, so pointers from earlier calls are dead
// afterwards; the caller never frees the result.
GBContext* HostTest::make_context(const std::string& rom)
{
    GBConfig config = {};
    config.model = 1;
    config.cgb_supported = 1;
    config.cgb_only = 1;
    config.serial_enabled = 1;
    config.reserved1 = 1;
    config.reserved_value = 100;
    GBContext* ctx = gb_context_create(&config);
    // 0x18 0xFE is JR -2: placed at 0x150, it jumps from 0x152 back to 0x150 and so loops forever.
    const std::string image = rom.empty() ? build_test_rom({0x18, 0xFE}) : rom;
    gb_context_load_rom(ctx, (const u8*)image.data(), image.size());
    if (ctx_) {
        ctx_->callbacks = {};
        gb_context_destroy(ctx_);
    }
    ctx_ = ctx;
    return ctx;
}
