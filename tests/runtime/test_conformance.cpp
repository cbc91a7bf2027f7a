// Public conformance ROMs whose verdict is only on screen: the text is read back from the
// background map (these ROMs draw characters as tiles numbered by their ASCII code).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/rom_run.h"

namespace {

std::string screen_text(const GBContext* ctx)
{
    std::string text;
    for (int row = 0; row < 18; row++) {
        for (int col = 0; col < 20; col++) {
            u8 tile = ctx->vram[0x1800 + row * 32 + col];
            text.push_back(tile >= 0x20 && tile < 0x7F ? (char)tile : ' ');
        }
        text.push_back('\n');
    }
    return text;
}

TEST(Conformance, HaltBug)
{
    std::string rom = tambro_testrom_dir() + "/blargg/halt_bug.gb";
    TambroRomRun run;
    if (!tambro_run_rom(rom.c_str(), -1, 600, &run))
        GTEST_SKIP() << "conformance ROMs not found at " << rom;
    std::string text = screen_text(run.ctx);
    EXPECT_NE(text.find("Passed"), std::string::npos) << text;
    EXPECT_EQ(text.find("Failed"), std::string::npos) << text;
    tambro_rom_run_free(&run);
}

} // namespace
