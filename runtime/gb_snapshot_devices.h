// State blocks of the Super Game Boy and the infrared port, as the snapshot code uses them.
// The devices define these; runtime/gb_snapshot_devices_fallback.cpp holds weak stand-ins
// (no block at all) for builds in which a device does not provide them yet.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

size_t gb_sgb_state_size(void);
bool gb_sgb_save_state(const GBSgb* sgb, void* destination, size_t size);
bool gb_sgb_load_state(GBSgb* sgb, const void* source, size_t size);

size_t gb_ir_state_size(void);
bool gb_ir_save_state(const GBIr* ir, void* destination, size_t size);
bool gb_ir_load_state(GBIr* ir, const void* source, size_t size);
