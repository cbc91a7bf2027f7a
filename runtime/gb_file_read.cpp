#include "runtime/gb_file_read.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The one opening rule of the readers. Some devices act when they are opened, so the type is
// looked at before the open, and again on what was opened in case the name changed in between.
// Without `follow`, a link at the name is refused before anything is opened.
static int open_regular(int folder, const char* name, bool follow, u64* size)
{
    if (!name || !*name) {
        errno = ENOENT;
        return -1;
    }
    struct stat st;
    if (fstatat(folder, name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    int fd;
    do {
        fd = openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    if (size)
        *size = (u64)st.st_size;
    return fd;
}

int gb_open_regular_file(const char* path, u64* size) { return open_regular(AT_FDCWD, path, true, size); }

int gb_open_regular_file_at(int folder, const char* name, u64* size)
{
    if (name && strchr(name, '/')) {
        errno = EINVAL;
        return -1;
    }
    return open_regular(folder, name, false, size);
}

bool gb_regular_file_readable(const char* path)
{
    const int fd = gb_open_regular_file(path, nullptr);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

int gb_open_folder(const char* path)
{
    int fd;
    do {
        fd = open(path && *path ? path : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

static GBFileRead open_failure(void)
{
    if (errno == ENOENT || errno == ENOTDIR)
        return GB_FILE_READ_MISSING;
    if (errno == ELOOP)
        return GB_FILE_READ_LINK;
    return errno == EINVAL ? GB_FILE_READ_NOT_REGULAR : GB_FILE_READ_UNREADABLE;
}

// Reads exactly `size` bytes; false on an error or an early end of the file.
static bool read_exact(int fd, u8* out, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += (size_t)n;
    }
    return true;
}

// The whole of an opened file of `length` bytes; closes the descriptor.
static GBFileRead read_opened(int fd, u64 length, size_t min, size_t max, u8** data, size_t* size)
{
    if (length < min || length > max) {
        close(fd);
        return GB_FILE_READ_SIZE;
    }
    u8* buffer = (u8*)malloc(length ? (size_t)length : 1);
    if (!buffer) {
        close(fd);
        return GB_FILE_READ_ERROR;
    }
    GBFileRead result = GB_FILE_READ_OK;
    if (!read_exact(fd, buffer, (size_t)length)) {
        result = GB_FILE_READ_ERROR;
    } else {
        // One more byte means the file grew after it was measured: what was read is not the
        // whole file.
        u8 extra;
        ssize_t n;
        do {
            n = read(fd, &extra, 1);
        } while (n < 0 && errno == EINTR);
        if (n != 0)
            result = n > 0 ? GB_FILE_READ_SIZE : GB_FILE_READ_ERROR;
    }
    close(fd);
    if (result != GB_FILE_READ_OK) {
        free(buffer);
        return result;
    }
    *data = buffer;
    *size = (size_t)length;
    return GB_FILE_READ_OK;
}

GBFileRead gb_read_regular_file(const char* path, size_t min, size_t max, u8** data, size_t* size)
{
    *data = nullptr;
    *size = 0;
    u64 length = 0;
    const int fd = gb_open_regular_file(path, &length);
    if (fd < 0)
        return open_failure();
    return read_opened(fd, length, min, max, data, size);
}

GBFileRead gb_read_regular_file_at(int folder, const char* name, size_t min, size_t max, u8** data, size_t* size)
{
    *data = nullptr;
    *size = 0;
    u64 length = 0;
    const int fd = gb_open_regular_file_at(folder, name, &length);
    if (fd < 0)
        return open_failure();
    return read_opened(fd, length, min, max, data, size);
}

const char* gb_file_read_reason(GBFileRead result)
{
    switch (result) {
    case GB_FILE_READ_OK: return "read";
    case GB_FILE_READ_MISSING: return "missing";
    case GB_FILE_READ_UNREADABLE: return "cannot be opened";
    case GB_FILE_READ_NOT_REGULAR: return "not a regular file";
    case GB_FILE_READ_SIZE: return "of a size outside its bounds";
    case GB_FILE_READ_ERROR: return "cannot be read";
    case GB_FILE_READ_LINK: return "a link";
    }
    return "cannot be read";
}
