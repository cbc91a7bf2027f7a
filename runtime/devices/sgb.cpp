// Placeholder Super Game Boy: never enabled, joypad reads pass through.
#include "runtime/devices/sgb.h"

GBSgb* gb_sgb_create(void) { return nullptr; }
void gb_sgb_destroy(GBSgb*) {}
void gb_sgb_reset(GBSgb*) {}
void gb_sgb_set_enabled(GBSgb*, bool) {}
bool gb_sgb_cart_supports(const u8* rom, size_t size)
{
    // Header: SGB flag 0x03 at 0x146 and the new-licensee marker 0x33 at 0x14B.
    return rom && size > 0x14B && rom[0x146] == 0x03 && rom[0x14B] == 0x33;
}
void gb_sgb_on_joyp_write(GBContext*, u8) {}
u8 gb_sgb_modify_joyp_read(GBContext*, u8 value) { return value; }
void gb_sgb_apply_to_frame(GBContext*) {}
