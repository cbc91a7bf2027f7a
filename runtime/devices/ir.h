// Infrared port (RP, 0xFF56).
#pragma once
#include "runtime/gb_context.h"

GBIr* gb_ir_create(void);
void gb_ir_destroy(GBIr* ir);
u8 gb_ir_read_rp(GBIr* ir);
void gb_ir_write_rp(GBIr* ir, u8 value);
