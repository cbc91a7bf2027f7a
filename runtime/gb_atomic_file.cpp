// Atomic file replacement: write NAME.tmp, flush and sync it, close it, rename it over NAME,
// then sync the folder so that the rename itself survives a power cut.
#include "runtime/gb_atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

static void sync_parent_folder(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

static bool write_all(FILE* f, const void* data, size_t size)
{
    if (size && fwrite(data, 1, size, f) != size)
        return false;
    return fflush(f) == 0 && fsync(fileno(f)) == 0;
}

bool gb_write_file_atomic(const char* path, const void* data, size_t size)
{
    if (!path || !*path || (!data && size))
        return false;
    std::string tmp = std::string(path) + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = write_all(f, data, size);
    if (fclose(f) != 0)
        ok = false;
    if (ok && rename(tmp.c_str(), path) != 0)
        ok = false;
    if (!ok) {
        const int reason = errno;
        remove(tmp.c_str());
        errno = reason;
        return false;
    }
    sync_parent_folder(path);
    return true;
}
