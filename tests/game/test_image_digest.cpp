// The reconstruction's bytes: the SHA-256 of every bank of the image, as `sha256sum` prints it
// for build/game/tambro_game_gen/bankNN.bin. Work on names, comments or the form of the
// generated code leaves every line as it is; a change of the game's code changes the lines of
// its banks, in the same commit, which then says why.
#include <gtest/gtest.h>

#include <string>

#include "runtime/gb_sha256.h"
#include "game/support/game_image.h"

namespace {

// Pins the game image bank by bank: the table gives an expected digest for each bank number, and
// the test below looks that number up in the image, hashes the bank it finds and compares the
// text. Rows with the same digest, such as 0x2A and 0x2B, stand for banks with identical bytes.
const struct {
    u16 bank;
    const char* sha256;
} kBanks[] = {
    {0x00, "f792e09d90e3fa139976f5aa22084217d57637d973ff2b6cc14775c24ab54460"},
    {0x01, "c41d795103dcbba2053e77b8e9541f7628e682c1cb7423cc924c4c31a556645b"},
    {0x02, "3ab9f8bcfe6e2aa245a414bc8a631b8c52d9ae9bb3f0578017125d61163c61a2"},
    {0x03, "eb999466a89587b56693ebb445224b961bbc407e4e3a39f3c1993e2f9240cee2"},
    {0x04, "8d111f7a8b3aa933c155033d551fc81bab6b7689ec0fdedd054f28652506df8f"},
    {0x05, "63dcbfd23a14c879456b030945dec887b356620dfbd9c2232c5068a9a2e9ac4e"},
    {0x0C, "e8419bef6fa3f6314630233d9adc583f3cbb707ef48d17c0b075e0132d4825dd"},
    {0x0F, "acd76a89fd8e54720cbed69e0714519c442cc0e4480be289e3265f4dd683b595"},
    {0x16, "cc0bb601fe9e994bbf89e3db5660538b5e6bd58120e571c464550f2a1b7bc09c"},
    {0x18, "05737214b16ba939e7008a9120081039dde0970d3755ec1b01d75c4e4cb4d842"},
    {0x19, "a056a1b599caef91e2fc97bd43a1ff1bf930ec7982199b75eef4b31bbcfc37bc"},
    {0x1A, "263438a476aa0f4ef4d6258b7c5acfb8b670a9b366a5604b9c1adc5e18bf55eb"},
    {0x20, "369c4bd109a01885dd053b98c14daf1c1845f2517ef5c1d33e482e870da04cea"},
    {0x21, "05b46815be2569cda2c9c346af8a6ae4e3b6b3f55a9925a4b560efe00ea078fe"},
    {0x23, "4314d25d512856e6c8acb2517efdc9476dd2e589ea12f30942c21061db259e40"},
    {0x24, "07abe516a9c16a98c3edd6d27f93917ec16346dac132b1695de2645dd67df6ae"},
    {0x25, "aaf75b4adb18791e618c9e25934c30dd6333ba51566c0245d809d5b8be6b0f76"},
    {0x26, "ffa3c0b5dacd996bf841d1a4c2355454d63b4e1e7eab65f00574c15afa7e7e9a"},
    {0x27, "43f7c2944f031ec7d493a2c744024dbf4dbc3b51de35e8a8de0b406ea8b423ca"},
    {0x28, "4314d25d512856e6c8acb2517efdc9476dd2e589ea12f30942c21061db259e40"},
    {0x29, "e1e2a29d5f9fddfe9142339251e7a67c3a0001bdb8343a8286c0be3bf56124a5"},
    {0x2A, "aaa1d3708cb67d20021033fd10575431d5d19203e2a56461391145eb90e026fd"},
    {0x2B, "aaa1d3708cb67d20021033fd10575431d5d19203e2a56461391145eb90e026fd"},
    {0x2C, "50c2a9254b6c8bc7783aea02628f68427630a8335904ed501778ec70ea2feab7"},
    {0x2D, "3e81edfe7e96d8f7cba90bc64508ab77f7467437d38e94bb7224f072575ab23c"},
    {0x30, "23a37c51ed3a32ea0f23c3b18bac4dc6b926f26eef8cb6b2ef62475210cecb6d"},
    {0x31, "54ae0d79578255535ee944ac2441dea6a2f74ac030fb60a8236a1cf811980de0"},
    {0x36, "48ac18eefe6344205541a1ab1ee371b702020cdfc49b6308d5fa76c5ae6d50b7"},
    {0x37, "b0cbf8234316b04bfbb55921e1ac65b033be7ec5618fce81b9773d8c5bf429f2"},
    {0x38, "b77c111ac7ba79ed3da3309e0c3d6c483b7ba699936f7ae01929ec382a7cad2d"},
    {0x3A, "4314d25d512856e6c8acb2517efdc9476dd2e589ea12f30942c21061db259e40"},
    {0x3E, "a056a1b599caef91e2fc97bd43a1ff1bf930ec7982199b75eef4b31bbcfc37bc"},
};

TEST(GameImage, EveryBankHoldsTheBytesItHeld)
{
    // The loop walks only the table, so a bank added to the image without a row would go unnoticed
    // but for this count. The 32 rows have distinct numbers, so once each is found among 32 image
    // entries, no entry is left over or duplicated.
    ASSERT_EQ(tambro_image_bank_count, sizeof kBanks / sizeof kBanks[0]) << "banks added or taken away";
    for (const auto& want : kBanks) {
        // Looked up by number because the numbers have gaps: the row after 0x05 is 0x0C, so an
        // index is not a bank number. The order of the image's entries does not matter.
        const TambroImageBank* have = nullptr;
        for (u32 i = 0; i < tambro_image_bank_count; i++)
            if (tambro_image_banks[i].bank == want.bank)
                have = &tambro_image_banks[i];
        // Fatal, since the lines below dereference the pointer; a digest mismatch is not, so one
        // run reports each changed bank.
        ASSERT_NE(have, nullptr) << "bank " << std::hex << want.bank;
        char text[65];
        // Covers the full 16384 bytes of the bank, so a change in unused space shows too. The
        // buffer takes 64 hex digits and the terminator.
        gb_sha256_hex(have->bytes, 0x4000, text);
        // The std::string makes this compare characters instead of pointers; case counts, so table
        // digests stay lowercase.
        EXPECT_EQ(std::string(text), want.sha256) << "bank " << std::hex << want.bank;
    }
}

} // namespace
