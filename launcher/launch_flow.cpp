#include "launch_flow.h"

#include "launch_messages.h"
#include "launch_platform.h"

#include <cstdlib>
#include <cstring>

namespace launch {
namespace {

const char kGameIdentifier[] = "TAMBRO";
const size_t kDataDirBuffer = 32768; // characters, terminator included
const size_t kLanguageBuffer = 128;  // bytes, at most 127 read
// The largest cartridge image (512 banks of 16 KiB); a larger file is not the game's ROM and is
// not read at all.
const size_t kMaxRomSize = 8u * 1024u * 1024u;

// Paths are joined with one separator between each two parts; nothing is trimmed.
std::string join(const std::string& a, const std::string& b) { return a + "/" + b; }

std::string folder_of(const std::string& path)
{
    size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        return std::string();
    return path.substr(0, cut);
}

} // namespace

std::vector<std::string> default_runtime_libraries()
{
    return {"libSDL2-2.0.so.0", "libGLESv2.so.2", "libEGL.so.1", "libz.so.1", "libstdc++.so.6", "libgcc_s.so.1"};
}

Options parse_options(int argc, const char* const* argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr)
            continue;
        if (std::strcmp(arg, "--check") == 0)
            options.check = true;
        else if (std::strcmp(arg, "--open-data") == 0)
            options.open_data = true;
        else if (std::strcmp(arg, "--4-3") == 0)
            options.aspect = "4:3";
        else if (std::strcmp(arg, "--16-9") == 0)
            options.aspect = "16:9";
        else if (std::strcmp(arg, "--original") == 0)
            options.aspect = "original";
    }
    return options;
}

bool language_is_german(const char* bytes, size_t length)
{
    static const char kNeedle[] = "language=de";
    const size_t needle = sizeof kNeedle - 1;
    if (length < needle)
        return false;
    for (size_t i = 0; i + needle <= length; ++i)
        if (std::memcmp(bytes + i, kNeedle, needle) == 0)
            return true;
    return false;
}

bool settle_data_folder(std::string& data_folder)
{
    const char* value = std::getenv("QUIL_DATA_DIR");
    if (value != nullptr) {
        size_t length = std::strlen(value);
        if (length >= 1 && length < kDataDirBuffer) {
            data_folder = value; // verbatim: nothing added or removed at the end
            return true;
        }
    }
    std::string app_data;
    if (!platform::local_app_data(app_data))
        return false;
    data_folder = join(join(app_data, "Pelvarn"), kGameIdentifier);
    return true;
}

int run(int argc, const char* const* argv, const Config& config)
{
    // Installation folder: everything the launcher ships with lies beside it.
    const std::string install = folder_of(platform::own_path(argc > 0 ? argv[0] : nullptr));

    // Options; from here on every message is suppressed under --check.
    const Options options = parse_options(argc, argv);
    set_quiet(options.check);

    // Data folder.
    std::string data;
    if (!settle_data_folder(data)) {
        error(message_no_data_folder());
        return 2;
    }
    const std::string cheat_folder = join(join(data, "cheats"), kGameIdentifier);
    const std::string log_path = join(data, "Game.log");

    // Message language: read before the data folder is created, so only a file that exists.
    {
        char buffer[kLanguageBuffer] = {};
        size_t got = 0;
        if (platform::read_prefix(join(data, "ui_language.ini"), buffer, kLanguageBuffer - 1, got) &&
            language_is_german(buffer, got))
            set_german(true);
    }

    // Folders: the data folder, then the cheat folder; both failures name the data folder.
    if (platform::create_folders(data) != 0 || platform::create_folders(cheat_folder) != 0) {
        error(message_data_folder_not_created(data));
        return 3;
    }

    // Seeding: never overwriting the user's files; every failure ignored.
    const std::string defaults = join(install, "defaults");
    platform::copy_if_absent(join(defaults, "runtime_prefs.ini"), join(data, "runtime_prefs.ini"));
    platform::copy_if_absent(join(defaults, "keybinds.ini"), join(data, "keybinds.ini"));
    platform::copy_if_absent(join(defaults, "spiel.cht"), join(cheat_folder, "spiel.cht"));

    // Open-data: nothing below runs, not even the ROM verification.
    if (options.open_data) {
        platform::open_folder(data);
        return 0;
    }

    // ROM verification: the game program is built for exactly one ROM.
    const std::string rom_path = join(install, "game.gbc");
    {
        std::string found;
        const bool hashed = platform::file_sha256(rom_path, kMaxRomSize, found);
        const std::string& expected = config.expected_digest;
        if (!hashed || found.size() != 64 || expected.size() != 64 || found != expected) {
            error(message_rom(rom_path, expected));
            return 4;
        }
    }

    // Game program: only existence is tested.
    const std::string game = join(install, kGameIdentifier);
    if (!platform::exists(game)) {
        error(message_game_missing());
        return 5;
    }

    // Runtime libraries: the first missing one is named; the rest are not tested.
    for (const std::string& library : config.runtime_libraries) {
        if (!platform::library_loadable(library)) {
            error(message_runtime_missing(library));
            return 6;
        }
    }

    // Check run: nothing is set and nothing started.
    if (options.check)
        return 0;

    // Environment for the game program; QUIL_ASPECT only with an aspect option, so an inherited
    // value stays in force otherwise.
    platform::set_env("TRAVOK_ROM_PATH", rom_path);
    platform::set_env("TRAVOK_STATE_DIR", data);
    platform::set_env("TRAVOK_ASSET_DIR", install);
    platform::set_env("TRAVOK_NO_LAUNCHER", "1");
    platform::set_env("TRAVOK_STRICT_STATIC", "1");
    if (!options.aspect.empty())
        platform::set_env("QUIL_ASPECT", options.aspect);

    // Standard handles, start, wait: the launcher reports the game's failure after it ends. A log
    // file that cannot be written does not stop the start; the player is told, on standard error,
    // where the game's output goes instead.
    const int log_fd = platform::open_log(log_path);
    if (log_fd < 0)
        notice(message_log_not_written(log_path));
    const platform::RunResult result = platform::run_program(game, install, log_fd);
    if (!result.started) {
        error(message_not_started());
        return 7;
    }
    if (result.status == 0)
        return 0;
    error(message_game_failed(log_path));
    return result.status;
}

} // namespace launch
