// Desktop dialogs: SDL message boxes, and zenity's file selection as the open-file dialog.
#include "frontend/gb_dialogs.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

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
        int chosen = 0;
        if (SDL_ShowMessageBox(&box, &chosen) == 0)
            return chosen == 1;
    }
    return gb_dialogs_console()->question_box(title, text);
}

// zenity when an executable of that name is on PATH.
static bool find_zenity(std::string* found)
{
    const char* path = getenv("PATH");
    if (!path || !*path)
        return false;
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/zenity";
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            *found = candidate;
            return true;
        }
        start = end + 1;
    }
    return false;
}

// "*.gb;*.gbc" becomes "*.gb *.gbc"; the all-files pattern "*.*" becomes "*", since Linux
// file names need not hold a dot.
static std::string zenity_filter(const GBFileFilter& filter)
{
    std::string patterns;
    std::string list = filter.pattern ? filter.pattern : "*";
    size_t start = 0;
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

// Runs zenity with standard input from /dev/null and collects what it prints.
static bool run_zenity(const std::string& zenity, const std::vector<std::string>& args, std::string* output,
                       int* status)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> argv;
    argv.push_back((char*)zenity.c_str());
    for (const std::string& arg : args)
        argv.push_back((char*)arg.c_str());
    argv.push_back(nullptr);
    pid_t pid;
    int spawned = posix_spawn(&pid, zenity.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    char chunk[512];
    for (;;) {
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n > 0)
            output->append(chunk, (size_t)n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return true;
}

static bool desktop_open_file(const GBFileDialogRequest* request, char* path, size_t path_size)
{
    if (!path || path_size == 0)
        return false;
    path[0] = '\0';
    std::string zenity;
    if (!gb_dialogs_display_available() || !find_zenity(&zenity))
        return gb_dialogs_console()->open_file(request, path, path_size);
    std::vector<std::string> args = {"--file-selection"};
    if (request && request->title)
        args.push_back(std::string("--title=") + request->title);
    for (int i = 0; request && i < request->filter_count; i++)
        args.push_back("--file-filter=" + zenity_filter(request->filters[i]));
    std::string output;
    int status = -1;
    if (!run_zenity(zenity, args, &output, &status)) {
        fprintf(stderr, "[Dialog] zenity could not be started\n");
        return false;
    }
    if (status != 0)
        return false; // cancelled or closed
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (output.empty())
        return false;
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
