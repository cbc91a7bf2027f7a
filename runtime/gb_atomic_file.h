// Replacing a file so that a crash or a full disk never leaves it half-written: the data goes
// to NAME.tmp first, is flushed to the disk, and only then renamed over NAME.
#pragma once
#include <cstddef>

// Writes `size` bytes to `path` through "`path`.tmp". On any failure the temporary file is
// removed, the old file at `path` stays as it was, the result is false and errno tells why.
// Only a regular file (or a link to one) is ever replaced: a folder, a device, a FIFO or a
// socket at `path` (or a link to one) is refused, and nothing is written.
bool gb_write_file_atomic(const char* path, const void* data, size_t size);

// Creates a temporary file for writing, exclusively: the name must be free, and a link or any
// other file planted there is never opened or followed. A regular file of that name that is
// not a link (what an interrupted earlier write leaves) is removed first. Returns the open
// descriptor, or -1 with errno (EEXIST when something else holds the name).
int gb_create_temp_file(const char* temp_path);
