/*
 * Gives the host tests their surroundings: scratch folders, awkward files, child processes and
 * tiny cartridges. run_process chains the process helpers: start_process forks a child in its own
 * process group with output sent to files, wait_process polls it and kills the group on timeout,
 * and the files are then read back and removed. Most helpers report failure by an empty string,
 * false or -1, so callers have to check the result.
 */
#include "host_test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/data_files.h"

extern char** environ;

// An unset or empty TMPDIR falls back to /tmp, giving for the tag "host" the pattern
// /tmp/tambro-host-XXXXXX. mkdtemp replaces the X's in place, hence the writable, null-terminated
// copy. On failure path stays empty, which the destructor takes as nothing to remove.
TempDir::TempDir(const char* tag)
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tambro-" + tag + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (mkdtemp(buf.data()))
        path = buf.data();
}

TempDir::~TempDir()
{
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
}

// The default action is put back so that SIGALRM really ends the process. A process has one alarm,
// so guards must not be nested: the inner one's end would cancel the outer one's alarm.
HangWatchdog::HangWatchdog()
{
    signal(SIGALRM, SIG_DFL);
    alarm(10);
}

HangWatchdog::~HangWatchdog() { alarm(0); }

const std::vector<HostileFile>& hostile_settings_files()
{
    static const std::vector<HostileFile> kinds = {
        {"FIFO", "not a regular file", false, [](const std::string& p, const std::string&) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"folder", "not a regular file", false, [](const std::string& p, const std::string&) { return mkdir(p.c_str(), 0700) == 0; }},
        {"link to /dev/zero", "a link", false,
         [](const std::string& p, const std::string&) { return symlink("/dev/zero", p.c_str()) == 0; }},
        {"link out of the data folder", "a link", true,
         [](const std::string& p, const std::string& elsewhere) { return symlink(elsewhere.c_str(), p.c_str()) == 0; }},
        {"larger than any settings file", "of a size outside its bounds", true,
         [](const std::string& p, const std::string&) {
             // truncate needs an existing file, so one byte is written first; the file is then
             // extended to exactly one byte past the limit.
             return write_file(p, "x") && truncate(p.c_str(), (off_t)HOST_SETTINGS_MAX + 1) == 0;
         }},
    };
    return kinds;
}

// stat follows links, so a dangling link counts as absent, while a folder counts as present.
bool file_exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened and an empty file both give an empty string.
std::string read_file(const std::string& path)
{
    std::string data;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return data;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, n);
    fclose(f);
    return data;
}

bool write_file(const std::string& path, const std::string& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first in the expression so the file is closed even after a short write; it also
    // reports errors from flushing buffered data.
    return fclose(f) == 0 && ok;
}

// Each change first removes every entry of that name, then adds itself if it holds "=". Comparing
// with the "=" included keeps "PATH" from matching "PATHEXT=...".
static std::vector<std::string> child_environment(const std::vector<std::string>& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; e++)
        env.push_back(*e);
    for (const std::string& change : changes) {
        const size_t eq = change.find('=');
        const std::string name = change.substr(0, eq);
        for (size_t i = 0; i < env.size();) {
            // After an erase the next entry has moved to index i, so i advances only when nothing
            // was removed.
            if (env[i].compare(0, name.size() + 1, name + "=") == 0)
                env.erase(env.begin() + (long)i);
            else
                i++;
        }
        if (eq != std::string::npos)
            env.push_back(change);
    }
    return env;
}

// argv[0] must be a path, since execve does not search PATH. The parent gets fork's result,
// including -1 on failure. The child reports a failed setup as exit status 126 and a failed execve
// as 127.
int start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
                  const std::string& out_file, const std::string& err_file)
{
    const std::vector<std::string> environment = child_environment(env);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child leads its own group, so wait_process can kill it together with its descendants
    // through the negative pid.
    setpgid(0, 0);
    // This precedes the opens below, so relative output paths are resolved inside cwd.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0)
        _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0)
        _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(args[0], args.data(), envp.data());
    _exit(127);
}

// Polls every 10 ms. The clock counts whole seconds and must pass the deadline, so a timeout of 5
// takes between 5 and 6 seconds. Death by signal 11 gives 128 + 11 = 139.
int wait_process(int pid, int timeout_seconds)
{
    const time_t deadline = time(nullptr) + timeout_seconds;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        }
        if (r < 0 || time(nullptr) > deadline) {
            kill(-pid, SIGKILL);
            // Blocks until the killed child is reaped, so no zombie is left.
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(10000);
    }
}

// cwd should be absolute: the output paths are built from it, but the child opens them after
// changing into it. If fork fails, status is -1 with timed_out still false, unlike a timeout.
ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& cwd, int timeout_seconds)
{
    ProcessResult result;
    const std::string out = cwd + "/.child-out", err = cwd + "/.child-err";
    const int pid = start_process(argv, env, cwd, out, err);
    if (pid < 0)
        return result;
    result.status = wait_process(pid, timeout_seconds);
    result.timed_out = result.status == -1;
    result.out = read_file(out);
    result.err = read_file(err);
    remove(out.c_str());
    remove(err.c_str());
    return result;
}

// For "/usr/bin:/bin" (13 characters) start goes 0, 9, 14, and 14 ends the loop.
std::string find_on_path(const char* name)
{
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

TambroCartHeader test_rom_header()
{
    TambroCartHeader h;
    h.title = "HOSTTEST";
    h.type = 0x03;     // MBC1 + RAM + battery
    h.ram_code = 0x02; // 8 KiB RAM
    h.entry = 0x0150;
    return h;
}

// Bytes not written stay zero, which is NOP. Code must fit in the 32768 - 336 = 32432 bytes from
// 0x150 on, and each piece must end inside the image. Pieces are written last, so they win where
// they overlap the header or the code.
std::string build_test_rom(const std::vector<uint8_t>& code, const std::vector<RomPiece>& pieces,
                           const TambroCartHeader& header)
{
    std::string rom(32768, '\0');
    tambro_write_cart_header((uint8_t*)rom.data(), rom.size(), header);
    for (size_t i = 0; i < code.size(); i++)
        rom[0x150 + i] = (char)code[i];
    for (const RomPiece& p : pieces)
        for (size_t i = 0; i < p.bytes.size(); i++)
            rom[p.address + i] = (char)p.bytes[i];
    return rom;
}

std::string testrom_dir()
{
    const char* env = getenv("GB_TESTROM_DIR");
    return env && *env ? env : GB_TESTROM_DIR_DEFAULT;
}
