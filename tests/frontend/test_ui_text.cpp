// The English-German text catalogue: lookups in both directions, labels with a stable identity,
// the language file, and the rule that every German text keeps the printf conversions and the
// widget-identity suffix of its English key (texts are drawn with the code's own arguments).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "frontend/gb_ui_i18n.h"
#include "host/host_paths.h"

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
        remove(file().c_str());
        rmdir(dir_.c_str());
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

} // namespace
