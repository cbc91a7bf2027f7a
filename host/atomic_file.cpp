/*
 * Replaces a file through a sibling named with ".tmp", which reaches the disk before the rename
 * puts it in place.
 */
#include "host/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// The folder's entry for the renamed file reaches the disk only once the folder is synced.
static void sync_parent_folder(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    // "a/b" gives "a", "/b" gives "/" and "b" gives ".".
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool host_write_file_atomic(const char* path, const void* data, size_t size)
{
    if (!path || !*path || (!data && size))
        return false;
    const std::string tmp = std::string(path) + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    // The call stands before `&& ok` so that it runs even after a failure; the file must be closed
    // either way.
    ok = fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    if (ok && rename(tmp.c_str(), path) == 0) {
        sync_parent_folder(path);
        return true;
    }
    // remove can change errno, so the value is put back.
    int saved = errno;
    remove(tmp.c_str());
    errno = saved;
    return false;
}
