// Desktop dialogs: SDL message boxes, and zenity's file selection as the open-file dialog.
#include "frontend/gb_dialogs.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/gb_zenity.h"

// SDL reports success as 0, so a box that could not be shown still reaches standard error through
// the console table and the text is not lost.
static void desktop_message_box(GBMessageKind kind, const char* title, const char* text)
{
    Uint32 flags = kind == GB_MESSAGE_ERROR     ? SDL_MESSAGEBOX_ERROR
                   : kind == GB_MESSAGE_WARNING ? SDL_MESSAGEBOX_WARNING
                                                : SDL_MESSAGEBOX_INFORMATION;
    if (gb_dialogs_display_available() && SDL_ShowSimpleMessageBox(flags, title, text, nullptr) == 0)
        return;
    gb_dialogs_console()->message_box(kind, title, text);
}

static bool desktop_question_box(const char* title, const char* text)
{
    if (gb_dialogs_display_available()) {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        };
        SDL_MessageBoxData box = {};
        box.flags = SDL_MESSAGEBOX_WARNING;
        box.title = title;
        box.message = text;
        box.numbuttons = 2;
        box.buttons = buttons;
        // Anything but the id 1 of the "Yes" button counts as "No", so a box closed without a
        // button does not confirm.
        int chosen = 0;
        if (SDL_ShowMessageBox(&box, &chosen) == 0)
            return chosen == 1;
    }
    return gb_dialogs_console()->question_box(title, text);
}

// "*.gb;*.gbc" becomes "*.gb *.gbc"; the all-files pattern "*.*" becomes "*", since Linux
// file names need not hold a dot.
static std::string zenity_filter(const GBFileFilter& filter)
{
    std::string patterns;
    std::string list = filter.pattern ? filter.pattern : "*";
    size_t start = 0;
    // The bound includes list.size() so that the last piece, which has no ';' after it, is handled
    // too. For "*.gb;*.gbc" (10 characters) start goes 0, 5, 11 and the loop ends. Empty pieces,
    // as from a trailing ';', are dropped, and a list with nothing left becomes "*".
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        std::string one = list.substr(start, end - start);
        if (one == "*.*")
            one = "*";
        if (!one.empty())
            patterns += (patterns.empty() ? "" : " ") + one;
        start = end + 1;
    }
    return std::string(filter.name ? filter.name : "") + " | " + (patterns.empty() ? "*" : patterns);
}

static bool desktop_open_file(const GBFileDialogRequest* request, char* path, size_t path_size)
{
    if (!path || path_size == 0)
        return false;
    // Cleared before anything can fail, so that a cancelled or failed dialog leaves an empty
    // string and not the caller's old path.
    path[0] = '\0';
    std::string zenity;
    if (!gb_dialogs_display_available() || !gb_zenity_find(&zenity))
        return gb_dialogs_console()->open_file(request, path, path_size);
    std::vector<std::string> args = {"--file-selection"};
    if (request && request->title)
        args.push_back(std::string("--title=") + request->title);
    for (int i = 0; request && i < request->filter_count; i++)
        args.push_back("--file-filter=" + zenity_filter(request->filters[i]));
    std::string output;
    int status = -1;
    if (!gb_zenity_run(zenity, args, &output, &status)) {
        fprintf(stderr, "[Dialog] zenity could not be started\n");
        return false;
    }
    if (status != 0)
        return false; // cancelled or closed
    // zenity ends the path with a line break, which would otherwise become part of the file name.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (output.empty())
        return false;
    // Equality is refused as well because the NUL needs a byte: a path_size of 8 takes at most 7
    // characters. A longer path is rejected whole, since a cut one could name another file.
    if (output.size() >= path_size) {
        fprintf(stderr, "[Dialog] chosen path is too long: %s\n", output.c_str());
        return false;
    }
    memcpy(path, output.c_str(), output.size() + 1);
    return true;
}

const GBDialogs* gb_dialogs_desktop(void)
{
    static const GBDialogs table = {desktop_message_box, desktop_question_box, desktop_open_file};
    return &table;
}

// Tables are told apart by address, which works because the console and desktop getters each
// return their one static table. A copy of either would count as an injected table and answer
// true.
bool gb_dialogs_file_picker_available(void)
{
    const GBDialogs* table = gb_dialogs();
    if (table == gb_dialogs_console())
        return false;
    if (table != gb_dialogs_desktop())
        return true;
    std::string zenity;
    return gb_dialogs_display_available() && gb_zenity_find(&zenity);
}
