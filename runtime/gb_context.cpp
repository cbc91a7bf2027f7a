// Machine context lifecycle: creation, the post-boot reset, destruction, callbacks and the
// built-in boot.
#include "runtime/gb_context.h"

#include <cstdlib>
#include <cstring>

#include "runtime/devices/audio.h"
#include "runtime/devices/ir.h"
#include "runtime/devices/ppu.h"
#include "runtime/devices/sgb.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_rewind.h"
#include "runtime/gb_trace.h"

// Builds, resets and frees the machine context, and gives it the state a game finds when the boot
// program has ended. Creation starts from a zeroed context, settles the configuration, allocates
// the memory blocks and devices, and ends in a reset, which needs the I/O block to exist. A reset
// either maps the boot ROM and starts at address 0, or loads registers and I/O values directly.
// Destruction writes battery RAM out before freeing it, and also cleans up after a creation that
// failed halfway.
static void set_default_config(GBConfig* config)
{
    memset(config, 0, sizeof *config);
    config->reserved1 = 1;
    config->serial_enabled = 1;
    config->reserved_value = 100;
}

GBContext* gb_context_create(const GBConfig* config)
{
    // Shared by all contexts, so the trace settings are read once per process, at the first
    // creation.
    static bool first = true;
    if (first) {
        first = false;
        gbrt_read_ppu_trace_settings();
    }
    GBContext* ctx = (GBContext*)calloc(1, sizeof(GBContext));
    if (!ctx)
        return nullptr;
    if (config)
        ctx->config = *config;
    else
        set_default_config(&ctx->config);
    if (ctx->config.model != 1)
        ctx->config.cgb_compatibility_mode = 0;
    ctx->compat_palette_choice = -1;
    ctx->wram = (u8*)calloc(1, GB_WRAM_SIZE);
    ctx->vram = (u8*)calloc(1, GB_VRAM_SIZE);
    ctx->oam = (u8*)calloc(1, GB_OAM_SIZE);
    ctx->hram = (u8*)calloc(1, GB_HRAM_SIZE);
    ctx->io = (u8*)calloc(1, GB_IO_SIZE);
    // One test covers all five blocks: calloc left the pointers zeroed and free accepts null, so a
    // partial set can be released. The PPU below is not part of it; a context without one is still
    // returned, and later uses test the pointer.
    if (!ctx->wram || !ctx->vram || !ctx->oam || !ctx->hram || !ctx->io) {
        gb_context_destroy(ctx);
        return nullptr;
    }
    ctx->ppu = (GBPpu*)calloc(1, sizeof(GBPpu));
    if (ctx->ppu)
        ppu_init(ctx->ppu);
    ctx->apu = gb_audio_create();
    ctx->sgb = gb_sgb_create();
    ctx->ir = gb_ir_create();
    audio_stats_init();
    gb_context_reset(ctx, true);
    gbrt_open_context_traces(ctx);
    return ctx;
}

void gb_context_destroy(GBContext* ctx)
{
    if (!ctx)
        return;
    gb_rewind_destroy(ctx);
    // Must come before the frees below, while the cartridge RAM still exists. After a failed
    // creation eram is null, so nothing is saved.
    if (ctx->eram && ctx->eram_size && ctx->callbacks.save_battery_ram)
        gb_context_save_ram(ctx);
    if (ctx->entry_trace_file)
        fclose(ctx->entry_trace_file);
    if (ctx->ppu_trace_file)
        fclose(ctx->ppu_trace_file);
    free(ctx->wram);
    free(ctx->vram);
    free(ctx->oam);
    free(ctx->hram);
    free(ctx->io);
    free(ctx->eram);
    free(ctx->ppu);
    gb_audio_destroy(ctx->apu);
    gb_sgb_destroy(ctx->sgb);
    gb_ir_destroy(ctx->ir);
    // The context owns both ROM images, so they must come from the malloc family.
    free(ctx->rom);
    free(ctx->boot_rom);
    free(ctx);
}

// Sum of the title bytes when the licensee is the platform holder; the CGB boot ROM uses it to
// pick a compatibility palette and leaves it in C.
static u8 title_checksum(const GBContext* ctx)
{
    // 0x14B is the highest offset read here, so this one check covers the title bytes too.
    if (!ctx->rom || ctx->rom_size <= 0x14B)
        return 0;
    const u8* r = ctx->rom;
    // 0x33 in the old licensee byte means that the two characters at 0x144 hold the licensee
    // instead.
    bool nintendo = r[0x14B] == 0x01 || (r[0x14B] == 0x33 && r[0x144] == '0' && r[0x145] == '1');
    if (!nintendo)
        return 0;
    // Wraps at 256: 0xF0 plus 0x20 leaves 0x10.
    u8 sum = 0;
    for (int i = 0x134; i <= 0x143; i++)
        sum = (u8)(sum + r[i]);
    return sum;
}

// Filled by position in post_boot_regs, so changing the field order would move values to other
// registers.
struct PostBootRegs {
    u8 a, f, b, c, d, e, h, l;
    u16 div;
};

static PostBootRegs post_boot_regs(const GBContext* ctx)
{
    if (ctx->config.model == 1 && ctx->config.cgb_compatibility_mode == 0)
        return {0x11, 0x80, (u8)(ctx->is_gba ? 0x01 : 0x00), 0x00, 0xFF, 0x56, 0x00, 0x0D, 0x0000};
    if (ctx->config.model == 1 && ctx->config.cgb_compatibility_mode == 1) {
        u8 sum = title_checksum(ctx);
        // These two sums give HL = 0x991A; all others, including the 0 of a title that is not
        // summed, give 0x007C.
        bool special = sum == 0x43 || sum == 0x58;
        return {0x11, 0x80, 0x00, sum, 0x00, 0x08, (u8)(special ? 0x99 : 0x00), (u8)(special ? 0x1A : 0x7C), 0x0000};
    }
    return {0x01, 0xB0, 0x00, 0x13, 0x00, 0xD8, 0x01, 0x4D, 0xABCC};
}

static void set_post_boot_io(GBContext* ctx)
{
    bool cgb = ctx->config.model == 1;
    u8* io = ctx->io;
    io[IO_P1] = 0xCF;
    io[IO_SB] = 0x00;
    io[IO_SC] = cgb ? 0x7F : 0x7E;
    // DIV is the high byte of the 16-bit counter, 0xABCC giving 0xAB, so the reset must set
    // div_counter before calling this.
    io[IO_DIV] = (u8)(ctx->div_counter >> 8);
    io[IO_TAC] = 0xF8;
    io[IO_IF] = 0xE1;
    static const u8 sound[] = {0x80, 0xBF, 0xF3, 0xFF, 0xBF, 0x00, 0x3F, 0x00, 0xFF, 0xBF,
                               0x7F, 0xFF, 0x9F, 0xFF, 0xBF, 0x00, 0xFF, 0x00, 0x00, 0xBF,
                               0x77, 0xF3, 0xF1};
    // The 23 bytes fill 0x10 to 0x26, the sound registers up to NR52.
    memcpy(io + 0x10, sound, sizeof sound);
    io[IO_DMA] = cgb ? 0x00 : 0xFF;
    io[GB_IE_INDEX] = 0x00;
    if (cgb) {
        io[IO_KEY1] = 0x7E;
        io[IO_VBK] = 0xFE;
        memset(io + IO_HDMA1, 0xFF, 5);
        io[IO_RP] = 0x3E;
        io[IO_BCPS] = 0xC0;
        io[IO_OCPS] = 0xC0;
        io[IO_SVBK] = 0xF8;
    }
}

static void reset_statistics(GBContext* ctx)
{
    ctx->last_joypad = 0xFF;
    ctx->fallback_seen = 0;
    ctx->last_fallback_bank = 0;
    ctx->last_fallback_addr = 0;
    ctx->frame_count = 0;
    ctx->frame_fallbacks = 0;
    ctx->total_fallbacks = 0;
    ctx->frame_first_fallback_bank = ctx->frame_last_fallback_bank = 0;
    ctx->frame_first_fallback_addr = ctx->frame_last_fallback_addr = 0;
    ctx->interp_entries = ctx->interp_instructions = ctx->interp_cycles = 0;
    ctx->frame_interp_instructions = ctx->frame_interp_cycles = 0;
    ctx->coverage_gap_seen = ctx->coverage_gap_opcode = ctx->coverage_gap_bank = 0;
    ctx->coverage_gap_addr = 0;
    memset(ctx->hotspots, 0, sizeof ctx->hotspots);
    ctx->lcd_off = 0;
    ctx->lcd_off_start_cycles = ctx->lcd_off_start_frame_cycles = 0;
    ctx->frame_lcd_off_cycles = ctx->frame_lcd_transitions = ctx->frame_lcd_spans = 0;
    ctx->last_lcd_off_span = 0;
    ctx->total_lcd_off_cycles = ctx->total_lcd_transitions = ctx->total_lcd_spans = 0;
}

// Work RAM, video RAM and the configured callbacks are not cleared by this method itself; only the
// I/O block is.
void gb_context_reset(GBContext* ctx, bool skip_bootrom)
{
    if (!ctx)
        return;
    if (ctx->apu)
        gb_audio_reset(ctx->apu);
    if (ctx->config.model != 1)
        ctx->config.cgb_compatibility_mode = 0;
    memset(&ctx->hdma, 0, sizeof ctx->hdma);
    memset(&ctx->dma, 0, sizeof ctx->dma);
    ctx->serial_cycles_remaining = -1;
    memset(&ctx->serial_transfer, 0, sizeof ctx->serial_transfer);
    ctx->ime = ctx->ime_pending = ctx->halted = ctx->stopped = 0;
    ctx->stop_mode_active = ctx->halt_bug = ctx->single_step = ctx->cgb_double_speed = 0;
    reset_statistics(ctx);
    memset(&ctx->rtc, 0, sizeof ctx->rtc);
    // Has to follow the memset, which would clear it again.
    ctx->rtc.active = 1;
    ctx->ram_enabled = ctx->mbc_mode = ctx->rom_bank_upper = ctx->rtc_mode = ctx->rtc_reg = 0;
    ctx->rom_bank = 1;
    ctx->ram_bank = 0;
    // Called once the bank and enable fields above hold their reset values, so no mapping is made
    // from the old ones.
    gb_map_cart_ram(ctx);
    ctx->carried_slack = 0;
    ctx->lcd_quiet_known = 0;
    ctx->wram_bank = 1;
    ctx->vram_bank = 0;
    memset(ctx->io, 0, GB_IO_SIZE);

    bool boot = false;
    // A boot ROM that was asked for but is not loaded is no failure: the reset takes the post-boot
    // path below.
    if (!skip_bootrom) {
        if (ctx->boot_rom && ctx->boot_rom_size) {
            boot = true;
        } else {
            fprintf(stderr, "[GB] reset(skip_bootrom=false) with no boot ROM loaded; using HLE post-boot state\n");
        }
    }
    if (boot) {
        ctx->boot_rom_mapped = 1;
        ctx->a = ctx->f = ctx->b = ctx->c = ctx->d = ctx->e = ctx->h = ctx->l = 0;
        ctx->sp = ctx->pc = 0;
        ctx->f_z = ctx->f_n = ctx->f_h = ctx->f_c = 0;
        ctx->div_counter = 8;
    } else {
        ctx->boot_rom_mapped = 0;
        ctx->sp = 0xFFFE;
        ctx->pc = 0x0100;
        PostBootRegs r = post_boot_regs(ctx);
        ctx->a = r.a;
        ctx->f = r.f;
        ctx->b = r.b;
        ctx->c = r.c;
        ctx->d = r.d;
        ctx->e = r.e;
        ctx->h = r.h;
        ctx->l = r.l;
        ctx->div_counter = r.div;
        // The separate flags must agree with F. Every F value in post_boot_regs has bit 7 set and
        // bit 6 clear, hence the constants; 0xB0 gives half-carry and carry 1, 0x80 gives both 0.
        ctx->f_z = 1;
        ctx->f_n = 0;
        ctx->f_h = (r.f >> 5) & 1;
        ctx->f_c = (r.f >> 4) & 1;
        set_post_boot_io(ctx);
    }
    if (ctx->ppu)
        ppu_reset(ctx->ppu, ctx);
}

void gb_set_platform_callbacks(GBContext* ctx, const GBPlatformCallbacks* callbacks)
{
    if (!ctx || !callbacks)
        return;
    // Read before the callbacks are replaced. Saved data is loaded only when a loader first
    // appears, so swapping one loader for another does not load over RAM in use.
    bool had_loader = ctx->callbacks.load_battery_ram != nullptr;
    gb_audio_catch_up(ctx);
    ctx->callbacks = *callbacks;
    if (!had_loader && ctx->callbacks.load_battery_ram) {
        gb_context_try_load_battery_ram(ctx);
        gb_context_try_load_rtc(ctx);
    }
}

u32* gb_get_framebuffer(GBContext* ctx)
{
    return ctx && ctx->ppu ? ppu_get_framebuffer(ctx->ppu) : nullptr;
}

const char* gb_boot_implementation(void) { return "HLE"; }

// Resets with the boot ROM skipped even if one is loaded, so the logged pc is 0100.
bool gb_boot_start(GBContext* ctx)
{
    if (!ctx || !ctx->rom)
        return false;
    gb_context_reset(ctx, true);
    fprintf(stderr, "[BOOT] implementation=%s model=%s pc=%04X\n", gb_boot_implementation(),
            ctx->config.model == 1 ? "CGB" : "DMG", ctx->pc);
    return true;
}

bool gb_boot_dispatch(GBContext* ctx, u16 pc)
{
    if (!ctx->boot_rom_mapped)
        return false;
    // The 2304-byte (0x900) image also covers 0x0200-0x08FF. The gap at 0x0100-0x01FF belongs to
    // the cartridge header, so false is returned there even while the boot ROM is mapped.
    bool in_boot = pc < 0x0100 || (ctx->boot_rom_size == 2304 && pc >= 0x0200 && pc <= 0x08FF);
    if (!in_boot)
        return false;
    gb_interpret(ctx, pc);
    return true;
}
