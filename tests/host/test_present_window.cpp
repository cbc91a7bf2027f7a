// The game program's window under Xvfb (Mesa's software OpenGL ES 2.0): the test variant shows
// cgb-acid2.gbc, the presented pixels are read back before the swap of guest frame 60 and
// compared with the reference picture. "sharp" at scale 5 matches it exactly, "smooth" blends
// texel edges, "lcd" darkens them and tints. One screenshot per shader is kept next to this
// program; the mean time per presented frame is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include "host_test_support.h"

namespace {

const std::string kAcid2Exe = TAMBRO_ACID2_EXE;
const std::string kArtifactDir = TAMBRO_ARTIFACT_DIR;
constexpr int kScale = 5;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[((size_t)y * w + x) * 3]; }
};

bool load(const std::string& file, Picture* out)
{
    int n = 0;
    uint8_t* p = stbi_load(file.c_str(), &out->w, &out->h, &n, 3);
    if (!p)
        return false;
    out->rgb.assign(p, p + (size_t)out->w * out->h * 3);
    stbi_image_free(p);
    return true;
}

// The frame buffer widens 5-bit channels as floor(c * 255 / 31), the reference picture as
// (c << 3) | (c >> 2); both name the same 5-bit value.
uint8_t presented_value(uint8_t reference)
{
    const int c = reference >> 3;
    return (uint8_t)(c * 255 / 31);
}

struct WindowRun {
    Picture shot;
    std::string err;
    double upload = 0, compose = 0, present = 0;
    int frames = 0;
};

// Runs the program in a window with the given preferences (and, when given, one border picture
// in its "borders" folder) and reads back guest frame 60 into NAME.png next to this program.
bool run_window(const std::string& name, const std::string& prefs, const std::vector<uint8_t>& border_png,
                WindowRun* run, std::string* why)
{
    const std::string xvfb = find_on_path("xvfb-run");
    TempDir dir("window");
    write_file(dir.file("runtime_prefs.ini"), prefs);
    if (!border_png.empty()) {
        mkdir(dir.file("borders").c_str(), 0755);
        write_file(dir.file("borders/frame.png"), std::string(border_png.begin(), border_png.end()));
    }
    const std::string shot = kArtifactDir + "/present_window_" + name + ".png";
    remove(shot.c_str());
    const std::string rom = testrom_dir() + "/acid2/cgb-acid2.gbc";
    const std::vector<std::string> env = {
        "TRAVOK_STATE_DIR=" + dir.path, "TRAVOK_ASSET_DIR=" + dir.path, "TRAVOK_ROM_PATH=" + rom,
        "TRAVOK_STRICT_STATIC", "TRAVOK_BENCHMARK", "TRAVOK_NO_LAUNCHER", "TRAVOK_HEADLESS", "TRAVOK_DEBUG_PORT",
        "APPIMAGE", "ZORVEK_VIEW_WIDTH", "ZORVEK_WS_WIP", "ZORVEK_SCREEN", "GBRT_HARDWARE_MODE", "SDL_VIDEODRIVER",
        "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0", "TAMBRO_TEST_READBACK_FRAME=60",
        "TAMBRO_TEST_READBACK_FILE=" + shot,
    };
    const ProcessResult r = run_process({xvfb, "-a", "-s", "-screen 0 1024x768x24", kAcid2Exe, "--limit-frames", "61",
                                         "--log-slow-frames", "0.000001"},
                                        env, dir.path, 120);
    run->err = r.err;
    if (r.timed_out || r.status != 0) {
        *why = "status " + std::to_string(r.status) + "\n" + r.err;
        return false;
    }
    if (!load(shot, &run->shot)) {
        *why = "no read-back picture\n" + r.err;
        return false;
    }
    // Presentation times of the counted frames, from the program's per-frame log lines.
    size_t pos = 0;
    while ((pos = r.err.find("[FRAME] #", pos)) != std::string::npos) {
        double emu = 0, render = 0, up = 0, comp = 0, pres = 0;
        unsigned long long n = 0;
        if (sscanf(r.err.c_str() + pos, "[FRAME] #%llu emu=%lfms render=%lfms upload=%lfms compose=%lfms present=%lfms",
                   &n, &emu, &render, &up, &comp, &pres) == 6) {
            run->upload += up;
            run->compose += comp;
            run->present += pres;
            run->frames++;
        }
        pos++;
    }
    return true;
}

class PresentWindow : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (find_on_path("xvfb-run").empty())
            GTEST_SKIP() << "xvfb-run is not installed";
        if (kAcid2Exe.empty() || !load(testrom_dir() + "/acid2/cgb-acid2-reference.png", &ref_))
            GTEST_SKIP() << "acid2 test ROM or its reference picture is not available";
        ASSERT_EQ(ref_.w, 160);
        ASSERT_EQ(ref_.h, 144);
    }
    Picture ref_;
};

TEST_P(PresentWindow, Acid2AtScaleFive)
{
    const std::string shader = GetParam();
    WindowRun run;
    std::string why;
    ASSERT_TRUE(run_window(shader, "window.scale=5\nshader.active=" + shader + "\n", {}, &run, &why)) << why;
    EXPECT_FALSE(contains(run.err, "[shader]")) << run.err;
    const Picture& s = run.shot;
    ASSERT_EQ(s.w, 160 * kScale);
    ASSERT_EQ(s.h, 144 * kScale);

    int centre_mismatch = 0, blended = 0, exact_mismatch = 0, edge_checks = 0, edge_darker = 0;
    for (int ty = 0; ty < 144; ty++)
        for (int tx = 0; tx < 160; tx++) {
            uint8_t want[3];
            for (int c = 0; c < 3; c++)
                want[c] = presented_value(ref_.at(tx, ty)[c]);
            const uint8_t* centre = s.at(tx * kScale + 2, ty * kScale + 2);
            const bool inner = tx > 0 && ty > 0 && tx < 159 && ty < 143;
            bool uniform = inner;
            for (int dy = -1; dy <= 1 && uniform; dy++)
                for (int dx = -1; dx <= 1 && uniform; dx++)
                    for (int c = 0; c < 3; c++)
                        uniform = uniform && ref_.at(tx + dx, ty + dy)[c] == ref_.at(tx, ty)[c];
            if (shader == "lcd") {
                // Texel centre: the colour with the tint (red x 0.9928, blue x 0.9856).
                const double tint[3] = {0.9928, 1.0, 0.9856};
                for (int c = 0; c < 3; c++)
                    if (std::abs(centre[c] - want[c] * tint[c]) > 2.5)
                        centre_mismatch++;
                // The outermost output pixels of a texel inside a uniform area: darkened towards
                // 78 % (about 89 % at a pixel centre a tenth of a texel in; the shader's medium
                // precision puts some of them right on the edge, at 78 %).
                if (uniform && want[1] >= 64) {
                    for (int side = 0; side < 4; side++) {
                        const int ex = side == 0 ? 0 : side == 1 ? kScale - 1 : 2;
                        const int ey = side == 2 ? 0 : side == 3 ? kScale - 1 : 2;
                        const double ratio = s.at(tx * kScale + ex, ty * kScale + ey)[1] / (double)centre[1];
                        edge_checks++;
                        if (ratio > 0.76 && ratio < 0.95)
                            edge_darker++;
                    }
                }
                continue;
            }
            for (int c = 0; c < 3; c++)
                if (centre[c] != want[c])
                    centre_mismatch++;
            for (int dy = 0; dy < kScale; dy++)
                for (int dx = 0; dx < kScale; dx++) {
                    const uint8_t* p = s.at(tx * kScale + dx, ty * kScale + dy);
                    for (int c = 0; c < 3; c++)
                        if (p[c] != want[c]) {
                            exact_mismatch++;
                            // A value strictly between this texel's and a neighbour's.
                            if (inner) {
                                const int nx = tx + (dx < 2 ? -1 : 1), ny = ty + (dy < 2 ? -1 : 1);
                                const int a = want[c];
                                const int b1 = presented_value(ref_.at(nx, ty)[c]);
                                const int b2 = presented_value(ref_.at(tx, ny)[c]);
                                const int b3 = presented_value(ref_.at(nx, ny)[c]);
                                const int lo = std::min({a, b1, b2, b3}), hi = std::max({a, b1, b2, b3});
                                if (p[c] > lo && p[c] < hi)
                                    blended++;
                            }
                        }
                }
        }
    if (shader == "sharp") {
        EXPECT_EQ(exact_mismatch, 0) << "every output pixel is its texel's colour";
    } else if (shader == "smooth") {
        EXPECT_EQ(centre_mismatch, 0) << "texel centres keep their colour";
        EXPECT_GT(blended, 1000) << "texel edges blend with the neighbours";
    } else {
        EXPECT_EQ(centre_mismatch, 0) << "texel centres keep their colour apart from the tint";
        EXPECT_GT(edge_checks, 1000);
        EXPECT_EQ(edge_darker, edge_checks) << "texel edges are darkened";
    }
    if (run.frames > 0)
        printf("[PERF] %s under Xvfb: %d frames, per presented frame upload %.3f ms, compose %.3f ms, present %.3f "
               "ms, total %.3f ms\n",
               shader.c_str(), run.frames, run.upload / run.frames, run.compose / run.frames,
               run.present / run.frames, (run.upload + run.compose + run.present) / run.frames);
}

// A 256 x 224 picture as PNG bytes: opaque red, with the 160 x 144 game window at (48, 40)
// transparent.
void write_to_vector(void* context, void* data, int size)
{
    std::vector<uint8_t>* out = (std::vector<uint8_t>*)context;
    out->insert(out->end(), (uint8_t*)data, (uint8_t*)data + size);
}

std::vector<uint8_t> border_png(void)
{
    std::vector<uint8_t> rgba(256 * 224 * 4);
    for (int y = 0; y < 224; y++)
        for (int x = 0; x < 256; x++) {
            uint8_t* p = &rgba[((size_t)y * 256 + x) * 4];
            const bool hole = x >= 48 && x < 208 && y >= 40 && y < 184;
            p[0] = hole ? 0 : 255;
            p[1] = p[2] = 0;
            p[3] = hole ? 0 : 255;
        }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(write_to_vector, &png, 256, 224, 4, rgba.data(), 256 * 4);
    return png;
}

// With a custom border the window is sized for 256 x 224 (scale 2: 512 x 448); the border fills
// the viewport and the game sits in its window at (48, 40), drawn at the same scale.
TEST(PresentWindowBorder, GameInsideTheBorderWindow)
{
    if (find_on_path("xvfb-run").empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    Picture ref;
    if (kAcid2Exe.empty() || !load(testrom_dir() + "/acid2/cgb-acid2-reference.png", &ref))
        GTEST_SKIP() << "acid2 test ROM or its reference picture is not available";
    WindowRun run;
    std::string why;
    ASSERT_TRUE(run_window("border", "window.scale=2\nshader.active=smooth\nborder.enabled=1\nborder.file=frame.png\n",
                           border_png(), &run, &why))
        << why;
    EXPECT_TRUE(contains(run.err, "[BORDER] Found 1 border(s) in borders\n")) << run.err;
    const Picture& s = run.shot;
    ASSERT_EQ(s.w, 512);
    ASSERT_EQ(s.h, 448);
    const uint8_t red[3] = {255, 0, 0};
    for (int i : {0, 95, 416, 511})
        EXPECT_EQ(memcmp(s.at(i, 40), red, 3), 0) << i;
    EXPECT_EQ(memcmp(s.at(200, 79), red, 3), 0);
    EXPECT_EQ(memcmp(s.at(200, 368), red, 3), 0);
    // The game at scale 2 through its own shader ("smooth", restored after the border's "sharp"):
    // inside uniform areas every pixel is the texel's colour, at colour edges some blend.
    int mismatch = 0, blended = 0;
    for (int ty = 1; ty < 143; ty++)
        for (int tx = 1; tx < 159; tx++) {
            bool uniform = true;
            for (int d = 0; d < 9; d++)
                uniform = uniform && memcmp(ref.at(tx + d % 3 - 1, ty + d / 3 - 1), ref.at(tx, ty), 3) == 0;
            for (int d = 0; d < 4; d++) {
                const uint8_t* p = s.at(96 + tx * 2 + d % 2, 80 + ty * 2 + d / 2);
                for (int c = 0; c < 3; c++) {
                    const bool same = p[c] == presented_value(ref.at(tx, ty)[c]);
                    mismatch += uniform && !same;
                    blended += !uniform && !same;
                }
            }
        }
    EXPECT_EQ(mismatch, 0);
    EXPECT_GT(blended, 500);
}

// The default scale 5 with a border asks for 1280 x 1120, more than the 1024 x 768 screen: the
// window opens at the largest scale that fits (3: 768 x 672), the border still filling it.
TEST(PresentWindowBorder, BorderAtTheDefaultScaleFitsTheScreen)
{
    if (find_on_path("xvfb-run").empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    if (kAcid2Exe.empty() || !file_exists(testrom_dir() + "/acid2/cgb-acid2.gbc"))
        GTEST_SKIP() << "the acid2 test ROM is not available";
    WindowRun run;
    std::string why;
    ASSERT_TRUE(run_window("border_fit", "window.scale=5\nborder.enabled=1\nborder.file=frame.png\n", border_png(),
                           &run, &why))
        << why;
    EXPECT_TRUE(contains(run.err, "[SDL] Window scale 5 does not fit the display's usable 1024x768; using scale 3\n"))
        << run.err;
    const Picture& s = run.shot;
    ASSERT_EQ(s.w, 768);
    ASSERT_EQ(s.h, 672);
    const uint8_t red[3] = {255, 0, 0};
    for (int x : {0, 143, 624, 767})
        EXPECT_EQ(memcmp(s.at(x, 60), red, 3), 0) << x;
    EXPECT_EQ(memcmp(s.at(400, 0), red, 3), 0);
    EXPECT_EQ(memcmp(s.at(400, 671), red, 3), 0);
}

INSTANTIATE_TEST_SUITE_P(Shaders, PresentWindow, ::testing::Values("sharp", "smooth", "lcd"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
