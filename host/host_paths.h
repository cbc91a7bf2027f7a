// The two folders every user file lives in (the state folder and the asset folder), resolved
// once per process, and the key-binding file "keybinds.ini".
#pragma once
#include <cstddef>
#include <string>

// Each folder is empty or ends in "/".
const char* gb_host_state_dir(void);
const char* gb_host_asset_dir(void);
// Folder followed by name (an empty name when null), cut to the buffer; nothing is written when
// the buffer is null or its size 0. Returns the buffer.
char* gb_host_state_path(const char* name, char* buffer, size_t size);
char* gb_host_asset_path(const char* name, char* buffer, size_t size);
// Forgets the resolved folders so that the next call resolves them again (tests change the
// environment between cases).
void gb_host_paths_forget(void);
// The state folder for a program folder: the program folder itself, or, for an executable
// inside NAME.app/Contents/MacOS, the folder that holds the bundle.
std::string host_bundle_state_folder(const char* program_folder);
// The folder part of a path up to and including its last "/" (empty when there is none).
void host_folder_part(const char* path, char* out, size_t size);

// Loads or creates the key-binding file; with null, "keybinds.ini" in the state folder. The
// table lives in memory only. Returns 0 when the file was read or written, -1 otherwise.
int keybinds_init(const char* path);
// The scancode bound to one of the file's keys ("a", "b", "select", "start", "up", "down",
// "left", "right", "turbo"), 0 when unbound, -1 for an unknown key.
int keybinds_scancode(const char* key);
// The scancode a key has when the file does not move it; -1 for an unknown key.
int keybinds_default_scancode(const char* key);
// The file the table was read from or written to.
const char* keybinds_path(void);
// Empties the table as before the first keybinds_init (tests start each case from there).
void keybinds_forget(void);
