// The text catalogue of the menus: every user-visible text is written in English in the code and
// passes through here when it is drawn. English or German, kept in "ui_language.ini" of the state
// folder. Lookups work in both directions (a German text gives back its English key in English).
#pragma once

// 0 English, 1 German; read from "ui_language.ini" on the first call.
int gb_ui_language(void);
// 1 selects German, anything else English; rewrites "ui_language.ini".
void gb_ui_set_language(int language);
// The text in the current language; texts the catalogue does not know come back unchanged (the
// same pointer). Null gives null.
const char* gb_ui_text(const char* text);
// A widget label: the translation followed by "###" and the text asked for, so that the widget
// keeps its identity across languages. Texts the catalogue does not know come back unchanged.
// The returned strings stay valid until the program ends.
const char* gb_ui_label(const char* text);

// The catalogue's entries, in key order (for tests and tools).
struct GBUiTextPair {
    const char* english;
    const char* german;
};
int gb_ui_catalog_size(void);
GBUiTextPair gb_ui_catalog_entry(int index);
// Forgets the cached language so that the next query reads the file again (tests).
void gb_ui_forget_language(void);
