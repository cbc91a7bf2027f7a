// Trace logs. Every function tests its switch first; only the dispatch history is always kept.
#include "runtime/gb_trace.h"

#include <cstdlib>
#include <cstring>

#include "runtime/devices/ppu.h"
#include "runtime/gb_env.h"

// Writes text records of what the emulated machine does, for a reader to study afterwards.
// Settings come first: gbrt_set_trace_file and gbrt_read_ppu_trace_settings fill the globals
// below, and gbrt_open_context_traces then opens the files they name and stores the handles in the
// context. From then on the LCD-controller loggers ask ppu_trace for the file and return at once
// when it gives null. The LCD on/off notes, the serial log and the final register dump stand
// apart, each with its own switch.
char* gbrt_trace_filename = nullptr;
char* gbrt_ppu_trace_filename = nullptr;
u64 gbrt_ppu_trace_start_frame = 0;
u64 gbrt_ppu_trace_end_frame = 0;
bool gbrt_log_lcd_transitions = false;

void gbrt_set_trace_file(const char* name)
{
    // The global owns a heap copy, so the caller may release its own string afterwards; a null
    // name leaves the entry trace off.
    free(gbrt_trace_filename);
    gbrt_trace_filename = name ? strdup(name) : nullptr;
}

void gbrt_read_ppu_trace_settings(void)
{
    const char* path = gb_env(GB_ENV_GBRT_PPU_TRACE);
    free(gbrt_ppu_trace_filename);
    // An unset variable and an empty one both leave the name null, which keeps the LCD-controller
    // trace off.
    gbrt_ppu_trace_filename = (path && *path) ? strdup(path) : nullptr;
    // Zero for both ends means no window at all: ppu_trace then lets every frame through.
    gbrt_ppu_trace_start_frame = gbrt_ppu_trace_end_frame = 0;
    const char* frames = gb_env(GB_ENV_GBRT_PPU_TRACE_FRAMES);
    if (frames && *frames) {
        char* end = nullptr;
        unsigned long long a = strtoull(frames, &end, 10);
        unsigned long long b = a;
        // A single number selects one frame and a dash gives an inclusive range: "120" yields 120
        // to 120, "120-180" yields 120 to 180.
        if (end && *end == '-')
            b = strtoull(end + 1, nullptr, 10);
        gbrt_ppu_trace_start_frame = a;
        gbrt_ppu_trace_end_frame = b;
    }
}

void gbrt_open_context_traces(GBContext* ctx)
{
    if (gbrt_trace_filename) {
        // Mode "w" empties a log left by an earlier run.
        ctx->entry_trace_file = fopen(gbrt_trace_filename, "w");
        if (ctx->entry_trace_file) {
            // Set only once the file is open, since gbrt_log_trace tests this flag at every
            // dispatch before it looks at the file.
            ctx->entry_trace_enabled = 1;
            fprintf(stderr, "[GBRT] Tracing entry points to %s\n", gbrt_trace_filename);
        }
    }
    if (gbrt_ppu_trace_filename) {
        // No separate flag here: the handle itself is the switch. While it is set,
        // lcd_catch_up_watched also keeps every LCD catch-up, so the trace sees each one at its
        // own cycle.
        ctx->ppu_trace_file = fopen(gbrt_ppu_trace_filename, "w");
        if (ctx->ppu_trace_file)
            fprintf(stderr, "[GBRT] Tracing PPU state to %s (frames %llu-%llu)\n", gbrt_ppu_trace_filename,
                    (unsigned long long)gbrt_ppu_trace_start_frame, (unsigned long long)gbrt_ppu_trace_end_frame);
    }
}

// Makes no check of its own: gbrt_log_trace calls it only after finding entry_trace_file non-null,
// and any other caller must do the same.
void gbrt_log_entry_trace(GBContext* ctx, u16 bank, u16 pc)
{
    fprintf(ctx->entry_trace_file, "%d:%04x\n", bank, pc);
}

// The frame window and file of the LCD-controller trace; null when nothing is to be written.
static FILE* ppu_trace(const GBContext* ctx)
{
    if (!ctx->ppu_trace_file || !gbrt_ppu_trace_filename)
        return nullptr;
    // frame_count rises when gb_reset_frame closes a frame, so the frame in progress is one more.
    // A window of 120 to 120 therefore passes while frame_count is 119.
    u64 frame = ctx->frame_count + 1;
    if (gbrt_ppu_trace_start_frame || gbrt_ppu_trace_end_frame)
        if (frame < gbrt_ppu_trace_start_frame || frame > gbrt_ppu_trace_end_frame)
            return nullptr;
    return ctx->ppu_trace_file;
}


// The same plus one as in ppu_trace, so the numbers printed match those given for the window.
static unsigned long long frame_of(const GBContext* ctx) { return (unsigned long long)(ctx->frame_count + 1); }
// Addresses below 0x4000 are reported as bank 0. Any other pc gets the ROM bank selected now, even
// when the code runs from RAM.
static unsigned pc_bank(const GBContext* ctx, u16 pc) { return pc < 0x4000 ? 0u : ctx->rom_bank; }
// Taken straight from the register array and not through the bus, so that logging cannot itself
// catch the LCD up and change the run being traced.
static unsigned stored_ly(const GBContext* ctx) { return ctx->io[IO_LY]; }
static unsigned stored_mode(const GBContext* ctx) { return ctx->io[IO_STAT] & 3u; }

void gbrt_log_vram_write(GBContext* ctx, u16 address, u8 value, bool accepted, const char* reason)
{
    FILE* f = ppu_trace(ctx);
    if (!f)
        return;
    // Refused writes are logged too, with accepted=0 and the reason. Here bank= belongs to the pc,
    // while rom= is the selected ROM bank whatever the pc is.
    fprintf(f, "[VRAM-WRITE] frame=%llu cyc=%u pc=%04X bank=%u rom=%u ly=%u mode=%u addr=%04X val=%02X accepted=%u reason=%s\n",
            frame_of(ctx), ctx->frame_cycles, ctx->pc, pc_bank(ctx, ctx->pc), ctx->rom_bank, stored_ly(ctx),
            stored_mode(ctx), address, value, accepted ? 1u : 0u, reason ? reason : "-");
}

void gbrt_log_oam_write(GBContext* ctx, u16 address, u8 value, bool accepted, const char* reason)
{
    FILE* f = ppu_trace(ctx);
    if (!f)
        return;
    fprintf(f, "[OAM-WRITE] frame=%llu cyc=%u pc=%04X bank=%u ly=%u mode=%u addr=%04X val=%02X accepted=%u reason=%s\n",
            frame_of(ctx), ctx->frame_cycles, ctx->pc, pc_bank(ctx, ctx->pc), stored_ly(ctx), stored_mode(ctx),
            address, value, accepted ? 1u : 0u, reason ? reason : "-");
}

void gbrt_log_dma_start(GBContext* ctx, u8 page)
{
    FILE* f = ppu_trace(ctx);
    if (!f)
        return;
    // The page is the high byte of the source address, so page C1 prints as C100.
    fprintf(f, "[DMA-START] frame=%llu cyc=%u pc=%04X bank=%u ly=%u mode=%u src=%02X00\n", frame_of(ctx),
            ctx->frame_cycles, ctx->pc, pc_bank(ctx, ctx->pc), stored_ly(ctx), stored_mode(ctx), page);
}

void gbrt_log_ppu_scanline(GBContext* ctx, u8 ly, u8 mode, u8 lcdc, u8 stat, u8 scx, u8 scy, u8 wx, u8 wy, u8 bgp,
                           u8 obp0, u8 obp1, u8 window_line, u8 window_triggered)
{
    FILE* f = ppu_trace(ctx);
    if (!f)
        return;
    // The register values are the caller's arguments, not a fresh look at the register array, so
    // the line shows what the caller passed for that scanline.
    fprintf(f, "[PPU-LINE] frame=%llu cyc=%u ly=%u mode=%u lcdc=%02X stat=%02X scx=%u scy=%u wx=%u wy=%u bgp=%02X "
               "obp0=%02X obp1=%02X window_line=%u window_triggered=%u\n",
            frame_of(ctx), ctx->frame_cycles, ly, mode, lcdc, stat, scx, scy, wx, wy, bgp, obp0, obp1, window_line,
            window_triggered);
}

void gbrt_log_oam_snapshot(GBContext* ctx, const char* reason)
{
    FILE* f = ppu_trace(ctx);
    if (!f)
        return;
    fprintf(f, "[OAM-SNAPSHOT] frame=%llu cyc=%u pc=%04X bank=%u ly=%u mode=%u reason=%s\n", frame_of(ctx),
            ctx->frame_cycles, ctx->pc, pc_bank(ctx, ctx->pc), stored_ly(ctx), stored_mode(ctx), reason ? reason : "-");
    // OAM holds 40 sprites of 4 bytes each, 160 in all: entry 39 starts at offset 156. The bytes
    // are printed raw, without taking the screen offsets off y and x.
    for (int i = 0; i < 40; i++) {
        const u8* e = ctx->oam + i * 4;
        fprintf(f, "[OAM] frame=%llu idx=%02d y=%02X x=%02X tile=%02X flags=%02X\n", frame_of(ctx), i, e[0], e[1],
                e[2], e[3]);
    }
}

void gbrt_log_ppu_register_write(GBContext* ctx, u16 address, u8 old_value, u8 new_value, u8 ly, u8 mode)
{
    FILE* f = ppu_trace(ctx);
    if (!f)
        return;
    fprintf(f, "[PPU-WRITE] frame=%llu cyc=%u ly=%u mode=%u addr=%04X old=%02X new=%02X\n", frame_of(ctx),
            ctx->frame_cycles, ly, mode, address, old_value, new_value);
}

void gbrt_log_stat_irq_check(GBContext* ctx, const char* reason, u8 ly, u8 mode, u8 stat, u8 state, u8 enable,
                             u8 active, u8 previous, u8 line)
{
    FILE* f = ppu_trace(ctx);
    if (!f)
        return;
    // IF and IE are read at the time of the call, so the caller's place relative to a flag change
    // decides what is shown. The reason goes to %s without the "-" substitute used for writes, so
    // it must not be null.
    fprintf(f, "[STAT-CHECK] frame=%llu cyc=%u pc=%04X bank=%u ly=%u mode=%u stat=%02X if=%02X ie=%02X reason=%s "
               "state=%X enable=%X active=%X prev=%u line=%u\n",
            frame_of(ctx), ctx->frame_cycles, ctx->pc, pc_bank(ctx, ctx->pc), ly, mode, stat, ctx->io[IO_IF],
            ctx->io[GB_IE_INDEX], reason, state, enable, active, previous, line);
}

void gbrt_log_stat_irq_request(GBContext* ctx, const char* reason, u8 ly, u8 mode, u8 stat, u8 active,
                               u8 if_before, u8 if_after)
{
    FILE* f = ppu_trace(ctx);
    if (!f)
        return;
    // The reason must not be null here either. IF is passed in both before and after, because the
    // register array can hold only one of the two.
    fprintf(f, "[STAT-REQ] frame=%llu cyc=%u pc=%04X bank=%u ly=%u mode=%u stat=%02X reason=%s active=%X "
               "if_before=%02X if_after=%02X\n",
            frame_of(ctx), ctx->frame_cycles, ctx->pc, pc_bank(ctx, ctx->pc), ly, mode, stat, reason, active,
            if_before, if_after);
}

// gb_handle_interrupts calls this before it clears the request and pushes the return address, so
// pc is the address to return to and sp is the value before the push. The bit is a mask, not an
// index: a timer request shows bit=04 with vec=0050.
void gbrt_log_interrupt_service(GBContext* ctx, const char* name, u16 vector, u8 if_before, u8 ie, u8 bit, u16 pc,
                                u16 sp)
{
    FILE* f = ppu_trace(ctx);
    if (!f)
        return;
    fprintf(f, "[IRQ-SVC] frame=%llu cyc=%u pc=%04X bank=%u sp=%04X vec=%04X name=%s bit=%02X if_before=%02X "
               "ie=%02X\n",
            frame_of(ctx), ctx->frame_cycles, pc, pc_bank(ctx, pc), sp, vector, name, bit, if_before, ie);
}

static const char* mode_name(u8 mode)
{
    switch (mode) {
    case 0: return "HBLANK";
    case 1: return "VBLANK";
    case 2: return "OAM";
    case 3: return "DRAW";
    default: return "UNKNOWN";
    }
}

void gbrt_note_lcd_transition(GBContext* ctx, bool on, u8 old_lcdc, u8 new_lcdc, u8 ly, u8 mode)
{
    // The counters and the off-span bookkeeping are kept whether or not the lines are printed;
    // gbrt_log_lcd_transitions gates only the output.
    ctx->frame_lcd_transitions++;
    ctx->total_lcd_transitions++;
    if (!on) {
        ctx->lcd_off = 1;
        ctx->lcd_off_start_cycles = ctx->cycles;
        ctx->lcd_off_start_frame_cycles = ctx->frame_cycles;
        if (gbrt_log_lcd_transitions)
            fprintf(stderr, "[LCD] OFF cyc=%u frame_cycles=%u ly=%u mode=%s old=%02X new=%02X transition=%llu\n",
                    ctx->cycles, ctx->frame_cycles, ly, mode_name(mode), old_lcdc, new_lcdc,
                    (unsigned long long)ctx->total_lcd_transitions);
        return;
    }
    u32 span = 0, frame_span = 0;
    // Switching on without a recorded switch-off leaves both spans at 0 and counts no span.
    if (ctx->lcd_off) {
        // Unsigned subtraction stays right when the cycle counter wraps once in between: from
        // 0xFFFFFFF0 to 0x10 gives 0x20.
        span = ctx->cycles - ctx->lcd_off_start_cycles;
        frame_span = ctx->frame_cycles - ctx->lcd_off_start_frame_cycles;
        ctx->lcd_off = 0;
        ctx->last_lcd_off_span = span;
        ctx->frame_lcd_spans++;
        ctx->total_lcd_spans++;
    }
    if (gbrt_log_lcd_transitions)
        fprintf(stderr, "[LCD] ON cyc=%u frame_cycles=%u ly=%u mode=%s old=%02X new=%02X span_cycles=%u "
                        "span_frame_cycles=%u frame_lcd_off_cycles=%u span_index=%llu\n",
                ctx->cycles, ctx->frame_cycles, ly, mode_name(mode), old_lcdc, new_lcdc, span, frame_span,
                ctx->frame_lcd_off_cycles, (unsigned long long)ctx->total_lcd_spans);
}

// Serial log: the file is tried once per process; a failed open is not retried.
static int s_serial_log_state = 0; // 0 not yet opened, 1 open, 2 unavailable
static FILE* s_serial_log = nullptr;

void gbrt_serial_log_byte(u8 value)
{
    if (s_serial_log_state == 0) {
        const char* path = gb_env(GB_ENV_GBRT_SERIAL_LOG);
        s_serial_log = (path && *path) ? fopen(path, "wb") : nullptr;
        // State 2 covers both no path and a failed open, so later bytes cost only the two tests
        // and never look at the environment again.
        s_serial_log_state = s_serial_log ? 1 : 2;
    }
    if (s_serial_log_state == 1) {
        fputc(value, s_serial_log);
        // Flushed after each byte, so what was sent is in the file even if the process ends
        // abruptly.
        fflush(s_serial_log);
    }
}

void gbrt_dump_final_regs(GBContext* ctx)
{
    const char* path = gb_env(GB_ENV_GBRT_REGS_LOG);
    if (!path || !*path || !ctx)
        return;
    // The flags live in separate fields while running, so F is put together here: Z in bit 7, N in
    // 6, H in 5, C in 4, and the low four bits zero. Z and C set alone give 0x90. This stores into
    // the context, but only when a dump was asked for.
    ctx->f = (u8)(ctx->f_z << 7 | ctx->f_n << 6 | ctx->f_h << 5 | ctx->f_c << 4);
    FILE* f = fopen(path, "w");
    if (!f)
        return;
    fprintf(f, "A=%02X F=%02X B=%02X C=%02X D=%02X E=%02X H=%02X L=%02X SP=%04X PC=%04X\n", ctx->a, ctx->f, ctx->b,
            ctx->c, ctx->d, ctx->e, ctx->h, ctx->l, ctx->sp, ctx->pc);
    fclose(f);
}
