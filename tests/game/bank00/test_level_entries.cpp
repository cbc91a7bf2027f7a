// Every entry of the level code sits at an instruction start of the translation and runs
// translated; the data stretches inside the level code hold no instruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "game/support/game_image.h"
#include "runtime/gb_run.h"
#include "tests/game/bank00/level_rig.h"

namespace {

const u16 kEntries[] = {
    0x0B2A, 0x0D37, 0x0DAF, 0x0DD3, 0x0DED, 0x0E04, 0x0E34, 0x0E63, 0x0E91, 0x0EB0, 0x0EC3, 0x0ECA, 0x0ED2, 0x0EE4, // camera
    0x129F, 0x12B0, 0x132D, 0x1330, 0x14BF,                 // ground and push steps
    0x25AF, 0x25C6, 0x25C9, 0x25D2, 0x2652, 0x29DD, 0x29E0, 0x29F4, 0x2A63, // banked loads
    0x27AF, 0x27B5, 0x27B8, 0x2756, 0x275E, 0x2761, 0x311A, 0x3127, 0x3132, 0x3147, // states 5, 8, 9
    0x38B9, 0x3911,                                         // recorded input
    0x1E36, 0x1E3B, 0x1E48, 0x1E7C, 0x1E8D, 0x1E9C, 0x1EF5, 0x1EFA, // probes
    0x3451, 0x346B, 0x3475, 0x347E, 0x3534, 0x3539,         // item effects
    0x0361, 0x0386, 0x039E, 0x03A9, 0x03F1, 0x0F2A,         // level load
    0x0F71, 0x0F7E, 0x0F81, 0x0F8D, 0x0FAE, 0x0FBB, 0x10EC, 0x1104, 0x1108, 0x1129, 0x112D, 0x1150, 0x1153, 0x1157, 0x117C, 0x1180, // update chain
};

struct Stretch {
    u16 first, last;
};
const Stretch kData[] = {{0x0DA4, 0x0DAE}, {0x268B, 0x26C2}, {0x3439, 0x3450}};

std::set<u16> bank0_starts()
{
    std::set<u16> s;
    for (u32 i = 0; i < tambro_code_start_count; i++)
        if (tambro_code_starts[i].bank == 0)
            s.insert(tambro_code_starts[i].addr);
    return s;
}

TEST(LevelEntries, EveryEntryRunsTranslated)
{
    std::set<u16> starts = bank0_starts();
    std::vector<u8> rom = level_cartridge();
    GBContext* ctx = level_machine(rom, nullptr);
    for (u16 addr : kEntries) {
        EXPECT_TRUE(starts.count(addr)) << std::hex << addr;
        ctx->total_fallbacks = 0;
        ctx->single_step = 1;
        ctx->pc = addr;
        ctx->sp = 0xA8F0;
        gb_page_dispatch[addr >> 8](ctx, addr, 0);
        ctx->single_step = 0;
        EXPECT_EQ(ctx->total_fallbacks, 0u) << std::hex << addr;
    }
    gb_context_destroy(ctx);
}

TEST(LevelEntries, DataStretchesHoldNoCode)
{
    std::set<u16> starts = bank0_starts();
    for (const Stretch& s : kData)
        for (u32 a = s.first; a <= s.last; a++)
            EXPECT_FALSE(starts.count((u16)a)) << std::hex << a;
}

// The camera reaches the screen-entry script from five places, each after storing a transition
// direction; other code knows the upward one by its address.
TEST(LevelEntries, ScreenEntryScriptCallSites)
{
    const u8* bank0 = nullptr;
    for (u32 i = 0; i < tambro_image_bank_count; i++)
        if (tambro_image_banks[i].bank == 0)
            bank0 = tambro_image_banks[i].bytes;
    ASSERT_NE(bank0, nullptr);
    std::vector<u16> sites;
    for (u32 i = 0; i < tambro_code_start_count; i++) {
        const TambroCodeStart& c = tambro_code_starts[i];
        if (c.bank != 0 || c.addr < 0x0B2A || c.addr > 0x0F0A || c.len != 3)
            continue;
        const u8 op = bank0[c.addr];
        const bool is_call = op == 0xCD || (op & 0xE7) == 0xC4;
        if (is_call && bank0[c.addr + 1] == 0x0B && bank0[c.addr + 2] == 0x0F)
            sites.push_back(c.addr);
    }
    ASSERT_EQ(sites.size(), 5u);
    EXPECT_NE(std::find(sites.begin(), sites.end(), 0x0D37), sites.end());
    EXPECT_EQ(bank0[0x0D37], 0xCC); // CALL Z: only while the camera is not frozen
    EXPECT_EQ(bank0[0x0DA3], 0xC9); // the routine's RET, just before its data
}

} // namespace
