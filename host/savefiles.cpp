/*
 * Turns a game context into file names in the host's state folder and moves battery, clock and
 * snapshot data between those files and memory. context_storage_name picks the base name, and
 * sdl_get_persistent_path joins it with the folder and an extension. Battery and clock data then
 * go through load_exact and save_whole, which demand an exact size on loading, while savestates go
 * through the context and snapshot functions. After a state has been loaded,
 * apply_post_load_host_state must run so that the host side matches the restored game. The slot
 * functions at the end also leave a status text for display.
 */
#include "host/savefiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "host/gb_platform.h"
#include "host/host_paths.h"
#include "host/platform_state.h"
#include "runtime/gb_atomic_file.h"
#include "runtime/gb_file_read.h"
#include "runtime/gb_rewind.h"
#include "runtime/gb_snapshot.h"

void apply_post_load_host_state(GBContext* ctx);

// Tries save_id first, then the printable start of the title bytes at 0x134 to 0x143 of the ROM,
// then "game". The bytes 'A', 'B', 0 give "AB", as the first unprintable byte ends the name. A
// null context gives an empty string.
void context_storage_name(const GBContext* ctx, char out[64])
{
    out[0] = 0;
    if (!ctx)
        return;
    if (ctx->save_id[0]) {
        snprintf(out, 64, "%s", ctx->save_id);
        return;
    }
    if (ctx->rom && ctx->rom_size >= 0x144) {
        int n = 0;
        for (int i = 0x134; i <= 0x143 && n < 63; i++) {
            const u8 c = ctx->rom[i];
            if (c < 0x20 || c > 0x7E)
                break;
            out[n++] = (char)c;
        }
        out[n] = 0;
        if (n > 0)
            return;
    }
    snprintf(out, 64, "game");
}

void sdl_get_persistent_path(char* out, size_t size, const char* name, const char* extension)
{
    if (!out || !size)
        return;
    std::string base = "game";
    if (name && *name) {
        // Keeps just the last path component, so a name with folders in it still lands in the
        // state folder: "saves/blue" becomes "blue.sav" there.
        base = std::filesystem::path(name).filename().string();
        if (base.empty())
            base = name;
    }
    const std::string file = base + (extension && *extension ? extension : ".sav");
    const char* dir = gb_host_state_dir();
    std::filesystem::path full = dir && *dir ? std::filesystem::path(dir) / file : std::filesystem::path(file);
    snprintf(out, size, "%s", full.lexically_normal().string().c_str());
}

// Slots count from 0 but file names from 1, and the slot is clamped to 0 through 9: slot 0 gives
// ".state1", slot 12 gives ".state10".
void sdl_get_savestate_path(char out[512], const GBContext* ctx, int slot)
{
    if (slot < 0)
        slot = 0;
    if (slot > 9)
        slot = 9;
    char name[64];
    context_storage_name(ctx, name);
    char extension[16];
    snprintf(extension, sizeof extension, ".state%d", slot + 1);
    sdl_get_persistent_path(out, 512, name, extension);
}

// The folder part of a path ("" for a bare name) and the path's own name.
static std::string folder_part(const char* path)
{
    const char* slash = strrchr(path, '/');
    // A slash at the very start has to stay, or the root would turn into the empty string that
    // stands for a bare name: "/a" gives "/", "x/a" gives "x".
    return !slash ? std::string() : slash == path ? std::string("/") : std::string(path, slash);
}

static const char* name_part(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// A file that is there but cannot be read whole is moved aside before any save can write over
// it, so the player's data survives a bad load. An earlier backup is never replaced: the new
// one takes the next free name, NAME.bak, then NAME.bak.2, NAME.bak.3 and so on.
static void keep_unloadable_file(int folder, const char* path)
{
    const char* name = name_part(path);
    const std::string folder_text = folder_part(path);
    const std::string prefix = folder_text.empty() ? std::string() : folder_text == "/" ? "/" : folder_text + "/";
    int reason = 0;
    for (int number = 1; number <= 999; number++) {
        char backup[1100];
        if (number == 1)
            snprintf(backup, sizeof backup, "%s.bak", name);
        else
            snprintf(backup, sizeof backup, "%s.bak.%d", name, number);
        if (gb_rename_no_replace(folder, name, backup)) {
            fprintf(stderr, "[SDL] Could not load %s; kept it as %s%s\n", path, prefix.c_str(), backup);
            return;
        }
        // errno is saved at once, before another call can change it. A name already taken leads on
        // to the next number; any other error would hit the next name too, so the loop ends and
        // reports it.
        reason = errno;
        if (reason != EEXIST && reason != ENOTEMPTY)
            break;
    }
    fprintf(stderr, "[SDL] Could not load %s and could not keep it as %s.bak: %s\n", path, path, strerror(reason));
}

// A battery or clock file loads only when it is a regular file of exactly the expected size.
// A file of any other size is no image of this cartridge's memory: loading its head would let
// the next save cut off the rest, so it is kept aside like an unreadable one. What writes
// killed half-way left beside it goes first.
static bool load_exact(const char* identifier, const char* extension, void* buffer, u64 size)
{
    char path[1024];
    sdl_get_persistent_path(path, sizeof path, identifier, extension);
    const int folder = gb_open_folder(folder_part(path).c_str());
    if (folder < 0)
        return false;
    const int stale = gb_remove_stale_temp_files(folder, name_part(path));
    if (stale > 0)
        fprintf(stderr, "[SDL] Removed %d unfinished temporary file%s of %s\n", stale, stale == 1 ? "" : "s", path);
    u8* data = nullptr;
    size_t length = 0;
    // The same value serves as lower and upper limit, which is what enforces the exact size. The
    // buffer is written on success alone, so after a failed load the caller's memory is as it was.
    const GBFileRead result = gb_read_regular_file(path, (size_t)size, (size_t)size, &data, &length);
    if (result == GB_FILE_READ_OK) {
        if (size)
            memcpy(buffer, data, (size_t)size);
        free(data);
    } else if (result != GB_FILE_READ_MISSING) {
        // A missing file is the normal first start and leaves nothing to keep. The folder must
        // stay open until here, since the rename works relative to it.
        keep_unloadable_file(folder, path);
    }
    close(folder);
    return result == GB_FILE_READ_OK;
}

// Builds its path just as load_exact does, so a save and a load with the same identifier and
// extension meet at one file.
static bool save_whole(const char* identifier, const char* extension, const void* buffer, u64 size)
{
    char path[1024];
    sdl_get_persistent_path(path, sizeof path, identifier, extension);
    return gb_write_file_atomic(path, buffer, (size_t)size);
}

bool sdl_load_battery_ram(GBContext*, const char* identifier, void* buffer, u64 size)
{
    return load_exact(identifier, ".sav", buffer, size);
}

bool sdl_save_battery_ram(GBContext*, const char* identifier, const void* buffer, u64 size)
{
    return save_whole(identifier, ".sav", buffer, size);
}

bool sdl_load_rtc_data(GBContext*, const char* identifier, void* buffer, u64 size)
{
    return load_exact(identifier, ".rtc", buffer, size);
}

bool sdl_save_rtc_data(GBContext*, const char* identifier, const void* buffer, u64 size)
{
    return save_whole(identifier, ".rtc", buffer, size);
}

bool gb_platform_savestate_slot_path(GBContext* ctx, int slot, char* buffer, size_t size)
{
    if (!size || !buffer || !ctx)
        return false;
    char path[512];
    sdl_get_savestate_path(path, ctx, slot);
    const size_t length = strlen(path);
    // The terminator counts too: a path of 20 characters needs 21 bytes. A path that does not fit
    // yields an empty string and false, not a shortened path that would name another file.
    if (length + 1 > size) {
        buffer[0] = 0;
        return false;
    }
    memcpy(buffer, path, length + 1);
    return true;
}

bool gb_platform_save_state_path(GBContext* ctx, const char* path)
{
    if (!ctx || !path || !*path)
        return false;
    return gb_context_save_state_file(ctx, path);
}

bool gb_platform_load_state_path(GBContext* ctx, const char* path)
{
    if (!ctx || !path || !*path)
        return false;
    if (!gb_context_load_state_file(ctx, path))
        return false;
    // Runs after a successful load alone; on failure the host state is left as it is.
    apply_post_load_host_state(ctx);
    return true;
}

bool gb_platform_save_state_at(GBContext* ctx, int folder, const char* name)
{
    if (!ctx || !name || !*name)
        return false;
    u8* blob = nullptr;
    size_t size = 0;
    if (!gb_snapshot_serialize(ctx, &blob, &size))
        return false;
    const bool ok = gb_write_file_atomic_at(folder, name, blob, size);
    // The serialized blob belongs to this function and is freed whether or not the write
    // succeeded.
    free(blob);
    return ok;
}

bool gb_platform_load_state_at(GBContext* ctx, int folder, const char* name)
{
    if (!ctx || !name || !*name)
        return false;
    u8* data = nullptr;
    size_t size = 0;
    if (gb_read_regular_file_at(folder, name, GB_SNAPSHOT_HEADER_SIZE, GB_SNAPSHOT_MAX_BODY, &data, &size) !=
        GB_FILE_READ_OK)
        return false;
    const bool ok = gb_platform_load_state_data(ctx, data, size);
    free(data);
    return ok;
}

bool gb_platform_load_state_data(GBContext* ctx, const u8* data, size_t length)
{
    if (!ctx || !data || !length)
        return false;
    if (!gb_snapshot_deserialize(ctx, data, length))
        return false;
    // The rewind history belongs to the play before the load, so stepping back into it would leave
    // the loaded state. It is cleared after the restore has succeeded, so a rejected blob costs no
    // history.
    gb_rewind_clear(ctx);
    apply_post_load_host_state(ctx);
    return true;
}

bool gb_platform_battery_path(GBContext* ctx, char* buffer, size_t size)
{
    // Asks for the full 512 bytes up front, however short the path turns out; a smaller buffer is
    // refused and left untouched.
    if (size < 512 || !buffer || !ctx)
        return false;
    char name[64];
    context_storage_name(ctx, name);
    sdl_get_persistent_path(buffer, size, name, ".sav");
    return buffer[0] != 0;
}

// Builds texts such as "Save slot 3 succeeded: PATH" for slot 2. Text that is too long is cut to
// leave room for the terminator in g_savestate_status.
void set_savestate_status(const char* operation, int slot, bool success, const char* detail)
{
    std::string text = std::string(operation ? operation : "Savestate") + " slot " + std::to_string(slot + 1) +
                       (success ? " succeeded" : " failed");
    if (detail && *detail)
        text += std::string(": ") + detail;
    const size_t n = text.size() < sizeof g_savestate_status - 1 ? text.size() : sizeof g_savestate_status - 1;
    memcpy(g_savestate_status, text.data(), n);
    g_savestate_status[n] = 0;
}

bool save_savestate_slot(GBContext* ctx, int slot)
{
    if (!ctx) {
        set_savestate_status("Save", slot, false, "No active game context");
        return false;
    }
    char path[512];
    sdl_get_savestate_path(path, ctx, slot);
    const bool ok = path[0] && gb_context_save_state_file(ctx, path);
    set_savestate_status("Save", slot, ok, path);
    return ok;
}

bool load_savestate_slot(GBContext* ctx, int slot)
{
    if (!ctx) {
        set_savestate_status("Load", slot, false, "No active game context");
        return false;
    }
    char path[512];
    sdl_get_savestate_path(path, ctx, slot);
    // Goes through gb_platform_load_state_path so that the host state is brought in line as well.
    const bool ok = gb_platform_load_state_path(ctx, path);
    set_savestate_status("Load", slot, ok, path);
    return ok;
}
