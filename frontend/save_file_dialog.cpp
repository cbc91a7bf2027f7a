// zenity's save selection as the export dialog, started without a shell so that no file name
// is ever read as a command.
#include "frontend/save_file_dialog.h"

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

namespace {

GBSaveFileDialog s_dialog = nullptr;

bool find_program(const char* name, std::string* found)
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
        const std::string dir = list.substr(start, end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            *found = candidate;
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Runs the program with standard input from /dev/null; its standard output is the answer.
bool run_for_output(const std::string& program, const std::vector<std::string>& args, std::string* output)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> argv;
    argv.push_back((char*)program.c_str());
    for (const std::string& arg : args)
        argv.push_back((char*)arg.c_str());
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    char chunk[512];
    for (;;) {
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n > 0)
            output->append(chunk, (size_t)n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool zenity_save_file(const GBSaveFileRequest* request, char* path, size_t path_size)
{
    std::string zenity;
    if (!gb_dialogs_display_available() || !find_program("zenity", &zenity)) {
        fprintf(stderr, "[TAMBRO] no dialog available to choose where to save\n");
        return false;
    }
    std::vector<std::string> args = {"--file-selection", "--save", "--confirm-overwrite"};
    if (request->title)
        args.push_back(std::string("--title=") + request->title);
    if (request->suggested_name)
        args.push_back(std::string("--filename=") + request->suggested_name);
    if (request->filter.name && request->filter.pattern) {
        std::string patterns = request->filter.pattern;
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        args.push_back(std::string("--file-filter=") + request->filter.name + " | " + patterns);
    }
    std::string output;
    if (!run_for_output(zenity, args, &output))
        return false;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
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
    path[0] = '\0';
    return (s_dialog ? s_dialog : zenity_save_file)(request, path, path_size);
}
