// The game program's start-up step: the provisioned image ends up in a machine context.
#include <cstdlib>
#include <cstring>

#include "frontend/rom_cartridge.h"
#include "frontend/rom_provision.h"
#include "provision_fixture.h"
#include "runtime/gb_context.h"

namespace {

// Adds a machine context to the provisioning fixture, so that a test can compare the image handed
// back with the one the machine holds.
class RomCartridge : public ProvisionTest {
protected:
    GBContext* ctx = nullptr;
    void SetUp() override
    {
        ProvisionTest::SetUp();
        GBConfig config = {};
        config.model = 1;
        config.cgb_supported = 1;
        ctx = gb_context_create(&config);
        ASSERT_NE(ctx, nullptr);
        // Keeps the search from opening a file dialog when no image is found.
        setenv("TRAVOK_HEADLESS", "1", 1);
    }
    void TearDown() override
    {
        unsetenv("TRAVOK_HEADLESS");
        gb_context_destroy(ctx);
        ProvisionTest::TearDown();
    }
};

TEST_F(RomCartridge, PatchedImageIsLoadedIntoTheMachine)
{
    write_bytes(state_path("stock.gbc"), stock);
    write_bytes(asset_path("TAMBRO.bps"), patch);
    // On success the caller owns this buffer and releases it with free.
    uint8_t* image = nullptr;
    size_t size = 0;
    // The search reports the patch and the chosen ROM on standard output. The text is captured and
    // dropped because the provisioning tests check it.
    testing::internal::CaptureStdout();
    // The stock image does not have the digest good_sha, so the call can succeed here only through
    // the patch.
    ASSERT_TRUE(launcher_provide_rom(ctx, good_sha.c_str(), &image, &size));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(size, good.size());
    EXPECT_EQ(memcmp(image, good.data(), size), 0);
    ASSERT_EQ(ctx->rom_size, good.size());
    EXPECT_EQ(memcmp(ctx->rom, good.data(), good.size()), 0);
    EXPECT_NE(ctx->rom, image); // the machine keeps its own copy
    free(image);
}

TEST_F(RomCartridge, NoRomGivesTheProgramsLine)
{
    // Neither start value is a plausible result, so the checks at the end prove that a failed call
    // resets both outputs. The pointer is not dereferenced here.
    uint8_t* image = (uint8_t*)0x1;
    size_t size = 7;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(launcher_provide_rom(ctx, good_sha.c_str(), &image, &size));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Launcher] Unattended launch requires a matching TRAVOK_ROM_PATH or rom.cfg\n"
              "[TAMBRO] No ROM selected \u2014 exiting.\n");
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(RomCartridge, BuildDigestIsTheBuildSetting)
{
    EXPECT_STREQ(launcher_build_expected_sha256(), EXPECTED_BUILD_SHA256);
}

} // namespace
