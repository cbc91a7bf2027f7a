// The layout that other code relies on: the named entries of bank 16's shared object code, of
// bank 03's object list and of the level banks' drawers, each an instruction start that runs
// translated; the call sites, return points and jump sites that other routines name; the
// instructions whose operand bytes other decodings start in; the stretches of cartridge data;
// and the drawers being the same code in every bank that holds them.
#include <cstdio>

#include "game/support/game_image.h"
#include "tests/game/bank16/object_rig.h"

namespace {

const std::vector<RigEntry> kBank16Entries = {
    {"func_16_4000", 0x4000}, {"func_16_4100", 0x4100}, {"func_16_4101", 0x4101}, {"func_16_411a", 0x411A},
    {"func_16_4142", 0x4142}, {"func_16_4158", 0x4158}, {"func_16_4185", 0x4185}, {"func_16_41b1", 0x41B1},
    {"func_16_41b9", 0x41B9}, {"func_16_41ce", 0x41CE}, {"func_16_4201", 0x4201}, {"func_16_4215", 0x4215},
    {"func_16_4226", 0x4226}, {"func_16_4253", 0x4253}, {"func_16_4271", 0x4271}, {"func_16_4282", 0x4282},
    {"func_16_42a9", 0x42A9}, {"func_16_42d1", 0x42D1}, {"func_16_42dd", 0x42DD}, {"func_16_42f5", 0x42F5},
    {"func_16_42fb", 0x42FB}, {"func_16_431a", 0x431A}, {"func_16_434f", 0x434F}, {"func_16_439b", 0x439B},
    {"func_16_43bc", 0x43BC}, {"func_16_43e6", 0x43E6}, {"func_16_4402", 0x4402}, {"func_16_4433", 0x4433},
    {"func_16_4712", 0x4712}, {"func_16_517a", 0x517A}, {"func_16_5189", 0x5189}, {"func_16_518f", 0x518F},
    {"func_16_5431", 0x5431}, {"func_16_545a", 0x545A}, {"func_16_54eb", 0x54EB}, {"func_16_5763", 0x5763},
    {"func_16_5c04", 0x5C04}, {"func_16_5fb9", 0x5FB9}, {"func_16_5fce", 0x5FCE}, {"func_16_6a68", 0x6A68},
    {"func_16_72bf", 0x72BF}, {"func_16_72d7", 0x72D7}, {"func_16_731d", 0x731D}, {"func_16_733a", 0x733A},
    {"func_16_733e", 0x733E}, {"func_16_7346", 0x7346}, {"func_16_736d", 0x736D}, {"func_16_73c6", 0x73C6},
    {"func_16_73e0", 0x73E0}, {"func_16_7407", 0x7407}, {"func_16_741a", 0x741A}, {"func_16_7441", 0x7441},
    {"func_16_7445", 0x7445}, {"func_16_7449", 0x7449}, {"func_16_744d", 0x744D}, {"func_16_7451", 0x7451},
    {"func_16_7465", 0x7465}, {"func_16_746c", 0x746C}, {"func_16_7473", 0x7473}, {"func_16_747a", 0x747A},
    {"func_16_7481", 0x7481}, {"func_16_74b4", 0x74B4}, {"func_16_74c1", 0x74C1}, {"func_16_74f5", 0x74F5},
    {"func_16_7511", 0x7511}, {"func_16_7518", 0x7518}, {"func_16_751a", 0x751A}, {"func_16_7521", 0x7521},
    {"func_16_752d", 0x752D}, {"func_16_7539", 0x7539}, {"func_16_7545", 0x7545}, {"func_16_754c", 0x754C},
    {"func_16_757e", 0x757E}, {"func_16_7585", 0x7585}, {"func_16_75a6", 0x75A6}, {"func_16_75ad", 0x75AD},
    {"func_16_75b4", 0x75B4}, {"func_16_75b6", 0x75B6}, {"func_16_75d8", 0x75D8}, {"func_16_75df", 0x75DF},
    {"func_16_75e6", 0x75E6}, {"func_16_7607", 0x7607}, {"func_16_7639", 0x7639}, {"func_16_7678", 0x7678},
    {"func_16_7684", 0x7684}, {"func_16_768b", 0x768B}, {"func_16_7697", 0x7697}, {"func_16_76a9", 0x76A9},
};

// Call sites, return points, jump sites and labels that the routines' descriptions name.
const std::vector<u16> kBank16Starts = {
    0x4033, 0x403A, 0x403D, 0x4207, 0x42D7, 0x41E2, 0x4339, 0x4442, 0x4749, 0x474C, 0x474F, 0x4752, 0x5183,
    0x5186, 0x5437, 0x543B, 0x5460, 0x5464, 0x54F1, 0x54F8, 0x5769, 0x5FBF, 0x5FD4, 0x6A6B, 0x6A6E,
};

// Instructions whose operand holds the first byte of another decoding: the instruction's start
// and that byte. Of these only 16:54FA is entered (the kind tables may name it): it has a
// decoding of its own.
const struct {
    u16 start, decoding;
} kOperandsHoldingDecodings[] = {{0x403D, 0x403E}, {0x4357, 0x4358}, {0x437B, 0x437C}, {0x4393, 0x4394},
                                 {0x43AF, 0x43B0}, {0x4442, 0x4443}, {0x5484, 0x5485}, {0x54F8, 0x54FA}};

const std::vector<RigStretch> kBank16Data = {
    {0x4040, 0x40FF}, {0x4112, 0x4119}, {0x421E, 0x4225}, {0x42F7, 0x42FA}, {0x43B4, 0x43BB}, {0x518B, 0x518E},
    {0x5C07, 0x5CE6}, {0x7488, 0x74B3}, {0x757A, 0x757D}, {0x75A2, 0x75A5}, {0x75D3, 0x75D7}, {0x7603, 0x7606},
    {0x7635, 0x7638}, {0x7669, 0x7677}, {0x439A, 0x439A}, {0x73BD, 0x73C5},
};

const u8* bank_bytes(u16 bank)
{
    for (u32 i = 0; i < tambro_image_bank_count; i++)
        if (tambro_image_banks[i].bank == bank)
            return tambro_image_banks[i].bytes;
    return nullptr;
}

u8 byte_at(u16 bank, u16 addr)
{
    const u8* b = bank_bytes(bank);
    return b ? b[addr - 0x4000] : 0;
}

std::vector<u16> addrs_of(const std::vector<RigEntry>& entries)
{
    std::vector<u16> out;
    for (const RigEntry& e : entries)
        out.push_back(e.addr);
    return out;
}

TEST(ObjectLayout, Bank16)
{
    rig_expect_entries(kObjectBank, kBank16Entries);
    rig_expect_translated(kObjectBank, addrs_of(kBank16Entries));
    rig_expect_starts(kObjectBank, kBank16Starts);
    rig_expect_translated(kObjectBank, kBank16Starts);
    rig_expect_no_code(kObjectBank, kBank16Data);
    for (const auto& d : kOperandsHoldingDecodings)
        EXPECT_EQ(rig_code_at(kObjectBank, d.decoding), d.start)
            << std::hex << d.decoding << " lies inside " << d.start;
    // The jump that ends 16:54EB to 16:42DD: its last byte, 0x42, also reads as LD B,D, entered
    // as func_16_54fa.
    EXPECT_EQ(byte_at(kObjectBank, 0x54F8), 0xC3);
    EXPECT_EQ(byte_at(kObjectBank, 0x54FA), 0x42);
    u16 bank = 0;
    EXPECT_EQ(rig_symbol("func_16_54fa", &bank), 0x54FA);
    EXPECT_EQ(bank, kObjectBank);
    rig_expect_translated(kObjectBank, {0x54FA});
    // The kind dispatch: A = the kind (from hFFD5), then the jump through the table after the RST.
    EXPECT_EQ(byte_at(kObjectBank, 0x403D), 0xF0);
    EXPECT_EQ(byte_at(kObjectBank, 0x403E), 0xD5);
    EXPECT_EQ(byte_at(kObjectBank, 0x403F), 0xEF);
    EXPECT_EQ(byte_at(kObjectBank, 0x5C06), 0xEF);
    EXPECT_EQ(byte_at(kObjectBank, 0x4100), 0xC9) << "the kinds without behaviour";
}

TEST(ObjectLayout, LevelBanks)
{
    rig_expect_entries(0x03, {{"func_03_4000", 0x4000},
                              {"func_03_4090", 0x4090},
                              {"func_03_6bbb", 0x6BBB},
                              {"func_03_6c17", 0x6C17},
                              {"func_03_6c31", 0x6C31},
                              {"func_03_6c40", 0x6C40},
                              {"func_03_6c4b", 0x6C4B}});
    rig_expect_starts(0x03, {0x4005, 0x4008, 0x6BB6, 0x6BBE, 0x6BC1, 0x6BC4, 0x6BC7});
    rig_expect_translated(
        0x03, {0x4000, 0x4005, 0x4090, 0x6BB6, 0x6BBB, 0x6BBE, 0x6BC1, 0x6BC4, 0x6BC7, 0x6C17, 0x6C31, 0x6C40, 0x6C4B});
    rig_expect_no_code(0x03, {{0x40B1, 0x6BB5}});
    const u8 level_banks[] = {0x23, 0x28, 0x3A};
    for (u8 bank : level_banks) {
        char e4000[16], e4090[16];
        snprintf(e4000, sizeof e4000, "func_%02x_4000", bank);
        snprintf(e4090, sizeof e4090, "func_%02x_4090", bank);
        rig_expect_entries(bank, {{e4000, 0x4000}, {e4090, 0x4090}});
        rig_expect_starts(bank, {0x4005, 0x4008});
        rig_expect_translated(bank, {0x4000, 0x4005, 0x4008, 0x4090});
        rig_expect_no_code(bank, {{0x4087, 0x408F}, {0x40B1, 0x7FFF}});
        for (u16 a = 0x4000; a <= 0x40B0; a++)
            ASSERT_EQ(byte_at(bank, a), byte_at(0x03, a)) << std::hex << (int)bank << ":" << a << ": the same drawer";
    }
    for (u8 bank : {0x19, 0x3E}) {
        char e6000[16], e6087[16];
        snprintf(e6000, sizeof e6000, "func_%02x_6000", bank);
        snprintf(e6087, sizeof e6087, "func_%02x_6087", bank);
        rig_expect_entries(bank, {{e6000, 0x6000}, {e6087, 0x6087}});
        rig_expect_translated(bank, {0x6000, 0x6087});
        rig_expect_no_code(bank, {{0x6092, 0x7FFF}});
        for (u16 a = 0x6000; a <= 0x6091; a++)
            ASSERT_EQ(byte_at(bank, a), byte_at(0x19, a)) << std::hex << (int)bank << ":" << a << ": the same drawer";
    }
}

} // namespace
