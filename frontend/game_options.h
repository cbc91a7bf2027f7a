// The game's own options, behind the host's game hooks: the aspect preset (kept in
// "spieloptionen.ini" of the data folder, overridable through QUIL_ASPECT, cycled with F2), the
// options panel at the top of the settings window, and the game's debug commands.
#pragma once
#include "runtime/gb_context.h"

// Presets: 0 "Original (10:9)", 1 "4:3", 2 "16:9", 5 "Full screen (stretched)"; 3 and 4 are none.
int game_options_aspect(void);
const char* game_aspect_name(int preset);
// Ignores values other than 0, 1, 2 and 5; clears the rewind ring when the preset changes.
void game_options_set_aspect(int preset, bool save);
// The preset a QUIL_ASPECT text names, or -1.
int game_aspect_from_env_text(const char* text);
// The options file: read (write false) or write (write true) "aspect=%d".
void game_options_file(bool write);
// The F2 edge: called with whether F2 is down this frame.
void game_options_f2(bool down);
// A key's integer value in a debug request, or the default when the key is absent.
int json_int(const char* request, const char* key, int fallback);
// Forgets the context and the per-run flags (tests).
void game_options_reset_for_tests(void);

namespace Ui {
// A combo over NUL-separated items ending in an empty text, each shown through the catalogue.
bool Combo(const char* label, int* current, const char* items, int popup_max_height);
}
