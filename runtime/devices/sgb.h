// Super Game Boy functions: packets from joypad writes, palettes, attribute map and border.
#pragma once
#include "runtime/gb_context.h"

GBSgb* gb_sgb_create(void);
void gb_sgb_destroy(GBSgb* sgb);
void gb_sgb_reset(GBSgb* sgb);
void gb_sgb_set_enabled(GBSgb* sgb, bool enabled);
bool gb_sgb_cart_supports(const u8* rom, size_t size);
void gb_sgb_on_joyp_write(GBContext* ctx, u8 value);
u8 gb_sgb_modify_joyp_read(GBContext* ctx, u8 value);
void gb_sgb_apply_to_frame(GBContext* ctx);
