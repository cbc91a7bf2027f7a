// Replacing a file so that a crash or a full disk never leaves it half-written: the data goes
// to NAME.tmp first, is flushed to the disk, and only then renamed over NAME.
#pragma once
#include <cstddef>

// Writes `size` bytes to `path` through "`path`.tmp". On any failure the temporary file is
// removed, the old file at `path` stays as it was, the result is false and errno tells why.
bool gb_write_file_atomic(const char* path, const void* data, size_t size);
