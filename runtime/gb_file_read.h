// Reading user files whole without trusting what a path names. The file is opened without
// blocking (a FIFO would otherwise wait for a writer forever), it must be a regular file, and
// its size is checked against the caller's bounds before a byte is read, so a link to a
// device such as /dev/zero is refused at once instead of being read without end.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

enum GBFileRead {
    GB_FILE_READ_OK = 0,
    GB_FILE_READ_MISSING,     // nothing of that name (errno ENOENT or ENOTDIR)
    GB_FILE_READ_UNREADABLE,  // it exists but cannot be opened (errno tells why)
    GB_FILE_READ_NOT_REGULAR, // a folder, a device, a FIFO, a socket (or a link to one)
    GB_FILE_READ_SIZE,        // outside the caller's bounds, or it changed size while read
    GB_FILE_READ_ERROR,       // a read failed or memory ran out
    GB_FILE_READ_LINK,        // a link where the caller reads nothing through one (errno ELOOP)
};

// Opens a regular file for reading; -1 otherwise (errno EINVAL for a file of another type).
// *size, when given, receives the file's size. The caller closes the descriptor.
int gb_open_regular_file(const char* path, u64* size);

// True when the path names a regular file that can be opened for reading.
bool gb_regular_file_readable(const char* path);

// The whole file in a new buffer (free() it; one byte is allocated for an empty file) when it
// is a regular file of min..max bytes. On any other result *data is null and *size 0.
GBFileRead gb_read_regular_file(const char* path, size_t min, size_t max, u8** data, size_t* size);

// The folder at `path` (the working folder for null or ""), opened to look names up in, to
// list and to sync. Links on the way are followed: the folder itself is the program's or the
// player's choice. -1 with errno otherwise; the caller closes it.
int gb_open_folder(const char* path);

// As above, for the file `name` (one name, no '/') inside an opened folder, never through a
// link: a link of that name is refused (errno ELOOP, GB_FILE_READ_LINK) wherever it leads.
int gb_open_regular_file_at(int folder, const char* name, u64* size);
GBFileRead gb_read_regular_file_at(int folder, const char* name, size_t min, size_t max, u8** data, size_t* size);

// A short text for a refusal, for log lines ("a link", "not a regular file", ...).
const char* gb_file_read_reason(GBFileRead result);
