#include "host/data_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "host/host_paths.h"

// The real path of an existing file or folder (links and ".." resolved), or empty.
static std::string real_path(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string result = resolved;
    free(resolved);
    return result;
}

static bool lies_within(const std::string& folder, const std::string& path)
{
    if (folder == "/")
        return path.size() > 1 && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// A file that exists: where its links finally lead decides, and it must be a regular file.
static HostDataPath judge_existing(const std::string& folder, const std::string& full)
{
    const std::string real = real_path(full);
    if (real.empty())
        return HOST_DATA_PATH_NOT_A_FILE; // a dangling link, or a loop of links
    if (!lies_within(folder, real))
        return HOST_DATA_PATH_OUTSIDE;
    struct stat st;
    if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return HOST_DATA_PATH_NOT_A_FILE;
    return HOST_DATA_PATH_OK;
}

// A new file: its folder must exist inside the data folder, and its own name must be a name.
static HostDataPath judge_new(const std::string& folder, const std::string& full)
{
    const size_t slash = full.find_last_of('/');
    const std::string leaf = slash == std::string::npos ? full : full.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..")
        return HOST_DATA_PATH_NOT_A_FILE;
    const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : full.substr(0, slash));
    const std::string real_parent = real_path(parent);
    if (real_parent.empty())
        return HOST_DATA_PATH_NOT_A_FILE;
    if (real_parent != folder && !lies_within(folder, real_parent))
        return HOST_DATA_PATH_OUTSIDE;
    return HOST_DATA_PATH_OK;
}

HostDataPath host_data_file_path(const char* requested, char* out, size_t size)
{
    if (out && size)
        out[0] = 0;
    if (!requested || !*requested || !out || !size)
        return HOST_DATA_PATH_NOT_A_FILE;
    const char* dir = gb_host_state_dir();
    const std::string folder = real_path(dir && *dir ? dir : ".");
    if (folder.empty())
        return HOST_DATA_PATH_NOT_A_FILE;
    const std::string full = requested[0] == '/' ? std::string(requested) : std::string(dir ? dir : "") + requested;
    if (full.size() + 1 > size)
        return HOST_DATA_PATH_NOT_A_FILE;
    struct stat st;
    HostDataPath result;
    if (lstat(full.c_str(), &st) == 0)
        result = judge_existing(folder, full);
    else if (errno == ENOENT)
        result = judge_new(folder, full);
    else
        result = HOST_DATA_PATH_NOT_A_FILE;
    if (result == HOST_DATA_PATH_OK)
        memcpy(out, full.c_str(), full.size() + 1);
    return result;
}
