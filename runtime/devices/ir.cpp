// Placeholder infrared port: no state, RP reads as no light received.
#include "runtime/devices/ir.h"

GBIr* gb_ir_create(void) { return nullptr; }
void gb_ir_destroy(GBIr*) {}
u8 gb_ir_read_rp(GBIr*) { return 0x3E; }
void gb_ir_write_rp(GBIr*, u8) {}
