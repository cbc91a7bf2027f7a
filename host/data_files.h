// Files that a local tool names for the program to read or write (the debug server's state
// and screenshot commands). Such a path may only lead into the data folder: a relative path is
// taken inside it, and a path that ends up elsewhere (an absolute one, a ".." or a link that
// leads out) is refused, so that another user's process on the same machine cannot have the
// program write or read the player's files anywhere else.
#pragma once
#include <cstddef>

enum HostDataPath {
    HOST_DATA_PATH_OK = 0,
    HOST_DATA_PATH_OUTSIDE,    // the path leads out of the data folder
    HOST_DATA_PATH_NOT_A_FILE, // a folder, FIFO, device or socket (or a link to one), a dangling
                               // link, a parent folder that does not exist, or a path too long
};

// Checks `requested` and writes the path to use into `out`: the data folder followed by a
// relative path, or an absolute path as given. OK means the path names a regular file inside
// the data folder or a new file in a folder inside it.
HostDataPath host_data_file_path(const char* requested, char* out, size_t size);
