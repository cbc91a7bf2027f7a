/*
 * Takes a cartridge image through machine setup and a bounded number of frames, collecting serial
 * bytes, the marker flag and the latest picture in the caller's TambroRomRun. The serial and
 * opcode callbacks reach that result through one static pointer, set just before the frame loop
 * and cleared after it, so runs must not overlap. The loop stops at the frame limit, on a serial
 * verdict or one frame after the marker. The machine then stays with the caller, who inspects it
 * and frees it.
 */
#include "tests/support/rom_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/devices/ppu.h"
#include "runtime/gb_file_read.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"

bool tambro_read_file(const char* path, std::string* out)
{
    u8* data = nullptr;
    size_t size = 0;
    if (gb_read_regular_file(path, 0, kTambroMaxRomSize, &data, &size) != GB_FILE_READ_OK)
        return false;
    out->assign((const char*)data, size);
    free(data);
    return true;
}

std::string tambro_testrom_dir()
{
    // A variable that is set but empty counts as unset. The last fallback is relative to the
    // working directory.
    const char* env = getenv("GB_TESTROM_DIR");
    if (env && *env)
        return env;
#ifdef GB_TESTROM_DIR_DEFAULT
    return GB_TESTROM_DIR_DEFAULT;
#else
    return "../shared/testroms";
#endif
}

bool tambro_serial_verdict(const std::string& s)
{
    if (s.find("Passed") != std::string::npos || s.find("Failed") != std::string::npos)
        return true;
    // Raw byte values, not printed digits. The arrays have no terminator, hence the explicit
    // length of 6 in the searches.
    static const char fib[6] = {3, 5, 8, 13, 21, 34};
    static const char sixty_six[6] = {0x42, 0x42, 0x42, 0x42, 0x42, 0x42};
    return s.find(std::string(fib, 6)) != std::string::npos || s.find(std::string(sixty_six, 6)) != std::string::npos;
}

// The run owning the serial callback and the LD B,B observer (one run at a time per process).
static TambroRomRun* s_run = nullptr;

static void on_serial(GBContext*, u8 byte)
{
    if (s_run)
        s_run->serial.push_back((char)byte);
}

// LD B,B marks the end of a test in ROMs that report on screen. ROMs that report through the
// serial port execute LD B,B as an ordinary instruction under test, so once serial output has
// begun the marker no longer ends the run.
static void on_opcode(GBContext*, u16, u8 opcode)
{
    if (opcode == 0x40 && s_run && s_run->serial.empty())
        s_run->ld_bb = true;
}

// Repeats the top bits in the low ones so that the full range is reached: 31 becomes 255, 16
// becomes 132 and 0 stays 0.
static u8 expand5(unsigned c) { return (u8)((c << 3) | (c >> 2)); }

static void capture_frame(GBContext* ctx, TambroRomRun* run)
{
    const GBPpu* ppu = ctx->ppu;
    if (!ppu)
        return;
    static const u8 grey[4] = {0xFF, 0xAA, 0x55, 0x00};
    for (int y = 0; y < 144; y++) {
        for (int x = 0; x < 160; x++) {
            // Rows in the frame buffer are view_width pixels apart, and the 160 copied pixels
            // start margin_left into each row.
            int i = y * ppu->view_width + ppu->margin_left + x;
            u8* px = &run->rgb[(y * 160 + x) * 3];
            if (ctx->config.model == 0) {
                px[0] = px[1] = px[2] = grey[ppu->framebuffer[i] & 3];
            } else {
                // Red sits in the low five bits, then green, then blue: 0x001F becomes 255, 0, 0.
                u16 c = ppu->color_framebuffer[i];
                px[0] = expand5(c & 31);
                px[1] = expand5((c >> 5) & 31);
                px[2] = expand5((c >> 10) & 31);
            }
        }
    }
    run->have_frame = true;
}

void tambro_run_frame(GBContext* ctx)
{
    gb_reset_frame(ctx);
    ctx->stopped = 0;
    for (int slice = 0; slice < 4; slice++) {
        gb_run_cycles(ctx, 0xFFFFFFFFu);
        if (ctx->frame_done || !(ctx->ppu && (ctx->ppu->lcdc & 0x80)))
            break;
    }
}

static void run_frame(GBContext* ctx, TambroRomRun* run)
{
    tambro_run_frame(ctx);
    // An unfinished frame, such as one cut short with the LCD off, leaves the previous picture in
    // place.
    if (ctx->frame_done)
        capture_frame(ctx, run);
}

bool tambro_run_rom_image(const std::string& image, int model, int frames, TambroRomRun* out)
{
    if (image.size() < 0x150)
        return false;
    const u8* rom = (const u8*)image.data();
    GBConfig config = {};
    config.reserved1 = 1;
    config.serial_enabled = 1;
    config.reserved_value = 100;
    // Must be settled before the config is filled in, because the colour flags below depend on the
    // final model.
    if (model < 0)
        model = (rom[0x143] & 0x80) ? 1 : 0;
    config.model = (u32)model;
    config.cgb_supported = model == 1 && (rom[0x143] & 0x80) ? 1 : 0;
    config.cgb_compatibility_mode = model == 1 && !config.cgb_supported ? 1 : 0;
    GBContext* ctx = gb_context_create(&config);
    if (!ctx)
        return false;
    ctx->hardware_kind = model == 1 ? 3 : 1;
    gb_context_load_rom(ctx, rom, image.size());
    GBPlatformCallbacks cb = {};
    cb.serial_byte_out = on_serial;
    gb_set_platform_callbacks(ctx, &cb);
    gb_boot_start(ctx);
    out->ctx = ctx;
    s_run = out;
    int saved_logging = gbrt_interp_fallback_logging;
    gbrt_interp_fallback_logging = 0;
    gbrt_interp_opcode_hook = on_opcode;
    bool ld_bb_frame_done = false;
    // With `frames` at 0 the body is skipped and the caller gets a machine that is set up but has
    // not run, which gbbench relies on.
    for (out->frames = 0; out->frames < frames;) {
        // Read before the frame runs, so that the frame after the marker is still completed: a
        // marker in the 10th frame ends the run with `frames` at 11, and the picture can show what
        // was drawn by then.
        bool marker_before = out->ld_bb;
        run_frame(ctx, out);
        out->frames++;
        if (tambro_serial_verdict(out->serial))
            break;
        if (marker_before) {
            ld_bb_frame_done = true;
            break;
        }
    }
    (void)ld_bb_frame_done;
    // The hook and the logging switch are global and must not outlast the run. The context keeps
    // its serial callback, which ignores bytes once s_run is null.
    gbrt_interp_opcode_hook = nullptr;
    gbrt_interp_fallback_logging = saved_logging;
    s_run = nullptr;
    return true;
}

bool tambro_run_rom(const char* path, int model, int frames, TambroRomRun* out)
{
    std::string image;
    if (!tambro_read_file(path, &image))
        return false;
    return tambro_run_rom_image(image, model, frames, out);
}

void tambro_rom_run_free(TambroRomRun* run)
{
    gb_context_destroy(run->ctx);
    run->ctx = nullptr;
}
