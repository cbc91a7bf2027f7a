// The sound driver's layout that the rest of the game and the dispatcher rely on: its named
// entries, every address that a jump, call or return reaches, and the tables and records that
// hold no code.
#include "sound_rig.h"

namespace {

// Pins down which addresses of the sound bank are code and which are data, using fixed lists that
// must change together with the layout. Entries with a name are matched to their address, inner
// addresses only have to be places where code can be entered, and tables and records must not be
// code at all. The lists meet at their edges, so a shifted boundary tends to show up in more than
// one test. The effect test also follows the pointers stored in the tables. The tests share no
// state and can run in any order.
TEST(SoundLayout, NamedEntries)
{
    // The hex digits at the end of each name repeat the address beside it, so a moved routine
    // changes both halves of its pair.
    rig_expect_entries(
        kSoundBank,
        {{"func_04_4000", 0x4000}, {"func_04_4003", 0x4003}, {"func_04_402d", 0x402D}, {"func_04_4030", 0x4030},
         {"func_04_40de", 0x40DE}, {"func_04_411b", 0x411B}, {"func_04_4680", 0x4680}, {"func_04_4685", 0x4685},
         {"func_04_468a", 0x468A}, {"func_04_46a2", 0x46A2}, {"func_04_46a8", 0x46A8}, {"func_04_46d3", 0x46D3},
         {"func_04_46ee", 0x46EE}, {"func_04_4df3", 0x4DF3}, {"func_04_4df8", 0x4DF8}, {"func_04_4e17", 0x4E17},
         {"func_04_4e1d", 0x4E1D}, {"func_04_4e90", 0x4E90}, {"func_04_5163", 0x5163}, {"func_04_517b", 0x517B},
         {"func_04_5181", 0x5181}, {"func_04_51a6", 0x51A6}, {"func_04_51b3", 0x51B3}, {"func_04_51b7", 0x51B7},
         {"func_04_51bb", 0x51BB}, {"func_04_51c1", 0x51C1}, {"func_04_51c7", 0x51C7}, {"func_04_51cd", 0x51CD},
         {"func_04_51d3", 0x51D3}, {"func_04_51da", 0x51DA}, {"func_04_51dc", 0x51DC}, {"func_04_51e8", 0x51E8},
         {"func_04_51f9", 0x51F9}, {"func_04_51ff", 0x51FF}, {"func_04_5214", 0x5214}, {"func_04_521e", 0x521E},
         {"func_04_5298", 0x5298}, {"func_04_52a7", 0x52A7}, {"func_04_52b4", 0x52B4}, {"func_04_52c8", 0x52C8},
         {"func_04_52e0", 0x52E0}, {"func_04_5421", 0x5421}, {"func_04_5449", 0x5449}, {"func_04_5454", 0x5454},
         {"func_04_545a", 0x545A}, {"func_04_54b8", 0x54B8}, {"func_04_54be", 0x54BE}, {"func_04_54c7", 0x54C7},
         {"func_04_54cd", 0x54CD}, {"func_04_5546", 0x5546}, {"func_04_5552", 0x5552}, {"func_04_555b", 0x555B},
         {"func_04_5638", 0x5638}, {"func_04_5815", 0x5815}, {"func_04_5817", 0x5817}, {"func_04_5899", 0x5899},
         {"func_04_58e4", 0x58E4}, {"func_04_58f7", 0x58F7}, {"func_04_5926", 0x5926}, {"func_04_5936", 0x5936},
         {"func_04_5a55", 0x5A55}, {"func_04_5a60", 0x5A60}, {"func_04_5a71", 0x5A71}, {"func_04_5a7a", 0x5A7A},
         {"func_04_7f5e", 0x7F5E}, {"func_04_7f6b", 0x7F6B}, {"func_04_7fe7", 0x7FE7}});
}

// The frame's jump targets and call sites.
TEST(SoundLayout, FrameTargetsAndCallSites)
{
    // 0x53F3 is the first address after the data range 0x52F7 to 0x53F2 listed in DataHoldsNoCode.
    rig_expect_starts(kSoundBank, {0x4044, 0x4057, 0x405B, 0x405E, 0x4061, 0x4064, 0x4067, 0x4078, 0x4079, 0x5959,
                                   0x52DD, 0x52E2, 0x52F4, 0x53F3});
}

// Every start and continue routine of the three effect tables, and the engines' inner targets.
TEST(SoundLayout, EffectRoutines)
{
    // Some of these follow directly on embedded data: 0x46CC comes after 0x46C6 to 0x46CB, and
    // 0x519F after 0x519A to 0x519E.
    rig_expect_starts(kSoundBank,
                      {0x4110, 0x4116, 0x411D, 0x4120, 0x46CC, 0x46F3, 0x46F9, 0x4EAC, 0x4EB2, 0x4E39, 0x4E42, 0x4E43,
                       0x4E49, 0x4E4E, 0x4E53, 0x4E58, 0x4E5D, 0x519F, 0x4C4C, 0x51F4, 0x51F7, 0x5205, 0x5228});
    RigCart cart = rig_cartridge();
    // The tables must be in place before the loop, which reads its pointers back out of this local
    // cartridge.
    place_effect_tables(&cart);
    for (u16 table : {0x407E, 0x40AE, 0x46FA, 0x472A, 0x4E64, 0x4E7A}) {
        // The entry counts make the tables abut: 24 two-byte pointers take 0x30 bytes, so 0x407E
        // runs up to 0x40AE, and 11 take 0x16, so 0x4E64 runs up to 0x4E7A.
        const int n = table >= 0x4E64 ? 11 : 24;
        for (int i = 0; i < n; i++) {
            // Turns a CPU address in the 0x4000 window into a ROM offset. Entry 3 of table 0x407E
            // lies 0x7E + 6 = 0x84 bytes into the bank.
            const size_t at = (size_t)kSoundBank * 0x4000 + (table - 0x4000) + 2 * i;
            // Pointers are stored low byte first.
            const u16 routine = (u16)(cart.rom[at] | cart.rom[at + 1] << 8);
            // A code start gives back its own address and data gives -1, so the comparison is made
            // as int. The failure message prints the entry in hex too.
            EXPECT_EQ(rig_code_at(kSoundBank, routine), (int)routine)
                << std::hex << "table " << table << " entry " << i;
        }
    }
}

// The return points inside the sequencer, the note effects and the song start that the
// dispatcher serves, and the ends of their stretches.
TEST(SoundLayout, MusicReturnPoints)
{
    // Several of these lie three bytes, the length of a call instruction, after a named entry:
    // 0x54BB after 0x54B8, 0x54C1 after 0x54BE. Others, such as 0x58E3, 0x58F6 and 0x5A79, are the
    // last byte before the next named entry.
    rig_expect_starts(kSoundBank,
                      {0x5641, 0x5658, 0x550D, 0x5513, 0x5516, 0x551A, 0x551D, 0x5521, 0x5524, 0x5543, 0x5591,
                       0x5595, 0x55A2, 0x55AA, 0x55BB, 0x55BE, 0x55C2, 0x55C5, 0x55D5, 0x55D9, 0x55DC, 0x55E2,
                       0x55E5, 0x55ED, 0x55F0, 0x55F6, 0x55FB, 0x55FE, 0x56E4, 0x56E7, 0x56F5, 0x5705, 0x570F,
                       0x572E, 0x5798, 0x5991, 0x59D2, 0x59D8, 0x59E1, 0x5A05, 0x5A0B, 0x5A14, 0x5857, 0x5862,
                       0x5896, 0x59A5, 0x59F0, 0x59F7, 0x59FD, 0x5A2B, 0x5A32, 0x5A3B, 0x5A4B, 0x5A52, 0x5A8E,
                       0x5AB6, 0x5ABD, 0x58C0, 0x58E3, 0x5A66, 0x5A80, 0x545D, 0x549B, 0x54A5, 0x54AF, 0x54B5,
                       0x54BB, 0x54C1, 0x54CA, 0x54D3, 0x54DC, 0x54E5, 0x5795, 0x54FE, 0x5561, 0x5A79, 0x58F6});
}

// Tables, records and data that hold no code.
TEST(SoundLayout, DataHoldsNoCode)
{
    // Each pair gives the first and last data byte: 0x40DD is followed by the entry 0x40DE, and
    // 0x7F5D by 0x7F5E.
    rig_expect_no_code(kSoundBank,
                       {{0x407E, 0x40DD}, {0x46C6, 0x46CB}, {0x46FA, 0x4759}, {0x4E3C, 0x4E41}, {0x4E64, 0x4E8F},
                        {0x519A, 0x519E}, {0x5244, 0x5297}, {0x52F7, 0x53F2}, {0x5966, 0x5974}, {0x5ACC, 0x5AF3},
                        {0x5AF4, 0x5B33}, {0x5B34, 0x7F5D}, {0x4333, 0x433E}, {0x433F, 0x4342}, {0x43C0, 0x43C9},
                        {0x4514, 0x4541}, {0x45CC, 0x45DB}, {0x4C1F, 0x4C2E}, {0x4CD1, 0x4CE0}, {0x49E1, 0x49E6},
                        {0x49ED, 0x49F2}});
    // The first records of the effects.
    for (u16 rec :
         {0x4134, 0x4152, 0x417C, 0x41A3, 0x420B, 0x422F, 0x4259, 0x42AA, 0x42D3, 0x4343, 0x4388, 0x43CA, 0x4402,
          0x448A, 0x44D2, 0x4542, 0x4595, 0x45DC, 0x4626, 0x467A, 0x47D1, 0x4866, 0x48E2, 0x4926, 0x4988, 0x4A28,
          0x4AA3, 0x4ADE, 0x4B14, 0x4C13, 0x4C42, 0x4B83, 0x4C6C, 0x4C89, 0x4CB9, 0x4D32, 0x4D60, 0x4DA8, 0x4DE5,
          0x4EDC, 0x4F34, 0x4F60, 0x4F7D, 0x4FAB, 0x4FEA, 0x5026, 0x506D, 0x50C4, 0x5108, 0x5145})
        EXPECT_EQ(rig_code_at(kSoundBank, rec), -1) << std::hex << rec;
}

} // namespace
