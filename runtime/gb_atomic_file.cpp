// Atomic file replacement: write NAME.tmp, flush and sync it, close it, rename it over NAME,
// then sync the folder so that the rename itself survives a power cut.
#include "runtime/gb_atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static void sync_parent_folder(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

static bool write_all(int fd, const void* data, size_t size)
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

// False (errno set) when `path` names something other than a regular file, a link to one, a
// dangling link or nothing: renaming over a device node, for one, would replace the device.
static bool replaceable(const char* path)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return errno == ENOENT;
    if (S_ISREG(st.st_mode))
        return true;
    if (S_ISLNK(st.st_mode)) {
        if (stat(path, &st) != 0)
            return errno == ENOENT;
        if (S_ISREG(st.st_mode))
            return true;
    }
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
}

bool gb_write_file_atomic(const char* path, const void* data, size_t size)
{
    if (!path || !*path || (!data && size)) {
        errno = EINVAL;
        return false;
    }
    if (!replaceable(path))
        return false;
    std::string tmp = std::string(path) + ".tmp";
    const int fd = gb_create_temp_file(tmp.c_str());
    if (fd < 0)
        return false;
    bool ok = write_all(fd, data, size);
    int reason = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (ok && rename(tmp.c_str(), path) != 0) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        errno = reason;
        return false;
    }
    sync_parent_folder(path);
    return true;
}
