// OAM DMA and CGB HDMA.
#pragma once
#include "runtime/gb_context.h"

void gb_oam_dma_step(GBContext* ctx, u32 cycles);
void gb_oam_dma_start(GBContext* ctx, u8 page);
void gb_hdma_start(GBContext* ctx, u8 value);
void gb_hdma_copy_block(GBContext* ctx);
// Moves at most one 16-byte block per call.
void gbrt_hdma_hblank(GBContext* ctx);
u8 gb_hdma_status_read(GBContext* ctx);
void gb_hdma_refresh_registers(GBContext* ctx);
// Reads 0xFF for VRAM, disabled cartridge RAM and addresses from 0xE000 up.
u8 gb_direct_read_dma_source(GBContext* ctx, u16 address);
