// The memory bus: address decoding, bank controllers, LCD-mode blocking, the OAM DMA bus lock
// and the side effects of I/O register writes.
#include "runtime/gb_bus.h"

#include "runtime/devices/audio.h"
#include "runtime/devices/ir.h"
#include "runtime/devices/ppu.h"
#include "runtime/devices/sgb.h"
#include "runtime/gb_dma.h"
#include "runtime/gb_tick_inline.h"
#include "runtime/gb_trace.h"

// The joypad lines are active low: a 0 bit is a pressed button, so 0xFF in both bytes means that
// nothing is held.
u8 g_joypad_dpad = 0xFF;
u8 g_joypad_buttons = 0xFF;

// Called before the read takes place, with the address alone; it cannot change the result itself.
void (*gb_custom_read_tap)(GBContext* ctx, u16 address) = nullptr;
// Receives the byte that was read and returns the one the program gets. It covers banked ROM, work
// RAM, HRAM and plain cartridge RAM; the fixed ROM area, VRAM, OAM, the clock registers and the
// I/O registers do not pass through it.
u8 (*gb_custom_read_override)(GBContext* ctx, u16 address, u8 value) = nullptr;
// Called before the byte is stored, so memory still holds the old value at that moment.
void (*gb_custom_write_tap)(GBContext* ctx, u16 address, u8 value) = nullptr;

// Gates the work RAM tap: while it is 0, writes skip the call altogether.
int g_gbws_active = 0;
int g_gbws_oam_sidecar = 0;
// One entry per sprite, 40 in all, filled by write_dma from the X bytes of the source page while
// the sidecar flag is set.
u16 g_gbws_oam_x16[40];

// Starts with every hook null, so each call site tests its pointer first.
GBExtendedViewHooks g_gbws_hooks = {};

// Callers test g_gbws_active and have already stored the byte. A write through the echo area
// arrives here with its work RAM address, 0xE010 as 0xC010.
static void wram_write_tap(GBContext* ctx, u16 address, u8 value)
{
    if (g_gbws_hooks.wram_write_tap)
        g_gbws_hooks.wram_write_tap(ctx, address, value);
}

// Mode 0 is HBlank, 1 VBlank, 2 the OAM scan and 3 drawing. The bits are current only after
// catch_up, so callers that decide on them sync first.
static inline u8 stat_mode(const GBContext* ctx) { return ctx->io[IO_STAT] & 3; }

// The part of a catch-up that completes a step, apart from the common test.
static __attribute__((noinline)) void run_lcd_steps(GBContext* ctx, GBPpu* ppu)
{
    // Compares the interrupt requests before and after the steps. A step that raised a new one
    // must make the tick code look again, or the interrupt would be noticed late.
    const u8 requests = ctx->io[IO_IF];
    ppu_run_due_steps(ppu, ctx);
    if (ctx->io[IO_IF] != requests)
        ctx->tick_look_again = 1;
}

// Ends a transfer that no partner answers: SB reads 0xFF and bit 7 of SC drops. The counter is
// then parked at -1, and catch_up calls this for positive counts alone, so the end happens once.
// With 10 cycles left and d = 12 the count reaches -2 and is set to -1.
static __attribute__((noinline)) void count_serial_down(GBContext* ctx, u32 d)
{
    ctx->serial_cycles_remaining -= (i32)d;
    if (ctx->serial_cycles_remaining <= 0) {
        ctx->serial_cycles_remaining = -1;
        ctx->io[IO_SB] = 0xFF;
        ctx->io[IO_SC] &= 0x7F;
    }
}

// gb_sync, inline in the bus's own accesses (most of them catch up by a few cycles that complete
// no step, which requests nothing).
static inline __attribute__((always_inline)) void catch_up(GBContext* ctx)
{
    // The unsigned difference stays right when the cycle counter wraps: from 0xFFFFFFFC to
    // 0x00000004 gives 8.
    const u32 d = ctx->cycles - ctx->last_sync_cycles;
    if (d == 0)
        return;
    // Stored before the LCD controller runs, so that a sync made from inside its steps finds a
    // difference of 0 and does not count the same cycles twice.
    ctx->last_sync_cycles = ctx->cycles;
    if (GBPpu* ppu = ctx->ppu) {
        // The quiet path accounts for the cycles and returns false when a step falls due; the
        // steps themselves then run out of line.
        if (__builtin_expect(!ppu_catch_up_quietly(ppu, d), 0))
            run_lcd_steps(ctx, ppu);
        if (__builtin_expect(gb_custom_snapshot != nullptr, 0))
            ctx->tick_look_again = 1;
    }
    // Outside the LCD block, so the serial countdown goes on even without an LCD controller.
    if (__builtin_expect(ctx->serial_cycles_remaining > 0, 0))
        count_serial_down(ctx, d);
}

void gb_sync(GBContext* ctx) { catch_up(ctx); }

static inline u8 read_override(GBContext* ctx, u16 address, u8 value)
{
    return gb_custom_read_override ? gb_custom_read_override(ctx, address, value) : value;
}

// These four tests work on the cartridge type byte of the ROM header; each controller has a small
// range there for its variants with RAM, battery or clock.
static inline bool is_mbc1(u8 t) { return t >= 0x01 && t <= 0x03; }
static inline bool is_mbc2(u8 t) { return t == 0x05 || t == 0x06; }
static inline bool is_mbc3(u8 t) { return t >= 0x0F && t <= 0x13; }
static inline bool is_mbc5(u8 t) { return t >= 0x19 && t <= 0x1E; }
static const u8 CAMERA = 0xFC;

// The byte of cartridge RAM that an access reaches while the RAM is enabled and mapped as RAM
// through a controller without a RAM of its own layout (not the clock registers, the camera's or
// MBC2's RAM), where a read or write only touches the byte; null otherwise (the full path
// decides then, out-of-range offsets included). The game keeps most of its variables there.
static inline bool cart_ram_mapped_plainly(const GBContext* ctx)
{
    // The camera is left out because its banks from 0x10 up are not RAM, MBC2 because its RAM is
    // 512 half-bytes mirrored through the window.
    const u8 t = ctx->mbc_type;
    return ctx->ram_enabled && !ctx->rtc_mode && t != CAMERA && !is_mbc2(t) && ctx->eram;
}

static inline u8* plain_cart_ram_byte(GBContext* ctx, u16 address)
{
    if (!cart_ram_mapped_plainly(ctx))
        return nullptr;
    // Bank 2 at address 0xA123 gives 0x4000 + 0x123 = 0x4123. An offset past the end of the RAM
    // gives null, and the caller falls back to the full path.
    const u64 off = (u64)ctx->ram_bank * 0x2000 + (address - 0xA000);
    return off < ctx->eram_size ? ctx->eram + off : nullptr;
}

// Keeps a direct pointer to the mapped 8 KiB bank for accesses that bypass this file's decoding.
// It is null unless the entire bank lies inside the RAM: with 2 KiB of RAM, 0x2000 exceeds 0x800
// and accesses go byte by byte. Run it again after any change to the RAM enable, RAM bank, clock
// mode or RAM pointer, or the window points at the wrong bank.
void gb_map_cart_ram(GBContext* ctx)
{
    const u64 start = (u64)ctx->ram_bank * 0x2000;
    const bool whole = cart_ram_mapped_plainly(ctx) && start + 0x2000 <= ctx->eram_size;
    ctx->cart_ram_window = whole ? ctx->eram + start : nullptr;
}

static u8 read_cart_ram(GBContext* ctx, u16 address)
{
    // The camera's reads do not depend on the RAM enable, and its register banks read as 0.
    if (ctx->mbc_type == CAMERA) {
        if (ctx->ram_bank >= 0x10)
            return 0x00;
    } else if (!ctx->ram_enabled) {
        return 0xFF;
    }
    // While a clock register is selected it fills the whole window, whatever the address. Reads
    // give the latched copies, so the time does not move between reading seconds and hours.
    if (ctx->rtc_mode) {
        switch (ctx->rtc_reg) {
        case 8: return ctx->rtc.latched_s;
        case 9: return ctx->rtc.latched_m;
        case 10: return ctx->rtc.latched_h;
        case 11: return ctx->rtc.latched_dl;
        case 12: return ctx->rtc.latched_dh;
        default: return 0xFF;
        }
    }
    // Nine address bits reach the 512 cells, so 0xA200 reads the same cell as 0xA000. The upper
    // four bits do not exist and read as 1.
    if (is_mbc2(ctx->mbc_type))
        return ctx->eram ? (u8)(ctx->eram[address & 0x1FF] | 0xF0) : 0xFF;
    u64 off = (u64)ctx->ram_bank * 0x2000 + (address - 0xA000);
    if (!ctx->eram || off >= ctx->eram_size)
        return 0xFF;
    return read_override(ctx, address, ctx->eram[off]);
}

// The plain button lines come first; the Super Game Boy unit then gets the chance to change them,
// for example to report a controller number.
static u8 read_joyp(GBContext* ctx) { return gb_sgb_modify_joyp_read(ctx, gb_joyp_lines(ctx)); }

// LY and STAT read back their previous value for a few cycles after they change.
static inline __attribute__((always_inline)) u8 lcd_register(GBContext* ctx, u16 address)
{
    // Must come first: the change times and values compared below are brought up to date by it.
    catch_up(ctx);
    GBPpu* ppu = ctx->ppu;
    if (!ppu)
        return 0xFF;
    // With LY changed at cycle 1000 and a window of 4, a read at 1002 gives 2, still positive, and
    // returns the old line; at 1004 the result is 0 and the new line shows. The signed cast keeps
    // this right across a wrap of the counter.
    const u32 window = ctx->cgb_double_speed ? 2 : 4;
    if (address == 0xFF41)
        return (u8)(((i32)(ppu->stat_changed_at + window - ctx->cycles) > 0 ? ppu->stat_prev : ppu->stat) | 0x80);
    if (address == 0xFF44)
        return (i32)(ppu->ly_changed_at + window - ctx->cycles) > 0 ? ppu->ly_prev : ppu->ly;
    return ppu_read_register(ppu, address);
}

// Out of line, so that the common reads before it need no frame of their own.
static __attribute__((noinline)) u8 read_lcd_register(GBContext* ctx, u16 address) { return lcd_register(ctx, address); }

static u8 read_io(GBContext* ctx, u16 address)
{
    u8 reg = (u8)address;
    u8* io = ctx->io;
    // Two different questions: cgb_hw asks which console is configured, cgb whether colour mode is
    // in effect. Some registers exist on the colour console even when the other test fails, so the
    // two must not be merged.
    bool cgb_hw = ctx->config.model == 1;
    bool cgb = gb_cgb_mode(ctx);
    if (reg >= 0x10 && reg <= 0x3F)
        return gb_audio_read(ctx, address);
    if (reg >= 0x40 && reg <= 0x4B)
        return read_lcd_register(ctx, address);
    switch (reg) {
    case 0x00: return read_joyp(ctx);
    case 0x01: return io[IO_SB];
    // Here and below, the OR sets the bits that the hardware leaves unconnected, which read as 1.
    case 0x02: return (u8)(io[IO_SC] | 0x7E);
    // DIV is the upper byte of the running 16-bit counter, 0x1234 reading as 0x12; the copy in io
    // is not used.
    case 0x04: return (u8)(ctx->div_counter >> 8);
    case 0x05: case 0x06: return io[reg];
    case 0x07: return (u8)(io[IO_TAC] | 0xF8);
    case 0x0F: return (u8)(io[IO_IF] | 0xE0);
    case 0x4D:
        if (!cgb)
            return 0xFF;
        // Bit 7 tells the current speed and bit 0 a requested switch: 0x7E at normal speed with
        // none requested, 0xFE at double speed.
        return (u8)(0x7E | (ctx->cgb_double_speed ? 0x80 : 0) | (io[IO_KEY1] & 1));
    case 0x4F: return cgb ? (u8)(ctx->vram_bank | 0xFE) : 0xFF;
    case 0x51: case 0x52: case 0x53: case 0x54: return cgb ? io[reg] : 0xFF;
    case 0x55: return cgb ? gb_hdma_status_read(ctx) : 0xFF;
    case 0x56:
        if (!cgb)
            return 0xFF;
        return ctx->ir ? gb_ir_read_rp(ctx->ir) : 0x3E;
    case 0x68: case 0x69: case 0x6A: case 0x6B:
        if (!cgb_hw)
            return 0xFF;
        catch_up(ctx);
        return ctx->ppu ? ppu_read_register(ctx->ppu, address) : 0xFF;
    case 0x6C: return (cgb && ctx->ppu) ? (u8)(ctx->ppu->opri | 0xFE) : 0xFF;
    // Needs no OR here because the write has already stored the value with its upper bits set.
    case 0x70: return cgb ? io[IO_SVBK] : 0xFF;
    case 0x72: case 0x73: return cgb_hw ? io[reg] : 0xFF;
    case 0x74: return cgb ? io[reg] : 0xFF;
    case 0x75: return cgb_hw ? (u8)(io[reg] | 0x8F) : 0xFF;
    case 0x76: return (cgb_hw && ctx->apu) ? gb_audio_read_pcm12(ctx->apu) : 0xFF;
    case 0x77: return (cgb_hw && ctx->apu) ? gb_audio_read_pcm34(ctx->apu) : 0xFF;
    default: return 0xFF;
    }
}

// Everything but the common areas: VRAM, cartridge RAM, echo, OAM and the registers.
static u8 read_other(GBContext* ctx, u16 address)
{
    // The tests run upwards and each relies on the ones before it. ROM, work RAM and HRAM have
    // been handled by read_untapped, so the first range starts at 0x8000.
    if (address < 0xA000) {
        catch_up(ctx);
        // Video RAM is out of reach while the controller draws. Without the catch-up above, the
        // mode tested would be that of the last sync.
        if (stat_mode(ctx) == 3)
            return 0xFF;
        return ctx->vram[ctx->vram_bank * 0x2000 + (address - 0x8000)];
    }
    if (address < 0xC000)
        return read_cart_ram(ctx, address);
    // Going back through gb_read8 makes the override see the work RAM address. A read tap is
    // called a second time for the same read, first with 0xE000 and then with 0xC000.
    if (address < 0xFE00)
        return gb_read8(ctx, (u16)(address - 0x2000)); // echo of work RAM
    if (address < 0xFEA0) {
        catch_up(ctx);
        // Bit 1 is set in modes 2 and 3, the two in which the controller uses OAM itself.
        if (ctx->io[IO_STAT] & 2)
            return 0xFF;
        return ctx->oam[address - 0xFE00];
    }
    if (address < 0xFF00)
        return 0xFF;
    if (address < 0xFF80)
        return read_io(ctx, address);
    // Just 0xFFFF is left at this point.
    return ctx->io[GB_IE_INDEX];
}

static u8 read_boot_or_low_rom(GBContext* ctx, u16 address)
{
    if (ctx->boot_rom_mapped && ctx->boot_rom) {
        if (address < 0x0100)
            return ctx->boot_rom[address];
        // A boot ROM of more than 256 bytes continues at 0x0200. The gap from 0x0100 to 0x01FF
        // shows the cartridge, whose header lies there.
        if (ctx->boot_rom_size > 256 && address >= 0x0200 && address < ctx->boot_rom_size)
            return ctx->boot_rom[address];
    }
    u64 off = address;
    // In mode 1 the upper bank bits move the low area too, in steps of 32 banks: an upper value of
    // 1 puts bank 0x20, offset 0x80000, at address 0.
    if (ctx->mbc_mode == 1 && is_mbc1(ctx->mbc_type))
        off += (u64)ctx->rom_bank_upper * 0x80000;
    return off < ctx->rom_size ? ctx->rom[off] : 0xFF;
}

static inline __attribute__((always_inline)) u8 read_untapped(GBContext* ctx, u16 address)
{
    // During OAM DMA everything below 0xFF00 reads 0xFF; HRAM and the registers stay reachable,
    // which is why code that waits for the DMA runs from HRAM.
    if (__builtin_expect(ctx->dma.active, 0) && address < 0xFF00)
        return 0xFF;
    if (address >= 0xA000 && address < 0xC000) { // the game's variables, many reads every frame
        if (const u8* byte = plain_cart_ram_byte(ctx, address))
            return read_override(ctx, address, *byte);
        return read_cart_ram(ctx, address);
    }
    if (address < 0x4000) {
        // One test covers both rare cases. A nonzero mode on another controller also goes there
        // and gets the ordinary byte.
        if (__builtin_expect(ctx->boot_rom_mapped | ctx->mbc_mode, 0))
            return read_boot_or_low_rom(ctx, address);
        return address < ctx->rom_size ? ctx->rom[address] : 0xFF;
    }
    if (address < 0x8000) {
        // Bank 5 at address 0x4010 gives 0x14000 + 0x10 = 0x14010. Computed in 64 bits and checked
        // against the size, so a bank beyond the ROM reads 0xFF.
        u64 off = (u64)ctx->rom_bank * 0x4000 + (address - 0x4000);
        return read_override(ctx, address, off < ctx->rom_size ? ctx->rom[off] : 0xFF);
    }
    if (address >= 0xC000 && address < 0xE000) {
        u8 v = address < 0xD000 ? ctx->wram[address - 0xC000]
                                : ctx->wram[ctx->wram_bank * 0x1000 + (address - 0xD000)];
        return read_override(ctx, address, v);
    }
    if (address >= 0xFF80 && address < 0xFFFF)
        return read_override(ctx, address, ctx->hram[address - 0xFF80]);
    // The cast to u16 turns the range into one comparison: 0xFF44 gives 4, while 0xFF3F wraps to
    // 0xFFFF and fails.
    if ((u16)(address - 0xFF40) < 0x0C) // the game's waits on STAT and LY, without the rest of the decoding
        return read_lcd_register(ctx, address);
    return read_other(ctx, address);
}

// The tap apart, so that the common read needs no frame of its own.
static __attribute__((noinline)) u8 read_tapped(GBContext* ctx, u16 address)
{
    gb_custom_read_tap(ctx, address);
    // The tap may have changed state that the tick code has already judged.
    ctx->tick_look_again = 1;
    return read_untapped(ctx, address);
}

u8 gb_read8(GBContext* ctx, u16 address)
{
    if (__builtin_expect(gb_custom_read_tap != nullptr, 0))
        return read_tapped(ctx, address);
    return read_untapped(ctx, address);
}

// Adds the pending cycles before reading, so the register shows its value at the moment of the
// access. It skips the DMA test, which is right for addresses from 0xFF40 to 0xFF4B alone, the
// ones lcd_register serves.
u8 gb_read_lcd_register_after(GBContext* ctx, u32 batch, u16 address)
{
    gb_tick_add_batch(ctx, batch);
    if (__builtin_expect(gb_custom_read_tap != nullptr, 0))
        return read_tapped(ctx, address);
    return lcd_register(ctx, address);
}

// Two full bus reads, low byte first, each with its own taps and side effects. The second address
// wraps from 0xFFFF to 0x0000.
u16 gb_read16(GBContext* ctx, u16 address)
{
    u8 lo = gb_read8(ctx, address);
    u8 hi = gb_read8(ctx, (u16)(address + 1));
    return (u16)(hi << 8 | lo);
}

void gb_write16(GBContext* ctx, u16 address, u16 value)
{
    gb_write8(ctx, address, (u8)value);
    gb_write8(ctx, (u16)(address + 1), (u8)(value >> 8));
}

// Bank 0 in the switchable area selects bank 1 on the controllers that use this.
static inline u16 at_least_1(u16 v) { return v <= 1 ? 1 : v; }

static void write_mbc1(GBContext* ctx, u16 address, u8 value)
{
    // The top three address bits pick one of four register areas of 0x2000 bytes each.
    switch (address >> 13) {
    case 0: ctx->ram_enabled = (value & 0x0F) == 0x0A; break;
    case 1: ctx->rom_bank = (u16)((ctx->rom_bank & 0x60) | at_least_1(value & 0x1F)); break;
    case 2:
        // Kept apart from the banks because its meaning depends on the mode. In mode 0 it supplies
        // bits 5 and 6 of the ROM bank, so 2 with low bits 5 gives bank 0x45; in mode 1 it selects
        // the RAM bank.
        ctx->rom_bank_upper = value & 3;
        if (ctx->mbc_mode == 0)
            ctx->rom_bank = (u16)((ctx->rom_bank & 0x1F) | (value & 3) << 5);
        else
            ctx->ram_bank = value & 3;
        break;
    default:
        ctx->mbc_mode = value & 1;
        // A change of mode applies the stored upper bits at once: back to RAM bank 0 and the full
        // ROM bank, or on to the RAM bank.
        if (ctx->mbc_mode == 0) {
            ctx->ram_bank = 0;
            ctx->rom_bank = (u16)((ctx->rom_bank & 0x1F) | ctx->rom_bank_upper << 5);
        } else {
            ctx->ram_bank = ctx->rom_bank_upper;
        }
        break;
    }
    // Looks at the low five bits alone, as the controller does, so bank 0x20 becomes 0x21 and 0x40
    // becomes 0x41.
    if ((ctx->rom_bank & 0x1F) == 0)
        ctx->rom_bank = (u16)((ctx->rom_bank & 0x60) + 1);
}

static void write_mbc3(GBContext* ctx, u16 address, u8 value)
{
    switch (address >> 13) {
    case 0: ctx->ram_enabled = (value & 0x0F) == 0x0A; break;
    case 1: ctx->rom_bank = at_least_1(value & 0x7F); break;
    case 2:
        // Values 0 to 3 map RAM and 8 to 12 a clock register; others leave the present mapping
        // alone.
        if (value <= 3) {
            ctx->rtc_mode = 0;
            ctx->ram_bank = value;
        } else if (value >= 8 && value <= 12) {
            ctx->rtc_mode = 1;
            ctx->rtc_reg = value;
        }
        break;
    default: {
        GBRtc* r = &ctx->rtc;
        // Writing 0 and then 1 copies the five clock registers together, so a program reads one
        // consistent moment while the clock runs on.
        if (r->latch_state == 0 && value == 0) {
            r->latch_state = 1;
        } else {
            bool latch = value == 1 && r->latch_state == 1;
            r->latch_state = 0;
            if (latch) {
                r->latched_s = r->s;
                r->latched_m = r->m;
                r->latched_h = r->h;
                r->latched_dl = r->dl;
                r->latched_dh = r->dh;
            }
        }
        break;
    }
    }
}

// The ROM bank has nine bits in two registers: 0x05 in the lower and 1 in the upper give bank
// 0x105. Bank 0 is allowed here and is not turned into 1.
static void write_mbc5(GBContext* ctx, u16 address, u8 value)
{
    if (address < 0x2000)
        ctx->ram_enabled = (value & 0x0F) == 0x0A;
    else if (address < 0x3000)
        ctx->rom_bank = (u16)((ctx->rom_bank & 0x100) | value);
    else if (address < 0x4000)
        ctx->rom_bank = (u16)((ctx->rom_bank & 0xFF) | (value & 1) << 8);
    else if (address < 0x6000)
        ctx->ram_bank = value & 0x0F;
}

static void write_controller_register(GBContext* ctx, u16 address, u8 value)
{
    u8 t = ctx->mbc_type;
    if (is_mbc1(t)) {
        write_mbc1(ctx, address, value);
    } else if (is_mbc2(t)) {
        // MBC2 has a single register area, where address bit 8 decides: set for the ROM bank,
        // clear for the RAM enable.
        if (address < 0x4000) {
            if (address & 0x100)
                ctx->rom_bank = at_least_1(value & 0x0F);
            else
                ctx->ram_enabled = (value & 0x0F) == 0x0A;
        }
    } else if (is_mbc3(t)) {
        write_mbc3(ctx, address, value);
    } else if (is_mbc5(t)) {
        write_mbc5(ctx, address, value);
    } else if (t == CAMERA) {
        if (address < 0x2000)
            ctx->ram_enabled = (value & 0x0F) == 0x0A;
        else if (address < 0x4000)
            ctx->rom_bank = at_least_1(value & 0x3F);
        else if (address < 0x6000)
            ctx->ram_bank = value & 0x1F;
    } else if (address >= 0x2000 && address < 0x4000) {
        // Any remaining type byte gets a simple five-bit bank register.
        ctx->rom_bank = at_least_1(value & 0x1F);
    }
}

static __attribute__((noinline)) void write_bank_controller(GBContext* ctx, u16 address, u8 value)
{
    // The register changes first, since the window is computed from the new enable, bank and clock
    // mode.
    write_controller_register(ctx, address, value);
    // 0x2000-0x3FFF selects a ROM bank on every controller (MBC2's RAM is never mapped plainly).
    if (address < 0x2000 || address >= 0x4000)
        gb_map_cart_ram(ctx);
}

// Leaves the cartridge RAM window as it is, so it suits addresses from 0x2000 to 0x3FFF. Used for
// another register, it would leave a stale pointer behind.
void gb_write_rom_bank_select(GBContext* ctx, u16 address, u8 value) { write_controller_register(ctx, address, value); }

// Writes go to the running clock, not to the latched copies, so a program sees them after its next
// latch. Out-of-range values wrap: 61 seconds become 1. Bit 6 of the last register halts the
// clock.
static void write_rtc_register(GBContext* ctx, u8 value)
{
    GBRtc* r = &ctx->rtc;
    ctx->tick_look_again = 1;
    switch (ctx->rtc_reg) {
    case 8: r->s = value % 60; break;
    case 9: r->m = value % 60; break;
    case 10: r->h = value % 24; break;
    case 11: r->dl = value; break;
    case 12:
        r->dh = value;
        r->active = (value & 0x40) ? 0 : 1;
        break;
    default: break;
    }
}

static void write_cart_ram(GBContext* ctx, u16 address, u8 value)
{
    if (ctx->mbc_type == CAMERA) {
        if (ctx->ram_bank >= 0x10) {
            // A capture fills the image area with a ramp.
            if (address == 0xA000 && (value & 1) && ctx->eram && ctx->eram_size >= 0x2000)
                for (u64 off = 0x0100; off < 0x1200 && off < ctx->eram_size; off++)
                    ctx->eram[off] = (u8)(off - 0x0100);
            return;
        }
    } else if (!ctx->ram_enabled) {
        return;
    }
    if (ctx->rtc_mode) {
        write_rtc_register(ctx, value);
        return;
    }
    if (is_mbc2(ctx->mbc_type)) {
        if (ctx->eram) {
            // Stores four bits; the read path supplies the upper ones.
            ctx->eram[address & 0x1FF] = value & 0x0F;
            ctx->eram_dirty = 1;
        }
        return;
    }
    // An offset beyond the RAM is dropped without marking the RAM dirty.
    u64 off = (u64)ctx->ram_bank * 0x2000 + (address - 0xA000);
    if (ctx->eram && off < ctx->eram_size) {
        ctx->eram[off] = value;
        ctx->eram_dirty = 1;
    }
}

static void write_sc(GBContext* ctx, u8 value)
{
    bool cgb_hw = ctx->config.model == 1;
    ctx->io[IO_SC] = (u8)(value | 0x7C | (cgb_hw ? 0 : 0x02));
    GBSerialTransfer* s = &ctx->serial_transfer;
    // Any write to SC cancels the transfer under way before it may start another.
    s->active = s->fast_clock = 0;
    s->cycles_remaining = 0;
    s->deferred = s->slave_armed = 0;
    if (!(value & 0x80) || ctx->config.serial_enabled != 1)
        return;
    gbrt_serial_log_byte(ctx->io[IO_SB]);
    // With the internal clock, eight bits take 512 cycles each, 4096 in all, or 16 each and 128 in
    // fast mode. Otherwise the partner supplies the clock, so the outgoing byte is held ready with
    // no countdown.
    if (value & 1) {
        s->active = 1;
        s->fast_clock = gb_cgb_mode(ctx) && (ctx->io[IO_SC] & 2);
        s->cycles_remaining = s->fast_clock ? 128 : 4096;
    } else {
        s->slave_armed = 1;
        s->slave_outgoing = ctx->io[IO_SB];
    }
}

static void write_div(GBContext* ctx)
{
    // The divider bit that drives the timer for each clock select. Bit 9 falls every 1024 cycles,
    // bit 3 every 16, bit 5 every 64 and bit 7 every 256.
    static const u16 TAC_BITS[4] = {0x0200, 0x0008, 0x0020, 0x0080};
    // Saved before the reset, because both the sound unit and the timer react to bits that fall
    // from 1 to 0. The written value plays no part.
    u16 prev = ctx->div_counter;
    ctx->div_counter = 0;
    ctx->io[IO_DIV] = 0;
    if (ctx->apu)
        gb_audio_div_reset(ctx->apu, prev, ctx->cgb_double_speed != 0);
    u8 tac = ctx->io[IO_TAC];
    // Clearing a set bit is a falling edge like any other, so an enabled timer ticks early: with
    // TAC 5 and a counter of 0x0008, TIMA goes up by one. At 0xFF it reloads from TMA and requests
    // the timer interrupt.
    if ((tac & 4) && (prev & TAC_BITS[tac & 3])) {
        if (ctx->io[IO_TIMA] == 0xFF) {
            ctx->io[IO_TIMA] = ctx->io[IO_TMA];
            ctx->io[IO_IF] |= 0x04;
        } else {
            ctx->io[IO_TIMA]++;
        }
    }
}

static void write_dma(GBContext* ctx, u8 value)
{
    // Lines already due must be processed with the sprites as they were before the copy.
    catch_up(ctx);
    if (ctx->ppu)
        ctx->ppu->dma = value;
    ctx->io[IO_DMA] = value;
    gbrt_log_dma_start(ctx, value);
    gb_oam_dma_start(ctx, value);
    // The match hook answers 0 for a page it recognises. Byte 1 of each four-byte entry is X, so
    // page 0xC1 is read at 0xC101, 0xC105 and so on; the largest offset, 157, cannot carry into
    // the page.
    if (g_gbws_oam_sidecar && g_gbws_hooks.dma_match && g_gbws_hooks.dma_match(value) == 0)
        for (int i = 0; i < 40; i++)
            g_gbws_oam_x16[i] = gb_direct_read_dma_source(ctx, (u16)(value << 8 | (i * 4 + 1)));
}

static void write_io(GBContext* ctx, u16 address, u8 value)
{
    u8 reg = (u8)address;
    u8* io = ctx->io;
    bool cgb = gb_cgb_mode(ctx);
    // A sound register write runs the channels up to now and keeps the next sample's moment;
    // only the power switch moves it.
    if (reg < 0x10 || reg >= 0x40 || reg == 0x26)
        ctx->tick_look_again = 1;
    if (reg >= 0x10 && reg <= 0x3F) {
        gb_audio_write(ctx, address, value);
        return;
    }
    // The DMA register lies inside the LCD range but starts a bus copy, so it is left to the
    // switch below.
    if (reg >= 0x40 && reg <= 0x4B && reg != 0x46) {
        catch_up(ctx);
        if (ctx->ppu)
            ppu_write_register(ctx->ppu, ctx, address, value);
        return;
    }
    switch (reg) {
    case 0x00:
        gb_joyp_select(ctx, value);
        gb_sgb_on_joyp_write(ctx, value);
        return;
    case 0x02: write_sc(ctx, value); return;
    case 0x04: write_div(ctx); return;
    case 0x46: write_dma(ctx, value); return;
    // Stores the request for a speed switch; the current speed does not change here.
    case 0x4D: if (cgb) io[IO_KEY1] = value & 1; return;
    case 0x4F:
        if (cgb) {
            ctx->vram_bank = value & 1;
            io[IO_VBK] = (u8)(value | 0xFE);
        }
        return;
    case 0x51:
        if (cgb) {
            io[reg] = value;
            ctx->hdma.source = (u16)(value << 8 | (ctx->hdma.source & 0xF0));
        }
        return;
    case 0x52:
        if (cgb) {
            io[reg] = value & 0xF0;
            // The low four bits are dropped, since these copies work in blocks of 16 bytes.
            ctx->hdma.source = (u16)((ctx->hdma.source & 0xFF00) | (value & 0xF0));
        }
        return;
    case 0x53:
        if (cgb) {
            io[reg] = value & 0x1F;
            // The mask keeps the destination inside video RAM: a value of 0xD2 counts as 0x12 and
            // gives 0x9200.
            ctx->hdma.dest = (u16)(0x8000 + ((value & 0x1F) << 8) + (ctx->hdma.dest & 0xF0));
        }
        return;
    case 0x54:
        if (cgb) {
            io[reg] = value & 0xF0;
            ctx->hdma.dest = (u16)(0x8000 + (ctx->hdma.dest & 0x1F00) + (value & 0xF0));
        }
        return;
    case 0x55:
        catch_up(ctx);
        // A general-purpose copy writes VRAM at once: the dots already due on this line must be
        // drawn from the old contents first.
        if (ctx->ppu)
            ppu_draw_due_dots(ctx->ppu, ctx);
        gb_hdma_start(ctx, value);
        return;
    case 0x56:
        if (cgb) {
            io[reg] = (u8)(value | 0x3E);
            if (ctx->ir)
                gb_ir_write_rp(ctx->ir, value);
        }
        return;
    case 0x68: case 0x69: case 0x6A: case 0x6B:
        catch_up(ctx);
        if (ctx->ppu)
            ppu_write_register(ctx->ppu, ctx, address, value);
        return;
    case 0x6C:
        if (cgb) {
            if (ctx->ppu)
                ctx->ppu->opri = value & 1;
            io[reg] = (u8)(value | 0xFE);
        }
        return;
    case 0x70:
        if (cgb) {
            // Bank 0 selects bank 1, because bank 0 is already fixed at 0xC000. A value of 8 has
            // its low three bits clear and so gives 1 too.
            ctx->wram_bank = (u8)((value & 7) ? (value & 7) : 1);
            io[IO_SVBK] = (u8)(ctx->wram_bank | 0xF8);
        }
        return;
    case 0x72: case 0x73:
        if (ctx->config.model == 1)
            io[reg] = value;
        return;
    case 0x74:
        if (cgb)
            io[reg] = value;
        return;
    case 0x75:
        if (ctx->config.model == 1)
            io[reg] = value & 0x70;
        return;
    case 0x76: case 0x77:
        return;
    default:
        io[reg] = value; // raw registers, IF included (all 8 bits kept)
        return;
    }
}

// The LCD controller catches up first: the lines drawn by now show VRAM as it was, and the
// drawing period that may have begun blocks the write. Out of line, so that the common writes
// before it need no frame of their own.
static __attribute__((noinline)) void write_vram(GBContext* ctx, u16 address, u8 value)
{
    catch_up(ctx);
    const bool ok = stat_mode(ctx) != 3;
    if (ok)
        ctx->vram[ctx->vram_bank * 0x2000 + (address - 0x8000)] = value;
    // Blocked writes are logged as well, marked as such.
    if (__builtin_expect(ctx->ppu_trace_file != nullptr, 0))
        gbrt_log_vram_write(ctx, address, value, ok, ok ? "cpu" : "mode-blocked");
}

// The complete decoder, for what write_untapped does not settle itself: echo, OAM, registers and
// writes during OAM DMA. It calls itself for echo addresses, so a write tap sees such a write
// once, with the original address.
static void bus_write8(GBContext* ctx, u16 address, u8 value)
{
    if (ctx->dma.active && address < 0xFF00)
        return;
    if (address == 0xFF50) {
        // Nothing in the bus maps the boot ROM again, so this holds until the state is set up
        // anew.
        if (value & 1)
            ctx->boot_rom_mapped = 0;
        ctx->io[IO_BOOT] = (u8)(value | 0xFE);
        return;
    }
    switch (address >> 12) {
    case 0x0: case 0x1: case 0x2: case 0x3: case 0x4: case 0x5: case 0x6: case 0x7:
        write_bank_controller(ctx, address, value);
        return;
    case 0x8: case 0x9:
        write_vram(ctx, address, value);
        return;
    case 0xA: case 0xB:
        write_cart_ram(ctx, address, value);
        return;
    case 0xC:
        ctx->wram[address - 0xC000] = value;
        if (g_gbws_active)
            wram_write_tap(ctx, address, value);
        return;
    case 0xD:
        ctx->wram[ctx->wram_bank * 0x1000 + (address - 0xD000)] = value;
        if (g_gbws_active)
            wram_write_tap(ctx, address, value);
        return;
    case 0xE:
        bus_write8(ctx, (u16)(address - 0x2000), value);
        return;
    default:
        break;
    }
    // The rest of the echo, 0xF000 to 0xFDFF, which shares its top digit with OAM and the
    // registers.
    if (address < 0xFE00) {
        bus_write8(ctx, (u16)(address - 0x2000), value);
    } else if (address < 0xFEA0) {
        catch_up(ctx);
        bool ok = (ctx->io[IO_STAT] & 2) == 0;
        if (ok) {
            ctx->oam[address - 0xFE00] = value;
            // Reports a sprite's new X position, which no DMA delivered: address 0xFE05 is byte 1
            // of sprite 1.
            if ((address & 3) == 1 && g_gbws_oam_sidecar && g_gbws_hooks.direct_oam_x)
                g_gbws_hooks.direct_oam_x((address - 0xFE00) / 4, value);
        }
        gbrt_log_oam_write(ctx, address, value, ok, ok ? "cpu" : "mode-blocked");
    } else if (address < 0xFF00) {
        return;
    } else if (address < 0xFF80) {
        write_io(ctx, address, value);
    } else if (address < 0xFFFF) {
        ctx->hram[address - 0xFF80] = value;
    } else {
        ctx->io[GB_IE_INDEX] = value;
        // A newly enabled interrupt may already be pending, so the tick code has to check again.
        ctx->tick_look_again = 1;
    }
}

static inline __attribute__((always_inline)) void write_untapped(GBContext* ctx, u16 address, u8 value)
{
    // Cartridge RAM (the game's variables), work RAM and HRAM, most of all writes, without the
    // rest of the decoding (OAM DMA locks everything below 0xFF00).
    if (address >= 0xA000 && address < 0xC000 && !ctx->dma.active) {
        // Null means that the RAM is off, special or too small for this address; write_cart_ram
        // sorts out which.
        if (u8* byte = plain_cart_ram_byte(ctx, address)) {
            *byte = value;
            ctx->eram_dirty = 1;
        } else {
            write_cart_ram(ctx, address, value);
        }
        return;
    }
    if (address >= 0xC000 && address < 0xE000 && !ctx->dma.active) {
        if (address < 0xD000)
            ctx->wram[address - 0xC000] = value;
        else
            ctx->wram[ctx->wram_bank * 0x1000 + (address - 0xD000)] = value;
        if (g_gbws_active)
            wram_write_tap(ctx, address, value);
        return;
    }
    if (address >= 0xFF80 && address < 0xFFFF) {
        ctx->hram[address - 0xFF80] = value;
        return;
    }
    // The game's bank switches and VRAM copies, without the rest of the decoding.
    if (address < 0xA000 && !ctx->dma.active) {
        if (address < 0x8000)
            write_bank_controller(ctx, address, value);
        else
            write_vram(ctx, address, value);
        return;
    }
    // Writes below 0xFF00 during OAM DMA also end up here and are dropped by its first test.
    bus_write8(ctx, address, value);
}

static __attribute__((noinline)) void write_tapped(GBContext* ctx, u16 address, u8 value)
{
    // Runs ahead of the store, so the tap can still read the old byte.
    gb_custom_write_tap(ctx, address, value);
    ctx->tick_look_again = 1; // the tap may have changed anything
    write_untapped(ctx, address, value);
}

void gb_write8(GBContext* ctx, u16 address, u8 value)
{
    if (__builtin_expect(gb_custom_write_tap != nullptr, 0))
        write_tapped(ctx, address, value);
    else
        write_untapped(ctx, address, value);
}
