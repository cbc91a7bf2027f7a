// Checkpoint and battery-save import and export, and the "Save games" popup of the options panel.
#include "frontend/save_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <imgui.h>

#include "frontend/gb_dialogs.h"
#include "frontend/gb_ui_i18n.h"
#include "frontend/save_file_dialog.h"
#include "host/gb_platform.h"
#include "host/host_paths.h"
#include "host/savefiles.h"
#include "runtime/gb_atomic_file.h"
#include "runtime/gb_file_read.h"
#include "runtime/gb_rewind.h"
#include "runtime/gb_snapshot.h"

namespace {

// The last result in English; the menu looks up its translation each time it draws it.
std::string s_status;
// Counts backup attempts and is part of their file names.
int s_counter = 0;

bool is_import(int operation)
{
    return operation == SAVE_TRANSFER_IMPORT_CHECKPOINT || operation == SAVE_TRANSFER_IMPORT_BATTERY;
}

bool is_battery(int operation)
{
    return operation == SAVE_TRANSFER_EXPORT_BATTERY || operation == SAVE_TRANSFER_IMPORT_BATTERY;
}

bool has_battery_ram(const GBContext* ctx) { return ctx && ctx->eram && ctx->eram_size > 0; }

// The save identifier, else the host's storage name of the game.
std::string save_name(const GBContext* ctx)
{
    if (!ctx)
        return "game";
    char id[64] = "";
    gb_context_get_save_id(ctx, id);
    // The storage name is asked for only when the machine gave no identifier.
    if (!id[0])
        context_storage_name(ctx, id);
    return id;
}

// Creates the folder and any missing parents.
bool make_folders(const std::string& path)
{
    std::string partial;
    size_t start = 0;
    // Each round takes the path up to the next "/": "/a/b" gives an empty text, which is skipped,
    // then "/a", then "/a/b".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        partial = path.substr(0, end);
        // EEXIST is also what mkdir reports when a plain file has that name, so the stat after the
        // loop decides whether the path really is a folder.
        if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        start = end + 1;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where a transfer reads or writes: a path the player chose (folder AT_FDCWD; links on the way
// and at the name are followed as for any file the player opens), or a name inside a folder
// that the caller walked to (never through a link).
struct TransferFile {
    int folder;
    const char* name;
};

// The whole file, when its size is 1 byte to 64 MiB (and exactly `exact` when that is not 0).
int read_import_file(TransferFile file, u64 exact, std::vector<u8>* out)
{
    // An exact size makes both bounds equal: with 8192, a file of 8191 or 8193 bytes is refused.
    // With 0, anything from 1 byte to the maximum passes.
    const size_t min = exact ? (size_t)exact : 1;
    const size_t max = exact ? (size_t)exact : (size_t)SAVE_TRANSFER_MAX_FILE;
    if (exact > (u64)SAVE_TRANSFER_MAX_FILE)
        return SAVE_TRANSFER_BAD;
    u8* data = nullptr;
    size_t size = 0;
    const GBFileRead result = file.folder == AT_FDCWD
                                  ? gb_read_regular_file(file.name, min, max, &data, &size)
                                  : gb_read_regular_file_at(file.folder, file.name, min, max, &data, &size);
    // Only a read error is reported as an I/O failure; the other refusals, such as a wrong size,
    // mean an unsuitable file.
    if (result == GB_FILE_READ_ERROR)
        return SAVE_TRANSFER_IO;
    if (result != GB_FILE_READ_OK)
        return SAVE_TRANSFER_BAD;
    // The buffer from the reader belongs to this function, so it is freed once its content is in
    // the vector.
    out->assign(data, data + size);
    free(data);
    return SAVE_TRANSFER_OK;
}

bool write_transfer_file(TransferFile file, const void* data, size_t size)
{
    return file.name && *file.name && gb_write_file_atomic_at(file.folder, file.name, data, size);
}

// Serialises the machine and writes the blob atomically.
bool checkpoint_to(GBContext* ctx, TransferFile file)
{
    u8* blob = nullptr;
    size_t size = 0;
    if (!gb_snapshot_serialize(ctx, &blob, &size) || !blob)
        return false;
    const bool ok = write_transfer_file(file, blob, size);
    free(blob);
    return ok;
}

int import_battery(GBContext* ctx, const std::vector<u8>& data)
{
    char battery[1024];
    if (!gb_platform_battery_path(ctx, battery, sizeof battery))
        return SAVE_TRANSFER_IO;
    // The file is written before the memory changes, so a failed write leaves the running game as
    // it was.
    if (!quil_write_atomic(battery, data.data(), data.size()))
        return SAVE_TRANSFER_IO;
    // No bounds check is needed: import_file asked for exactly eram_size bytes.
    memcpy(ctx->eram, data.data(), data.size());
    // Memory and file now hold the same bytes, so no change is waiting to be saved.
    ctx->eram_dirty = 0;
    ctx->eram_dirty_frame = 0;
    // The rewind history belongs to the progress from before the import.
    gb_rewind_clear(ctx);
    gb_platform_request_restart();
    return SAVE_TRANSFER_OK;
}

int import_file(GBContext* ctx, int operation, TransferFile file)
{
    const bool battery = operation == SAVE_TRANSFER_IMPORT_BATTERY;
    // This must come before the read: a size of 0 would tell read_import_file to take a file of
    // any length.
    if (battery && !has_battery_ram(ctx))
        return SAVE_TRANSFER_NO_BATTERY;
    std::vector<u8> data;
    const int read = read_import_file(file, battery ? ctx->eram_size : 0, &data);
    if (read != SAVE_TRANSFER_OK)
        return read;
    // The backup is made after the file was read and its size checked, but before anything is
    // changed. A file of the wrong size thus leaves no backup behind, while a checkpoint's content
    // is judged only by the load that follows.
    if (!quil_backup(ctx))
        return SAVE_TRANSFER_NO_BACKUP;
    if (battery)
        return import_battery(ctx, data);
    return gb_platform_load_state_data(ctx, data.data(), data.size()) ? SAVE_TRANSFER_OK : SAVE_TRANSFER_BAD;
}

int transfer(GBContext* ctx, int operation, TransferFile file)
{
    // The range test lets the switch name only the exports and leave the rest to import_file.
    if (!ctx || !file.name || !*file.name || operation < SAVE_TRANSFER_EXPORT_CHECKPOINT ||
        operation > SAVE_TRANSFER_IMPORT_BATTERY)
        return SAVE_TRANSFER_BAD;
    switch (operation) {
    case SAVE_TRANSFER_EXPORT_CHECKPOINT:
        return checkpoint_to(ctx, file) ? SAVE_TRANSFER_OK : SAVE_TRANSFER_IO;
    case SAVE_TRANSFER_EXPORT_BATTERY:
        if (!has_battery_ram(ctx))
            return SAVE_TRANSFER_NO_BATTERY;
        // Exports the cartridge RAM as it is in memory now, not the battery file on disk.
        return write_transfer_file(file, ctx->eram, (size_t)ctx->eram_size) ? SAVE_TRANSFER_OK : SAVE_TRANSFER_IO;
    default:
        return import_file(ctx, operation, file);
    }
}

} // namespace

bool quil_write_atomic(const char* path, const void* data, size_t size)
{
    return path && *path && gb_write_file_atomic(path, data, size);
}

bool quil_checkpoint(GBContext* ctx, const char* path) { return checkpoint_to(ctx, TransferFile{AT_FDCWD, path}); }

bool quil_backup(GBContext* ctx)
{
    char folder[1024];
    gb_host_state_path("Save Backups", folder, sizeof folder);
    // An empty folder text means there is no place for backups, and the import that asked for one
    // stops.
    if (!folder[0] || !make_folders(folder))
        return false;
    const long long ms = (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    // Two backups within one millisecond still get different names: at 5000 ms the first two end
    // in "-5000-1" and "-5000-2". The number rises even if the write then fails.
    const int number = ++s_counter;
    const std::string path = std::string(folder) + "/" + save_name(ctx) + "-before-import-" + std::to_string(ms) +
                             "-" + std::to_string(number) + ".quilsave";
    return quil_checkpoint(ctx, path.c_str());
}

int quil_save_transfer(GBContext* ctx, int operation, const char* path)
{
    return transfer(ctx, operation, TransferFile{AT_FDCWD, path});
}

int quil_save_transfer_at(GBContext* ctx, int operation, int folder, const char* name)
{
    // AT_FDCWD is negative too, so a caller cannot pass it here to get the treatment of a path the
    // player chose.
    if (folder < 0)
        return SAVE_TRANSFER_BAD;
    return transfer(ctx, operation, TransferFile{folder, name});
}

bool quil_transfer_writes(int operation)
{
    return operation == SAVE_TRANSFER_EXPORT_CHECKPOINT || operation == SAVE_TRANSFER_EXPORT_BATTERY;
}

const char* quil_status_for_result(int operation, int result)
{
    // The failures are sorted out first, so the text about restarting appears only for a battery
    // import that succeeded.
    if (result == SAVE_TRANSFER_NO_BACKUP)
        return "Backup failed. Nothing was imported.";
    if (result == SAVE_TRANSFER_BAD)
        return "Incompatible or damaged save. Current progress is unchanged.";
    if (result != SAVE_TRANSFER_OK)
        return "Cannot read or write this file.";
    if (operation == SAVE_TRANSFER_IMPORT_BATTERY)
        return "Imported. Restarting game.";
    return "Save transfer completed.";
}

void quil_choose_file(GBContext* ctx, int operation)
{
    // Without a file dialog the player is told so at once, before any question: silence would
    // look like a cancel they never gave.
    const bool picker = is_import(operation) ? gb_dialogs_file_picker_available() : gb_save_file_dialog_available();
    if (!picker) {
        s_status = "Cannot open the system file picker.";
        return;
    }
    // Asked before the file selection opens. Declining returns at once and leaves the earlier
    // status text as it was.
    if (is_import(operation) &&
        !gb_dialogs()->question_box(
            gb_ui_text("Import save"),
            gb_ui_text("Import replaces current progress. An automatic backup is created first. Continue?")))
        return;
    // Kept in a local of the whole function because the import request holds a pointer to it while
    // the dialog is open.
    const GBFileFilter filter = is_battery(operation)
                                    ? GBFileFilter{"Battery save (*.sav)", "*.sav"}
                                    : GBFileFilter{"Game checkpoint (*.quilsave;*.state*)", "*.quilsave;*.state*"};
    char path[4096] = "";
    bool chosen = false;
    if (is_import(operation)) {
        const GBFileDialogRequest request = {gb_ui_text("Import save"), &filter, 1};
        chosen = gb_dialogs()->open_file(&request, path, sizeof path);
    } else {
        // The request stores only the pointer from c_str(), so this string has to live until the
        // dialog returns. With the name "game" the suggestion is "game.sav" or "game.quilsave".
        const std::string name = save_name(ctx) + "." + (is_battery(operation) ? "sav" : "quilsave");
        const GBSaveFileRequest request = {gb_ui_text("Save games"), filter, name.c_str()};
        chosen = gb_save_file_dialog(&request, path, sizeof path);
    }
    // A cancelled selection is no failure, so the status text does not change.
    if (!chosen || !path[0])
        return;
    // The transfer has finished when this returns, so the menu can show its result in the same
    // frame.
    s_status = quil_status_for_result(operation, quil_save_transfer(ctx, operation, path));
}

const char* quil_save_status(void) { return s_status.c_str(); }

int quil_backup_counter(void) { return s_counter; }

void quil_reset_for_tests(void)
{
    s_status.clear();
    s_counter = 0;
}

void quil_draw_save_menu(GBContext* ctx)
{
    // The popup is opened and begun under the same fixed text, which ImGui uses as its identifier;
    // the translated label is for the button only.
    if (ImGui::Button(gb_ui_label("Save games")))
        ImGui::OpenPopup("Save games");
    // EndPopup may be called only when BeginPopup returned true, hence the early return.
    if (!ImGui::BeginPopup("Save games"))
        return;
    ImGui::TextWrapped("%s", gb_ui_text("Checkpoints resume this exact moment. Use the same game, platform and "
                                        "compatible build."));
    if (ImGui::Button(gb_ui_label("Export checkpoint")))
        quil_choose_file(ctx, SAVE_TRANSFER_EXPORT_CHECKPOINT);
    ImGui::SameLine();
    if (ImGui::Button(gb_ui_label("Import checkpoint")))
        quil_choose_file(ctx, SAVE_TRANSFER_IMPORT_CHECKPOINT);
    // Without cartridge RAM the battery buttons are not drawn; transfer makes the same test again
    // for its other callers.
    if (has_battery_ram(ctx)) {
        ImGui::Separator();
        ImGui::TextUnformatted(
            gb_ui_text("Battery saves (.sav) transfer normal game progress. Import restarts the game."));
        if (ImGui::Button(gb_ui_label("Export .sav")))
            quil_choose_file(ctx, SAVE_TRANSFER_EXPORT_BATTERY);
        ImGui::SameLine();
        if (ImGui::Button(gb_ui_label("Import .sav")))
            quil_choose_file(ctx, SAVE_TRANSFER_IMPORT_BATTERY);
    }
    ImGui::TextUnformatted(gb_ui_text("Before import, a checkpoint is saved in User Data / Save Backups."));
    // Empty until a transfer was tried or the file picker was found missing.
    if (!s_status.empty())
        ImGui::TextUnformatted(gb_ui_text(s_status.c_str()));
    ImGui::EndPopup();
}
