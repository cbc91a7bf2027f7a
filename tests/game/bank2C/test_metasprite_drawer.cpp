// The metasprite drawer's two copies (bank 2C for colour variants other than 1, bank 2D for 1)
// entered the game's way through 01:5297, each on the tests' own pointer tables and record lists:
// the records up to the 0x80 end, the base position added modulo 256, the palette offset and the
// priority bit of the attribute, the choice of pointer table, the write position that runs on
// without an end check, the way back to bank 01; the palette-offset routines called on their own;
// and the layout of both banks.
#include <gtest/gtest.h>

#include <cstring>

#include "game/support/game_image.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kDrawer = 0x5297; // bank 01's entry, which far-jumps to the copy
constexpr u16 kCopyA = 0x5D62, kCopyB = 0x5E16, kOffsetA = 0x5DC2, kOffsetB = 0x5E73;

struct Copy {
    const char* name;
    u8 variant; // hFFF6
    u8 bank;
    u16 entry, offset_routine;
};
const Copy kCopies[] = {
    {"copy A", 0x00, 0x2C, kCopyA, kOffsetA},
    {"copy B", 0x01, 0x2D, kCopyB, kOffsetB},
};

// ---- the tests' tables --------------------------------------------------------------------------

// A metasprite of one pointer table: its number, where its record list lies and the list's bytes
// (the end byte included).
struct Metasprite {
    u16 table;
    u8 number;
    u16 list;
    std::vector<u8> bytes;
};

constexpr u8 kEnd = 0x80;

// Each list lies at a different address of its bank, pointers low byte first. The end record's
// other bytes are never read; they show nothing of them is written.
const std::vector<Metasprite> kMetasprites = {
    {0x4000, 0x00, 0x4800, {kEnd, 0x11, 0x22, 0x33}},
    {0x4000, 0x01, 0x4810, {0x10, 0x08, 0x21, 0x05, 0xF8, 0xFC, 0x22, 0x80, kEnd, 0x44, 0x55, 0x66}},
    // Y offsets next to the end value end nothing
    {0x4000, 0x02, 0x4830, {0x7F, 0x00, 0x31, 0x00, 0x81, 0x00, 0x32, 0x00, 0x00, 0x80, 0x33, 0x00, kEnd}},
    // the attribute cases: bit 7, a palette number, a palette of 5-7, all bits
    {0x4000, 0x03, 0x4850, {0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x42, 0x01, 0x00, 0x00, 0x43, 0x80, 0x00,
                            0x00, 0x44, 0x21, 0x00, 0x00, 0x45, 0x06, 0x00, 0x00, 0x46, 0xFF, kEnd}},
    // three sprites, for the write position
    {0x4000, 0x05, 0x4880, {0x00, 0x00, 0x51, 0x01, 0x08, 0x00, 0x52, 0x02, 0x10, 0x00, 0x53, 0x03, kEnd}},
    // the last entries of the first half and of the table: the doubling carries
    {0x4000, 0x7F, 0x48A0, {0x00, 0x00, 0x7F, 0x00, kEnd}},
    {0x4000, 0x80, 0x48B0, {0x00, 0x00, 0x80, 0x00, kEnd}},
    {0x4000, 0xFF, 0x48C0, {0x00, 0x00, 0xFF, 0x00, kEnd}},
    // the second table: the same numbers, other lists
    {0x6000, 0x01, 0x6810, {0x01, 0x02, 0x61, 0x03, kEnd}},
    {0x6000, 0x80, 0x6830, {0x00, 0x00, 0xE0, 0x00, kEnd}},
    {0x6000, 0xFF, 0x6840, {0x00, 0x00, 0xEF, 0x00, kEnd}},
};

// Metasprite 4 of the first table is the bank's own number as a tile: it tells which bank's
// tables the copy read.
constexpr u8 kOwnBank = 0x04;

RigCart drawer_cart()
{
    RigCart cart = rig_game_cart();
    for (u8 bank : {0x2C, 0x2D}) {
        for (const Metasprite& m : kMetasprites) {
            rig_table(&cart, bank, (u16)(m.table + 2 * m.number), {(u8)m.list, (u8)(m.list >> 8)});
            rig_table(&cart, bank, m.list, m.bytes);
        }
        rig_table(&cart, bank, 0x4000 + 2 * kOwnBank, {0xF0, 0x48});
        rig_table(&cart, bank, 0x48F0, {0x00, 0x00, bank, 0x00, kEnd});
    }
    return cart;
}

// ---- the sprite buffer --------------------------------------------------------------------------

struct Sprite {
    u8 y, x, tile, attribute;
};

// The sprite buffer and the 0x60 bytes after it (which nothing protects) filled with a mark.
void mark_buffer(GBContext* c)
{
    for (u32 a = sA100; a < sA208; a++)
        rig_poke(c, (u16)a, 0xEE);
}

// The sprites at sA100 + `at` on, the write position after them and the mark untouched after
// the last.
std::vector<RigVal> sprites_at(u8 at, const std::vector<Sprite>& sprites)
{
    std::vector<RigVal> v;
    u16 a = (u16)(sA100 + at);
    for (const Sprite& s : sprites)
        for (u8 b : {s.y, s.x, s.tile, s.attribute})
            v.push_back({a++, b});
    v.push_back({hFF8D, (u8)a});
    v.push_back({a, 0xEE});
    return v;
}

std::vector<RigVal> operator+(std::vector<RigVal> a, const std::vector<RigVal>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- drawing --------------------------------------------------------------------------------------

// Metasprite `number` at (0x40, 0x30) from the write position 0x10, the first table, the
// attributes as stored and the priority as stored, interrupts off.
std::vector<RigVal> draw(u8 number, std::vector<RigVal> more = {})
{
    return std::vector<RigVal>{{RIG_ROM_BANK, 0x01}, {hFFC6, number}, {hFFC4, 0x40}, {hFFC5, 0x30}, {hFF8D, 0x10},
                               {hFFC7, 0x00},        {hFFBB, 0x01},   {sA21A, 0x00}, {sA272, 0x06}, {RIG_IME, 0}} +
           more;
}

// What every drawing leaves besides its sprites: bank 01 mapped again through the far jump, whose
// A and HL are the drawer's results, and the base position as the caller set it.
std::vector<RigVal> way_back(const std::vector<RigVal>& set)
{
    std::vector<RigVal> v = {{RIG_ROM_BANK, 0x01}, {sA24E, 0x01}, {RIG_A, 0x01},
                             {RIG_HL, 0x4672},     {hFFC4, 0},    {hFFC5, 0}};
    for (const RigVal& s : set)
        for (RigVal& base : v)
            if (s.at == base.at && (s.at == hFFC4 || s.at == hFFC5))
                base.value = s.value;
    return v;
}

struct DrawCase {
    const char* name;
    std::vector<RigVal> set;
    std::vector<RigVal> expect;
};

// Each case through both copies: the variant flag picks the copy, whose tables hold the same lists.
void run_on_both_copies(const std::vector<DrawCase>& table)
{
    for (const Copy& copy : kCopies) {
        SCOPED_TRACE(copy.name);
        std::vector<RigCase> cases;
        for (const DrawCase& d : table) {
            RigCase c{d.name, kDrawer, d.set + std::vector<RigVal>{{hFFF6, copy.variant}}, way_back(d.set) + d.expect};
            c.setup = mark_buffer;
            cases.push_back(c);
        }
        rig_run_cases(drawer_cart(), cases);
    }
}

TEST(MetaspriteDrawer, RecordsUpToTheEndAtTheBasePosition)
{
    run_on_both_copies({
        {"an empty list writes nothing", draw(0x00), sprites_at(0x10, {})},
        // 0x40 + 0x10, 0x30 + 0x08; 0x40 + 0xF8 and 0x30 + 0xFC wrap
        {"two records, the offsets added modulo 256", draw(0x01),
         sprites_at(0x10, {{0x50, 0x38, 0x21, 0x05}, {0x38, 0x2C, 0x22, 0x80}})},
        {"Y offsets 0x7F and 0x81 are records", draw(0x02),
         sprites_at(0x10, {{0xBF, 0x30, 0x31, 0x00}, {0xC1, 0x30, 0x32, 0x00}, {0x40, 0xB0, 0x33, 0x00}})},
        {"Y base 0xF8 and offset 0x10: Y 0x08, nothing skipped off screen", draw(0x01, {{hFFC4, 0xF8}}),
         sprites_at(0x10, {{0x08, 0x38, 0x21, 0x05}, {0xF0, 0x2C, 0x22, 0x80}})},
    });
}

TEST(MetaspriteDrawer, PointerTablesByTheSelectorsHighNibble)
{
    const std::vector<Sprite> first = {{0x50, 0x38, 0x21, 0x05}, {0x38, 0x2C, 0x22, 0x80}};
    const std::vector<Sprite> second = {{0x41, 0x32, 0x61, 0x03}};
    run_on_both_copies({
        {"sA21A 0x00: the table at 0x4000", draw(0x01, {{sA21A, 0x00}}), sprites_at(0x10, first)},
        {"sA21A 0x01: the low nibble does not count", draw(0x01, {{sA21A, 0x01}}), sprites_at(0x10, first)},
        {"sA21A 0x0F", draw(0x01, {{sA21A, 0x0F}}), sprites_at(0x10, first)},
        {"sA21A 0x10: the table at 0x6000", draw(0x01, {{sA21A, 0x10}}), sprites_at(0x10, second)},
        {"sA21A 0x80", draw(0x01, {{sA21A, 0x80}}), sprites_at(0x10, second)},
        {"sA21A 0xF0", draw(0x01, {{sA21A, 0xF0}}), sprites_at(0x10, second)},
        // metasprite n's pointer at table + 2n: 0x7F at 0x40FE, 0x80 at 0x4100, 0xFF at 0x41FE
        {"number 0x7F", draw(0x7F), sprites_at(0x10, {{0x40, 0x30, 0x7F, 0x00}})},
        {"number 0x80: the doubling carries", draw(0x80), sprites_at(0x10, {{0x40, 0x30, 0x80, 0x00}})},
        {"number 0xFF", draw(0xFF), sprites_at(0x10, {{0x40, 0x30, 0xFF, 0x00}})},
        {"number 0x80 of the second table", draw(0x80, {{sA21A, 0x20}}), sprites_at(0x10, {{0x40, 0x30, 0xE0, 0x00}})},
        {"number 0xFF of the second table", draw(0xFF, {{sA21A, 0x20}}), sprites_at(0x10, {{0x40, 0x30, 0xEF, 0x00}})},
    });
}

// Metasprite 3: six sprites with the stored attributes 0x00, 0x01, 0x80, 0x21, 0x06 and 0xFF.
std::vector<RigVal> attributes(u8 a0, u8 a1, u8 a2, u8 a3, u8 a4, u8 a5)
{
    return sprites_at(0x10, {{0x40, 0x30, 0x41, a0},
                             {0x40, 0x30, 0x42, a1},
                             {0x40, 0x30, 0x43, a2},
                             {0x40, 0x30, 0x44, a3},
                             {0x40, 0x30, 0x45, a4},
                             {0x40, 0x30, 0x46, a5}});
}

TEST(MetaspriteDrawer, TheAttributesPaletteOffsetAndPriority)
{
    run_on_both_copies({
        {"as stored, priority as stored", draw(0x03), attributes(0x00, 0x01, 0x80, 0x21, 0x06, 0xFF)},
        {"hFFBB 0xFF keeps bit 7 as stored too", draw(0x03, {{hFFBB, 0xFF}}),
         attributes(0x00, 0x01, 0x80, 0x21, 0x06, 0xFF)},
        {"hFFBB 0: every sprite behind the background", draw(0x03, {{hFFBB, 0x00}}),
         attributes(0x80, 0x81, 0x80, 0xA1, 0x86, 0xFF)},
        // (0x06 >> 1) & 3 = 3, added to the whole byte: palette 6 + 3 carries into the VRAM-bank
        // bit, 0xFF wraps
        {"sA272 0x06: offset 3", draw(0x03, {{hFFC7, 0x01}}), attributes(0x03, 0x04, 0x83, 0x24, 0x09, 0x02)},
        {"sA272 0x07: bit 0 dropped", draw(0x03, {{hFFC7, 0x01}, {sA272, 0x07}}),
         attributes(0x03, 0x04, 0x83, 0x24, 0x09, 0x02)},
        {"sA272 0x02: offset 1", draw(0x03, {{hFFC7, 0x80}, {sA272, 0x02}}),
         attributes(0x01, 0x02, 0x81, 0x22, 0x07, 0x00)},
        {"sA272 0xF9: offset 0, the bits above 2 dropped", draw(0x03, {{hFFC7, 0x01}, {sA272, 0xF9}}),
         attributes(0x00, 0x01, 0x80, 0x21, 0x06, 0xFF)},
        {"the offset first, then bit 7", draw(0x03, {{hFFC7, 0x01}, {hFFBB, 0x00}}),
         attributes(0x83, 0x84, 0x83, 0xA4, 0x89, 0x82)},
    });
}

// Only the palette offset touches the interrupts: it turns them on, whatever they were.
TEST(MetaspriteDrawer, InterruptsOnlyWithThePaletteOffset)
{
    run_on_both_copies({
        {"no offset: interrupts stay off", draw(0x01), {{RIG_IME, 0}}},
        {"no offset: interrupts stay on", draw(0x01, {{RIG_IME, 1}}), {{RIG_IME, 1}}},
        {"offset: interrupts on after", draw(0x01, {{hFFC7, 0x01}}), {{RIG_IME, 1}}},
        {"offset asked for, empty list: interrupts stay off", draw(0x00, {{hFFC7, 0x01}}), {{RIG_IME, 0}}},
    });
}

// The position is stored after every sprite; nothing checks the buffer's end. The pair that
// addresses the buffer runs on past sA1FF while the stored low byte wraps.
TEST(MetaspriteDrawer, TheWritePositionRunsOnWithoutAnEndCheck)
{
    const std::vector<Sprite> three = {{0x40, 0x30, 0x51, 0x01}, {0x48, 0x30, 0x52, 0x02}, {0x50, 0x30, 0x53, 0x03}};
    run_on_both_copies({
        {"from the buffer's start", draw(0x05, {{hFF8D, 0x00}}), sprites_at(0x00, three)},
        {"after another figure's sprites", draw(0x05, {{hFF8D, 0x24}}), sprites_at(0x24, three)},
        {"the 40th sprite and two beyond the buffer", draw(0x05, {{hFF8D, 0x9C}}), sprites_at(0x9C, three)},
        {"the last sprite ends at sA1FF: the position wraps to 0", draw(0x05, {{hFF8D, 0xF4}}),
         sprites_at(0xF4, three) + std::vector<RigVal>{{hFF8D, 0x00}, {sA200, 0xEE}}},
        {"past sA1FF the pair runs on to sA200", draw(0x05, {{hFF8D, 0xF8}}),
         std::vector<RigVal>{{0xA1F8, 0x40},
                             {0xA1FB, 0x01},
                             {0xA1FC, 0x48},
                             {sA1FF, 0x02},
                             {sA200, 0x50},
                             {sA201, 0x30},
                             {sA202, 0x53},
                             {sA203, 0x03},
                             {hFF8D, 0x04},
                             {sA100, 0xEE},
                             {sA204, 0xEE}}},
    });
}

// The variant flag's low nibble picks the copy; each reads its own bank's tables and goes back to
// bank 01 through 0x4672.
TEST(MetaspriteDrawer, EachCopyReadsItsOwnBank)
{
    const struct {
        u8 variant;
        const Copy& copy;
    } cases[] = {
        {0x00, kCopies[0]}, {0x01, kCopies[1]}, {0x11, kCopies[1]}, {0xF1, kCopies[1]},
        {0x10, kCopies[0]}, {0x02, kCopies[0]}, {0x0F, kCopies[0]},
    };
    rig_watch(kCopyA);
    rig_watch(kCopyB);
    rig_watch(0x4672);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.variant);
        GBContext* c = rig_call_modes(
            drawer_cart(),
            [&](GBContext* m) {
                mark_buffer(m);
                for (const RigVal& v : draw(kOwnBank, {{hFFF6, t.variant}}))
                    rig_set(m, v);
            },
            kDrawer);
        // the copy in its bank, then 0x4672 in bank 01 (the bank selects in between are calls too)
        std::vector<RigCall> way;
        for (const RigCall& call : rig_calls(c))
            if (call.addr == kCopyA || call.addr == kCopyB || call.addr == 0x4672)
                way.push_back(call);
        const std::vector<RigCall> expected = {{t.copy.entry, t.copy.bank}, {0x4672, 0x01}};
        EXPECT_EQ(way, expected);
        EXPECT_EQ(rig_peek(c, sA112), t.copy.bank);
        EXPECT_EQ(rig_peek(c, hFF8D), 0x14);
        EXPECT_EQ(c->rom_bank, 0x01u);
        EXPECT_EQ(rig_peek(c, sA24E), 0x01);
        gb_context_destroy(c);
    }
}

// The copy entered directly with its bank mapped, as the far jump leaves it.
TEST(MetaspriteDrawer, CopiesEnteredByTheirFarJump)
{
    for (const Copy& copy : kCopies) {
        SCOPED_TRACE(copy.name);
        const std::vector<RigVal> set = draw(0x01, {{RIG_ROM_BANK, copy.bank}});
        RigCase c{"two records", copy.entry, set,
                  way_back(set) + sprites_at(0x10, {{0x50, 0x38, 0x21, 0x05}, {0x38, 0x2C, 0x22, 0x80}})};
        c.setup = mark_buffer;
        rig_run_cases(drawer_cart(), {c});
    }
}

// ---- the palette-offset routines ------------------------------------------------------------------

TEST(PaletteOffset, TheAttributeAtDEPlusBits1To2OfTheCountdown)
{
    auto offset = [](u8 count, u8 attribute) {
        return std::vector<RigVal>{{sA272, count},   {0xC123, attribute}, {RIG_DE, 0xC123},
                                   {RIG_BC, 0x1234}, {RIG_HL, 0x5678},    {RIG_IME, 0}};
    };
    auto result = [](u8 a) {
        return std::vector<RigVal>{{RIG_A, a}, {RIG_BC, 0x1234}, {RIG_DE, 0xC123}, {RIG_HL, 0x5678}, {RIG_IME, 1}};
    };
    for (const Copy& copy : kCopies) {
        SCOPED_TRACE(copy.name);
        const std::vector<RigVal> bank = {{RIG_ROM_BANK, copy.bank}};
        const std::vector<RigCase> cases = {
            {"0x06: 0x21 + 3", copy.offset_routine, bank + offset(0x06, 0x21), result(0x24)},
            {"0x07: bit 0 dropped", copy.offset_routine, bank + offset(0x07, 0x21), result(0x24)},
            {"0x00: nothing added", copy.offset_routine, bank + offset(0x00, 0x21), result(0x21)},
            {"0xF9: the bits above 2 dropped", copy.offset_routine, bank + offset(0xF9, 0x21), result(0x21)},
            {"0x04: 2", copy.offset_routine, bank + offset(0x04, 0x10), result(0x12)},
            {"palette 6 + 3 carries into bit 3", copy.offset_routine, bank + offset(0x06, 0x06), result(0x09)},
            {"0xFF + 3 wraps", copy.offset_routine, bank + offset(0xFE, 0xFF), result(0x02)},
            {"the carry that rotates in is masked away", copy.offset_routine,
             bank + offset(0x00, 0x21) + std::vector<RigVal>{{RIG_FC, 1}}, result(0x21)},
            {"interrupts on already", copy.offset_routine,
             bank + offset(0x02, 0x21) + std::vector<RigVal>{{RIG_IME, 1}}, result(0x22)},
        };
        rig_run_cases(drawer_cart(), cases);
    }
}

// ---- layout -----------------------------------------------------------------------------------------

const u8* bank_bytes(u16 bank)
{
    for (u32 i = 0; i < tambro_image_bank_count; i++)
        if (tambro_image_banks[i].bank == bank)
            return tambro_image_banks[i].bytes;
    return nullptr;
}

TEST(DrawerLayout, NamedEntriesAreInstructionStartsAtTheirAddresses)
{
    rig_expect_entries(0x2C, {{"func_2c_5d62", 0x5D62}, {"func_2c_5dc2", 0x5DC2}});
    rig_expect_entries(0x2D, {{"func_2d_5e04", 0x5E04}, {"func_2d_5e73", 0x5E73}});
}

// The far jump's targets and the palette calls' return points, each run translated.
TEST(DrawerLayout, AddressesOthersRelyOnRunTranslated)
{
    rig_expect_starts(0x2C, {0x5D62, 0x5DA6, 0x5DC2});
    rig_expect_translated(0x2C, {0x5D62, 0x5DA6, 0x5DC2});
    rig_expect_starts(0x2D, {0x5E04, 0x5E16, 0x5E57, 0x5E73});
    rig_expect_translated(0x2D, {0x5E04, 0x5E16, 0x5E57, 0x5E73});
}

TEST(DrawerLayout, PointerTablesHoldNoInstruction)
{
    rig_expect_no_code(0x2C, {{0x4000, 0x41FF}, {0x6000, 0x61FF}});
    rig_expect_no_code(0x2D, {{0x4000, 0x41FF}, {0x6000, 0x61FF}});
}

// Each palette routine follows its drawer directly, right after the closing far jump's operand;
// the drawer calls its own bank's routine; the copies agree from the call's return on.
TEST(DrawerLayout, TheCopiesAndTheirPaletteRoutines)
{
    const u8* a = bank_bytes(0x2C);
    const u8* b = bank_bytes(0x2D);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto at = [](const u8* rom, u16 addr) { return rom + (addr - 0x4000); };
    const u8 call_a[] = {0xCD, 0xC2, 0x5D}, call_b[] = {0xCD, 0x73, 0x5E}, jump[] = {0xC3, 0x1A, 0x19};
    EXPECT_EQ(memcmp(at(a, 0x5DA3), call_a, 3), 0);
    EXPECT_EQ(memcmp(at(b, 0x5E54), call_b, 3), 0);
    EXPECT_EQ(memcmp(at(a, 0x5DBF), jump, 3), 0);
    EXPECT_EQ(memcmp(at(b, 0x5E70), jump, 3), 0);
    EXPECT_EQ(rig_code_at(0x2C, 0x5DC0), 0x5DBF);
    EXPECT_EQ(rig_code_at(0x2D, 0x5E71), 0x5E70);
    // the 25 bytes after the call up to the far jump, and the 15-byte palette routines
    EXPECT_EQ(memcmp(at(a, 0x5DA6), at(b, 0x5E57), 25), 0);
    EXPECT_EQ(memcmp(at(a, 0x5DC2), at(b, 0x5E73), 15), 0);
    EXPECT_EQ(*at(a, 0x5DD0), 0xC9);
    EXPECT_EQ(*at(b, 0x5E81), 0xC9);
    EXPECT_EQ(rig_code_at(0x2C, 0x5DD1), -1);
    EXPECT_EQ(rig_code_at(0x2D, 0x5E82), -1);
}

// The body that holds copy B starts at 0x5E04; its first bytes run into the drawer.
TEST(DrawerLayout, CopyBsBodyRunsIntoTheDrawer) { rig_expect_jumps(rig_game_cart(), 0x2D, {{0x5E04, 0x5E16, 18, 72}}); }

} // namespace
