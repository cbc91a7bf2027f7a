/*
 * Works out where the program reads its assets and keeps its state, and joins file names onto
 * those two folders. The first request for either folder resolves both into static buffers; later
 * requests return the same buffers until gb_host_paths_forget clears them. For each folder an
 * environment setting comes first and the folder of the running executable is the last choice. A
 * folder that can't be found stays empty, and a joined path is then the bare name.
 */
#include "host/host_paths.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "runtime/gb_env.h"

static char s_state_dir[1024];
static char s_asset_dir[1024];
static bool s_resolved = false;

// A folder text is accepted only when it has 1-1021 characters; it then ends in "/".
static void dir_with_sep(const char* text, char* out)
{
    out[0] = 0;
    if (!text)
        return;
    size_t n = strlen(text);
    // The 1021 limit leaves room in the 1024-byte buffers for an added slash and the closing zero:
    // n = 1021 puts "/" at index 1021 and the zero at 1022.
    if (n < 1 || n > 1021)
        return;
    memcpy(out, text, n + 1);
    if (out[n - 1] != '/' && out[n - 1] != '\\') {
        out[n] = '/';
        out[n + 1] = 0;
    }
}

void host_folder_part(const char* path, char* out, size_t size)
{
    if (!out || !size)
        return;
    out[0] = 0;
    if (!path)
        return;
    const char* slash = strrchr(path, '/');
    const char* back = strrchr(path, '\\');
    if (back && (!slash || back > slash))
        slash = back;
    if (!slash)
        return;
    size_t n = (size_t)(slash - path) + 1;
    // n counts the slash, and the closing zero needs one byte more. A folder that doesn't fit
    // gives an empty result, not a cut path.
    if (n >= size)
        return;
    memcpy(out, path, n);
    out[n] = 0;
}

static void program_folder(char* out, size_t size)
{
    out[0] = 0;
    char exe[1024];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink cuts a long target without an error and adds no closing zero. A result that fills
    // all 1023 bytes may be cut, so it counts as unknown.
    if (n <= 0 || n >= (ssize_t)sizeof exe - 1)
        return;
    exe[n] = 0;
    host_folder_part(exe, out, size);
}

// An executable inside NAME.app/Contents/MacOS keeps its saves beside the bundle.
std::string host_bundle_state_folder(const char* program)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = program; *p; p++) {
        if (*p == '/' || *p == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    size_t n = parts.size();
    if (n < 3 || parts[n - 1] != "MacOS" || parts[n - 2] != "Contents")
        return program;
    const std::string& app = parts[n - 3];
    if (app.size() <= 4 || app.compare(app.size() - 4, 4, ".app") != 0)
        return program;
    std::string folder = program[0] == '/' ? "/" : "";
    // Copies the parts before the bundle: "/Games/X.app/Contents/MacOS/" has n = 4, so only
    // parts[0] is taken and the result is "/Games/".
    for (size_t i = 0; i + 3 < n; i++)
        folder += parts[i] + "/";
    return folder;
}

static void ensure_resolved(void)
{
    if (s_resolved)
        return;
    s_resolved = true;
    char program[1024];
    program_folder(program, sizeof program);

    const char* asset = gb_env(GB_ENV_TRAVOK_ASSET_DIR);
    dir_with_sep(asset && *asset ? asset : nullptr, s_asset_dir);
    if (!s_asset_dir[0])
        dir_with_sep(program[0] ? program : nullptr, s_asset_dir);

    const char* state = gb_env(GB_ENV_TRAVOK_STATE_DIR);
    dir_with_sep(state && *state ? state : nullptr, s_state_dir);
    if (s_state_dir[0])
        return;
    const char* appimage = gb_env(GB_ENV_APPIMAGE);
    if (appimage && *appimage) {
        char folder[1024];
        host_folder_part(appimage, folder, sizeof folder);
        // A bare file name has no folder part; the search then goes on to the program folder.
        if (folder[0]) {
            dir_with_sep(folder, s_state_dir);
            return;
        }
    }
    if (program[0])
        dir_with_sep(host_bundle_state_folder(program).c_str(), s_state_dir);
}

const char* gb_host_state_dir(void)
{
    ensure_resolved();
    return s_state_dir;
}

const char* gb_host_asset_dir(void)
{
    ensure_resolved();
    return s_asset_dir;
}

static char* folder_path(const char* folder, const char* name, char* buffer, size_t size)
{
    if (!buffer || !size)
        return buffer;
    snprintf(buffer, size, "%s%s", folder, name ? name : "");
    return buffer;
}

char* gb_host_state_path(const char* name, char* buffer, size_t size)
{
    return folder_path(gb_host_state_dir(), name, buffer, size);
}

char* gb_host_asset_path(const char* name, char* buffer, size_t size)
{
    return folder_path(gb_host_asset_dir(), name, buffer, size);
}

void gb_host_paths_forget(void)
{
    s_resolved = false;
    s_state_dir[0] = 0;
    s_asset_dir[0] = 0;
}
