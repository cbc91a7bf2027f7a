// Finding, verifying and patching the cartridge image the game program runs.
//
// Sources in order: TRAVOK_ROM_PATH (the only one when set), rom.cfg in the data folder, a
// scan of the data folder and its "roms" folder, then the file dialog (never in an
// unattended launch). A candidate is accepted when its SHA-256 equals the build's expected
// digest, or when the BPS patch turns it into that image; the patched image is then kept in
// the data folder as "<base>.extended.gbc".
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    LAUNCHER_PATH_SIZE = 512,         // accepted ROM paths, rom.cfg's line, dialog answers
    LAUNCHER_PAYLOAD_PATH_SIZE = 600, // the patch file's path
    LAUNCHER_FOLDER_SIZE = 1024,      // data and asset folders, as the host resolves them
};
// Largest cartridge image: 512 banks of 16 KiB. Larger candidates are refused unread.
static const size_t LAUNCHER_MAX_ROM_SIZE = 8u * 1024u * 1024u;
// Largest patch file read: a patch that rewrites a whole 8 MiB image with room to spare.
static const size_t LAUNCHER_MAX_PATCH_SIZE = 32u * 1024u * 1024u;

// Takes the data and asset folders from the folder source and resets the module: no
// expected digest, no patch, no cached result.
void launcher_init(void);
// Where launcher_init gets its folders. Null functions restore the default, which reads
// TRAVOK_STATE_DIR and TRAVOK_ASSET_DIR (else APPIMAGE's folder for data, else the program's
// folder) each time it is asked.
void launcher_set_folder_source(const char* (*state_dir)(void), const char* (*asset_dir)(void));
// The folders in use, each empty or ending in "/".
const char* launcher_state_dir(void);
const char* launcher_asset_dir(void);

// At most 64 characters are kept; null or empty disables the digest check.
void launcher_set_expected_sha256(const char* hex);
// At most 259 characters are kept; null or empty means no patch.
void launcher_set_patch_file(const char* name);

// The accepted ROM path, or null. The result is kept for later calls until launcher_init.
const char* launcher_get_rom_path(void);
// The whole file in a new buffer (free() it), or null with "[Launcher] Cannot open ROM: %s".
uint8_t* launcher_load_rom(const char* path, size_t* size);

// 0 rejected, 1 accepted as given, 2 accepted under another path (a freshly patched image).
// `accepted` receives the accepted path; a path that does not fit in it is rejected.
int verify_rom(const char* path, char* accepted, size_t accepted_size);
// The first accepted image among a folder's ".gb", ".gbc" and ".sgb" files in byte order.
bool find_acceptable_rom_in_dir(const char* folder, char accepted[LAUNCHER_PATH_SIZE]);
// The asset folder's path of `name` when that file can be opened; else the data folder's
// path when the folders differ; else the asset folder's path.
void resolve_payload_file(const char* name, char* path, size_t path_size);
// Writes the accepted ROM path to rom.cfg as one line.
void rom_cfg_write(void);

// Accepted CRC-32 values, for a game identified by checksum instead of digest. Both default
// to null, which means none (this game is identified by its digest).
extern const uint32_t* (*g_launcher_valid_crcs)(int* count);
extern uint32_t (*g_launcher_expected_crc32)(void);
