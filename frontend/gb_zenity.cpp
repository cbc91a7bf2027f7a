/*
 * Walks the PATH folders for an executable and runs it as a child process whose standard output is
 * gathered through a pipe. The path found by gb_zenity_find is what callers pass to gb_zenity_run,
 * which blocks until the child has ended.
 */
#include "frontend/gb_zenity.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "runtime/gb_env.h"

extern char** environ;

bool gb_zenity_find(std::string* found)
{
    const char* path = gb_env(GB_ENV_PATH);
    if (!path || !*path)
        return false;
    std::string list = path;
    size_t start = 0;
    // The bound is inclusive so that an empty last entry counts: for "/bin:" the second round
    // starts at 5, the size, and yields an empty folder.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(start, end - start);
        // An empty PATH entry means the current folder.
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

bool gb_zenity_run(const std::string& zenity, const std::vector<std::string>& args, std::string* output,
                   int* status)
{
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; only the copy made on descriptor 1
    // stays open there.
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
    // The parent must drop its write end, or read would never report the end of the output.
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

