// The launcher's messages: the reporter `error`, its two flags, the English-to-German phrase
// table and the message catalogue. Texts are UTF-8.
#pragma once
#include <string>

namespace launch {

// The reporter's file-scope flags; each is assigned once early in the run, before any message.
void set_quiet(bool on);
void set_german(bool on);
bool quiet();
bool german();

// Caption of every box: the product's display title, a build setting (TAMBRO_LAUNCHER_TITLE).
const char* caption();

// The reporter's translation: walks the phrase table in order, replacing only the first occurrence of
// each English phrase (exact, case-sensitive) in the text as the earlier pairs left it.
std::string to_german(const std::string& message);

// The text as one line of standard error, used when no box can be shown:
// "[Launcher] " followed by the text, each run of line feeds replaced by one space.
std::string stderr_line(const std::string& message);

// The reporter: returns at once under quiet; otherwise shows the (translated) message in one modal
// error box, or as one line on standard error when no display or no SDL is available.
void error(const std::string& message);

// A note that does not end the run: the (translated) message as one line on standard error, no
// box, so nothing waits for the player; nothing under quiet.
void notice(const std::string& message);

// The catalogue (English; `error` translates), one message per failure status.
std::string message_no_data_folder();                                                     // status 2
std::string message_data_folder_not_created(const std::string& data);                     // status 3
std::string message_rom(const std::string& rom_path, const std::string& expected_digest); // status 4
std::string message_game_missing();                                                       // status 5
std::string message_runtime_missing(const std::string& file_name);                        // status 6
std::string message_not_started();                                                        // status 7
std::string message_game_failed(const std::string& log_path);                             // game's non-zero status
std::string message_log_not_written(const std::string& log_path);                         // a notice: the game starts

// Name of the build setting that holds the expected digest; named by the status-4 message when
// the setting is empty.
extern const char* const kDigestSettingName;

} // namespace launch
