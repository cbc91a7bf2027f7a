/*
 * Turns a requested path into an open folder descriptor plus a file name inside it, and reads
 * settings files whole. host_data_file_open opens the data folder, strips its prefix from an
 * absolute path and passes the rest to walk, which opens each folder relative to the one before
 * and then checks the last name. On success the caller owns the descriptor and must close it with
 * host_data_file_close; on refusal nothing stays open. Resolved path texts serve only to match
 * prefixes and choose the refusal, while the walk itself goes by descriptors. Settings files skip
 * the walk and are read through their own folder.
 */
#include "host/data_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host_paths.h"
#include "runtime/gb_atomic_file.h"

namespace {

// Gives an empty string when the path cannot be resolved. realpath allocates its result, which is
// freed here after copying.
std::string real_path(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string result = resolved;
    free(resolved);
    return result;
}

// Where an opened folder really is.
std::string real_path_of(int folder) { return real_path("/proc/self/fd/" + std::to_string(folder)); }

// True only for paths strictly below the folder. The slash test keeps "/data2/x" from counting as
// inside "/data"; "/" needs its own case because it already ends in the slash.
bool lies_within(const std::string& folder, const std::string& path)
{
    if (folder == "/")
        return path.size() > 1 && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// A link met on the way is never followed. Where it leads decides only which refusal the
// caller hears: out of the data folder, or merely no file to use.
HostDataPath judge_link(int parent, const std::string& name, const std::string& root)
{
    // The link is resolved through the parent's descriptor, so the answer concerns the folder
    // actually reached. A dangling link resolves to nothing and counts as no file.
    const std::string target = real_path("/proc/self/fd/" + std::to_string(parent) + "/" + name);
    if (target.empty() || target == root || lies_within(root, target))
        return HOST_DATA_PATH_NOT_A_FILE;
    return HOST_DATA_PATH_OUTSIDE;
}

// What could not be opened as a folder on the way.
HostDataPath judge_step(int parent, const std::string& name, const std::string& root)
{
    struct stat st;
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return judge_link(parent, name, root);
    return HOST_DATA_PATH_NOT_A_FILE;
}

// The data folder as a prefix of an absolute path: as the environment gave it, or as it really
// is. The rest is the path inside it; false when neither is a prefix.
bool strip_data_folder(const char* dir, const std::string& root, const char* requested, std::string* relative)
{
    // Both spellings are tried because the environment may name the folder through a link. If
    // "/link" leads to "/real/data", then "/link/a" and "/real/data/a" both leave "/a".
    std::vector<std::string> prefixes = {root};
    if (dir && dir[0] == '/') {
        std::string given = dir;
        // Without this, "/data/" would fail the test below, which expects the slash right after
        // the prefix.
        while (given.size() > 1 && given.back() == '/')
            given.pop_back();
        prefixes.push_back(given);
    }
    const std::string path = requested;
    for (const std::string& prefix : prefixes) {
        if (prefix == "/") {
            *relative = path.substr(1);
            return true;
        }
        if (path == prefix || (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                               path[prefix.size()] == '/')) {
            *relative = path.substr(prefix.size());
            return true;
        }
    }
    return false;
}

// Drops empty parts and ".", so "/a//./b/" gives a and b. A ".." is kept, since only the walk can
// tell where it leads.
std::vector<std::string> components(const std::string& relative)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// A path that ends in a folder: "/", "/." or "/.." at its end, or nothing at all.
bool names_a_folder(const std::string& relative)
{
    // The raw text is examined because components gives the same parts for "saves/" and "saves".
    if (relative.empty() || relative.back() == '/')
        return true;
    const size_t slash = relative.find_last_of('/');
    const std::string last = slash == std::string::npos ? relative : relative.substr(slash + 1);
    return last == "." || last == "..";
}

// The walk itself: every folder on the way opened inside the one before, never through a link;
// ".." steps back to the folder the walk came from and never above the data folder.
HostDataPath walk(int root, const std::string& root_real, const std::string& relative, bool for_writing,
                  HostDataFile* file)
{
    // The caller has made sure that there is at least one part. The walk takes over root: it is
    // closed on refusal, or handed out as the folder when the file lies directly in it.
    const std::vector<std::string> parts = components(relative);
    std::vector<int> open_folders = {root};
    auto close_all = [&open_folders](size_t keep_last) {
        for (size_t i = 0; i + keep_last < open_folders.size(); i++)
            close(open_folders[i]);
    };
    HostDataPath result = HOST_DATA_PATH_OK;
    for (size_t i = 0; i + 1 < parts.size() && result == HOST_DATA_PATH_OK; i++) {
        // For "a/../b", a is opened and closed again, and b is then looked up in the data folder.
        // For "../b" only root is open, so the path is refused as outside.
        if (parts[i] == "..") {
            if (open_folders.size() == 1) {
                result = HOST_DATA_PATH_OUTSIDE;
                break;
            }
            close(open_folders.back());
            open_folders.pop_back();
            continue;
        }
        int next;
        do {
            // O_NOFOLLOW and O_DIRECTORY make a link or a plain file fail here; judge_step then
            // finds out which refusal applies.
            next = openat(open_folders.back(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (next < 0 && errno == EINTR);
        if (next < 0)
            result = judge_step(open_folders.back(), parts[i], root_real);
        else
            open_folders.push_back(next);
    }
    // The loop leaves out the last part, so a final ".." is judged here: "a/.." ends at the data
    // folder itself, while ".." alone leaves it.
    if (result == HOST_DATA_PATH_OK && parts.back() == "..")
        result = open_folders.size() == 1 ? HOST_DATA_PATH_OUTSIDE : HOST_DATA_PATH_NOT_A_FILE;
    if (result == HOST_DATA_PATH_OK && names_a_folder(relative))
        result = HOST_DATA_PATH_NOT_A_FILE;
    const int folder = open_folders.back();
    const std::string& name = parts.back();
    if (result == HOST_DATA_PATH_OK) {
        struct stat st;
        // A missing name is accepted for reading as well; the later open then reports the failure.
        // Any other error refuses the path.
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode))
                result = judge_link(folder, name, root_real);
            else if (!S_ISREG(st.st_mode))
                result = HOST_DATA_PATH_NOT_A_FILE;
        } else if (errno != ENOENT) {
            result = HOST_DATA_PATH_NOT_A_FILE;
        }
    }
    // The array has to hold the terminating zero too, so at most 255 bytes fit.
    if (result == HOST_DATA_PATH_OK && name.size() >= sizeof file->name)
        result = HOST_DATA_PATH_NOT_A_FILE;
    if (result == HOST_DATA_PATH_OK && for_writing && name.size() > gb_atomic_name_max(folder))
        result = HOST_DATA_PATH_NAME_TOO_LONG;
    if (result != HOST_DATA_PATH_OK) {
        close_all(0);
        return result;
    }
    // Closes the folders passed on the way and keeps the last one, which now belongs to the
    // caller.
    close_all(1);
    file->folder = folder;
    memcpy(file->name, name.c_str(), name.size() + 1);
    return HOST_DATA_PATH_OK;
}

} // namespace

HostDataPath host_data_file_open(const char* requested, bool for_writing, HostDataFile* file)
{
    // Set before any check, so that host_data_file_close does nothing after a refusal.
    file->folder = -1;
    file->name[0] = 0;
    file->path[0] = 0;
    if (!requested || !*requested)
        return HOST_DATA_PATH_NOT_A_FILE;
    const char* dir = gb_host_state_dir();
    // This text is only for replies; the file is reached through the descriptor. No slash is added
    // between the folder and a relative path.
    const std::string shown = requested[0] == '/' ? std::string(requested) : std::string(dir ? dir : "") + requested;
    if (shown.size() + 1 > sizeof file->path)
        return HOST_DATA_PATH_NOT_A_FILE;
    const int root = gb_open_folder(dir);
    if (root < 0)
        return HOST_DATA_PATH_NOT_A_FILE;
    std::string root_real = real_path_of(root);
    // Falls back to resolving the folder by name when its descriptor cannot be resolved through
    // /proc.
    if (root_real.empty())
        root_real = real_path(dir && *dir ? dir : ".");
    std::string relative = requested;
    if (requested[0] == '/' && !strip_data_folder(dir, root_real, requested, &relative)) {
        close(root);
        return HOST_DATA_PATH_OUTSIDE;
    }
    // walk needs a last part to work on, and "/" or "." leaves none. Root is closed here because
    // walk has not taken it over yet.
    if (root_real.empty() || components(relative).empty()) {
        close(root);
        return HOST_DATA_PATH_NOT_A_FILE;
    }
    const HostDataPath result = walk(root, root_real, relative, for_writing, file);
    if (result == HOST_DATA_PATH_OK)
        memcpy(file->path, shown.c_str(), shown.size() + 1);
    return result;
}

const char* host_data_path_refusal(HostDataPath result)
{
    switch (result) {
    case HOST_DATA_PATH_OUTSIDE: return "path outside the data folder";
    case HOST_DATA_PATH_NAME_TOO_LONG: return "file name too long (its temporary file's name would not fit)";
    case HOST_DATA_PATH_OK:
    case HOST_DATA_PATH_NOT_A_FILE: break;
    }
    return nullptr;
}

void host_data_file_close(HostDataFile* file)
{
    if (file->folder >= 0)
        close(file->folder);
    // Makes a second close harmless; the old number could by then belong to another open file.
    file->folder = -1;
}

GBFileRead host_read_settings_file(const char* tag, const char* path, std::string* text)
{
    text->clear();
    if (!path || !*path)
        return GB_FILE_READ_MISSING;
    const char* slash = strrchr(path, '/');
    // "a.cfg" gives an empty folder, "/a.cfg" gives "/" and "cfg/a.cfg" gives "cfg".
    const std::string folder_path = !slash ? std::string() : slash == path ? std::string("/") : std::string(path, slash);
    const char* name = slash ? slash + 1 : path;
    const int folder = gb_open_folder(folder_path.c_str());
    // A folder that cannot be opened counts as a missing file and is not logged.
    if (folder < 0)
        return GB_FILE_READ_MISSING;
    gb_remove_stale_temp_files(folder, name);
    u8* data = nullptr;
    size_t size = 0;
    const GBFileRead result = gb_read_regular_file_at(folder, name, 0, HOST_SETTINGS_MAX, &data, &size);
    close(folder);
    if (result == GB_FILE_READ_OK) {
        text->assign((const char*)data, size);
        free(data);
    } else if (result != GB_FILE_READ_MISSING) {
        fprintf(stderr, "%s Ignoring %s: %s\n", tag, path, gb_file_read_reason(result));
    }
    return result;
}
