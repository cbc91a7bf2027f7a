// Screen borders without a GL context: the search order of the "borders" folders, the size
// check before decoding, undecodable files, the cache path of the cartridge border.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "host/borders.h"
#include "host/host_internal.h"
#include "host/host_paths.h"
#include "host/platform_state.h"
#include "host_fixture.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Borders : public HostTest {
protected:
    // Runs the folder search and hands back what it printed on standard error. The folder and the
    // names it found stay in g_border_dir and g_border_files, so a test reads those after the
    // call.
    std::string find(void)
    {
        testing::internal::CaptureStderr();
        host_find_borders();
        return testing::internal::GetCapturedStderr();
    }
    bool png(const std::string& file, int w, int h)
    {
        // The first factor is widened before the product. On a little-endian machine the word
        // 0xFF00FF00 lies in memory as 00 FF 00 FF, which is opaque green in RGBA order; the
        // decoding test below checks those bytes.
        std::vector<u32> pixels((size_t)w * h, 0xFF00FF00u);
        return png_write_rgba(file, w, h, pixels.data());
    }
};

TEST_F(Borders, SearchOrderOfFolders)
{
    // The state folder and the asset folder are both the temporary folder here, which is also the
    // working folder: make them differ.
    ASSERT_EQ(mkdir("state", 0755), 0);
    ASSERT_EQ(mkdir("state/borders", 0755), 0);
    // The search below has to find state/borders, so the new state folder is set and the known
    // paths are dropped before it runs.
    setenv("TRAVOK_STATE_DIR", path("state").c_str(), 1);
    gb_host_paths_forget();
    ASSERT_TRUE(png(path("state/borders/s.png"), 256, 224));
    std::string err = find();
    EXPECT_TRUE(contains(err, "[BORDER] Found 1 border(s) in ")) << err;
    EXPECT_EQ(g_border_files, std::vector<std::string>{"s.png"});

    // A working-folder "borders" without PNG files does not count; with one it wins.
    ASSERT_EQ(mkdir("borders", 0755), 0);
    ASSERT_TRUE(write_file("borders/readme.txt", "x"));
    find();
    EXPECT_EQ(g_border_files, std::vector<std::string>{"s.png"});
    // The upper-case extension counts as PNG too. 'Z' is 0x5A and 'a' is 0x61, so byte order puts
    // Zed.PNG first, where an order that ignores case would put alpha.png first.
    ASSERT_TRUE(png("borders/Zed.PNG", 256, 224));
    ASSERT_TRUE(png("borders/alpha.png", 256, 224));
    err = find();
    EXPECT_EQ(g_border_dir, "borders");
    EXPECT_EQ(g_border_files, (std::vector<std::string>{"Zed.PNG", "alpha.png"})) << "sorted in byte order";
    EXPECT_TRUE(contains(err, "[BORDER] Found 2 border(s) in borders\n")) << err;
}

TEST_F(Borders, NoFolderFound)
{
    const std::string err = find();
    EXPECT_EQ(err, "[BORDER] No borders/ directory found (looked in cwd and exe dir)\n");
    EXPECT_TRUE(g_border_files.empty());
}

TEST_F(Borders, SizeIsCheckedBeforeDecoding)
{
    ASSERT_TRUE(png(path("big.png"), 320, 240));
    ASSERT_TRUE(png(path("good.png"), 256, 224));
    // The eight signature bytes are right but no valid header chunk follows, so this file is
    // refused by the decoder and not for its size.
    ASSERT_TRUE(write_file(path("broken.png"), std::string("\x89PNG\r\n\x1a\n", 8) + "garbage"));
    std::vector<u8> rgba;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(border_decode_png(path("big.png"), &rgba));
    EXPECT_FALSE(border_decode_png(path("broken.png"), &rgba));
    EXPECT_FALSE(border_decode_png(path("missing.png"), &rgba));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(err, "[BORDER] " + path("big.png") + " is 320x240, expected 256x224 - skipping\n")) << err;
    EXPECT_TRUE(contains(err, "[BORDER] stbi_load failed for " + path("broken.png") + ": ")) << err;
    EXPECT_TRUE(contains(err, "[BORDER] stbi_load failed for " + path("missing.png") + ": ")) << err;
    // None of the three refusals may leave bytes in the caller's buffer.
    EXPECT_TRUE(rgba.empty());
    ASSERT_TRUE(border_decode_png(path("good.png"), &rgba));
    ASSERT_EQ(rgba.size(), 256u * 224u * 4u);
    EXPECT_EQ(rgba[0], 0x00);
    EXPECT_EQ(rgba[1], 0xFF);
    EXPECT_EQ(rgba[3], 0xFF);
}

TEST_F(Borders, WithoutGlNothingLoadsAndTheGameKeepsItsSize)
{
    ASSERT_EQ(mkdir("borders", 0755), 0);
    ASSERT_TRUE(png("borders/a.png", 256, 224));
    find();
    g_border_enabled = true;
    // The list holds one file, so index 7 is out of range and applying the change has to bring it
    // back to 0.
    g_border_idx = 7;
    apply_border_change();
    EXPECT_EQ(g_border_idx, 0);
    EXPECT_FALSE(border_visible());
    EXPECT_EQ(border_content_width(), 160);
    EXPECT_EQ(border_texture_for_draw(), 0u);
    EXPECT_EQ(g_windowed_width, 160 * g_scale);
}

TEST_F(Borders, CartridgeBorderCachePath)
{
    // This check has to come before an id is set: without one there is no path.
    EXPECT_EQ(sgb_cart_border_cache_path(), "");
    snprintf(g_active_game_id, sizeof g_active_game_id, "%s", "TAMBRO");
    EXPECT_EQ(sgb_cart_border_cache_path(), "sgb_borders/TAMBRO.png");
    // Without a context the refresh drops any cartridge border.
    sgb_cart_border_refresh();
    EXPECT_FALSE(sgb_cart_border_active());
}

} // namespace
