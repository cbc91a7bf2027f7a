// Snapshot blobs: the complete state of one machine as a 216-byte header followed by a
// zlib-compressed body. Save-state files, the rewind ring, checkpoints and the debug server's
// state commands all use them. A blob is accepted only by a machine whose own header would
// come out the same (same build, cartridge, boot ROM, model and component sizes).
#pragma once
#include "runtime/gb_context.h"

constexpr u32 GB_SNAPSHOT_HEADER_SIZE = 216;
constexpr u32 GB_SNAPSHOT_VERSION = 2;
constexpr u32 GB_SNAPSHOT_CORE_SIZE = 272;
// Work RAM, VRAM, OAM, HRAM and the I/O block with IE: the blocks every machine has.
constexpr u32 GB_SNAPSHOT_FIXED_BLOCKS = GB_WRAM_SIZE + GB_VRAM_SIZE + GB_OAM_SIZE + GB_HRAM_SIZE + GB_IO_SIZE;
constexpr u64 GB_SNAPSHOT_MAX_BODY = 67108864; // 64 MiB: also the largest ROM, RAM and file
static_assert(GB_SNAPSHOT_FIXED_BLOCKS == 49568);

// Header field offsets (all values little-endian).
enum {
    GB_SNAP_MAGIC = 0,
    GB_SNAP_VERSION = 8,
    GB_SNAP_BYTE_ORDER = 12,
    GB_SNAP_HEADER_SIZE = 16,
    GB_SNAP_BUILD_ID = 20,
    GB_SNAP_RESERVED = 24,
    GB_SNAP_ROM_SIZE = 28,
    GB_SNAP_BOOT_ROM_SIZE = 32,
    GB_SNAP_MODEL = 36,
    GB_SNAP_AGB = 40,
    GB_SNAP_CORE_SIZE = 44,
    GB_SNAP_ERAM_SIZE = 48,
    GB_SNAP_PPU_SIZE = 52,
    GB_SNAP_AUDIO_SIZE = 56,
    GB_SNAP_SGB_SIZE = 60,
    GB_SNAP_IR_SIZE = 64,
    GB_SNAP_BODY_SIZE = 68,
    GB_SNAP_COMPRESSED_SIZE = 72,
    GB_SNAP_BODY_CRC = 76,
    GB_SNAP_ROM_DIGEST = 80,
    GB_SNAP_BOOT_DIGEST = 112,
    GB_SNAP_EXT_VERSION = 144,
    GB_SNAP_EXT_SIZE = 148,
    GB_SNAP_EXT_NAME = 152,
};

// Optional extra block appended to every snapshot (null in the game program).
struct GBStateExtension {
    const char* name; // at most 63 characters are kept in the header
    u32 version;
    u64 (*size)(GBContext* ctx, const GBStateExtension* ext);
    bool (*save)(GBContext* ctx, void* dst, u64 size);
    bool (*load)(GBContext* ctx, const void* src, u64 size);
    void (*post_load)(GBContext* ctx, const void* src, u64 size);
};
extern const GBStateExtension* state_extension;
// Called with the context after every successful restore (null in the game program).
extern void (*gb_custom_reset)(GBContext* ctx);

// Fills the 216-byte header this machine would write (compressed size and CRC left 0);
// false when the machine cannot be saved (no cartridge, missing memory, sizes out of range).
bool state_header(const GBContext* ctx, u8 header[GB_SNAPSHOT_HEADER_SIZE]);
// The body size a header announces (offset 68).
u32 gb_snapshot_body_size(const u8 header[GB_SNAPSHOT_HEADER_SIZE]);

// A new blob owned by the caller (free()); on failure *out_blob is null and *out_size 0.
bool gb_snapshot_serialize(GBContext* ctx, u8** out_blob, size_t* out_size);
// Validates the whole blob first; a refused blob leaves the machine unchanged.
bool gb_snapshot_deserialize(GBContext* ctx, const u8* blob, size_t size);

// The 272-byte core block: registers, CPU state, banks, controller, timers, DMA, serial,
// clock, timing and LCD statistics.
void gbrt_save_core_state(const GBContext* ctx, u8 core[GB_SNAPSHOT_CORE_SIZE]);
void gbrt_restore_core_state(GBContext* ctx, const u8 core[GB_SNAPSHOT_CORE_SIZE]);

// Save-state files: written atomically through "path.tmp"; a load accepts files of 216 bytes
// to 64 MiB and clears the rewind ring after a successful restore.
bool gb_context_save_state_file(GBContext* ctx, const char* path);
bool gb_context_load_state_file(GBContext* ctx, const char* path);
