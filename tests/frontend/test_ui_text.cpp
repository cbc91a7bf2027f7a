// The English-German text catalogue: lookups in both directions, labels with a stable identity,
// the language file, and the rule that every German text keeps the printf conversions and the
// widget-identity suffix of its English key (texts are drawn with the code's own arguments).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "frontend/gb_ui_i18n.h"
#include "host/host_paths.h"
#include "host_test_support.h"
#include "tests/support/write_interrupt.h"

namespace {

class UiText : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tambro_ui_text_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("TRAVOK_STATE_DIR", dir_.c_str(), 1);
        gb_host_paths_forget();
        gb_ui_forget_language();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir_);
        gb_ui_forget_language();
        gb_host_paths_forget();
    }
    std::string file() const { return dir_ + "/ui_language.ini"; }
    void write(const std::string& text)
    {
        std::ofstream(file()) << text;
        gb_ui_forget_language();
    }
    std::string dir_;
};

// The printf conversions of a text in order ("%d", "%.1f", "%%", ...): flags, width, precision
// and length are part of each.
std::vector<std::string> conversions(const char* text)
{
    std::vector<std::string> out;
    for (const char* p = text; *p; p++) {
        if (*p != '%')
            continue;
        const char* start = p++;
        if (*p == '%') {
            out.push_back("%%");
            continue;
        }
        while (*p && strchr("-+ #0", *p))
            p++;
        while (*p && (isdigit((unsigned char)*p) || *p == '*' || *p == '.'))
            p++;
        while (*p && strchr("hlLqjzt", *p))
            p++;
        out.push_back(std::string(start, *p ? p + 1 : p));
        if (!*p)
            break;
    }
    return out;
}

std::string identity_suffix(const char* text)
{
    const char* hashes = strstr(text, "##");
    return hashes ? hashes : "";
}

TEST_F(UiText, CatalogueHoldsEachKeyOnceWithConversionsAndSuffixKept)
{
    ASSERT_EQ(gb_ui_catalog_size(), 285);
    EXPECT_EQ(conversions("a %d b %.1f %%"), (std::vector<std::string>{"%d", "%.1f", "%%"}));
    EXPECT_EQ(conversions("%03X:%04X (%llu hits)"), (std::vector<std::string>{"%03X", "%04X", "%llu"}));
    for (int i = 0; i < gb_ui_catalog_size(); i++) {
        const GBUiTextPair p = gb_ui_catalog_entry(i);
        ASSERT_NE(p.english, nullptr);
        ASSERT_NE(p.german, nullptr);
        EXPECT_GT(strlen(p.german), 0u) << p.english;
        EXPECT_EQ(conversions(p.english), conversions(p.german)) << p.english << " / " << p.german;
        EXPECT_EQ(identity_suffix(p.english), identity_suffix(p.german)) << p.english << " / " << p.german;
        if (i > 0) {
            EXPECT_LT(strcmp(gb_ui_catalog_entry(i - 1).english, p.english), 0);
        }
    }
}

TEST_F(UiText, TranslatesBothWaysAndKeepsUnknownTexts)
{
    EXPECT_EQ(gb_ui_language(), 0);
    EXPECT_STREQ(gb_ui_text("Einstellungen"), "Settings");
    EXPECT_STREQ(gb_ui_text("Settings"), "Settings");
    gb_ui_set_language(1);
    struct Case {
        const char* in;
        const char* out;
    } const cases[] = {
        {"Settings", "Einstellungen"},
        {"Save games", "Spielstände"},
        {"Back", "Zurück"},
        {"Cancel", "Abbrechen"},
        {"Close##cheat_editor", "Schliessen##cheat_editor"},
        {"Rewind: %.1f s available", "Rewind: %.1f s verfuegbar"},
        {"Einstellungen", "Einstellungen"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(gb_ui_text(c.in), c.out) << c.in;
    const char* unknown = "not in the catalogue";
    EXPECT_EQ(gb_ui_text(unknown), unknown);
    EXPECT_EQ(gb_ui_text(nullptr), nullptr);
}

TEST_F(UiText, LabelsCarryTheirEnglishIdentity)
{
    gb_ui_set_language(1);
    const char* de = gb_ui_label("Resume");
    EXPECT_STREQ(de, "Weiterspielen###Resume");
    EXPECT_EQ(gb_ui_label("Resume"), de);
    EXPECT_STREQ(gb_ui_label("Search##cheats"), "Suche##cheats###Search##cheats");
    gb_ui_set_language(0);
    EXPECT_STREQ(gb_ui_label("Resume"), "Resume###Resume");
    EXPECT_STREQ(gb_ui_label("Weiterspielen"), "Resume###Weiterspielen");
    const char* unknown = "Velmoran";
    EXPECT_EQ(gb_ui_label(unknown), unknown);
    EXPECT_STREQ(de, "Weiterspielen###Resume"); // earlier labels stay valid
}

TEST_F(UiText, LanguageFileRules)
{
    struct Case {
        const char* content;
        int language;
    } const cases[] = {
        {"language=de\n", 1},
        {"language=deutsch\n", 1},
        {"# comment\nlanguage=de\n", 1},
        {"Language=de\n", 0},
        {"language=en\n", 0},
        {" language=de\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        write(c.content);
        EXPECT_EQ(gb_ui_language(), c.language) << c.content;
    }
    remove(file().c_str());
    gb_ui_forget_language();
    EXPECT_EQ(gb_ui_language(), 0);
    gb_ui_set_language(1);
    std::ifstream in(file());
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "language=de\n");
    gb_ui_set_language(7);
    EXPECT_EQ(gb_ui_language(), 0);
    std::ifstream again(file());
    std::string en((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(en, "language=en\n");
}

// What may sit at the language file's name in place of a plain file is refused at once with one
// line, and the menus speak English: nothing hangs, spins or is read outside the data folder.
// Choosing a language then puts a plain file there in place of a link, never writing through it.
TEST_F(UiText, WhatIsNoPlainFileAtTheLanguageFileMeansEnglish)
{
    for (const HostileFile& h : hostile_settings_files()) {
        SCOPED_TRACE(h.what);
        TempDir elsewhere("language-elsewhere");
        const std::string theirs = elsewhere.file("ui_language.ini");
        ASSERT_TRUE(write_file(theirs, "language=de\n"));
        std::filesystem::remove_all(file());
        ASSERT_TRUE(h.make(file(), theirs));
        gb_ui_forget_language();
        testing::internal::CaptureStderr();
        {
            HangWatchdog watchdog;
            EXPECT_EQ(gb_ui_language(), 0);
            EXPECT_EQ(gb_ui_language(), 0);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[UI] Ignoring " + file() + ": " + h.why + "\n");
        gb_ui_set_language(1);
        EXPECT_EQ(gb_ui_language(), 1) << "the choice holds for the running program";
        EXPECT_EQ(read_file(theirs), "language=de\n");
        if (h.replaced_by_a_write) {
            EXPECT_EQ(read_file(file()), "language=de\n");
        }
    }
}

// A change of language killed half-way keeps the file as it was: the language does not fall
// back to English.
TEST_F(UiText, AChangeKilledHalfWayKeepsTheLanguage)
{
    write("language=de\n");
    for (GBAtomicStep step : {GB_ATOMIC_TEMP_MADE, GB_ATOMIC_DATA_WRITTEN}) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(killed_during_write(step, [] { gb_ui_set_language(0); }));
        EXPECT_EQ(read_file(file()), "language=de\n");
        gb_ui_forget_language();
        EXPECT_EQ(gb_ui_language(), 1);
    }
}

} // namespace
