// Replacing a user file without ever leaving it half-written.
#pragma once
#include <cstddef>

// Writes the bytes to PATH.tmp, flushes and syncs it, renames it over PATH and syncs the
// folder. On any failure PATH.tmp is removed, PATH keeps its old content and the answer is
// false (errno tells why).
bool host_write_file_atomic(const char* path, const void* data, size_t size);
