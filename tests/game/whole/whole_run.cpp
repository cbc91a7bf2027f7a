#include "tests/game/whole/whole_run.h"

#include <cstdlib>
#include <cstring>

#include "runtime/gb_bus.h"
#include "runtime/gb_interp.h"
#include "tests/game/rig_names.h"
#include "tests/game/whole/whole_cart.h"
#include "tests/support/rom_run.h"

void whole_strict_mode()
{
    setenv("TRAVOK_STRICT_STATIC", "1", 1);
    gbrt_reload_strict_mode();
}

void whole_run_begin(WholeRun* run, const char* script)
{
    run->cart.rom = whole_cart_rom();
    run->ctx = rig_machine(run->cart);
    // rig_machine leaves the machine at the post-boot hand-over with cartridge RAM enabled and
    // bank 1 selected; power-on has neither, and the game's reset does both itself.
    gb_write8(run->ctx, 0x2100, 0x01);
    gb_write8(run->ctx, 0x0000, 0x00);
    run->ctx->pc = 0x0100;
    whole_cart_saves(run->ctx->eram);
    char message[256] = "";
    gb_diff_parse_input_script(script, &run->script, message);
    run->ctx->joypad = run->joypad;
    run->frames = 0;
    run->states.clear();
}

void whole_run_begin_monochrome(WholeRun* run)
{
    run->cart.rom = whole_cart_rom();
    rig_destroy(rig_machine(run->cart)); // the rig's dispatcher and coverage, for every machine
    GBConfig c = {};
    c.model = 0;
    c.serial_enabled = 1;
    run->ctx = gb_context_create(&c);
    gb_context_load_rom(run->ctx, run->cart.rom.data(), run->cart.rom.size());
    gb_boot_start(run->ctx);
    run->ctx->pc = 0x0100;
    run->ctx->joypad = run->joypad;
    run->script = {};
    run->frames = 0;
    run->states.clear();
}

void whole_run_to(WholeRun* run, uint32_t frames)
{
    // A frame with the LCD off ends after a frame's cycles without being completed; the game
    // never keeps the LCD off for long, so a bound of twice the frames is never reached.
    for (uint32_t slices = 0; run->frames < frames && slices < 2 * frames + 16; slices++) {
        run->script.frame = run->frames;
        gb_diff_apply_input_state(&run->script, run->ctx, run->joypad);
        tambro_run_frame(run->ctx);
        if (run->ctx->frame_done) {
            run->frames++;
            run->states.push_back(rig_peek(run->ctx, hFF9B));
        }
    }
}

void whole_run_end(WholeRun* run)
{
    rig_destroy(run->ctx);
    run->ctx = nullptr;
}
