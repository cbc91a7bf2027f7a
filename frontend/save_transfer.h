// Moving progress in and out of the game: checkpoints (a snapshot blob in a ".quilsave" file that
// resumes the exact moment) and battery saves (the raw cartridge RAM image, ".sav"). Every import
// first writes an automatic checkpoint into "Save Backups" of the data folder; files are written
// through a temporary file and then renamed over the target.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

enum SaveTransferOp {
    SAVE_TRANSFER_EXPORT_CHECKPOINT = 1,
    SAVE_TRANSFER_IMPORT_CHECKPOINT = 2,
    SAVE_TRANSFER_EXPORT_BATTERY = 3,
    SAVE_TRANSFER_IMPORT_BATTERY = 4,
};

enum SaveTransferResult {
    SAVE_TRANSFER_OK = 1,
    SAVE_TRANSFER_BAD = -1,        // bad request, unacceptable size, or content the machine refused
    SAVE_TRANSFER_IO = -2,         // the file could not be read or written
    SAVE_TRANSFER_NO_BACKUP = -3,  // the automatic backup failed; nothing was imported
    SAVE_TRANSFER_NO_BATTERY = -4, // the game has no cartridge RAM
};

// The largest checkpoint or battery file an import accepts (64 MiB).
constexpr long long SAVE_TRANSFER_MAX_FILE = 64ll * 1024 * 1024;

int quil_save_transfer(GBContext* ctx, int operation, const char* path);
// The same for the file `name` inside an opened folder, read and written there and never
// through a link (the debug command's files, walked inside the data folder).
int quil_save_transfer_at(GBContext* ctx, int operation, int folder, const char* name);
// True for the two exports, which write the named file.
bool quil_transfer_writes(int operation);
// Serialises the machine and writes the blob atomically.
bool quil_checkpoint(GBContext* ctx, const char* path);
bool quil_write_atomic(const char* path, const void* data, size_t size);
// Writes "<save id>-before-import-<ms since 1970>-<n>.quilsave" into "Save Backups".
bool quil_backup(GBContext* ctx);

// Confirmation (imports), file dialog, transfer and status text for one operation.
void quil_choose_file(GBContext* ctx, int operation);
// The status text of the last transfer started from the menu ("" before the first).
const char* quil_save_status(void);
// The status text for a result of an operation.
const char* quil_status_for_result(int operation, int result);
// The "Save games" button and its popup, drawn inside the game's options panel.
void quil_draw_save_menu(GBContext* ctx);

// Backups written so far in this run (the number of the last one).
int quil_backup_counter(void);
void quil_reset_for_tests(void);
