// The game program's message boxes and file dialog, behind one small table so that tests can
// answer them. The desktop table uses SDL boxes and zenity when a display is there; without a
// display every box becomes one line on standard error, a question is answered "No" and the
// file dialog counts as cancelled, so an automated run never waits for a person.
#pragma once
#include <cstddef>

enum GBMessageKind { GB_MESSAGE_INFO, GB_MESSAGE_WARNING, GB_MESSAGE_ERROR };

struct GBFileFilter {
    const char* name;    // "Game Boy ROMs (*.gb;*.gbc)"
    const char* pattern; // "*.gb;*.gbc"
};

struct GBFileDialogRequest {
    const char* title;
    const GBFileFilter* filters;
    int filter_count;
};

struct GBDialogs {
    // Shows a box and returns once it is dismissed.
    void (*message_box)(GBMessageKind kind, const char* title, const char* text);
    // true for "Yes".
    bool (*question_box)(const char* title, const char* text);
    // Lets the user choose an existing file. true with the path (NUL-terminated, fitting
    // path_size) when one was chosen; false when cancelled or no dialog can be shown.
    bool (*open_file)(const GBFileDialogRequest* request, char* path, size_t path_size);
};

// The table in use: the desktop one unless another was set.
const GBDialogs* gb_dialogs(void);
// Replaces the table (tests inject their answers); null restores the desktop table.
void gb_dialogs_set(const GBDialogs* table);

// Boxes as lines on standard error, "No" to every question, no file dialog.
const GBDialogs* gb_dialogs_console(void);
// SDL message boxes and zenity's file selection where a display and zenity are available,
// else the console behaviour.
const GBDialogs* gb_dialogs_desktop(void);

// A display is available: DISPLAY or WAYLAND_DISPLAY is set and not empty.
bool gb_dialogs_display_available(void);
// The table in use can show a file dialog: a table set by a test answers for itself, the
// console table never can, the desktop one when a display and zenity are there.
bool gb_dialogs_file_picker_available(void);
