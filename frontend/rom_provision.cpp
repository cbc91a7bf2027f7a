/*
 * Settles which cartridge image the program runs and remembers its path. launcher_init comes
 * first: it fixes the folders and clears the digest, the patch name and the accepted path, so the
 * setters must follow it. launcher_get_rom_path then tries its sources in turn; candidates go
 * through verify_candidate, and the accepted path is stored in s_rom_path by accept. A candidate
 * with another digest can still pass through patch_candidate, which writes a new image and puts
 * that file's path in place of the candidate's. The module's state is in plain statics without a
 * lock.
 */
#include "frontend/rom_provision.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/gb_bps.h"
#include "frontend/gb_dialogs.h"
#include "runtime/gb_sha256.h"
#include "runtime/gb_atomic_file.h"
#include "runtime/gb_env.h"
#include "runtime/gb_file_read.h"

const uint32_t* (*g_launcher_valid_crcs)(int* count) = nullptr;
uint32_t (*g_launcher_expected_crc32)(void) = nullptr;

// Both folder texts are empty or end in "/", which set_folder sees to, so names can be appended
// without a separator.
static char s_state_dir[LAUNCHER_FOLDER_SIZE];
static char s_asset_dir[LAUNCHER_FOLDER_SIZE];
// The longest folder text is 1023 characters; with the 7 of "rom.cfg" and the terminator that
// makes 1031 bytes, so the 16 extra bytes are enough.
static char s_cfg_path[LAUNCHER_FOLDER_SIZE + 16];
// 64 digits and the terminator. An empty text switches the digest check off.
static char s_expected_sha256[65];
static char s_patch_file[260];
// Empty until a candidate is accepted; after that launcher_get_rom_path returns it without a new
// search.
static char s_rom_path[LAUNCHER_PATH_SIZE];
// Set while the automatic sources are tried, so that show_wrong_rom opens no box for them.
static bool s_verify_quiet = false;
// rom.cfg holds one path; anything much larger is not that file.
static const size_t LAUNCHER_MAX_CFG_SIZE = 64 * 1024;

static const char* (*s_state_dir_source)(void) = nullptr;
static const char* (*s_asset_dir_source)(void) = nullptr;

static const char kWrongRomTitle[] = "Wrong ROM";
static const char kWrongRomText[] = "ROM SHA-256 mismatch!\n\nThis is not the ROM this build expects,\n"
                                    "and no enhancement patch could turn it into one.\n\n"
                                    "Please select the correct (stock) ROM.";

// ---- Small helpers ----

// Copies `text` into `out` only when it fits whole; a cut path would name another file.
static bool copy_whole(char* out, size_t out_size, const char* text)
{
    size_t length = strlen(text);
    if (length >= out_size)
        return false;
    memcpy(out, text, length + 1);
    return true;
}

// Folder followed by name; a path that does not fit whole is left empty (false).
static bool join_whole(char* out, size_t out_size, const char* folder, const char* name)
{
    const int n = snprintf(out, out_size, "%s%s", folder, name);
    // snprintf returns the length the whole text needs, so a result equal to out_size already
    // means that the last character was cut.
    if (n >= 0 && (size_t)n < out_size)
        return true;
    out[0] = '\0';
    return false;
}

static bool ends_with_separator(const char* path)
{
    size_t length = strlen(path);
    return length > 0 && path[length - 1] == '/';
}

// A folder text as the rest of the module wants it: empty, or ending in "/"; a text too long
// to keep whole leaves the folder empty.
static void set_folder(char* out, const char* folder)
{
    out[0] = '\0';
    if (!folder || !*folder)
        return;
    size_t length = strlen(folder);
    bool add = folder[length - 1] != '/';
    // Counts the slash to be added and leaves a byte for the terminator: 1023 characters fit when
    // the last one is "/", but not when it has to be added.
    if (length + (add ? 1 : 0) >= LAUNCHER_FOLDER_SIZE)
        return;
    memcpy(out, folder, length);
    if (add)
        out[length++] = '/';
    out[length] = '\0';
}

// Regular files only, opened without waiting: a folder "opens" on Linux, a FIFO would block
// the start-up, and a link to a device would be read without end.
static bool is_regular_file(const char* path, uint64_t* size)
{
    const int fd = gb_open_regular_file(path, size);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

static bool file_exists(const char* path) { return path && is_regular_file(path, nullptr); }

// The whole file in a new buffer (1 byte allocated for an empty file), or null. A file larger
// than `limit` is not read; *too_large tells that case apart.
static uint8_t* load_file_limited(const char* path, size_t limit, size_t* size, bool* too_large)
{
    uint8_t* data = nullptr;
    const GBFileRead result = gb_read_regular_file(path, 0, limit, &data, size);
    if (too_large)
        *too_large = result == GB_FILE_READ_SIZE;
    return data;
}

// Through a temporary file: a crash never leaves half an image, and nothing already at the
// name other than a regular file is written through or replaced.
static bool write_file(const char* path, const void* data, size_t size)
{
    return gb_write_file_atomic(path, data, size);
}

static bool same_file(const char* a, const char* b)
{
    struct stat sa, sb;
    // Comparing device and inode also recognises one file under two spellings or through a link.
    // If either file is missing the answer is false, so a copy that does not exist yet counts as a
    // different file.
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The file name after the last "/", at most 255 characters, without its last extension.
static std::string base_name(const char* path)
{
    const char* slash = strrchr(path, '/');
    std::string name = slash ? slash + 1 : path;
    if (name.size() > 255)
        name.resize(255);
    size_t dot = name.rfind('.');
    // Only the last extension goes: "game.v1.gbc" becomes "game.v1".
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

static bool flag_is_one(GBEnvVar var)
{
    const char* value = gb_env(var);
    // Only the exact text "1" switches a flag on; "true" or "01" does not.
    return value && strcmp(value, "1") == 0;
}

static void show_wrong_rom(const char* text)
{
    if (!s_verify_quiet)
        gb_dialogs()->message_box(GB_MESSAGE_WARNING, kWrongRomTitle, text);
}

// ---- Folders ----

static const char* program_folder(void)
{
    static char folder[LAUNCHER_FOLDER_SIZE];
    char exe[LAUNCHER_FOLDER_SIZE];
    // readlink adds no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    folder[0] = '\0';
    if (n <= 0)
        return folder;
    exe[n] = '\0';
    char* slash = strrchr(exe, '/');
    // Cutting after the slash keeps it, so the folder already has the form the module wants.
    if (slash)
        slash[1] = '\0';
    snprintf(folder, sizeof folder, "%s", slash ? exe : "");
    return folder;
}

static const char* default_state_dir(void)
{
    static char folder[LAUNCHER_FOLDER_SIZE];
    const char* env = gb_env(GB_ENV_TRAVOK_STATE_DIR);
    if (env && *env)
        return env;
    const char* appimage = gb_env(GB_ENV_APPIMAGE);
    const char* slash = appimage ? strrchr(appimage, '/') : nullptr;
    // The length includes the slash: for "/opt/x" it is 5, which gives "/opt/". The strict
    // comparison leaves room for the terminator; a longer folder falls through to the program's
    // own.
    if (slash && (size_t)(slash - appimage + 1) < sizeof folder) {
        memcpy(folder, appimage, (size_t)(slash - appimage + 1));
        folder[slash - appimage + 1] = '\0';
        return folder;
    }
    return program_folder();
}

static const char* default_asset_dir(void)
{
    const char* env = gb_env(GB_ENV_TRAVOK_ASSET_DIR);
    return env && *env ? env : program_folder();
}

void launcher_set_folder_source(const char* (*state_dir)(void), const char* (*asset_dir)(void))
{
    s_state_dir_source = state_dir;
    s_asset_dir_source = asset_dir;
}

const char* launcher_state_dir(void) { return s_state_dir; }
const char* launcher_asset_dir(void) { return s_asset_dir; }

// Run this before launcher_set_expected_sha256 and launcher_set_patch_file, since it clears what
// they set. It also forgets the accepted path, so the next launcher_get_rom_path searches again.
void launcher_init(void)
{
    // The source's text is copied at once, so the module does not depend on that pointer
    // afterwards. The path of rom.cfg is built from the copy and has to come after it.
    set_folder(s_state_dir, (s_state_dir_source ? s_state_dir_source : default_state_dir)());
    set_folder(s_asset_dir, (s_asset_dir_source ? s_asset_dir_source : default_asset_dir)());
    snprintf(s_cfg_path, sizeof s_cfg_path, "%srom.cfg", s_state_dir);
    s_expected_sha256[0] = '\0';
    s_patch_file[0] = '\0';
    s_rom_path[0] = '\0';
    s_verify_quiet = false;
}

void launcher_set_expected_sha256(const char* hex)
{
    snprintf(s_expected_sha256, sizeof s_expected_sha256, "%s", hex ? hex : "");
}

void launcher_set_patch_file(const char* name)
{
    snprintf(s_patch_file, sizeof s_patch_file, "%s", name ? name : "");
}

void resolve_payload_file(const char* name, char* path, size_t path_size)
{
    if (!path || path_size == 0)
        return;
    // A path too long for the buffer is left empty by join_whole and counts as not found.
    if (join_whole(path, path_size, s_asset_dir, name) && file_exists(path))
        return;
    // With two different folders the data folder's path replaces the first one, whether or not a
    // file is there. With one folder the asset path stays in place, and the caller learns of a
    // missing file when opening it.
    if (strcmp(s_state_dir, s_asset_dir) != 0)
        join_whole(path, path_size, s_state_dir, name);
}

void rom_cfg_write(void)
{
    const std::string line = std::string(s_rom_path) + "\n";
    // The result is not used: a data folder that cannot be written does not stop the launch.
    write_file(s_cfg_path, line.data(), line.size());
}

// ---- Verifying ----

// The stock image beside the patched one, unless that name is the very file it came from.
static void keep_stock_copy(const char* source_path, const std::string& base, const uint8_t* image, size_t size)
{
    std::string stock = std::string(s_state_dir) + base + ".gbc";
    // The text comparison settles the plain case; same_file catches the source reached by another
    // name, which must not be written over with its own content.
    if (stock == source_path || same_file(stock.c_str(), source_path))
        return;
    write_file(stock.c_str(), image, size);
}

// Turns the stock image into the expected one with the patch. true when the patched image
// was written; `accepted` then holds its path.
static bool patch_candidate(const char* path, const uint8_t* image, size_t size, char* accepted,
                            size_t accepted_size)
{
    char patch_path[LAUNCHER_PAYLOAD_PATH_SIZE];
    resolve_payload_file(s_patch_file, patch_path, sizeof patch_path);
    size_t patch_size = 0;
    // A patch that is missing or too large ends the attempt without a message here; the caller
    // then reports the candidate as the wrong ROM.
    uint8_t* patch = load_file_limited(patch_path, LAUNCHER_MAX_PATCH_SIZE, &patch_size, nullptr);
    if (!patch)
        return false;
    uint8_t* patched = nullptr;
    size_t patched_size = 0;
    char error[160];
    int failed = gb_bps_apply(patch, patch_size, image, size, &patched, &patched_size, error, sizeof error);
    free(patch);
    if (failed) {
        fprintf(stderr, "[Launcher] patch did not apply: %s\n", error);
        return false;
    }
    char digest[65];
    gb_sha256_hex(patched, patched_size, digest);
    // A patch that applied is not enough: the result has to carry the digest of this build before
    // anything is written to disk.
    if (strcmp(digest, s_expected_sha256) != 0) {
        fprintf(stderr, "[Launcher] patched ROM does not match expected build\n");
        free(patched);
        return false;
    }
    std::string base = base_name(path);
    std::string target = std::string(s_state_dir) + base + ".extended.gbc";
    // The length is tested first, so no image is written under a path that could not be handed
    // back whole.
    bool written = target.size() < accepted_size && write_file(target.c_str(), patched, patched_size);
    free(patched);
    if (!written) {
        fprintf(stderr, "[Launcher] failed to write %s\n", target.c_str());
        return false;
    }
    // Done only once the patched image is on disk. A failure to write this copy does not undo the
    // acceptance.
    keep_stock_copy(path, base, image, size);
    printf("[Launcher] applied enhancement patch -> %s\n", target.c_str());
    // Replaces the candidate's own path, which verify_candidate put there at the start.
    memcpy(accepted, target.c_str(), target.size() + 1);
    return true;
}

static int verify_by_crc(const char* path, const uint32_t* list, int count, uint32_t expected)
{
    size_t size = 0;
    uint8_t* image = load_file_limited(path, LAUNCHER_MAX_ROM_SIZE, &size, nullptr);
    if (!image)
        return 0;
    uint32_t crc = bps_crc32(image, size);
    free(image);
    // A non-empty list decides alone; the single expected value is compared only when there is no
    // list.
    bool match = count > 0 ? std::find(list, list + count, crc) != list + count : crc == expected;
    if (match)
        return 1;
    char text[128];
    snprintf(text, sizeof text, "ROM CRC32 mismatch!\n\nGot: %08X\n\nPlease select a valid ROM file.", crc);
    fprintf(stderr, "[Launcher] %s\n", text);
    show_wrong_rom(text);
    return 0;
}

// verify_rom, telling the caller whether a refusal was already reported on standard error.
static int verify_candidate(const char* path, char* accepted, size_t accepted_size, bool* reported)
{
    *reported = false;
    if (!accepted || accepted_size == 0)
        return 0;
    accepted[0] = '\0';
    // The candidate's path is stored before any check, so the branches that return 1 have nothing
    // left to fill in. After a refusal the buffer may still hold it, so callers must go by the
    // return value.
    if (!path || !copy_whole(accepted, accepted_size, path))
        return 0;
    uint64_t length = 0;
    // Only the size is judged here. A file that cannot be opened passes this test and is refused
    // later, when the checksum or digest needs its content.
    if (is_regular_file(path, &length) && length > LAUNCHER_MAX_ROM_SIZE) {
        fprintf(stderr, "[Launcher] Selected ROM is missing or does not match this build: %s\n", path);
        *reported = true;
        show_wrong_rom(kWrongRomText);
        return 0;
    }
    int crc_count = 0;
    const uint32_t* crcs = g_launcher_valid_crcs ? g_launcher_valid_crcs(&crc_count) : nullptr;
    uint32_t expected_crc = g_launcher_expected_crc32 ? g_launcher_expected_crc32() : 0;
    // Checksums take precedence: when the game supplies any, neither the SHA-256 digest nor the
    // patch is looked at.
    if ((crcs && crc_count > 0) || expected_crc != 0)
        return verify_by_crc(path, crcs, crcs ? crc_count : 0, expected_crc);
    // With no checksum and no digest the path is accepted without its content being read, and
    // without proof that the file exists. Callers that need that test file_exists first.
    if (!s_expected_sha256[0])
        return 1;
    size_t size = 0;
    uint8_t* image = load_file_limited(path, LAUNCHER_MAX_ROM_SIZE, &size, nullptr);
    if (image) {
        char digest[65];
        gb_sha256_hex(image, size, digest);
        if (strcmp(digest, s_expected_sha256) == 0) {
            free(image);
            return 1;
        }
        // The image has to stay allocated during this call, which uses it as the patch's source
        // and for the stock copy.
        bool patched = s_patch_file[0] && patch_candidate(path, image, size, accepted, accepted_size);
        free(image);
        if (patched)
            return 2;
    }
    // Also reached when the image could not be loaded. *reported stays false, so from_environment
    // still prints its line.
    show_wrong_rom(kWrongRomText);
    return 0;
}

int verify_rom(const char* path, char* accepted, size_t accepted_size)
{
    bool reported;
    return verify_candidate(path, accepted, accepted_size, &reported);
}

// ---- Scanning a folder ----

static bool has_rom_extension(const char* name)
{
    static const char* const kExtensions[] = {".gb", ".gbc", ".sgb"};
    size_t length = strlen(name);
    for (const char* ext : kExtensions) {
        size_t ext_length = strlen(ext);
        // The name must be longer than the extension, so a file called just ".gb" is no candidate.
        // Case is ignored: "A.GB" is compared from its second character and matches.
        if (length > ext_length && strcasecmp(name + length - ext_length, ext) == 0)
            return true;
    }
    return false;
}

bool find_acceptable_rom_in_dir(const char* folder, char accepted[LAUNCHER_PATH_SIZE])
{
    if (!folder || !*folder)
        return false;
    DIR* dir = opendir(folder);
    if (!dir)
        return false;
    std::vector<std::string> names;
    // The limit counts matching names only, and it applies before the sort, in the order the
    // folder lists them.
    while (names.size() < 256) {
        struct dirent* entry = readdir(dir);
        if (!entry)
            break;
        if (strlen(entry->d_name) <= 255 && has_rom_extension(entry->d_name))
            names.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end()); // byte order: upper case before lower case
    const char* separator = ends_with_separator(folder) ? "" : "/";
    for (const std::string& name : names) {
        std::string path = std::string(folder) + separator + name;
        // A patched result counts too; `accepted` then names the new file in the data folder, not
        // the entry found here.
        if (verify_rom(path.c_str(), accepted, LAUNCHER_PATH_SIZE) != 0)
            return true;
    }
    return false;
}

// ---- Finding the ROM ----

static const char* accept(const char* path, const char* how)
{
    // There is no length check because the callers pass buffers of LAUNCHER_PATH_SIZE, the size of
    // s_rom_path, which verification has filled with a whole path.
    memcpy(s_rom_path, path, strlen(path) + 1);
    if (how)
        printf("[Launcher] ROM: %s (%s)\n", s_rom_path, how);
    else
        printf("[Launcher] ROM: %s\n", s_rom_path);
    return s_rom_path;
}

static const char* from_environment(const char* path)
{
    char accepted[LAUNCHER_PATH_SIZE];
    bool reported = false;
    // The existence test comes first because verification without a digest would accept a path to
    // nothing. For a missing file `reported` stays false and the message below is printed.
    int result = file_exists(path) ? verify_candidate(path, accepted, sizeof accepted, &reported) : 0;
    if (result == 0) {
        if (!reported)
            fprintf(stderr, "[Launcher] Selected ROM is missing or does not match this build: %s\n", path);
        return nullptr;
    }
    // rom.cfg is left alone, so a path from the environment holds for this run only.
    return accept(accepted, "selected");
}

// The first line of rom.cfg; false when there is none or it is too long to be kept whole (a
// cut path would name another file).
static bool read_rom_cfg_line(char line[LAUNCHER_PATH_SIZE])
{
    uint8_t* data = nullptr;
    size_t size = 0;
    // The minimum of 1 byte makes an empty rom.cfg count as none.
    if (gb_read_regular_file(s_cfg_path, 1, LAUNCHER_MAX_CFG_SIZE, &data, &size) != GB_FILE_READ_OK)
        return false;
    size_t n = 0;
    // Stopping at a zero byte too makes the length agree with what string functions will later
    // see.
    while (n < size && data[n] != '\0' && data[n] != '\n')
        n++;
    // 511 characters are the most that fit beside the terminator.
    const bool fits = n < LAUNCHER_PATH_SIZE;
    if (fits) {
        memcpy(line, data, n);
        line[n] = '\0';
    }
    free(data);
    return fits;
}

static const char* from_rom_cfg(void)
{
    char line[LAUNCHER_PATH_SIZE];
    if (!read_rom_cfg_line(line))
        return nullptr;
    // Removes the "\r" left over when the file has "\r\n" line ends.
    line[strcspn(line, "\r\n")] = '\0';
    char accepted[LAUNCHER_PATH_SIZE];
    if (!line[0] || !file_exists(line))
        return nullptr;
    int result = verify_rom(line, accepted, sizeof accepted);
    if (result == 0)
        return nullptr;
    accept(accepted, "cached");
    // The cached path led to a freshly patched image. Storing the new path lets the next start
    // accept that file by its digest without patching again.
    if (result == 2)
        rom_cfg_write();
    return s_rom_path;
}

static const char* from_scan(void)
{
    char accepted[LAUNCHER_PATH_SIZE];
    std::string roms = std::string(s_state_dir) + "roms";
    // The data folder itself comes before "roms". When its text is empty, "./" stands in, because
    // the scan refuses an empty name, and "roms" is then relative to the current folder.
    if (!find_acceptable_rom_in_dir(s_state_dir[0] ? s_state_dir : "./", accepted) &&
        !find_acceptable_rom_in_dir(roms.c_str(), accepted))
        return nullptr;
    accept(accepted, "found beside the program");
    rom_cfg_write();
    return s_rom_path;
}

static const char* from_dialog(void)
{
    static const GBFileFilter kFilters[] = {
        {"Game Boy ROMs (*.gb;*.gbc)", "*.gb;*.gbc"},
        {"All Files (*.*)", "*.*"},
    };
    const GBFileDialogRequest request = {"Select Game Boy ROM", kFilters, 2};
    // A refused choice has already been explained by the box from verify_rom, so the selection
    // simply opens again. The loop ends with an accepted file or when the dialog gives no path.
    for (;;) {
        char chosen[LAUNCHER_PATH_SIZE];
        memset(chosen, 0, sizeof chosen);
        if (!gb_dialogs()->open_file(&request, chosen, sizeof chosen) || !chosen[0])
            return nullptr;
        // Ensures a terminator even if the dialog filled the whole buffer.
        chosen[sizeof chosen - 1] = '\0';
        char accepted[LAUNCHER_PATH_SIZE];
        if (verify_rom(chosen, accepted, sizeof accepted) != 0) {
            accept(accepted, nullptr);
            rom_cfg_write();
            return s_rom_path;
        }
    }
}

const char* launcher_get_rom_path(void)
{
    if (s_rom_path[0])
        return s_rom_path;
    // Automatic sources report on standard error only, never in a box.
    s_verify_quiet = true;
    const char* env = gb_env(GB_ENV_TRAVOK_ROM_PATH);
    const char* found = nullptr;
    // A value that is set is final: when it is refused the result is null, and neither rom.cfg nor
    // a scan is tried. The quiet flag has to be reset on this way out as well.
    if (env && *env) {
        found = from_environment(env);
        s_verify_quiet = false;
        return found;
    }
    found = from_rom_cfg();
    if (!found)
        found = from_scan();
    // Must happen before from_dialog, whose refusals are meant to be shown to the player.
    s_verify_quiet = false;
    if (found)
        return found;
    // Tested after the automatic sources, so an unattended start still succeeds with a ROM from
    // rom.cfg or the scan; only the dialog is ruled out.
    if (flag_is_one(GB_ENV_TRAVOK_HEADLESS) || flag_is_one(GB_ENV_TRAVOK_NO_LAUNCHER) ||
        flag_is_one(GB_ENV_TRAVOK_BENCHMARK)) {
        fprintf(stderr, "[Launcher] Unattended launch requires a matching TRAVOK_ROM_PATH or rom.cfg\n");
        return nullptr;
    }
    return from_dialog();
}

uint8_t* launcher_load_rom(const char* path, size_t* size)
{
    size_t length = 0;
    bool too_large = false;
    uint8_t* image = path ? load_file_limited(path, LAUNCHER_MAX_ROM_SIZE, &length, &too_large) : nullptr;
    if (size)
        *size = image ? length : 0;
    // too_large can only be set by a load that had a path, so `path` is not null in this message.
    if (too_large)
        fprintf(stderr, "[Launcher] Selected ROM is missing or does not match this build: %s\n", path);
    else if (!image)
        fprintf(stderr, "[Launcher] Cannot open ROM: %s\n", path ? path : "");
    return image;
}
