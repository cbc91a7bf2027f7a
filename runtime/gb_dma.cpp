// OAM DMA (160 bytes into OAM over 640 cycles, with the bus locked) and CGB HDMA (16-byte
// blocks into VRAM, all at once or one per HBlank).
#include "runtime/gb_dma.h"

#include "runtime/gb_bus.h"

#include <cstring>

// Source byte of an OAM DMA transfer; the copy engine sees memory without the CPU's rules.
static u8 oam_dma_source(GBContext* ctx, u16 address)
{
    switch (address >> 12) {
    case 0x0: case 0x1: case 0x2: case 0x3:
        return address < ctx->rom_size ? ctx->rom[address] : 0xFF;
    case 0x4: case 0x5: case 0x6: case 0x7: {
        // The bank in force as each byte is fetched counts, so a bank switch during the transfer
        // changes where the remaining bytes come from.
        u64 off = (u64)ctx->rom_bank * 0x4000 + (address - 0x4000);
        return off < ctx->rom_size ? ctx->rom[off] : 0xFF;
    }
    case 0x8: case 0x9:
        return ctx->vram[address - 0x8000];
    case 0xA: case 0xB: {
        // RAM enable isn't consulted here, unlike in gb_direct_read_dma_source; only the block's
        // presence and size decide.
        u64 off = (u64)ctx->ram_bank * 0x2000 + (address - 0xA000);
        return ctx->eram && off < ctx->eram_size ? ctx->eram[off] : 0xFF;
    }
    case 0xC:
        return ctx->wram[address - 0xC000];
    case 0xD:
        return ctx->wram[ctx->wram_bank * 0x1000 + (address - 0xD000)];
    default:
        return 0xFF;
    }
}

// The source page as one run of bytes (the copy engine reads memory without side effects); null
// where it does not lie whole in one array (the bytes beyond an array read 0xFF) and for the
// pages above work RAM, which go byte by byte.
static const u8* oam_dma_source_run(GBContext* ctx, u8 page)
{
    // Kept in 32 bits so that adding 0x100 can't wrap. A page is 256-aligned and so never
    // straddles two of the windows below.
    const u32 address = (u32)page << 8;
    switch (page >> 4) {
    case 0x0: case 0x1: case 0x2: case 0x3:
        return address + 0x100 <= ctx->rom_size ? ctx->rom + address : nullptr;
    case 0x4: case 0x5: case 0x6: case 0x7: {
        // With bank 3 and page 0x45 the run starts at 0xC000 + 0x500 = 0xC500, and the image must
        // reach 0xC600 for it to be used whole.
        const u64 off = (u64)ctx->rom_bank * 0x4000 + (address - 0x4000);
        return off + 0x100 <= ctx->rom_size ? ctx->rom + off : nullptr;
    }
    case 0x8: case 0x9: return ctx->vram + (address - 0x8000);
    case 0xA: case 0xB: {
        const u64 off = (u64)ctx->ram_bank * 0x2000 + (address - 0xA000);
        return ctx->eram && off + 0x100 <= ctx->eram_size ? ctx->eram + off : nullptr;
    }
    case 0xC: return ctx->wram + (address - 0xC000);
    case 0xD: return ctx->wram + ctx->wram_bank * 0x1000 + (address - 0xD000);
    default: return nullptr;
    }
}

// `count` bytes of the transfer from its progress on, each as the byte-by-byte copy takes it.
static void oam_dma_copy(GBContext* ctx, u32 count)
{
    GBOamDma* d = &ctx->dma;
    // Both paths must give the same bytes, so a change to the mapping in oam_dma_source belongs in
    // oam_dma_source_run too.
    if (const u8* run = oam_dma_source_run(ctx, d->source_high)) {
        memcpy(ctx->oam + d->progress, run + d->progress, count);
    } else {
        for (u32 i = 0; i < count; i++)
            ctx->oam[d->progress + i] = oam_dma_source(ctx, (u16)(d->source_high << 8 | (d->progress + i)));
    }
    d->progress = (u8)(d->progress + count);
}

// Only arms the transfer: gb_oam_dma_step spends the 8-cycle delay and then the 640 cycles. A
// start during a running transfer drops it and begins again at byte 0.
void gb_oam_dma_start(GBContext* ctx, u8 page)
{
    GBOamDma* d = &ctx->dma;
    d->source_high = page;
    d->progress = 0;
    d->cycles_remaining = 640;
    d->start_delay = 8;
    d->active = 0;
    d->pending = 1;
}

void gb_oam_dma_step(GBContext* ctx, u32 cycles)
{
    GBOamDma* d = &ctx->dma;
    if (d->pending && d->start_delay) {
        if (cycles < d->start_delay) {
            d->start_delay = (u8)(d->start_delay - cycles);
            return;
        }
        // Cycles beyond the delay already belong to the transfer. A first call of 20 cycles spends
        // 8 here and copies three bytes with the other 12, leaving 628.
        cycles -= d->start_delay;
        d->start_delay = 0;
        d->active = 1;
        d->pending = 0;
    }
    // Whole 4-cycle steps on the 4-cycle grid copy one byte each: those of this call at once.
    if (d->active && cycles >= 4 && d->cycles_remaining % 4 == 0 && d->progress <= 159) {
        u32 steps = cycles / 4;
        // Capped by the bytes left in OAM and by the time left, so a long call neither writes past
        // byte 159 nor takes cycles_remaining below zero.
        steps = steps < 160u - d->progress ? steps : 160u - d->progress;
        steps = steps < d->cycles_remaining / 4u ? steps : d->cycles_remaining / 4u;
        if (steps) {
            d->cycles_remaining = (u16)(d->cycles_remaining - 4 * steps);
            oam_dma_copy(ctx, steps);
            if (d->progress > 159 || d->cycles_remaining == 0)
                d->active = 0;
            cycles -= 4 * steps;
        }
    }
    // Takes cycles the batch couldn't use. A byte moves only when the count lands on a multiple of
    // 4: two cycles take 640 to 638 and copy nothing, two more reach 636 and copy one.
    while (d->active && cycles) {
        u32 step = cycles < 4 ? cycles : 4;
        d->cycles_remaining = (u16)(d->cycles_remaining - step);
        if (d->progress <= 159 && d->cycles_remaining % 4 == 0) {
            ctx->oam[d->progress] = oam_dma_source(ctx, (u16)(d->source_high << 8 | d->progress));
            d->progress++;
        }
        if (d->progress > 159 || d->cycles_remaining == 0)
            d->active = 0;
        cycles -= step;
    }
}

// Source byte for gb_hdma_copy_block. VRAM can't be a source and reads 0xFF, as do addresses from
// 0xE000 up, and cartridge RAM answers only while enabled.
u8 gb_direct_read_dma_source(GBContext* ctx, u16 address)
{
    switch (address >> 12) {
    case 0x0: case 0x1: case 0x2: case 0x3:
        return address < ctx->rom_size ? ctx->rom[address] : 0xFF;
    case 0x4: case 0x5: case 0x6: case 0x7: {
        u64 off = (u64)ctx->rom_bank * 0x4000 + (address - 0x4000);
        return off < ctx->rom_size ? ctx->rom[off] : 0xFF;
    }
    case 0xA: case 0xB: {
        if (!ctx->eram || !ctx->ram_enabled)
            return 0xFF;
        u64 off = (u64)ctx->ram_bank * 0x2000 + (address - 0xA000);
        return off < ctx->eram_size ? ctx->eram[off] : 0xFF;
    }
    case 0xC:
        return ctx->wram[address - 0xC000];
    case 0xD:
        return ctx->wram[ctx->wram_bank * 0x1000 + (address - 0xD000)];
    default:
        return 0xFF;
    }
}

// Bit 7 clear means a transfer is under way or armed. With five blocks left it reads 0x04, after a
// cancel 0x84, and once finished 0xFF.
u8 gb_hdma_status_read(GBContext* ctx)
{
    if (!gb_cgb_mode(ctx))
        return 0xFF;
    const GBHdma* h = &ctx->hdma;
    if (h->active || h->hblank_mode)
        return (u8)((h->blocks_remaining - 1) & 0x7F);
    if (h->blocks_remaining == 0)
        return 0xFF;
    return (u8)(0x80 | ((h->blocks_remaining - 1) & 0x7F));
}

// gb_hdma_start loads its addresses from these registers, so writing the progress back lets a new
// transfer continue where the last one ended unless they are rewritten.
void gb_hdma_refresh_registers(GBContext* ctx)
{
    u8* io = ctx->io;
    io[IO_HDMA1] = (u8)(ctx->hdma.source >> 8);
    io[IO_HDMA2] = (u8)(ctx->hdma.source & 0xF0);
    io[IO_HDMA3] = (u8)((ctx->hdma.dest >> 8) & 0x1F);
    io[IO_HDMA4] = (u8)(ctx->hdma.dest & 0xF0);
    io[IO_HDMA5] = gb_hdma_status_read(ctx);
}

void gb_hdma_copy_block(GBContext* ctx)
{
    GBHdma* h = &ctx->hdma;
    if (!gb_cgb_mode(ctx) || h->blocks_remaining == 0)
        return;
    // Looked up for each block, so an HBlank transfer follows VRAM bank changes made between its
    // blocks.
    u8* bank = ctx->vram + ctx->vram_bank * 0x2000;
    for (int i = 0; i < 16; i++) {
        u16 d = (u16)(h->dest + i);
        if (d <= 0x9FFF)
            bank[d & 0x1FFF] = gb_direct_read_dma_source(ctx, (u16)(h->source + i));
    }
    h->source = (u16)(h->source + 16);
    h->dest = (u16)(h->dest + 16);
    h->blocks_remaining--;
    // Reaching the end of VRAM finishes the transfer even with blocks left: from 0x9FF0, one block
    // is copied and the rest are dropped.
    if (h->blocks_remaining == 0 || h->dest >= 0xA000) {
        h->hblank_mode = 0;
        h->blocks_remaining = 0;
        h->active = 0;
    } else if (h->hblank_mode) {
        // hblank_mode stays set while active is cleared, because gbrt_hdma_hblank refuses to run
        // while active is set.
        h->active = 0;
    }
    gb_hdma_refresh_registers(ctx);
}

void gb_hdma_start(GBContext* ctx, u8 value)
{
    if (!gb_cgb_mode(ctx))
        return;
    GBHdma* h = &ctx->hdma;
    // Bit 7 clear while an HBlank transfer is armed cancels it instead of starting another.
    // blocks_remaining is kept for the status read.
    if (!(value & 0x80) && h->hblank_mode) {
        h->active = 0;
        h->hblank_mode = 0;
    } else {
        const u8* io = ctx->io;
        // The field holds the count less one: 0 asks for 16 bytes, 0x7F for 128 blocks or 2048
        // bytes.
        h->blocks_remaining = (u8)((value & 0x7F) + 1);
        h->source = (u16)(io[IO_HDMA1] << 8 | (io[IO_HDMA2] & 0xF0));
        h->dest = (u16)(0x8000 + ((io[IO_HDMA3] & 0x1F) << 8) + (io[IO_HDMA4] & 0xF0));
        h->hblank_mode = (value >> 7) & 1;
        // The tick's note of the LCD's next request counts HBlanks only while this is armed.
        ctx->lcd_quiet_known = 0;
        h->active = 1;
        if (h->hblank_mode) {
            h->active = 0;
        } else {
            // The whole transfer completes before this returns. The loop ends because the last
            // block clears both fields.
            while (h->active || h->blocks_remaining)
                gb_hdma_copy_block(ctx);
        }
    }
    gb_hdma_refresh_registers(ctx);
}

void gbrt_hdma_hblank(GBContext* ctx)
{
    GBHdma* h = &ctx->hdma;
    // While the CPU is halted or in stop mode the block isn't lost: nothing is counted down, and a
    // later HBlank copies it.
    if (!gb_cgb_mode(ctx) || !h->hblank_mode || h->active || ctx->halted || ctx->stop_mode_active)
        return;
    h->active = 1;
    gb_hdma_copy_block(ctx);
    ctx->stopped = 1;
}
