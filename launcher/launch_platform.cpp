#include "launch_platform.h"

#include "frontend/gb_sha256.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace launch::platform {
namespace {

// Moves a descriptor to 3 or above (close-on-exec), so it never collides with 0-2 in the child even
// when the launcher was started with a standard descriptor closed.
int high_fd(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

int open_cloexec(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return high_fd(fd);
}

// A regular file of at most max_size bytes, opened without waiting: a FIFO or a device of that
// name (or a link to one) is refused before anything is read, so it can neither hang the
// launcher nor feed it bytes without end. -1 otherwise.
int open_regular(const char* path, size_t max_size)
{
    // Some devices act when they are opened: the type is looked at before the open too.
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    int fd = open_cloexec(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > max_size) {
        close(fd);
        return -1;
    }
    return fd;
}

// The files seeded into the data folder are small text files.
const size_t kMaxSeedSize = 16u * 1024u * 1024u;

bool write_all(int fd, const void* data, size_t length)
{
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t n = write(fd, p, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        length -= size_t(n);
    }
    return true;
}

ssize_t read_some(int fd, void* buffer, size_t length)
{
    ssize_t n;
    do {
        n = read(fd, buffer, length);
    } while (n < 0 && errno == EINTR);
    return n;
}

pid_t wait_child(pid_t pid, int* status)
{
    pid_t r;
    do {
        r = waitpid(pid, status, 0);
    } while (r < 0 && errno == EINTR);
    return r;
}

// A launcher started with SIGCHLD ignored would lose its children's statuses (waitpid fails with
// ECHILD); the default disposition is restored before any child is started, and the game program
// inherits it.
void default_child_signal() { signal(SIGCHLD, SIG_DFL); }

bool non_empty_env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace

std::string own_path(const char* argv0)
{
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            break;
        if (size_t(n) < buffer.size())
            return std::string(buffer.data(), size_t(n));
        buffer.resize(buffer.size() * 2);
        if (buffer.size() > (1u << 20))
            break;
    }
    if (argv0 != nullptr) {
        if (char* resolved = realpath(argv0, nullptr)) {
            std::string path = resolved;
            std::free(resolved);
            return path;
        }
        return argv0;
    }
    return std::string();
}

bool local_app_data(std::string& folder)
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG base-directory rules ignore an empty or relative value.
    if (xdg != nullptr && xdg[0] == '/') {
        folder = xdg;
        return true;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        folder = std::string(home) + "/.local/share";
        return true;
    }
    return false;
}

int create_folders(const std::string& path)
{
    if (path.empty())
        return ENOENT;
    // Every leading part ending before a separator, then the whole path.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        if (path[i - 1] == '/')
            continue; // doubled separator or trailing one: nothing new
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0777) == 0)
            continue;
        int err = errno;
        if (err == EEXIST)
            continue;
        if (i < path.size()) {
            struct stat st;
            if (stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                continue; // e.g. EACCES on an existing "/home"
        }
        return err;
    }
    return 0;
}

bool read_prefix(const std::string& path, char* buffer, size_t max_bytes, size_t& got)
{
    got = 0;
    // Only a regular file is read, opened without waiting: a FIFO of that name must not hang the
    // launcher, nor a device feed it.
    int fd = open_regular(path.c_str(), SIZE_MAX);
    if (fd < 0)
        return false;
    ssize_t n = read_some(fd, buffer, max_bytes);
    close(fd);
    if (n < 0)
        return false;
    got = size_t(n);
    return true;
}

void copy_if_absent(const std::string& from, const std::string& to)
{
    int in = open_regular(from.c_str(), kMaxSeedSize);
    if (in < 0)
        return;
    int out = open_cloexec(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (out < 0) {
        close(in);
        return;
    }
    std::vector<char> buffer(65536);
    bool ok = true;
    for (;;) {
        ssize_t n = read_some(in, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0 || !write_all(out, buffer.data(), size_t(n))) {
            ok = false;
            break;
        }
    }
    close(in);
    if (close(out) != 0)
        ok = false;
    if (!ok)
        unlink(to.c_str());
}

void open_folder(const std::string& folder)
{
    // A path that starts with '-' would be read as an option by xdg-open.
    std::string target = (!folder.empty() && folder[0] == '-') ? "./" + folder : folder;
    default_child_signal();
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        // The intermediate child starts xdg-open and ends at once, so the launcher neither waits for
        // the file manager nor leaves a zombie behind.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            int null_fd = open("/dev/null", O_RDWR);
            if (null_fd >= 0) {
                dup2(null_fd, 0);
                dup2(null_fd, 1);
                dup2(null_fd, 2);
                if (null_fd > 2)
                    close(null_fd);
            }
            char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(target.c_str()), nullptr};
            execvp("xdg-open", argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    wait_child(child, &status);
}

bool file_sha256(const std::string& path, size_t max_size, std::string& hex)
{
    int fd = open_regular(path.c_str(), max_size);
    if (fd < 0)
        return false;
    GBSha256 hash;
    gb_sha256_init(&hash);
    std::vector<unsigned char> chunk(65536);
    bool ok = true;
    size_t total = 0;
    for (;;) {
        ssize_t n = read_some(fd, chunk.data(), chunk.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // A file that grows while it is read is held to the same bound.
        total += size_t(n);
        if (total > max_size) {
            ok = false;
            break;
        }
        gb_sha256_update(&hash, chunk.data(), size_t(n));
    }
    close(fd);
    if (!ok)
        return false;
    uint8_t digest[32];
    gb_sha256_final(&hash, digest);
    char text[65];
    gb_sha256_digest_hex(digest, text);
    hex = text;
    return true;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool library_loadable(const std::string& name)
{
    void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

void set_env(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

int open_log(const std::string& log_path)
{
    int fd = open_cloexec(log_path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (ftruncate(fd, 0) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

RunResult run_program(const std::string& program, const std::string& workdir, int log_fd)
{
    RunResult result;
    int null_fd = open_cloexec("/dev/null", O_RDONLY);
    const bool redirect = log_fd >= 0 && null_fd >= 0;

    // The child reports a failed chdir or exec through this pipe; a successful exec closes it.
    int report[2] = {-1, -1};
    if (pipe2(report, O_CLOEXEC) == 0) {
        report[0] = high_fd(report[0]);
        report[1] = high_fd(report[1]);
    }

    default_child_signal();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int err = 0;
        if (redirect) {
            if (dup2(null_fd, 0) < 0 || dup2(log_fd, 1) < 0 || dup2(log_fd, 2) < 0)
                err = errno;
        }
        if (err == 0 && chdir(workdir.c_str()) != 0)
            err = errno;
        if (err == 0) {
            char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
            execv(program.c_str(), argv);
            err = errno;
        }
        if (report[1] >= 0)
            write_all(report[1], &err, sizeof err);
        _exit(127);
    }

    if (log_fd >= 0)
        close(log_fd);
    if (null_fd >= 0)
        close(null_fd);
    if (report[1] >= 0)
        close(report[1]);
    if (pid < 0) {
        if (report[0] >= 0)
            close(report[0]);
        return result;
    }

    bool failed = false;
    if (report[0] >= 0) {
        int err = 0;
        failed = read_some(report[0], &err, sizeof err) == ssize_t(sizeof err);
        close(report[0]);
    }

    int status = 0;
    pid_t waited = wait_child(pid, &status);
    if (failed)
        return result;
    result.started = true;
    if (waited != pid) {
        result.status = 0; // the status could not be read: taken as 0, like a failed GetExitCodeProcess
    } else if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.status = 128 + WTERMSIG(status);
    }
    return result;
}

void show_error(const char* caption, const std::string& text, const std::string& fallback_line)
{
    if (non_empty_env("DISPLAY") || non_empty_env("WAYLAND_DISPLAY")) {
        // SDL is loaded only here, so the launcher runs (and reports a missing SDL) without it.
        if (void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL)) {
            using ShowSimpleMessageBox =
                int (*)(unsigned int flags, const char* title, const char* message, void* window);
            auto show = reinterpret_cast<ShowSimpleMessageBox>(dlsym(sdl, "SDL_ShowSimpleMessageBox"));
            const unsigned int kMessageBoxError = 0x10; // SDL_MESSAGEBOX_ERROR
            if (show != nullptr && show(kMessageBoxError, caption, text.c_str(), nullptr) == 0)
                return;
            // SDL stays loaded: the run ends right after the report.
        }
    }
    write_all(2, fallback_line.data(), fallback_line.size());
}

} // namespace launch::platform
