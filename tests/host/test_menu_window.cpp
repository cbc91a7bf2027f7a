// The settings menu drawn for real: the game program in a window under Xvfb (Mesa's software
// OpenGL ES 2.0), real X key and mouse events from xdotool. The menu key opens the settings
// window, which is read back before the swap and kept next to this program as a picture, once
// in English and once in German, with the texts it shows beside it; keyboard navigation
// switches "Show FPS" on and the preferences file keeps it; a click on "Restart Game" starts the
// program again; the binding editor speaks the menu's language.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <stb_image.h>

#include "host_test_support.h"

namespace {

const std::string kAcid2Exe = TAMBRO_ACID2_EXE;
const std::string kArtifactDir = TAMBRO_ARTIFACT_DIR;

// Starts the program, waits for its window, gives it the focus, then sends each step: a key
// name (tapped: the program hands the menu a release that came within the frame of its press
// only after that frame, so each tap is seen down for exactly one frame, however slow the frames
// are, and never long enough to repeat) or "click:X,Y" (window coordinates). Ends with the
// program's exit status. "wheel:N" turns the mouse wheel N notches down over the window.
const char* const kDriver = R"(#!/bin/sh
exe=$1; frames=$2; shift 2
"$exe" --limit-frames "$frames" 2> err.txt &
p=$!
i=0
while ! grep -q "Window created" err.txt && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done
w=$(timeout 30 xdotool search --sync --onlyvisible --name Velmoran | head -1)
xdotool windowfocus "$w"
sleep 0.5
for k in "$@"; do
  case $k in
    quit) sleep 1; kill -TERM $p;;
    click:*) xy=${k#click:}
             xdotool mousemove --window "$w" "${xy%,*}" "${xy#*,}"; sleep 0.2
             xdotool mousedown 1; sleep 0.15; xdotool mouseup 1;;
    wheel:*) xdotool mousemove --window "$w" 400 300; sleep 0.1
             xdotool click --repeat "${k#wheel:}" --delay 5 5;;
    *) xdotool key "$k";;
  esac
  sleep 0.2
done
wait $p
)";

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[((size_t)y * w + x) * 3]; }
};

bool load(const std::string& path, Picture* out)
{
    int n = 0;
    unsigned char* p = stbi_load(path.c_str(), &out->w, &out->h, &n, 3);
    if (!p)
        return false;
    out->rgb.assign(p, p + (size_t)out->w * out->h * 3);
    stbi_image_free(p);
    return true;
}

// The share of dark pixels: the settings window covers the bright acid2 picture almost opaquely.
double dark_share(const Picture& p)
{
    size_t dark = 0;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            const uint8_t* c = p.at(x, y);
            dark += c[0] + c[1] + c[2] < 3 * 80 ? 1 : 0;
        }
    return (double)dark / ((double)p.w * p.h);
}

struct WindowRun {
    int status = -1;
    std::string err, prefs, texts; // texts: what the menu showed in the picture
    Picture shot;
    bool has_shot = false;
};

class MenuWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (find_on_path("xvfb-run").empty())
            GTEST_SKIP() << "xvfb-run is not installed";
        if (find_on_path("xdotool").empty())
            GTEST_SKIP() << "xdotool is not installed";
        if (kAcid2Exe.empty() || !file_exists(testrom_dir() + "/acid2/cgb-acid2.gbc"))
            GTEST_SKIP() << "the acid2 test ROM is not available";
    }

    // The program at window scale 5 (800 x 720) with the given language, read back at frame
    // `readback` (240 unless given).
    WindowRun run(const std::string& language, const std::vector<std::string>& steps, const std::string& shot_name,
            int frames = 250, int readback = 240)
    {
        TempDir dir("menu_window");
        write_file(dir.file("runtime_prefs.ini"), "window.scale=5\n");
        write_file(dir.file("ui_language.ini"), "language=" + language + "\n");
        write_file(dir.file("driver.sh"), kDriver);
        const std::string shot = shot_name.empty() ? dir.file("shot.png") : kArtifactDir + "/" + shot_name;
        remove(shot.c_str());
        const std::vector<std::string> env = {
            "TRAVOK_STATE_DIR=" + dir.path, "TRAVOK_ASSET_DIR=" + dir.path,
            "TRAVOK_ROM_PATH=" + testrom_dir() + "/acid2/cgb-acid2.gbc", "TRAVOK_STRICT_STATIC", "TRAVOK_BENCHMARK",
            "TRAVOK_NO_LAUNCHER", "TRAVOK_HEADLESS", "TRAVOK_DEBUG_PORT", "APPIMAGE", "ZORVEK_VIEW_WIDTH",
            "ZORVEK_WS_WIP", "ZORVEK_SCREEN", "GBRT_HARDWARE_MODE", "QUIL_ASPECT", "SDL_VIDEODRIVER",
            "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0", "TAMBRO_TEST_READBACK_FRAME=" + std::to_string(readback),
            "TAMBRO_TEST_READBACK_FILE=" + shot};
        std::vector<std::string> argv = {find_on_path("xvfb-run"), "-a", "-s", "-screen 0 1024x768x24", "/bin/sh",
                                         dir.file("driver.sh"), kAcid2Exe, std::to_string(frames)};
        argv.insert(argv.end(), steps.begin(), steps.end());
        const ProcessResult r = run_process(argv, env, dir.path, 180);
        WindowRun out;
        out.status = r.timed_out ? -1 : r.status;
        out.err = read_file(dir.file("err.txt"));
        out.prefs = read_file(dir.file("runtime_prefs.ini"));
        out.has_shot = load(shot, &out.shot);
        out.texts = read_file(shot + ".txt");
        return out;
    }
};

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        n++;
    return n;
}

TEST_F(MenuWindow, MenuKeyOpensTheSettingsWindowInEnglishAndGerman)
{
    const WindowRun plain = run("en", {}, "");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_TRUE(plain.has_shot) << plain.err;
    const WindowRun en = run("en", {"Escape"}, "menu_settings_en.png");
    ASSERT_EQ(en.status, 0) << en.err;
    ASSERT_TRUE(en.has_shot) << en.err;
    const WindowRun de = run("de", {"Escape"}, "menu_settings_de.png");
    ASSERT_EQ(de.status, 0) << de.err;
    ASSERT_TRUE(de.has_shot) << de.err;
    ASSERT_EQ(en.shot.w, 800);
    ASSERT_EQ(en.shot.h, 720);
    EXPECT_LT(dark_share(plain.shot), 0.5);
    EXPECT_GT(dark_share(en.shot), 0.8);
    EXPECT_GT(dark_share(de.shot), 0.8);
    // Same layout, other words: the two pictures differ in the text only.
    size_t differing = 0;
    for (size_t i = 0; i < en.shot.rgb.size(); i++)
        differing += en.shot.rgb[i] != de.shot.rgb[i] ? 1 : 0;
    EXPECT_GT(differing, 1000u);
    printf("screenshots: %s/menu_settings_en.png %s/menu_settings_de.png\n", kArtifactDir.c_str(),
           kArtifactDir.c_str());
}

// From the menu's first item, nine steps down reach "Show FPS" (Language, Save games, Game
// options, Aspect ratio, Fast-forward 4x, Rewind one second, Disable all cheats, Speed %,
// Reset Speed); Space switches it, which saves the preferences file at once.
TEST_F(MenuWindow, KeyboardNavigationSwitchesShowFpsAndSavesIt)
{
    std::vector<std::string> steps = {"Escape"};
    for (int i = 0; i < 9; i++)
        steps.push_back("Down");
    steps.push_back("space");
    // The keys take a few seconds under load: give the program time enough and end it once
    // they are all sent (SIGTERM arrives as a normal quit).
    steps.push_back("quit");
    // Each tap is seen exactly once however slow the frames are; what can still cost a step is
    // the X server giving the window its focus late, so a few attempts are allowed (without the
    // program's tap keeping every attempt fails).
    WindowRun r;
    int attempt = 0;
    while (attempt < 3) {
        r = run("en", steps, "", 6000);
        attempt++;
        ASSERT_EQ(r.status, 0) << r.err;
        if (r.prefs.find("diag.show_fps=1\n") != std::string::npos)
            break;
    }
    printf("keyboard navigation: %d attempt(s)\n", attempt);
    EXPECT_NE(r.prefs.find("diag.show_fps=1\n"), std::string::npos) << r.prefs;
}

// "Restart Game" sits in the footer's middle third, at the same place for every window of
// 800 x 720: the program ends its frame loop and starts again with the same arguments.
TEST_F(MenuWindow, RestartGameStartsTheProgramAgain)
{
    const WindowRun r = run("en", {"Escape", "click:400,611"}, "", 200);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.err, "[SDL] Window created.\n"), 2u) << r.err;
}

// The binding editor at the end of "Advanced": the wheel takes the settings list to its end,
// where the "Advanced" header sits just above the footer (y 558 in an 800 x 720 window); a click
// opens it and the wheel goes on to the shortcut bindings, most of whose second slots are empty.
TEST_F(MenuWindow, BindingEditorSpeaksTheMenuLanguage)
{
    const std::vector<std::string> steps = {"Escape", "wheel:60", "click:400,558", "wheel:200"};
    const WindowRun de = run("de", steps, "menu_bindings_de.png", 620, 600);
    ASSERT_EQ(de.status, 0) << de.err;
    ASSERT_TRUE(de.has_shot) << de.err;
    EXPECT_NE(de.texts.find("Stumm umschalten\n"), std::string::npos) << de.texts; // the editor is in view
    EXPECT_GE(count(de.texts, "Nicht belegt\n"), 4u) << de.texts;
    EXPECT_EQ(de.texts.find("Unbound"), std::string::npos) << de.texts;
    const WindowRun en = run("en", steps, "menu_bindings_en.png", 620, 600);
    ASSERT_EQ(en.status, 0) << en.err;
    EXPECT_GE(count(en.texts, "Unbound\n"), 4u) << en.texts;
    printf("screenshots: %s/menu_bindings_de.png %s/menu_bindings_en.png\n", kArtifactDir.c_str(),
           kArtifactDir.c_str());
}

} // namespace
