// The preferences file "runtime_prefs.ini" in the state folder: every user setting of the host,
// the per-game settings and the input bindings, as key=value lines.
#pragma once
#include <cstddef>
#include <string>

std::string runtime_preferences_path(void);
// Resets the settings the file owns, reads the file, repairs conflicting bindings.
void load_runtime_preferences(void);
// Writes the whole file (atomically); prints a line when that fails.
void save_runtime_preferences(void);
// One key and value as read from the file (both trimmed).
void apply_runtime_preference(const std::string& key, const std::string& value);

// Value rules of the file.
bool prefs_parse_bool(const std::string& value);
long long prefs_parse_int(const std::string& value);

// Preference hooks handed to LAN discovery.
bool prefs_lan_get(const char* key, char* buffer, size_t size);
void prefs_lan_set(const char* key, const char* value);
