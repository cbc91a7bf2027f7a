// The launcher's own small Linux layer: everything the launcher needs from the operating system,
// each call behaving like its Windows counterpart. Shares no code with the game program, so the
// launcher runs even when the game's libraries are missing.
#pragma once
#include <cstddef>
#include <string>

namespace launch::platform {

// Full path of the running program (/proc/self/exe), or argv0 when that cannot be read.
std::string own_path(const char* argv0);

// The local application-data folder: $XDG_DATA_HOME when it is set to an absolute path, else
// $HOME/.local/share when HOME is set and not empty. False when neither is available.
bool local_app_data(std::string& folder);

// Creates every missing folder of the path (like SHCreateDirectoryExW). Returns 0 on success or
// when the path exists already (also as a file, as ERROR_ALREADY_EXISTS is success on Windows),
// else the errno of the first failure.
int create_folders(const std::string& path);

// Reads once, at most max_bytes, into buffer. False when the file cannot be opened or read.
bool read_prefix(const std::string& path, char* buffer, size_t max_bytes, size_t& got);

// Copies a file only when the destination does not exist (CopyFileW with fail-if-exists).
// Every failure is ignored; a partly written destination is removed. Only a regular source
// file is copied.
void copy_if_absent(const std::string& from, const std::string& to);

// Opens the folder in the desktop's file manager with xdg-open (no shell), without waiting for it
// and ignoring the result.
void open_folder(const std::string& folder);

// SHA-256 of a file, streamed in 65536-byte chunks. False when the file cannot be opened or read,
// is no regular file (a FIFO, a folder, a device or a link to one) or holds more than max_size
// bytes; type and size are checked before the first byte is read.
bool file_sha256(const std::string& path, size_t max_size, std::string& hex);

// Whether anything of that name exists (files and folders alike).
bool exists(const std::string& path);

// Whether a shared library can be loaded by that name (dlopen).
bool library_loadable(const std::string& name);

// Sets an environment variable of the launcher's own environment (inherited by the game program).
void set_env(const char* name, const std::string& value);

// Opens the log file for the game's output as the other writers open theirs: never through a
// link, never waiting on a FIFO, and only a regular file (created when missing) is emptied and
// written; a link, a FIFO, a folder or a device of that name is left as it is. The descriptor,
// or -1 with errno.
int open_log(const std::string& log_path);

// Result of starting the game program.
struct RunResult {
    bool started = false; // false: the program could not be started (nothing ran)
    int status = 0;       // exit status, or 128 + signal number when a signal ended it
};

// Starts `program` (argv = the program's path alone) with `workdir` as its working folder,
// standard input from /dev/null and standard output and error to `log_fd` (open_log; closed
// here). When there is no log descriptor (-1) or /dev/null cannot be opened, the program starts
// without any redirection. Waits for it to end.
RunResult run_program(const std::string& program, const std::string& workdir, int log_fd);

// Shows one modal error box through SDL (loaded at run time) when a display is available;
// otherwise, or when the box cannot be shown, writes `fallback_line` to standard error.
void show_error(const char* caption, const std::string& text, const std::string& fallback_line);

} // namespace launch::platform
