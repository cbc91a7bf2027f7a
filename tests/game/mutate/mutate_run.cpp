/*
 * Runs a child process to its end or its deadline and tells how it ended, and picks the failed
 * test's name out of a log. The pids of running children sit in a fixed array of atomics that
 * mut_run fills and clears and that the signal handler walks. The handler works only once
 * mut_stop_children_with_this_process has installed it, so that call belongs before the first run.
 */
#include "tests/game/mutate/mutate_run.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// The programs running now, for the signal handler (which may only read atomics).
constexpr int kSlots = 64;
// Zero marks a free slot.
std::atomic<int> s_running[kSlots];

// Claims a slot by swapping 0 for the pid in one atomic step, so two threads cannot take the same
// one. There is room for 64 pids; one beyond that is not recorded.
void track(pid_t pid)
{
    for (std::atomic<int>& slot : s_running) {
        // Set anew for each slot, since a failed exchange overwrites it with the value it found.
        int free = 0;
        if (slot.compare_exchange_strong(free, pid))
            return;
    }
}

void untrack(pid_t pid)
{
    for (std::atomic<int>& slot : s_running) {
        int mine = pid;
        if (slot.compare_exchange_strong(mine, 0))
            return;
    }
}

void stop_children(int sig)
{
    for (std::atomic<int>& slot : s_running) {
        const int pid = slot.load();
        if (pid > 0)
            kill(pid, SIGKILL);
    }
    // With the default action back in place, raising the signal again ends this process by that
    // signal, so its parent sees the true cause.
    signal(sig, SIG_DFL);
    raise(sig);
}

} // namespace

void mut_stop_children_with_this_process()
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        signal(sig, stop_children);
}

MutRunResult mut_run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
                     double timeout_s)
{
    MutRunResult r;
    std::vector<std::string> vars;
    for (char** e = environ; *e; e++) {
        bool replaced = false;
        // The comparison includes the "=", so "AB=1" replaces AB but not ABC. Each string in env
        // needs an "=": without one the length wraps to 0 and every inherited variable would
        // match.
        for (const std::string& v : env)
            replaced |= !strncmp(*e, v.c_str(), v.find('=') + 1);
        if (!replaced)
            vars.push_back(*e);
    }
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Pointers are taken only now that vars is complete; a later push_back could move the strings
    // and leave them dangling.
    for (std::string& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in order, so standard error becomes a copy of the log already opened as
    // standard output, and both share one file position.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &files, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0)
        return r;
    r.started = true;
    track(pid);
    int status = 0;
    for (;;) {
        // Polls without blocking, so that the deadline can be checked between calls.
        const pid_t w = waitpid(pid, &status, WNOHANG);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (w == pid) {
            r.seconds = elapsed;
            break;
        }
        // The child's status cannot be had: the result says started, with exit_code still -1 and
        // signal 0.
        if (w < 0 && errno != EINTR) {
            untrack(pid);
            r.seconds = elapsed;
            return r;
        }
        if (elapsed > timeout_s) {
            kill(pid, SIGKILL);
            // Reaps the killed child so that no zombie stays. Its status is not passed on:
            // timed_out is set and signal stays 0.
            waitpid(pid, &status, 0);
            untrack(pid);
            r.timed_out = true;
            r.seconds = elapsed;
            return r;
        }
        // Short naps at first keep the measured time of quick programs close to the truth.
        std::this_thread::sleep_for(std::chrono::milliseconds(elapsed < 0.05 ? 1 : 5));
    }
    untrack(pid);
    if (WIFEXITED(status))
        r.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    return r;
}

std::string mut_first_failure(const std::string& log_text)
{
    std::istringstream in(log_text);
    std::string line;
    const std::string mark = "[  FAILED  ] ";
    while (std::getline(in, line)) {
        if (line.compare(0, mark.size(), mark) != 0)
            continue;
        std::string name = line.substr(mark.size());
        // Cuts at the first space, so "Suite.Name (12 ms)" gives "Suite.Name".
        name = name.substr(0, name.find(' '));
        // The summary's "[  FAILED  ] 1 test, listed below:" is no test.
        if (name.find('.') != std::string::npos)
            return name;
    }
    return "";
}

std::string mut_read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
