/*
 * Holds the choice of dialog table and supplies the one that writes to standard error. A caller's
 * table is kept by pointer, not copied, so it must outlive its use; with none set, each lookup
 * falls through to the desktop table. That table in turn hands its boxes to the console functions
 * here when it cannot show them.
 */
#include "frontend/gb_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/gb_env.h"

static const GBDialogs* s_dialogs = nullptr;

const GBDialogs* gb_dialogs(void) { return s_dialogs ? s_dialogs : gb_dialogs_desktop(); }

void gb_dialogs_set(const GBDialogs* table) { s_dialogs = table; }

bool gb_dialogs_display_available(void)
{
    const char* x11 = gb_env(GB_ENV_DISPLAY);
    const char* wayland = gb_env(GB_ENV_WAYLAND_DISPLAY);
    return (x11 && *x11) || (wayland && *wayland);
}

// A box's text on one line: each run of line breaks becomes one space.
static std::string one_line(const char* text)
{
    // A run of breaks is written as a space only when an ordinary character follows, so leading
    // and trailing breaks vanish: "a\r\n\nb\n" gives "a b".
    std::string line;
    bool in_break = false;
    for (const char* p = text ? text : ""; *p; p++) {
        if (*p == '\n' || *p == '\r') {
            in_break = true;
            continue;
        }
        if (in_break && !line.empty())
            line += ' ';
        in_break = false;
        line += *p;
    }
    return line;
}

static void console_message_box(GBMessageKind, const char* title, const char* text)
{
    fprintf(stderr, "[Dialog] %s: %s\n", title ? title : "", one_line(text).c_str());
}

static bool console_question_box(const char* title, const char* text)
{
    fprintf(stderr, "[Dialog] %s: %s -> No\n", title ? title : "", one_line(text).c_str());
    return false;
}

static bool console_open_file(const GBFileDialogRequest*, char* path, size_t path_size)
{
    if (path && path_size > 0)
        path[0] = '\0';
    fprintf(stderr, "[Dialog] no dialog available\n");
    return false;
}

const GBDialogs* gb_dialogs_console(void)
{
    static const GBDialogs table = {console_message_box, console_question_box, console_open_file};
    return &table;
}
