// zenity's save selection as the export dialog, started without a shell so that no file name
// is ever read as a command.
#include "frontend/save_file_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/gb_dialogs.h"
#include "frontend/gb_zenity.h"

namespace {

// While this is null, zenity_save_file answers.
GBSaveFileDialog s_dialog = nullptr;

bool zenity_save_file(const GBSaveFileRequest* request, char* path, size_t path_size)
{
    std::string zenity;
    if (!gb_dialogs_display_available() || !gb_zenity_find(&zenity)) {
        fprintf(stderr, "[TAMBRO] no dialog available to choose where to save\n");
        return false;
    }
    std::vector<std::string> args = {"--file-selection", "--save", "--confirm-overwrite"};
    if (request->title)
        args.push_back(std::string("--title=") + request->title);
    if (request->suggested_name)
        args.push_back(std::string("--filename=") + request->suggested_name);
    // A filter needs both parts; otherwise the option is left out and the dialog opens without
    // one.
    if (request->filter.name && request->filter.pattern) {
        // zenity separates patterns with spaces, so "*.quilsave;*.state*" is passed as "*.quilsave
        // *.state*" after the name and a bar.
        std::string patterns = request->filter.pattern;
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        args.push_back(std::string("--file-filter=") + request->filter.name + " | " + patterns);
    }
    std::string output;
    int status = -1;
    // An exit status other than 0, as after a cancel, counts as no choice.
    if (!gb_zenity_run(zenity, args, &output, &status) || status != 0)
        return false;
    // zenity ends the printed path with a line break that is not part of the name.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    // A path that does not fit with its terminator is refused, since a cut one would name another
    // file.
    if (output.empty() || output.size() >= path_size)
        return false;
    memcpy(path, output.c_str(), output.size() + 1);
    return true;
}

} // namespace

void gb_save_file_dialog_set(GBSaveFileDialog dialog) { s_dialog = dialog; }

bool gb_save_file_dialog(const GBSaveFileRequest* request, char* path, size_t path_size)
{
    if (!request || !path || path_size == 0)
        return false;
    // Cleared first; zenity_save_file writes it only on success, so its failures leave an empty
    // path.
    path[0] = '\0';
    return (s_dialog ? s_dialog : zenity_save_file)(request, path, path_size);
}

bool gb_save_file_dialog_available(void)
{
    std::string zenity;
    // PATH is searched anew on each call, so the answer follows the present state of the system.
    return s_dialog || (gb_dialogs_display_available() && gb_zenity_find(&zenity));
}
