// Weak stand-ins for device functions the snapshot code calls. A device that defines the real
// function replaces these at link time; until then the device has no block in snapshots.
#include "runtime/gb_snapshot.h"
#include "runtime/gb_snapshot_devices.h"

__attribute__((weak)) size_t gb_sgb_state_size(void) { return 0; }
__attribute__((weak)) bool gb_sgb_save_state(const GBSgb*, void*, size_t) { return false; }
__attribute__((weak)) bool gb_sgb_load_state(GBSgb*, const void*, size_t) { return false; }

__attribute__((weak)) size_t gb_ir_state_size(void) { return 0; }
__attribute__((weak)) bool gb_ir_save_state(const GBIr*, void*, size_t) { return false; }
__attribute__((weak)) bool gb_ir_load_state(GBIr*, const void*, size_t) { return false; }

// The extended-view layer of the host replaces this when it is linked into the program.
__attribute__((weak)) void gb_ws_reapply(GBContext*) {}
