// Compression of snapshot bodies into one zlib stream, fast enough for a rewind capture every
// third frame. The body is cut into fixed 64 KiB pieces that are compressed independently
// (level 1) on a small pool of worker threads and joined into one stream: each piece but the
// last ends on a byte boundary without the final-block mark, the checksums are combined. Any
// zlib inflater reads the result. The piece layout does not depend on the number of threads,
// so a body always gives the same bytes.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

// Compresses `size` bytes into a new buffer of `prefix` reserved bytes followed by the zlib
// stream (the caller fills the prefix and frees the buffer). On success *out_total is prefix +
// stream length, *out_crc the body's CRC-32 (zlib crc32, initial 0). The stream is never longer
// than compressBound(size).
bool gb_deflate_body(const u8* body, size_t size, size_t prefix, u8** out_buffer, size_t* out_total, u32* out_crc);
