// The coverage tables of a translation compiled with its coverage marks: per bank, the
// instruction starts in address order with the routine each belongs to, and a hit byte per start
// that is set exactly when that instruction's translation ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/support/game_image.h"
#include "tests/game/rig.h"

namespace {

const TambroCoverageBank* coverage_bank(u16 bank, u32* index = nullptr)
{
    for (u32 i = 0; i < tambro_coverage_bank_count; i++)
        if (tambro_coverage_banks[i].bank == bank) {
            if (index)
                *index = i;
            return &tambro_coverage_banks[i];
        }
    return nullptr;
}

TEST(Coverage, TablesListEveryInstructionStartOfEveryBankInAddressOrder)
{
    // The entries inside instructions have starts of their own.
    std::vector<TambroCodeStart> all(tambro_code_starts, tambro_code_starts + tambro_code_start_count);
    all.insert(all.end(), tambro_inside_starts, tambro_inside_starts + tambro_inside_start_count);
    std::vector<u16> banks;
    for (const TambroCodeStart& s : all)
        if (std::find(banks.begin(), banks.end(), s.bank) == banks.end())
            banks.push_back(s.bank);
    ASSERT_EQ(tambro_coverage_bank_count, banks.size());
    for (u16 bank : banks) {
        std::vector<u16> want;
        for (const TambroCodeStart& s : all)
            if (s.bank == bank)
                want.push_back(s.addr);
        std::sort(want.begin(), want.end());
        const TambroCoverageBank* cov = coverage_bank(bank);
        ASSERT_NE(cov, nullptr) << "bank " << bank;
        ASSERT_NE(cov->hits, nullptr) << "compiled with the marks";
        EXPECT_EQ(std::vector<u16>(cov->starts, cov->starts + cov->count), want) << "bank " << bank;
    }
}

TEST(Coverage, OwnersAreTheLastEntryBeforeTheStartOrTheBody)
{
    u32 index = 0;
    const TambroCoverageBank* cov = coverage_bank(0, &index);
    ASSERT_NE(cov, nullptr);
    struct Case {
        u16 addr;
        const char* owner;
    } cases[] = {
        {0x0000, "rst_00"}, // an entry at the start itself
        {0x0008, "rst_08"},
        {0xFFA0, "func_ffa0"},
        {0x0150, "body_0150"}, // a body without entries
    };
    for (const Case& c : cases) {
        const u16* at = std::find(cov->starts, cov->starts + cov->count, c.addr);
        ASSERT_NE(at, cov->starts + cov->count) << std::hex << c.addr;
        EXPECT_EQ(std::string(tambro_coverage_owners[index][at - cov->starts]), c.owner) << std::hex << c.addr;
    }
}

// t_loops runs every one of its instructions and nothing of the routine after it.
TEST(Coverage, HitsMarkExactlyTheInstructionsThatRan)
{
    RigCart cart = rig_cartridge();
    GBContext* ctx = rig_machine(cart);
    ctx->sp = 0xDFF0;
    const TambroCoverageBank* cov = coverage_bank(0);
    ASSERT_NE(cov, nullptr);
    std::fill(cov->hits, cov->hits + cov->count, 0);
    u16 first = rig_symbol("t_loops"), next = rig_symbol("t_cross");
    RigResult r = rig_call(ctx, first);
    EXPECT_TRUE(r.returned) << r.failure;
    int ran = 0;
    for (u32 i = 0; i < cov->count; i++) {
        bool inside = cov->starts[i] >= first && cov->starts[i] < next;
        EXPECT_EQ(cov->hits[i], inside ? 1 : 0) << std::hex << cov->starts[i];
        ran += inside;
    }
    EXPECT_EQ(ran, 9);
    gb_context_destroy(ctx);
}

} // namespace
