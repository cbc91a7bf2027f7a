// The machine context: one emulated Game Boy Color (or Game Boy) with its registers, memory
// blocks, device states, statistics and the host's callback table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t i8;
typedef int16_t i16;
typedef int32_t i32;
typedef int64_t i64;

struct GBContext;
struct GBPpu;
struct GBAudio;
struct GBSgb;
struct GBIr;
struct GBRewindState;

// Hardware configuration record.
struct GBConfig {
    u32 model; // 0 = DMG, 1 = CGB
    u8 cgb_compatibility_mode;
    u8 cgb_supported;
    u8 cgb_only;
    u8 sgb_supported;
    u8 reserved0;
    u8 reserved1;
    u8 serial_enabled;
    u8 reserved2;
    u32 reserved_value;
};

// Host callback table; slots 0 and 2 stay empty.
struct GBPlatformCallbacks {
    void* reserved0;
    void (*audio_sample)(GBContext* ctx, i16 left, i16 right);
    void* reserved2;
    void (*serial_byte_out)(GBContext* ctx, u8 byte);
    bool (*load_battery_ram)(GBContext* ctx, const char* identifier, void* buffer, u64 size);
    bool (*save_battery_ram)(GBContext* ctx, const char* identifier, const void* buffer, u64 size);
    bool (*load_rtc)(GBContext* ctx, const char* identifier, void* buffer, u64 size);
    bool (*save_rtc)(GBContext* ctx, const char* identifier, const void* buffer, u64 size);
};

struct GBDispatchTraceEntry {
    u32 cycles;
    u16 pc;
    u16 sp;
    u16 bank;
    u8 boot_rom_mapped;
    u8 dma_active;
};

struct GBInterpHotspot {
    u8 used;
    u8 bank;
    u16 addr;
    u64 entries;
    u64 instructions;
    u64 cycles;
    u64 last_frame;
};

static_assert(sizeof(GBInterpHotspot) == 40 && offsetof(GBInterpHotspot, addr) == 2);

struct GBOamDma {
    u8 active;
    u8 pending;
    u8 source_high;
    u8 progress;
    u16 cycles_remaining;
    u8 start_delay;
};

struct GBHdma {
    u16 source;
    u16 dest;
    u8 blocks_remaining;
    u8 active;
    u8 hblank_mode;
};

struct GBSerialTransfer {
    u8 active;
    u8 fast_clock;
    u32 cycles_remaining;
    u8 deferred;
    u8 slave_armed;
    u8 slave_outgoing;
};

struct GBRtc {
    u8 s, m, h, dl, dh;
    u8 latched_s, latched_m, latched_h, latched_dl, latched_dh;
    u8 latch_state;
    u64 last_time;
    u8 active;
};

constexpr u32 GB_WRAM_SIZE = 32768;
constexpr u32 GB_VRAM_SIZE = 16384;
constexpr u32 GB_OAM_SIZE = 160;
constexpr u32 GB_HRAM_SIZE = 127;
constexpr u32 GB_IO_SIZE = 129;
constexpr u32 GB_IE_INDEX = 0x80;
constexpr u32 GB_DISPATCH_HISTORY = 64;
constexpr int GB_HOTSPOTS = 16;
constexpr u32 GB_FRAME_CYCLES = 70224;
constexpr u32 GB_CPU_HZ = 4194304;
// The smallest cartridge image: the entry point and the header end at 0x14F.
constexpr size_t GB_CARTRIDGE_HEADER_END = 0x150;

// What the LCD knows of its frame's rows without reading them back (runtime/devices/ppu.cpp
// keeps it): the stamp of the stored line each colour row holds (0: none) and the stamp whose
// colours each 32-bit row holds (all ones: none). Never saved; trusted only for the record `ppu`
// and while the LCD's epoch is `epoch` (see ppu_frame_rewritten).
struct GBLcdRows {
    const GBPpu* ppu;
    u64 epoch;
    u64 written[144];
    u64 converted[144];
};

struct GBContext {
    // CPU registers; the byte order makes BC, DE and HL little-endian pairs.
    u8 f, a, c, b, e, d, l, h;
    u16 sp;
    u16 pc;
    u8 f_z, f_n, f_h, f_c;
    u8 ime;
    u8 ime_pending;
    u8 halted;
    u8 stopped;
    u8 stop_mode_active;
    u8 halt_bug;
    u8 single_step;
    u8 cgb_double_speed;
    u8 step_took_interrupt;
    // The last debug step's instruction raised an enabled interrupt after its tick had looked:
    // the run loop runs one more instruction before servicing it, and so does the next step.
    u8 step_defers_interrupt;
    // Since the generated code last looked at the machine for its batches, an access may have
    // changed what they rely on: a write of an I/O register, IE or the cartridge clock, an LCD
    // catch-up that raised an interrupt request, or any access while a bus tap is installed.
    // That code looks again when it finds this set, and clears it.
    u8 tick_look_again;
    // Set while the dispatcher's loop runs the routines (gb_dispatch): only then may a routine's
    // call enter its target itself, as the loop's next pass would (gbt_dispatch_in_place).
    u8 dispatching;
    // The slack of the generated code's batches that a translated routine hands on as it leaves
    // for the dispatcher's next routine (0: none), with the cycle count and the dispatch count
    // of that moment: the next routine takes it instead of a fresh look at the machine when
    // nothing but that one dispatch came between. Never saved; a state load or reset drops it.
    u32 carried_slack;
    u32 carried_at_cycles;
    u64 carried_at_dispatch;
    // The tick's LCD catch-ups may wait: the LCD, as last caught up at cycle `lcd_quiet_from`,
    // raises no request in the `lcd_quiet_cycles` after it (known while `lcd_quiet_known`). Any
    // catch-up moves the LCD on and so retires it; what changes the LCD otherwise (its registers,
    // the DMAs) catches it up first. Never saved; a state load or reset drops it.
    u32 lcd_quiet_from;
    u32 lcd_quiet_cycles;
    u8 lcd_quiet_known;
    GBOamDma dma;
    GBHdma hdma;
    i32 serial_cycles_remaining;
    u16 rom_bank;
    u8 ram_bank, wram_bank, vram_bank;
    GBConfig config;
    char save_id[64];
    i32 hardware_kind;
    u8 is_gba;
    i32 compat_palette_choice;
    // Cartridge controller.
    u8 mbc_type;
    u8 ram_enabled, mbc_mode, rom_bank_upper, rtc_mode, rtc_reg;
    // The mapped bank of cartridge RAM while the window at 0xA000 holds nothing but its bytes
    // (RAM enabled, a RAM bank and not the clock registers, no camera or MBC2 RAM, the whole bank
    // in the block); null otherwise. Never saved: gb_map_cart_ram makes it again from the fields
    // above after every change of them (controller writes, cartridge load, reset, state load).
    u8* cart_ram_window;
    // Timing.
    u32 cycles;
    u32 frame_cycles;
    u32 last_sync_cycles;
    u32 run_budget, run_budget_start;
    u8 frame_done;
    u8 lcd_off;
    u32 lcd_off_start_cycles, lcd_off_start_frame_cycles;
    u32 frame_lcd_off_cycles, frame_lcd_transitions, frame_lcd_spans, last_lcd_off_span;
    u64 total_lcd_off_cycles, total_lcd_transitions, total_lcd_spans;
    u16 div_counter;
    u8 tima_reload_pending;
    GBSerialTransfer serial_transfer;
    // Memory blocks.
    u8* rom;
    u64 rom_size;
    u8 rom_sha256[32];
    u8* eram;
    u64 eram_size;
    u8 eram_dirty;
    u32 eram_dirty_frame;
    u8* wram;
    u8* vram;
    u8* oam;
    u8* hram;
    u8* io;
    u8* boot_rom;
    u64 boot_rom_size;
    u8 boot_rom_mapped;
    u8 boot_rom_sha256[32];
    GBRewindState* rewind;
    GBRtc rtc;
    // Components.
    GBPpu* ppu;
    GBAudio* apu;
    u8* joypad; // two active-low masks (directions, buttons), or null for the host's globals
    GBSgb* sgb;
    GBIr* ir;
    u8 last_joypad;
    // Fallback statistics.
    u8 fallback_seen;
    u8 last_fallback_bank;
    u16 last_fallback_addr;
    u32 frame_fallbacks;
    u64 total_fallbacks;
    u8 frame_first_fallback_bank;
    u16 frame_first_fallback_addr;
    u8 frame_last_fallback_bank;
    u16 frame_last_fallback_addr;
    // Interpreter statistics.
    u64 interp_entries, interp_instructions, interp_cycles;
    u64 frame_interp_instructions, frame_interp_cycles;
    u8 coverage_gap_seen, coverage_gap_opcode, coverage_gap_bank;
    u16 coverage_gap_addr;
    GBInterpHotspot hotspots[GB_HOTSPOTS];
    // Dispatch history.
    GBDispatchTraceEntry dispatch_history[GB_DISPATCH_HISTORY];
    u64 dispatch_count;
    u64 frame_count;
    GBPlatformCallbacks callbacks;
    FILE* entry_trace_file;
    u8 entry_trace_enabled;
    FILE* ppu_trace_file;
    GBLcdRows lcd_rows;
};

// I/O register indices into ctx->io (address - 0xFF00).
enum {
    IO_P1 = 0x00, IO_SB = 0x01, IO_SC = 0x02, IO_DIV = 0x04, IO_TIMA = 0x05, IO_TMA = 0x06,
    IO_TAC = 0x07, IO_IF = 0x0F, IO_NR10 = 0x10, IO_LCDC = 0x40, IO_STAT = 0x41, IO_SCY = 0x42,
    IO_SCX = 0x43, IO_LY = 0x44, IO_LYC = 0x45, IO_DMA = 0x46, IO_BGP = 0x47, IO_OBP0 = 0x48,
    IO_OBP1 = 0x49, IO_WY = 0x4A, IO_WX = 0x4B, IO_KEY1 = 0x4D, IO_VBK = 0x4F, IO_BOOT = 0x50,
    IO_HDMA1 = 0x51, IO_HDMA2 = 0x52, IO_HDMA3 = 0x53, IO_HDMA4 = 0x54, IO_HDMA5 = 0x55,
    IO_RP = 0x56, IO_BCPS = 0x68, IO_BCPD = 0x69, IO_OCPS = 0x6A, IO_OCPD = 0x6B, IO_OPRI = 0x6C,
    IO_SVBK = 0x70,
};

// Joypad masks written by the host (active low; bits 4-7 stay set).
extern u8 g_joypad_dpad;
extern u8 g_joypad_buttons;

// CGB hardware in native colour mode (not running a DMG cartridge).
static inline bool gb_cgb_mode(const GBContext* ctx)
{
    return ctx->config.model == 1 && ctx->config.cgb_compatibility_mode == 0;
}

// Context lifecycle.
GBContext* gb_context_create(const GBConfig* config);
void gb_context_destroy(GBContext* ctx);
void gb_context_reset(GBContext* ctx, bool skip_bootrom);
void gb_set_platform_callbacks(GBContext* ctx, const GBPlatformCallbacks* callbacks);
// Hands one sample pair to the host (callback slot 1), some 44100 times a second.
inline void gb_audio_callback(GBContext* ctx, i16 left, i16 right)
{
    if (ctx && ctx->callbacks.audio_sample)
        ctx->callbacks.audio_sample(ctx, left, right);
}
u32* gb_get_framebuffer(GBContext* ctx);
const char* gb_boot_implementation(void);
bool gb_boot_start(GBContext* ctx);
bool gb_boot_dispatch(GBContext* ctx, u16 pc);

// Cartridge image, battery RAM and clock persistence. Loading selects the bank controller that
// header byte 0x147 names (`mbc_type`); an image shorter than its header is refused (false) and
// the machine keeps what it had.
bool gb_context_load_rom(GBContext* ctx, const u8* data, size_t size);
bool gb_context_load_boot_rom(GBContext* ctx, const u8* data, size_t size);
bool gb_context_save_ram(GBContext* ctx);
void gb_context_try_load_battery_ram(GBContext* ctx);
void gb_context_try_load_rtc(GBContext* ctx);
void gb_context_set_save_id(GBContext* ctx, const char* id);
void gb_context_get_save_id(const GBContext* ctx, char out[64]);
void gb_context_get_rom_title(const GBContext* ctx, char* out);
bool gb_save_id_differs_from_legacy_title(const GBContext* ctx, const char* name);
i64 gbrt_wall_clock_now(void);
// Ends the process with the given status after saving battery RAM (when the context has some
// and a save callback), so that no early exit loses the player's save.
[[noreturn]] void gbrt_exit_saving(GBContext* ctx, int status);
void gb_rtc_advance_seconds(GBContext* ctx, u64 seconds);
// The clock record of the battery save (40 bytes, magic "CTRG").
enum { GB_RTC_RECORD_SIZE = 40 };
void gb_rtc_build_record(const GBContext* ctx, u8 out[GB_RTC_RECORD_SIZE]);
