#include "runtime/gb_file_read.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int gb_open_regular_file(const char* path, u64* size)
{
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    // Some devices act when they are opened, so the type is looked at before the open, and
    // again on what was opened in case the name changed in between.
    struct stat st;
    if (stat(path, &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    int fd;
    do {
        fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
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

bool gb_regular_file_readable(const char* path)
{
    const int fd = gb_open_regular_file(path, nullptr);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

static GBFileRead open_failure(void)
{
    if (errno == ENOENT || errno == ENOTDIR)
        return GB_FILE_READ_MISSING;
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

GBFileRead gb_read_regular_file(const char* path, size_t min, size_t max, u8** data, size_t* size)
{
    *data = nullptr;
    *size = 0;
    u64 length = 0;
    const int fd = gb_open_regular_file(path, &length);
    if (fd < 0)
        return open_failure();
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
