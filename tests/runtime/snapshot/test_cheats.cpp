// Cheats: code parsing, the ".cht" file format, per-frame RAM codes with conditions, Game
// Genie patches of the ROM image and their removal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/gb_cheats.h"
#include "snapshot_support.h"

namespace {

TEST(CheatCodes, BothKindsAndWhatIsNotACode)
{
    const struct {
        const char* text;
        bool valid;
        i32 kind;
        u8 value;
        u16 address;
        i32 compare;
    } cases[] = {
        {"01FF34C1", true, GB_CHEAT_RAM_WRITE, 0xFF, 0xC134, -1},
        {"00AA1234", true, GB_CHEAT_INERT, 0xAA, 0x3412, -1},
        {"91c05ad0", true, GB_CHEAT_INERT, 0xC0, 0xD05A, -1},
        {"010FA0D2", true, GB_CHEAT_RAM_WRITE, 0x0F, 0xD2A0, -1},
        {"00A-17F-E62", true, GB_CHEAT_ROM_PATCH, 0x00, 0x0A17, 0x02},
        {"00a-17f-e62", true, GB_CHEAT_ROM_PATCH, 0x00, 0x0A17, 0x02},
        {"00A-17F", true, GB_CHEAT_ROM_PATCH, 0x00, 0x0A17, -1},
        {"3E8-1A0", true, GB_CHEAT_ROM_PATCH, 0x3E, 0xF81A, -1},
        {"00A17F-E62", true, GB_CHEAT_ROM_PATCH, 0x00, 0x0A17, 0x02},
        // Only the first 15 characters are looked at.
        {"00A-17F--------E62", true, GB_CHEAT_ROM_PATCH, 0x00, 0x0A17, -1},
        {"01FF34C", false, 0, 0, 0, 0},
        {"01FF34C12", false, 0, 0, 0, 0},
        {"01FG34C1", false, 0, 0, 0, 0},
        {"00A-17", false, 0, 0, 0, 0},
        {"00A-17F-E6", false, 0, 0, 0, 0},
        {"00A-17F-E621", false, 0, 0, 0, 0},
        {"00A-17G-E62", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"-", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Names the code text in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.text);
        GBCheatOp op = {};
        ASSERT_EQ(c.valid, gb_cheats_parse_code(c.text, &op));
        // Rows of refused texts carry zeros as fillers, so nothing beyond the refusal is compared.
        if (!c.valid)
            continue;
        EXPECT_EQ(c.kind, op.kind);
        EXPECT_EQ(c.value, op.value);
        EXPECT_EQ(c.address, op.address);
        EXPECT_EQ(c.compare, op.compare);
    }
}

// ---------------------------------------------------------------------------------------

struct CheatFiles : ::testing::Test {
    // The loader is given the folder above "cheats" and an identifier, and reads
    // cheats/<identifier>/ below it. Each level is made on its own because mkdir creates one level
    // per call.
    TempDir dir;
    std::string folder;
    void SetUp() override
    {
        mkdir(dir.file("cheats").c_str(), 0700);
        folder = dir.file("cheats/TAMBRO");
        mkdir(folder.c_str(), 0700);
    }
    // The cheat table is not tied to a machine or a fixture object, so what one test loads would
    // still be there for the next one.
    void TearDown() override { gb_cheats_load(nullptr, nullptr); }
    void write(const char* name, const std::string& text)
    {
        ASSERT_TRUE(write_bytes(folder + "/" + name, Bytes(text.begin(), text.end())));
    }
    // The result is the highest index in use plus one, not the number of entries written, because
    // gaps count as empty cheats.
    int load() { return gb_cheats_load(dir.path.c_str(), "TAMBRO"); }
};

// Only indices 0 and 5 are usable, which makes the count 6. The "cheats = 3" line does not limit
// it, index 2048 lies past the last one, 2047, and the malformed keys are skipped without ending
// the load.
TEST_F(CheatFiles, EntriesByIndexWithGapsAndIgnoredKeys)
{
    write("game.cht", "cheats = 3\n"
                      "cheat0_desc = \"Infinite lives\"\n"
                      "cheat0_code = \"01FF34C1+00AA1234\"\n"
                      "cheat0_enable = true\n"
                      "cheat5_desc = Energy\n"
                      "cheat5_code = 00A-17F-E62\n"
                      "cheat2048_desc = too far\n"
                      "cheatX_desc = no index\n"
                      "cheat3desc = no underscore\n"
                      "not a key value line\n");
    ASSERT_EQ(6, load());
    EXPECT_EQ(6, gb_cheats_count());
    const GBCheat* c0 = gb_cheats_get(0);
    ASSERT_NE(nullptr, c0);
    EXPECT_STREQ("Infinite lives", c0->desc);
    ASSERT_EQ(2, c0->op_count);
    EXPECT_EQ(GB_CHEAT_RAM_WRITE, c0->ops[0].kind);
    EXPECT_EQ(0xFF, c0->ops[0].value);
    EXPECT_EQ(0xC134, c0->ops[0].address);
    EXPECT_EQ(GB_CHEAT_INERT, c0->ops[1].kind);
    EXPECT_EQ(0, c0->enabled); // every cheat starts disabled
    for (int i = 1; i <= 4; i++) {
        EXPECT_STREQ("", gb_cheats_get(i)->desc);
        EXPECT_EQ(0, gb_cheats_get(i)->op_count);
    }
    EXPECT_EQ(GB_CHEAT_ROM_PATCH, gb_cheats_get(5)->ops[0].kind);
    EXPECT_EQ(nullptr, gb_cheats_get(6));
    EXPECT_EQ(nullptr, gb_cheats_get(-1));
}

// Blanks, tabs, a carriage return and the enclosing quotes are stripped from values, and a part of
// a code list that is no code is left out, so 3E8-1A0 becomes op 1. Entities are decoded once:
// &amp;lt; ends as &lt; and not as a bare less-than sign. Accented letters lose their accent,
// unknown entities stay as written, and a description keeps 127 characters.
TEST_F(CheatFiles, SpacingQuotesEntitiesAndLongText)
{
    std::string long_desc(200, 'a');
    write("a.cht", "  cheat0_desc\t=\t\"Tom &amp; Jerry &eacute;\"  \r\n"
                   "cheat0_code =  01FF34C1 +  junk + 3E8-1A0 \r\n"
                   "cheat1_desc = &lt;b&gt; &quot;x&quot; &apos;y&apos; &Eacute; &unknown; & &amp;lt;\n"
                   "cheat2_desc = " + long_desc + "\n"
                   "cheat2_code = " + std::string(3000, '+') + "01FF34C1\n"
                   "cheat3_desc = after the long line\n");
    ASSERT_EQ(4, load());
    EXPECT_STREQ("Tom & Jerry e", gb_cheats_get(0)->desc);
    ASSERT_EQ(2, gb_cheats_get(0)->op_count);
    EXPECT_EQ(0xF81A, gb_cheats_get(0)->ops[1].address);
    EXPECT_STREQ("<b> \"x\" 'y' E &unknown; & &lt;", gb_cheats_get(1)->desc);
    EXPECT_EQ(std::string(127, 'a'), gb_cheats_get(2)->desc);
    // The part of a line beyond 2047 characters is dropped, not read as a line of its own.
    EXPECT_EQ(0, gb_cheats_get(2)->op_count);
    EXPECT_STREQ("after the long line", gb_cheats_get(3)->desc);
}

// Of the 40 codes joined here the first 32 are kept. Cheats 7 and 9 have neither description nor
// code, so the table ends after cheat 0 and the count is 1, not 10.
TEST_F(CheatFiles, AtMost32CodesAndTrailingEmptyEntriesDropped)
{
    std::string codes = "010000C0";
    for (int i = 1; i < 40; i++) {
        char code[16];
        snprintf(code, sizeof code, "+010%d00C0", i % 10);
        codes += code;
    }
    write("a.cht", "cheat0_desc = many\ncheat0_code = " + codes + "\ncheat7_enable = true\ncheat9_condition = C0A0:01\n");
    ASSERT_EQ(1, load());
    EXPECT_EQ(32, gb_cheats_get(0)->op_count);
}

// The files are written out of name order, so the result cannot come from the order of creation.
// Overriding works per key: cheat 0 is replaced by b.CHT. Reading c.txt or a.chtx would raise the
// count to 3 or 4.
TEST_F(CheatFiles, FilesInNameOrderAnyCaseOfTheExtension)
{
    write("b.CHT", "cheat0_desc = from b\ncheat1_desc = only b\n");
    write("A.cht", "cheat0_desc = from A\n");
    write("c.txt", "cheat2_desc = not a cheat file\n");
    write("a.chtx", "cheat3_desc = not a cheat file either\n");
    ASSERT_EQ(2, load());
    EXPECT_STREQ("from b", gb_cheats_get(0)->desc); // the later file wins
    EXPECT_STREQ("only b", gb_cheats_get(1)->desc);
}

// In the cheat folder only plain files are read: a FIFO, a folder, a link (wherever it leads) or
// a file far larger than any cheat file is refused with one line each, and the plain files
// around them load as ever. Nothing hangs, spins or is read outside the folder.
TEST_F(CheatFiles, WhatIsNoPlainFileIsRefusedAndTheOthersLoad)
{
    // The link's target is a valid cheat file that defines index 4, so following the link would
    // show as a count of 5.
    TempDir elsewhere;
    ASSERT_TRUE(write_bytes(elsewhere.file("theirs.cht"), Bytes({'c', 'h', 'e', 'a', 't', '4', '_', 'd', 'e', 's', 'c',
                                                               '=', 'x', '\n'})));
    // a.cht and z.cht stand before and after the refused names, so loading both shows that a
    // refusal does not end the walk through the folder.
    write("a.cht", "cheat0_desc = first\n");
    write("z.cht", "cheat1_desc = last\n");
    // Opening a FIFO for reading blocks until a writer comes, and none ever does here.
    ASSERT_EQ(0, mkfifo((folder + "/b.cht").c_str(), 0600));
    ASSERT_EQ(0, mkdir((folder + "/c.cht").c_str(), 0700));
    // Reading this device never reaches an end.
    ASSERT_EQ(0, symlink("/dev/zero", (folder + "/d.cht").c_str()));
    ASSERT_EQ(0, symlink(elsewhere.file("theirs.cht").c_str(), (folder + "/e.cht").c_str()));
    write("f.cht", "cheat2_desc = huge\n");
    // Extends the file to one byte over 4 MiB without writing data. Its first line stays a valid
    // entry, so the size alone is the ground for refusal.
    ASSERT_EQ(0, truncate((folder + "/f.cht").c_str(), 4 * 1024 * 1024 + 1));
    testing::internal::CaptureStderr();
    int loaded = 0;
    {
        // With the default action SIGALRM ends the process, so a load that hangs fails after 10
        // seconds instead of blocking the whole run. alarm(0) cancels the timer once the load is
        // back.
        signal(SIGALRM, SIG_DFL);
        alarm(10);
        loaded = load();
        alarm(0);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(2, loaded);
    EXPECT_STREQ("first", gb_cheats_get(0)->desc);
    EXPECT_STREQ("last", gb_cheats_get(1)->desc);
    // The whole output is compared, which also fixes the order of the messages: by file name, with
    // the summary last.
    EXPECT_EQ(err, "[cheats] Ignoring " + folder + "/b.cht: not a regular file\n"
                   "[cheats] Ignoring " + folder + "/c.cht: not a regular file\n"
                   "[cheats] Ignoring " + folder + "/d.cht: a link\n"
                   "[cheats] Ignoring " + folder + "/e.cht: a link\n"
                   "[cheats] Ignoring " + folder + "/f.cht: of a size outside its bounds\n"
                   "[cheats] loaded 2 cheats from " + folder + "/\n");
}

// A folder that does not exist gives -1 and a null identifier gives 0, but both leave an empty
// table, so cheats of an earlier game do not linger. A later load fills it again.
TEST_F(CheatFiles, MissingFolderNullIdentifierAndReload)
{
    write("a.cht", "cheat0_desc = x\n");
    ASSERT_EQ(1, load());
    EXPECT_EQ(-1, gb_cheats_load(dir.path.c_str(), "NOSUCHGAME"));
    EXPECT_EQ(0, gb_cheats_count());
    ASSERT_EQ(1, load());
    EXPECT_EQ(0, gb_cheats_load(dir.path.c_str(), nullptr));
    EXPECT_EQ(0, gb_cheats_count());
}

// Indices 0 to 2047 fill the table. By the rule that the later file wins, b.cht would replace
// cheat 0; that c0 stays shows the file was not read.
TEST_F(CheatFiles, LoadingStopsAtTheTableSize)
{
    std::string text;
    for (int i = 0; i < 2048; i++)
        text += "cheat" + std::to_string(i) + "_desc = c" + std::to_string(i) + "\n";
    write("a.cht", text);
    write("b.cht", "cheat0_desc = not read\n");
    ASSERT_EQ(2048, load());
    EXPECT_STREQ("c0", gb_cheats_get(0)->desc);
    EXPECT_STREQ("c2047", gb_cheats_get(2047)->desc);
}

// ---------------------------------------------------------------------------------------

struct CheatsApplied : CheatFiles {
    GBContext* ctx = nullptr;
    void SetUp() override
    {
        CheatFiles::SetUp();
        // Zero frames: the test program has not run, so memory changes in these tests come from
        // the cheats and from the test itself.
        ctx = snap_machine(true, 0x02, 0);
    }
    void TearDown() override
    {
        gb_context_destroy(ctx);
        CheatFiles::TearDown();
    }
};

// 0163A0C1 puts 0x63 at 0xC1A0, 01AB85FF puts 0xAB at 0xFF85 and 015505A0 puts 0x55 at 0xA005; the
// two codes starting with 00 do nothing. The condition C0A0:01 asks for the value 1 at 0xC0A0,
// which is wram[0x0A0]. The five-digit address in cheat 1's condition is dropped, and that cheat
// then works unconditionally.
TEST_F(CheatsApplied, RamCodesWriteEveryTickWhileEnabledAndTheConditionHolds)
{
    write("a.cht", "cheat0_desc = lives\ncheat0_code = 0163A0C1+0077FFFF+01AB85FF+015505A0+00EE10C1\n"
                   "cheat0_condition = C0A0:01\n"
                   "cheat1_desc = bad condition is ignored\ncheat1_code = 0122B0C1\ncheat1_condition = 12345:1\n");
    ASSERT_EQ(2, load());
    EXPECT_FALSE(gb_cheats_get(0)->has_condition == 0);
    EXPECT_EQ(0, gb_cheats_get(1)->has_condition);
    ctx->wram[0x0A0] = 0;
    gb_cheats_tick(ctx);
    EXPECT_EQ(0x00, ctx->wram[0x1A0]); // not enabled yet
    gb_cheats_set_enabled(ctx, 0, true);
    gb_cheats_tick(ctx);
    EXPECT_EQ(0x00, ctx->wram[0x1A0]); // condition does not hold
    ctx->wram[0x0A0] = 1;
    gb_cheats_tick(ctx);
    EXPECT_EQ(0x63, ctx->wram[0x1A0]); // C1A0: work RAM bank 0
    EXPECT_EQ(0xAB, ctx->hram[0x05]);  // FF85: HRAM
    EXPECT_EQ(0x55, ctx->eram[0x0005]); // A005: cartridge RAM bank 0
    EXPECT_EQ(0x00, ctx->wram[0x110]); // inert code
    // Cleared by hand so that a write made after switching off would show.
    ctx->wram[0x1A0] = 0;
    gb_cheats_set_enabled(ctx, 0, false);
    gb_cheats_tick(ctx);
    EXPECT_EQ(0x00, ctx->wram[0x1A0]);
    gb_cheats_set_enabled(ctx, 1, true);
    gb_cheats_tick(ctx);
    EXPECT_EQ(0x22, ctx->wram[0x1B0]);
}

// An address maps to a byte of work RAM, cartridge RAM or HRAM, or to null. HRAM ends at 0xFFFE,
// index 126, so 0xFFFF is already outside; the echo area, video RAM and ROM are not mapped either.
TEST_F(CheatsApplied, RamByteMapping)
{
    const struct {
        u16 address;
        u8* expected;
    } cases[] = {
        {0xC000, &ctx->wram[0]},        {0xD000, &ctx->wram[0x1000]}, {0xDFFF, &ctx->wram[0x1FFF]},
        {0xA000, &ctx->eram[0]},        {0xBFFF, nullptr},           {0xA123, &ctx->eram[0x123]},
        {0xFF80, &ctx->hram[0]},        {0xFFFE, &ctx->hram[126]},   {0xFFFF, nullptr},
        {0xE000, nullptr},              {0x8000, nullptr},           {0x0100, nullptr},
    };
    ctx->eram_size = 0x1000; // 4 KiB: 0xBFFF lies beyond it
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, wram_byte_for(ctx, c.address)) << std::hex << c.address;
    EXPECT_EQ(nullptr, wram_byte_for(nullptr, 0xC000));
}

// Decoded, the codes are 0x77 at 0x4000 with compare 0x02, 0x99 at 0x0510, 0x55 at 0x4000 without
// compare, 0x33 at 0x4000 with compare 0x03, and 0x12 at 0xF000.
TEST_F(CheatsApplied, GameGeniePatchesAndRestoresTheImage)
{
    // Bank 2's first byte is 0x02; a code at 0x4000 comparing with 0x02 resolves to bank 2.
    // Compare byte 0x02 is written G=E, I=2 (0xE2 rotated right by 2, XOR 0xBA).
    write("a.cht", "cheat0_desc = resolved\ncheat0_code = 770-00B-E62+995-10F\n"
                   "cheat1_desc = fallback\ncheat1_code = 550-00B\n"
                   "cheat2_desc = partly out of range\ncheat2_code = 330-00B-E66+120-000\n"
                   "cheat3_desc = RAM only\ncheat3_code = 0122B0C1\n");
    ASSERT_EQ(4, load());
    // Copied before the first patch, so the comparison at the end covers every byte of the image.
    Bytes original(ctx->rom, ctx->rom + ctx->rom_size);
    gb_cheats_set_enabled(ctx, 0, true);
    EXPECT_EQ(0x77, ctx->rom[2 * 0x4000]); // bank 2 holds the compare byte 0x02 at 0x4000
    EXPECT_EQ(0x99, ctx->rom[0x0510]);     // below 0x4000: the address itself
    EXPECT_EQ(2 * 0x4000, gb_cheats_get(0)->rom_offsets[0]);
    // The byte there is now 0x77 and no longer matches the compare byte 0x02, yet the new value
    // has to land at the same offset, and at once, while the cheat is on.
    gb_cheats_set_op_value(ctx, 0, 0, 0x78);
    EXPECT_EQ(0x78, ctx->rom[2 * 0x4000]);
    gb_cheats_set_enabled(ctx, 1, true); // no compare byte: bank 1
    EXPECT_EQ(0x55, ctx->rom[0x4000]);
    gb_cheats_set_enabled(ctx, 2, true); // bank 3; 0xF000 then lies beyond the 64 KiB image
    EXPECT_EQ(0x33, ctx->rom[3 * 0x4000]);
    EXPECT_EQ(1, gb_cheats_get(2)->applied[0]);
    // A code that falls outside the image is marked as not applied, without holding back the other
    // code of its cheat.
    EXPECT_EQ(0, gb_cheats_get(2)->applied[1]);
    gb_cheats_set_enabled(ctx, 3, true);
    gb_cheats_disable_all(ctx);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(0, gb_cheats_get(i)->enabled);
    EXPECT_TRUE(original == Bytes(ctx->rom, ctx->rom + ctx->rom_size));
}

// Both codes patch 0x0A15. The cheat switched on last shows, and switching off either one must
// leave the other's value in place, whichever came first. The original byte returns only when both
// are off.
TEST_F(CheatsApplied, OverlappingPatchesGiveTheImageBack)
{
    write("a.cht", "cheat0_desc = first\ncheat0_code = 11A-15F\ncheat1_desc = second\ncheat1_code = 22A-15F\n");
    ASSERT_EQ(2, load());
    u8 before = ctx->rom[0x0A15];
    gb_cheats_set_enabled(ctx, 0, true);
    gb_cheats_set_enabled(ctx, 1, true);
    EXPECT_EQ(0x22, ctx->rom[0x0A15]);
    gb_cheats_set_enabled(ctx, 1, false);
    EXPECT_EQ(0x11, ctx->rom[0x0A15]); // the first is still on
    gb_cheats_set_enabled(ctx, 1, true);
    gb_cheats_set_enabled(ctx, 0, false);
    EXPECT_EQ(0x22, ctx->rom[0x0A15]);
    gb_cheats_set_enabled(ctx, 1, false);
    EXPECT_EQ(before, ctx->rom[0x0A15]);
}

TEST_F(CheatsApplied, SwitchingWithoutAMachineOnlyStoresTheFlag)
{
    write("a.cht", "cheat0_desc = x\ncheat0_code = 11A-15F\n");
    ASSERT_EQ(1, load());
    u8 before = ctx->rom[0x0A15];
    // Without a machine the flag is set but no byte is patched. Switching on again with a machine
    // sees the flag already set and does nothing, and switching off then has no patch to undo.
    gb_cheats_set_enabled(nullptr, 0, true);
    EXPECT_EQ(1, gb_cheats_get(0)->enabled);
    EXPECT_EQ(before, ctx->rom[0x0A15]);
    gb_cheats_set_enabled(ctx, 0, true); // no change of the flag: nothing happens
    EXPECT_EQ(before, ctx->rom[0x0A15]);
    gb_cheats_set_enabled(ctx, 0, false);
    EXPECT_EQ(before, ctx->rom[0x0A15]);
    gb_cheats_set_enabled(ctx, 5, true); // out of range
    // Cheat 0 has a single op, so index 3 is ignored, as is cheat 9 on the next line.
    gb_cheats_set_op_value(ctx, 0, 3, 0x12);
    gb_cheats_set_op_value(ctx, 9, 0, 0x12);
    EXPECT_EQ(0x11, gb_cheats_get(0)->ops[0].value);
}

} // namespace
