// The launcher's flow: one straight run on one thread; returns the launcher's exit status.
#pragma once
#include <string>
#include <vector>

namespace launch {

struct Config {
    // The expected ROM digest, 64 lower-case hexadecimal characters; empty refuses every ROM.
    std::string expected_digest;
    // The runtime libraries, checked by loading them by name, in this order before the game starts.
    std::vector<std::string> runtime_libraries;
};

// The runtime libraries that the game program needs on Linux, in the order they are checked.
std::vector<std::string> default_runtime_libraries();

// Options of the command line: each element must equal an option exactly; anything else is
// ignored. The first element (the program) is skipped.
struct Options {
    bool check = false;
    bool open_data = false;
    std::string aspect; // empty, "4:3", "16:9" or "original"
};
Options parse_options(int argc, const char* const* argv);

// The message-language test: the bytes read hold "language=de" (exact, case-sensitive) anywhere.
bool language_is_german(const char* bytes, size_t length);

// The data folder: QUIL_DATA_DIR verbatim when it holds 1 to 32767 characters, else the
// local application-data folder joined with "Pelvarn" and "TAMBRO". False when neither exists.
bool settle_data_folder(std::string& data_folder);

// The whole run, from finding the installation folder to the game program's exit status.
int run(int argc, const char* const* argv, const Config& config);

} // namespace launch
