// The save-file dialog of checkpoint and battery exports: zenity's save selection where a display
// and zenity are there (it asks before overwriting), else no dialog (counts as cancelled). Tests
// put their own answer in its place.
#pragma once
#include <cstddef>

#include "frontend/gb_dialogs.h"

struct GBSaveFileRequest {
    const char* title;
    GBFileFilter filter;
    const char* suggested_name; // "TAMBRO.quilsave"
};

using GBSaveFileDialog = bool (*)(const GBSaveFileRequest* request, char* path, size_t path_size);

// The dialog in use; null restores zenity's.
void gb_save_file_dialog_set(GBSaveFileDialog dialog);
bool gb_save_file_dialog(const GBSaveFileRequest* request, char* path, size_t path_size);
// The dialog can be shown: one set by a test always, zenity's with a display and zenity there.
bool gb_save_file_dialog_available(void);
