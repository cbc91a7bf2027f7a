// What the host calls of its neighbours in the machine runtime and the serial devices: save
// states and the rewind ring, cheats, the Super Game Boy display switches, the printer, the link
// cable and LAN discovery. Their own headers are used where they are part of the tree; where
// one is not yet, the same declarations stand here and the defaults library answers for them
// (a failure or nothing), so the program still links and runs.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"
#include "runtime/gb_rewind.h"

#if __has_include("runtime/gb_snapshot.h")
#include "runtime/gb_cheats.h"
#include "runtime/gb_snapshot.h"
#define HOST_HAVE_SNAPSHOTS 1
#else
#define HOST_HAVE_SNAPSHOTS 0
bool gb_snapshot_deserialize(GBContext* ctx, const u8* blob, size_t size);
bool gb_context_save_state_file(GBContext* ctx, const char* path);
bool gb_context_load_state_file(GBContext* ctx, const char* path);
bool gb_rewind_enable(GBContext* ctx, u32 capacity, u64 byte_budget);
bool gb_rewind_capture(GBContext* ctx);
bool gb_rewind_step(GBContext* ctx, u32 steps);
int gb_cheats_load(const char* state_dir, const char* game_id);
void gb_cheats_tick(GBContext* ctx);
#endif

#if __has_include("runtime/devices/printer.h")
#include "runtime/devices/lan_discovery.h"
#include "runtime/devices/link_cable.h"
#include "runtime/devices/printer.h"
#include "runtime/devices/sgb.h"
#define HOST_HAVE_SERIAL_DEVICES 1
#else
#define HOST_HAVE_SERIAL_DEVICES 0
void gb_sgb_set_display_palettes(GBSgb* sgb, bool on);
void gb_sgb_set_display_border(GBSgb* sgb, bool on);
struct GBPrinter;
GBPrinter* gb_printer_create(void);
void gb_printer_set_output(GBPrinter* printer, const char* folder, const char* prefix);
bool gb_printer_on_serial_byte(GBPrinter* printer, GBContext* ctx, u8 byte);
void gb_serial_link_init_from_env(void);
void gb_serial_link_shutdown(void);
bool gb_serial_link_is_active(void);
void gb_serial_link_on_serial_byte(GBContext* ctx, u8 byte);
void gb_serial_link_tick(GBContext* ctx);
struct GBLanPrefsHooks {
    bool (*get)(const char* key, char* buffer, size_t size);
    void (*set)(const char* key, const char* value);
};
void gb_lan_set_prefs_hooks(const GBLanPrefsHooks* hooks);
void gb_lan_init(void);
void gb_lan_set_advertised_port(u16 port);
bool gb_lan_set_enabled(bool on);
const char* gb_lan_self_nickname(void);
void gb_lan_shutdown(void);
#endif
