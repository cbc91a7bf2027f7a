#include "launch_messages.h"

#include "launch_platform.h"

#include <cstddef>
#include <cstdio>

#ifndef TAMBRO_LAUNCHER_TITLE
#define TAMBRO_LAUNCHER_TITLE "TAMBRO"
#endif

namespace launch {
namespace {

bool s_quiet = false;
bool s_german = false;

struct Pair {
    const char* english;
    const char* german;
};

// The phrase table, walked in this order. The last two pairs belong to the Linux build only: the
// text that stands in for the digest when the build setting is empty, and the note of a log file
// that cannot be written.
const Pair launcher_translations[] = {
    {"The user-data folder could not be created:", "Der Benutzerdatenordner konnte nicht erstellt werden:"},
    {"The required QELD ROM is missing or does not match this port.",
     "Die erforderliche QELD-ROM fehlt oder passt nicht zu diesem Port."},
    {"Put the exact ROM at this path:", "Lege genau diese ROM unter diesem Pfad ab:"},
    {"Expected SHA-256:", "Erwarteter SHA-256:"},
    {"The game executable is missing. Reinstall the application.",
     "Die Spieldatei fehlt. Installiere die Anwendung erneut."},
    {"A runtime dependency is missing:", "Eine Laufzeitbibliothek fehlt:"},
    {"Reinstall the application.", "Installiere die Anwendung erneut."},
    {"The game could not be started. Check your installation and security software.",
     "Das Spiel konnte nicht gestartet werden. Pruefe Installation und Sicherheitssoftware."},
    {"The game stopped with an error. Details are saved in:",
     "Das Spiel wurde mit einem Fehler beendet. Details stehen hier:"},
    {"(none: the build setting TAMBRO_ROM_SHA256 is empty)",
     "(keiner: die Build-Einstellung TAMBRO_ROM_SHA256 ist leer)"},
    {"The game log cannot be written, so the game starts without it:",
     "Das Spielprotokoll kann nicht geschrieben werden, daher startet das Spiel ohne es:"},
};

} // namespace

const char* const kDigestSettingName = "TAMBRO_ROM_SHA256";

void set_quiet(bool on) { s_quiet = on; }
void set_german(bool on) { s_german = on; }
bool quiet() { return s_quiet; }
bool german() { return s_german; }

const char* caption() { return TAMBRO_LAUNCHER_TITLE; }

std::string to_german(const std::string& message)
{
    std::string text = message;
    for (const Pair& pair : launcher_translations) {
        const std::string english = pair.english;
        size_t at = text.find(english);
        if (at != std::string::npos)
            text.replace(at, english.size(), pair.german);
    }
    return text;
}

std::string stderr_line(const std::string& message)
{
    std::string line = "[Launcher] ";
    bool in_break = false;
    for (char c : message) {
        if (c == '\n' || c == '\r') {
            if (!in_break)
                line.push_back(' ');
            in_break = true;
        } else {
            line.push_back(c);
            in_break = false;
        }
    }
    line.push_back('\n');
    return line;
}

void error(const std::string& message)
{
    if (s_quiet)
        return;
    std::string text = message;
    if (s_german)
        text = to_german(text);
    // The result is ignored: a box that cannot be shown falls back to one line on standard error
    // inside the platform layer, and the run ends with the same status either way.
    platform::show_error(caption(), text, stderr_line(text));
}

void notice(const std::string& message)
{
    if (s_quiet)
        return;
    const std::string line = stderr_line(s_german ? to_german(message) : message);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string message_no_data_folder() { return "The user-data folder could not be found."; }

std::string message_data_folder_not_created(const std::string& data)
{
    return "The user-data folder could not be created:\n" + data;
}

// This build ships no installer and no Installation.html: the message names the file the
// launcher reads instead, so that the player knows where the ROM belongs.
std::string message_rom(const std::string& rom_path, const std::string& expected_digest)
{
    std::string text = "The required QELD ROM is missing or does not match this port.\n\n"
                       "Put the exact ROM at this path:\n" +
                       rom_path +
                       "\n\n"
                       "Expected SHA-256:\n";
    if (expected_digest.empty())
        text += "(none: the build setting TAMBRO_ROM_SHA256 is empty)";
    else
        text += expected_digest;
    return text;
}

std::string message_game_missing() { return "The game executable is missing. Reinstall the application."; }

std::string message_runtime_missing(const std::string& file_name)
{
    return "A runtime dependency is missing: " + file_name + "\nReinstall the application.";
}

std::string message_not_started()
{
    return "The game could not be started. Check your installation and security software.";
}

std::string message_game_failed(const std::string& log_path)
{
    return "The game stopped with an error. Details are saved in:\n" + log_path;
}

std::string message_log_not_written(const std::string& log_path)
{
    return "The game log cannot be written, so the game starts without it:\n" + log_path;
}

} // namespace launch
