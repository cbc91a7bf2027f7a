// Bytes of the home bank that other code knows by address: operand bytes that read as jumps
// from inside real instructions, the bytes nothing reaches, and the starts and last bytes that
// other routines rely on. Checked against the image the rig's cartridges start from.
#include <gtest/gtest.h>

#include <vector>

#include "game/support/game_image.h"
#include "tests/game/rig.h"

namespace {

const u8* bank0()
{
    return rig_image_bank(0);
}

// The instruction of bank 0 that covers the address, or null.
const TambroCodeStart* instruction_at(u16 addr)
{
    for (u32 i = 0; i < tambro_code_start_count; i++) {
        const TambroCodeStart& c = tambro_code_starts[i];
        if (c.bank == 0 && addr >= c.addr && addr < c.addr + c.len)
            return &c;
    }
    return nullptr;
}

bool built(u16 addr, size_t len)
{
    for (size_t i = 0; i < len; i++)
        if (!instruction_at((u16)(addr + i)))
            return false;
    return true;
}

struct Decoding {
    u16 addr;
    std::vector<u8> bytes;
};

// Operand bytes that read as JP 0x00CE or JP 0x00DE from inside real instructions. A row whose
// bytes lie in code that is not built yet is checked once its routine is.
const Decoding kDecodings[] = {
    {0x0E13, {0xC3, 0xCE, 0x00}}, {0x0FDD, {0xC3, 0xCE, 0x00}}, {0x1144, {0xC3, 0xCE, 0x00}},
    {0x1398, {0xC3, 0xCE, 0x00}}, {0x1452, {0xC3, 0xCE, 0x00}}, {0x1867, {0xC3, 0xCE, 0x00}},
    {0x1C13, {0xC3, 0xCE, 0x00}}, {0x1E08, {0xC3, 0xCE, 0x00}}, {0x1E5B, {0xC3, 0xCE, 0x00}},
    {0x1E6E, {0xC3, 0xCE, 0x00}}, {0x1E97, {0xC3, 0xCE, 0x00}}, {0x32FA, {0xC3, 0xCE, 0x00}},
    {0x0FEC, {0xC3, 0xDE, 0x00}}, {0x130F, {0xC3, 0xDE, 0x00}}, {0x13B2, {0xC3, 0xDE, 0x00}},
    {0x1873, {0xC3, 0xDE, 0x00}},
};

TEST(HomeDecodings, OperandBytesReadAsTheirJumps)
{
    const u8* rom = bank0();
    ASSERT_NE(rom, nullptr);
    for (const Decoding& d : kDecodings) {
        if (!built(d.addr, d.bytes.size()))
            continue;
        std::vector<u8> have(rom + d.addr, rom + d.addr + d.bytes.size());
        EXPECT_EQ(have, d.bytes) << std::hex << "at 0x" << d.addr;
    }
    // The ones the home bank's level code holds today.
    for (u16 a : {0x0E13, 0x1144, 0x130F, 0x1E5B, 0x1E6E, 0x1E97})
        EXPECT_TRUE(built(a, 3)) << std::hex << "0x" << a << " is not inside built code";
}

// The bytes that no path reaches hold no instruction and read 0xFF.
TEST(HomeDecodings, DeadStretchesHoldNothing)
{
    const u8* rom = bank0();
    ASSERT_NE(rom, nullptr);
    const struct {
        u16 first, last;
    } dead[] = {{0x04EF, 0x04F0}, {0x25D1, 0x25D1}, {0x3473, 0x3474}, {0x3946, 0x3946},
                // after game state 8, whose entry is 0x2756 (the state table's), up to state 5's
                {0x2765, 0x27AE}};
    for (const auto& s : dead) {
        for (u32 a = s.first; a <= s.last; a++) {
            EXPECT_EQ(instruction_at((u16)a), nullptr) << std::hex << "0x" << a;
            EXPECT_EQ(rom[a], 0xFF) << std::hex << "0x" << a;
        }
        // The code before runs up to the stretch.
        EXPECT_NE(instruction_at((u16)(s.first - 1)), nullptr) << std::hex << "0x" << s.first - 1;
    }
}

// Where other code expects an instruction to start or a routine to end.
TEST(HomeDecodings, StartsAndEndsOtherCodeRelyOn)
{
    const u8* rom = bank0();
    ASSERT_NE(rom, nullptr);
    const struct {
        u16 addr;
        std::vector<u8> bytes;
        const char* what;
    } starts[] = {
        {0x38CE, {0x3E, 0x04}, "the demonstration's end: bank 04 for the sound driver's soft reset"},
        {0x3911, {0xFA, 0xCF, 0xA2}, "recording: the cursor"},
        {0x3945, {0xC9}, "the recorded-input routine's last byte"},
        {0x137E, {0xC9}, "the ground step's last byte"},
        {0x130E, {0xF0, 0xC3}, "the left conveyor's high-byte load"},
    };
    for (const auto& s : starts) {
        const TambroCodeStart* c = instruction_at(s.addr);
        ASSERT_NE(c, nullptr) << s.what;
        EXPECT_EQ(c->addr, s.addr) << s.what;
        EXPECT_EQ(c->len, s.bytes.size()) << s.what;
        EXPECT_EQ(std::vector<u8>(rom + s.addr, rom + s.addr + s.bytes.size()), s.bytes) << s.what;
    }
}

} // namespace
