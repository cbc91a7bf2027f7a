// Files of the data folder that the program must not trust.
//
// Paths that a local tool names for the program to read or write (the debug server's file
// commands and the game's checkpoint command) may only lead into the data folder: a relative
// path is taken inside it, and a path that ends up elsewhere (an absolute one, a ".." or a
// link that leads out) is refused, so that another user's process on the same machine cannot
// have the program write or read the player's files anywhere else. The path is walked from
// the data folder's own descriptor, one folder at a time and never through a link, and the
// file is then opened or written inside the folder reached: no swap of a folder for a link
// between the check and the use can move a read or a write out.
//
// The settings files are read the same way: a link, a FIFO, a device, a folder or a file
// larger than the readers take is refused with one log line and counts as absent.
#pragma once
#include <cstddef>
#include <string>

#include "runtime/gb_file_read.h"

enum HostDataPath {
    HOST_DATA_PATH_OK = 0,
    HOST_DATA_PATH_OUTSIDE,       // the path leads out of the data folder
    HOST_DATA_PATH_NOT_A_FILE,    // a folder, FIFO, device or socket, a link that stays inside,
                                  // a parent folder that does not exist, or a path too long
    HOST_DATA_PATH_NAME_TOO_LONG, // to be written, but its temporary file's name would not fit
};

// The text a refused path is answered with: "path outside the data folder", or one that says
// the name is too long for its temporary file; null for OK and for a path that names no file
// (the command's own failure answers that).
const char* host_data_path_refusal(HostDataPath result);

// A file inside the data folder: the folder that holds it, opened, and its own name there.
struct HostDataFile {
    int folder = -1;
    char name[256] = "";
    char path[4096] = ""; // as the replies name it: the data folder followed by a relative
                          // path, or an absolute path as given
};

// Walks `requested` from the data folder. OK means the name is a regular file in a folder
// inside the data folder, or a new file there (`for_writing` also asks that its temporary file
// can be made); `file` then holds the open folder, which host_data_file_close closes.
HostDataPath host_data_file_open(const char* requested, bool for_writing, HostDataFile* file);
void host_data_file_close(HostDataFile* file);

// Settings files are text files of a few lines; no reader takes more than this.
constexpr size_t HOST_SETTINGS_MAX = 1024 * 1024;

// Reads a settings file whole into `text` (the folder part of `path` is the program's own and
// is followed; the file's own name never through a link). Left-over temporary files of the
// name's earlier writes are removed first. Anything but OK or MISSING is logged once, as
// "<tag> Ignoring <path>: <why>".
GBFileRead host_read_settings_file(const char* tag, const char* path, std::string* text);
