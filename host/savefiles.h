// Where the machine's persistent files live (battery RAM ".sav", clock record ".rtc", ten
// save-state slots ".state1" to ".state10") and the file input and output behind the battery
// and clock callbacks.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

// The save identifier, else the cartridge title (cut at the first non-printable byte), else
// "game"; at most 63 characters.
void context_storage_name(const GBContext* ctx, char out[64]);
// State folder + the name's last component + the extension (".sav" when none), normalised.
void sdl_get_persistent_path(char* out, size_t size, const char* name, const char* extension);
// The slot (clamped to 0-9) file of the context: extension ".state%d" with slot + 1.
void sdl_get_savestate_path(char out[512], const GBContext* ctx, int slot);

bool sdl_load_battery_ram(GBContext* ctx, const char* identifier, void* buffer, u64 size);
bool sdl_save_battery_ram(GBContext* ctx, const char* identifier, const void* buffer, u64 size);
bool sdl_load_rtc_data(GBContext* ctx, const char* identifier, void* buffer, u64 size);
bool sdl_save_rtc_data(GBContext* ctx, const char* identifier, const void* buffer, u64 size);

// Save and load through the slot files, with the status line the menu shows.
void set_savestate_status(const char* operation, int slot, bool success, const char* detail);
bool save_savestate_slot(GBContext* ctx, int slot);
bool load_savestate_slot(GBContext* ctx, int slot);
