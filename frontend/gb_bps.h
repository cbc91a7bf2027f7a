// Patches in the public BPS format ("BPS1"), applied to a ROM image held in memory.
#pragma once
#include <cstddef>
#include <cstdint>

// Largest image a patch may produce: twice the largest Game Boy cartridge. A patch that
// announces more is refused before anything is allocated.
enum : uint64_t { GB_BPS_MAX_TARGET_SIZE = 16u * 1024u * 1024u };

// Applies `patch` to `source`. Returns 0 on success: *out is a new buffer (free() it) holding
// exactly the target size in *out_size. Returns 1 on failure: *out is null, *out_size 0 and
// `error` holds the reason (cut to error_size). Null out or out_size fail at once without text.
int gb_bps_apply(const uint8_t* patch, size_t patch_size, const uint8_t* source, size_t source_size,
                 uint8_t** out, size_t* out_size, char* error, size_t error_size);

// Standard reflected CRC-32 (polynomial 0xEDB88320).
uint32_t bps_crc32(const uint8_t* data, size_t size);
