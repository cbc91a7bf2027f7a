// Atomic file replacement: write a temporary file of its own beside the target, flush and sync
// it, close it, rename it over the target, then sync the folder so that the rename itself
// survives a power cut.
#include "runtime/gb_atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

bool (*gb_atomic_write_hook)(GBAtomicStep step) = nullptr;

namespace {

constexpr char kTempMark[] = ".tmp.";
constexpr size_t kTempLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool step(GBAtomicStep s)
{
    if (!gb_atomic_write_hook || gb_atomic_write_hook(s))
        return true;
    errno = EIO;
    return false;
}

// Errors of the clean-up after a failure must not hide the failure's own errno.
struct KeepErrno {
    int saved = errno;
    ~KeepErrno() { errno = saved; }
};

bool write_all(int fd, const void* data, size_t size)
{
    const char* p = (const char*)data;
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        size -= (size_t)n;
    }
    return fsync(fd) == 0;
}

// Six letters or digits from the kernel's random source; should that fail, from the clock and
// the process id (the exclusive create still refuses a taken name).
void random_letters(char out[kTempLetters + 1])
{
    unsigned char bytes[kTempLetters];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != (ssize_t)sizeof bytes) {
        static uint64_t counter = 0;
        timespec now = {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t x = (uint64_t)now.tv_nsec ^ ((uint64_t)now.tv_sec << 30) ^ ((uint64_t)getpid() << 17) ^ ++counter;
        for (unsigned char& b : bytes) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            b = (unsigned char)(x >> 56);
        }
    }
    for (size_t i = 0; i < kTempLetters; i++)
        out[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
    out[kTempLetters] = 0;
}

int make_temp(int folder, const char* name, std::string* temp)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        char letters[kTempLetters + 1];
        random_letters(letters);
        *temp = std::string(name) + kTempMark + letters;
        int fd;
        do {
            fd = openat(folder, temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// False (errno set) when `name` names something other than a regular file, a link to one, a
// dangling link or nothing: renaming over a device node, for one, would replace the device.
bool replaceable(int folder, const char* name)
{
    struct stat st;
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISREG(st.st_mode))
        return true;
    if (S_ISLNK(st.st_mode)) {
        if (fstatat(folder, name, &st, 0) != 0)
            return errno == ENOENT;
        if (S_ISREG(st.st_mode))
            return true;
    }
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
}

// The write itself, with `name` one name inside `folder` (a descriptor that can be synced).
bool write_in_folder(int folder, const char* name, const void* data, size_t size)
{
    if (!step(GB_ATOMIC_BEGIN))
        return false;
    if (!*name || !strcmp(name, ".") || !strcmp(name, "..")) {
        errno = EISDIR;
        return false;
    }
    if (strlen(name) > gb_atomic_name_max(folder)) {
        errno = ENAMETOOLONG;
        return false;
    }
    if (!replaceable(folder, name))
        return false;
    std::string temp;
    const int fd = make_temp(folder, name, &temp);
    if (fd < 0)
        return false;
    bool ok = step(GB_ATOMIC_TEMP_MADE) && write_all(fd, data, size) && step(GB_ATOMIC_DATA_WRITTEN);
    int reason = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (ok && renameat(folder, temp.c_str(), folder, name) != 0) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        unlinkat(folder, temp.c_str(), 0);
        errno = reason;
        return false;
    }
    fsync(folder);
    return true;
}

bool is_temp_of(const char* entry, const char* name, size_t length)
{
    if (strncmp(entry, name, length) != 0)
        return false;
    const char* rest = entry + length;
    if (!strcmp(rest, ".tmp"))
        return true;
    if (strncmp(rest, kTempMark, sizeof kTempMark - 1) != 0)
        return false;
    rest += sizeof kTempMark - 1;
    if (strlen(rest) != kTempLetters)
        return false;
    for (const char* p = rest; *p; p++)
        if (!strchr(kLetters, *p))
            return false;
    return true;
}

} // namespace

size_t gb_atomic_name_max(int folder)
{
    const long most = fpathconf(folder, _PC_NAME_MAX);
    const size_t limit = most > 0 ? (size_t)most : (size_t)NAME_MAX;
    return limit > GB_ATOMIC_TEMP_EXTRA ? limit - GB_ATOMIC_TEMP_EXTRA : 0;
}

bool gb_write_file_atomic_at(int folder, const char* name, const void* data, size_t size)
{
    if (!name || !*name || (!data && size)) {
        errno = EINVAL;
        return false;
    }
    const char* slash = strrchr(name, '/');
    if (!slash && folder != AT_FDCWD)
        return write_in_folder(folder, name, data, size);
    // A path: the folder it names is opened once, and everything happens inside it.
    const std::string part = !slash ? std::string(".") : slash == name ? std::string("/") : std::string(name, slash);
    int dir;
    do {
        dir = openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (dir < 0 && errno == EINTR);
    if (dir < 0)
        return false;
    const bool ok = write_in_folder(dir, slash ? slash + 1 : name, data, size);
    KeepErrno keep;
    close(dir);
    return ok;
}

bool gb_write_file_atomic(const char* path, const void* data, size_t size)
{
    return gb_write_file_atomic_at(AT_FDCWD, path, data, size);
}

int gb_remove_stale_temp_files(int folder, const char* name)
{
    if (!name || !*name || strchr(name, '/'))
        return 0;
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return 0;
    DIR* dir = fdopendir(listing);
    if (!dir) {
        close(listing);
        return 0;
    }
    const size_t length = strlen(name);
    int removed = 0;
    while (const dirent* e = readdir(dir)) {
        if (!is_temp_of(e->d_name, name, length))
            continue;
        struct stat st;
        if (fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            unlinkat(folder, e->d_name, 0) == 0)
            removed++;
    }
    closedir(dir);
    return removed;
}

bool gb_rename_no_replace(int folder, const char* from, const char* to)
{
    if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link fails just the same on a taken
    // name. A folder cannot be linked; it is moved only when the name is free.
    struct stat st;
    if (fstatat(folder, from, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        if (fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return false;
        }
        return renameat(folder, from, folder, to) == 0;
    }
    if (linkat(folder, from, folder, to, 0) != 0)
        return false;
    unlinkat(folder, from, 0);
    return true;
}

static int open_exclusive(const char* path)
{
    int fd;
    do {
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int gb_create_temp_file(const char* temp_path)
{
    if (!temp_path || !*temp_path) {
        errno = ENOENT;
        return -1;
    }
    int fd = open_exclusive(temp_path);
    if (fd >= 0 || errno != EEXIST)
        return fd;
    struct stat st;
    if (lstat(temp_path, &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = EEXIST;
        return -1;
    }
    // Left over by a write that never finished: its name is free to take again.
    if (unlink(temp_path) != 0)
        return -1;
    return open_exclusive(temp_path);
}
