// Replacing a file so that a crash or a full disk never leaves it half-written: the data goes
// to a temporary file of its own beside the target first, is flushed to the disk, and only
// then renamed over the target.
#pragma once
#include <cstddef>

// The temporary file of a write is the target's name followed by ".tmp." and six letters or
// digits chosen at random, made exclusively: nothing planted under any name can block or
// redirect a write.
constexpr size_t GB_ATOMIC_TEMP_EXTRA = 11;

// Writes `size` bytes to `path` through a temporary file in the same folder. On any failure
// the temporary file is removed, the old file at `path` stays as it was, the result is false
// and errno tells why. Only a regular file (or a link to one, which is replaced, never written
// through) is ever replaced: a folder, a device, a FIFO or a socket at `path` (or a link to
// one) is refused, and nothing is written. A name whose temporary name would not fit in the
// folder is refused with ENAMETOOLONG before anything is made.
bool gb_write_file_atomic(const char* path, const void* data, size_t size);

// The same for `name` inside an opened folder (gb_open_folder): the file is made and renamed
// in that folder whatever its path names by then.
bool gb_write_file_atomic_at(int folder, const char* name, const void* data, size_t size);

// The longest name (its last component) that gb_write_file_atomic_at accepts in the folder.
size_t gb_atomic_name_max(int folder);

// Removes what interrupted writes of `name` (one name inside the folder) left behind: regular
// files named exactly as its temporary files are (and the "NAME.tmp" of earlier builds).
// Nothing else is touched, links included. Returns how many were removed.
int gb_remove_stale_temp_files(int folder, const char* name);

// Renames `from` to `to` inside the folder unless something holds the name `to` already
// (errno EEXIST then).
bool gb_rename_no_replace(int folder, const char* from, const char* to);

// Creates a temporary file for writing, exclusively: the name must be free, and a link or any
// other file planted there is never opened or followed. A regular file of that name that is
// not a link (what an interrupted earlier write leaves) is removed first. Returns the open
// descriptor, or -1 with errno (EEXIST when something else holds the name).
int gb_create_temp_file(const char* temp_path);

// The steps of a write at which gb_atomic_write_hook, when set, is called: before anything is
// looked at, once the temporary file exists, and once the data is on the disk, before the
// rename. A false answer makes the write fail there as a failing disk would (errno EIO). Tests
// stop, disturb or fail a write there; the program leaves it null.
enum GBAtomicStep {
    GB_ATOMIC_BEGIN = 0,
    GB_ATOMIC_TEMP_MADE,
    GB_ATOMIC_DATA_WRITTEN,
};
extern bool (*gb_atomic_write_hook)(GBAtomicStep step);
