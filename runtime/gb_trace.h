// Trace logs: the dispatch history, the entry trace, the LCD-controller trace file, LCD on/off
// lines, the serial byte log and the final register dump. All off by default.
#pragma once
#include "runtime/gb_context.h"

extern char* gbrt_trace_filename;
extern char* gbrt_ppu_trace_filename;
extern u64 gbrt_ppu_trace_start_frame;
extern u64 gbrt_ppu_trace_end_frame;
extern bool gbrt_log_lcd_transitions;

void gbrt_set_trace_file(const char* name);
void gbrt_read_ppu_trace_settings(void);
void gbrt_open_context_traces(GBContext* ctx);
// The entry trace's line of one dispatch (only while that trace is on).
void gbrt_log_entry_trace(GBContext* ctx, u16 bank, u16 pc);

// One dispatch into the history ring, which is always kept (the debug server and the fallback
// report show it): inline, since the run loop writes it at every dispatch.
static inline void gbrt_log_trace(GBContext* ctx, u16 bank, u16 pc)
{
    GBDispatchTraceEntry* e = &ctx->dispatch_history[ctx->dispatch_count % GB_DISPATCH_HISTORY];
    e->cycles = ctx->cycles;
    e->pc = pc;
    e->sp = ctx->sp;
    e->bank = bank;
    e->boot_rom_mapped = ctx->boot_rom_mapped;
    e->dma_active = ctx->dma.active;
    ctx->dispatch_count++;
    if (__builtin_expect(ctx->entry_trace_enabled, 0) && ctx->entry_trace_file)
        gbrt_log_entry_trace(ctx, bank, pc);
}

void gbrt_log_vram_write(GBContext* ctx, u16 address, u8 value, bool accepted, const char* reason);
void gbrt_log_oam_write(GBContext* ctx, u16 address, u8 value, bool accepted, const char* reason);
void gbrt_log_dma_start(GBContext* ctx, u8 page);
void gbrt_log_ppu_scanline(GBContext* ctx, u8 ly, u8 mode, u8 lcdc, u8 stat, u8 scx, u8 scy, u8 wx, u8 wy,
                           u8 bgp, u8 obp0, u8 obp1, u8 window_line, u8 window_triggered);
void gbrt_log_oam_snapshot(GBContext* ctx, const char* reason);
void gbrt_log_ppu_register_write(GBContext* ctx, u16 address, u8 old_value, u8 new_value, u8 ly, u8 mode);
void gbrt_log_stat_irq_check(GBContext* ctx, const char* reason, u8 ly, u8 mode, u8 stat, u8 state, u8 enable,
                             u8 active, u8 previous, u8 line);
void gbrt_log_stat_irq_request(GBContext* ctx, const char* reason, u8 ly, u8 mode, u8 stat, u8 active,
                               u8 if_before, u8 if_after);
void gbrt_log_interrupt_service(GBContext* ctx, const char* name, u16 vector, u8 if_before, u8 ie, u8 bit,
                                u16 pc, u16 sp);
void gbrt_note_lcd_transition(GBContext* ctx, bool on, u8 old_lcdc, u8 new_lcdc, u8 ly, u8 mode);
void gbrt_serial_log_byte(u8 value);
void gbrt_dump_final_regs(GBContext* ctx);
