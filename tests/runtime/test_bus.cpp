// The memory bus: bank controllers, blocked areas and the side effects of register writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "game/support/gen_support.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_cheats.h"
#include "runtime/gb_snapshot.h"
#include "runtime/gb_timing.h"
#include "tests/runtime/machine_fixture.h"

namespace {

// Owns one context for the length of a test. It must not be copied, as both copies would destroy
// the same context. rd and wr go over the bus with all its side effects, while tests reach through
// ctx to set or inspect state behind it.
struct Machine {
    GBContext* ctx;
    explicit Machine(const TestCart& cart) : ctx(make_machine(cart)) {}
    ~Machine() { gb_context_destroy(ctx); }
    u8 rd(u16 a) { return gb_read8(ctx, a); }
    void wr(u16 a, u8 v) { gb_write8(ctx, a, v); }
};

// The default of 128 banks of 16 KiB is as much as MBC1's seven bank bits can address, so no bank
// in those tests lies past the image.
TestCart cart(u8 type, u8 ram_code = 0, u32 banks = 128)
{
    TestCart c;
    c.type = type;
    c.ram_code = ram_code;
    c.banks = banks;
    return c;
}

TEST(BankControllers, Mbc1RomBankingAndModes)
{
    // The test image makes the mapped bank visible: the first byte of a bank holds the low byte of
    // its number, so a read at 0x4000 tells which bank is there.
    Machine m(cart(0x03, 0x03));
    m.wr(0x2000, 0x00);
    EXPECT_EQ(m.rd(0x4000), 0x01) << "bank 0 maps as 1";
    m.wr(0x2000, 0x20);
    EXPECT_EQ(m.rd(0x4000), 0x01) << "only five bits reach the low register";
    // The two upper bits sit above the five low ones: 1 << 5 plus the low register's 1 gives 0x21.
    m.wr(0x4000, 0x01);
    EXPECT_EQ(m.ctx->rom_bank, 0x21);
    EXPECT_EQ(m.rd(0x4000), 0x21);
    m.wr(0x0000, 0x0A);
    m.wr(0x6000, 0x01); // mode 1: upper bits move to the low area and the RAM bank
    EXPECT_EQ(m.rd(0x0000), 0x20) << "bank 0x20 shows at 0x0000";
    EXPECT_EQ(m.ctx->ram_bank, 1);
    m.wr(0x4000, 0x02);
    EXPECT_EQ(m.ctx->ram_bank, 2);
    EXPECT_EQ(m.ctx->rom_bank, 0x21) << "a mode-1 write leaves the bank at 0x4000";
    // Back in mode 0 the upper value 2, written during mode 1, takes effect on the ROM side: 2 <<
    // 5 plus 1 is 0x41. The RAM bank and the low area both fall back to 0.
    m.wr(0x6000, 0x00);
    EXPECT_EQ(m.ctx->ram_bank, 0);
    EXPECT_EQ(m.ctx->rom_bank, 0x41);
    EXPECT_EQ(m.rd(0x0000), 0x00);
}

TEST(BankControllers, Mbc1RamEnableAndBanks)
{
    Machine m(cart(0x03, 0x03));
    m.wr(0xA000, 0x55);
    EXPECT_EQ(m.rd(0xA000), 0xFF) << "disabled RAM reads 0xFF and swallows writes";
    EXPECT_EQ(m.ctx->eram_dirty, 0);
    m.wr(0x0000, 0x1A); // low nibble 0xA enables
    m.wr(0xA000, 0x55);
    EXPECT_EQ(m.rd(0xA000), 0x55);
    EXPECT_EQ(m.ctx->eram_dirty, 1);
    m.wr(0x0000, 0x00);
    EXPECT_EQ(m.rd(0xA000), 0xFF);
}

TEST(BankControllers, Mbc2NibbleRamRepeats)
{
    Machine m(cart(0x06, 0x00, 16));
    // MBC2 carries its own 512 half-bytes, so the RAM exists although the header's RAM code is 0.
    EXPECT_EQ(m.ctx->eram_size, 512u);
    m.wr(0x0000, 0x0A);
    m.wr(0xA000, 0xAB);
    // 0xA200 is 512 past 0xA000 and wraps to the same cell. Only the low nibble 0xB of 0xAB was
    // kept, and the upper four bits read as ones.
    EXPECT_EQ(m.rd(0xA200), 0xFB);
    // MBC2 has one register range, and address bit 8 decides its meaning: clear for RAM enable,
    // set for the ROM bank. Bank 0 is again taken as 1.
    m.wr(0x0100, 0x05); // address bit 8 set: ROM bank
    EXPECT_EQ(m.ctx->rom_bank, 5);
    m.wr(0x0100, 0x00);
    EXPECT_EQ(m.ctx->rom_bank, 1);
}

TEST(BankControllers, Mbc3ClockLatchAndHalt)
{
    Machine m(cart(0x10, 0x03));
    m.wr(0x0000, 0x0A);
    // Sets the running clock directly. The latched copy that the bus shows stays 0 until a 0 and
    // then a 1 are written to 0x6000.
    m.ctx->rtc.s = 12;
    m.wr(0x4000, 0x08);
    EXPECT_EQ(m.rd(0xA000), 0) << "reads show the latched copy";
    m.wr(0x6000, 0x01);
    EXPECT_EQ(m.rd(0xA000), 0) << "a 1 without the preceding 0 does not latch";
    m.wr(0x6000, 0x00);
    m.wr(0x6000, 0x01);
    EXPECT_EQ(m.rd(0xA000), 12);
    // Selecting 0x08 to 0x0C puts a clock register in the RAM window. Writes go to the running
    // clock, not the latched copy, so these checks look at the fields and need no latch. Bit 6 of
    // register 0x0C is the halt bit.
    m.wr(0x4000, 0x0C);
    m.wr(0xA000, 0x40);
    EXPECT_EQ(m.ctx->rtc.active, 0) << "the halt bit stops the clock";
    m.wr(0x4000, 0x0B);
    m.wr(0xA000, 0x33);
    EXPECT_EQ(m.ctx->rtc.dl, 0x33);
    m.wr(0x4000, 0x08);
    m.wr(0xA000, 75);
    EXPECT_EQ(m.ctx->rtc.s, 15) << "seconds are stored modulo 60";
    // A value in the RAM range takes the window back from the clock registers.
    m.wr(0x4000, 0x02);
    EXPECT_EQ(m.ctx->rtc_mode, 0);
    EXPECT_EQ(m.ctx->ram_bank, 2);
    m.wr(0x2000, 0x00);
    EXPECT_EQ(m.ctx->rom_bank, 1) << "MBC3 maps bank 0 to 1";
}

TEST(BankControllers, Mbc5NineBitBankAndBankZero)
{
    Machine m(cart(0x1B, 0x03, 512));
    m.wr(0x2000, 0x00);
    EXPECT_EQ(m.rd(0x4000), 0x00) << "MBC5 accepts bank 0";
    // The bank number is split: 0x2000 takes the low eight bits and 0x3000 the ninth, so 0x34 and
    // 1 make 0x134. The byte read at 0x4001 keeps only the low eight bits of 0x135.
    m.wr(0x2000, 0x34);
    m.wr(0x3000, 0x01);
    EXPECT_EQ(m.ctx->rom_bank, 0x134);
    EXPECT_EQ(m.rd(0x4001), (u8)(0x134 + 1));
    // Only the low four bits select the RAM bank, so 0x13 means bank 3.
    m.wr(0x4000, 0x13);
    EXPECT_EQ(m.ctx->ram_bank, 0x03);
}

TEST(BankControllers, BankBeyondImageReadsOpenBus)
{
    Machine m(cart(0x19, 0x00, 4));
    // With four banks, wrapping would turn bank 9 into bank 1 and the read would give 0x01.
    m.wr(0x2000, 0x09);
    EXPECT_EQ(m.rd(0x4000), 0xFF) << "no wrapping to the image size";
}

TEST(BankControllers, UnknownTypeGetsSimpleBankRegister)
{
    // An unrecognised type still gets ROM banking through 0x2000, but its RAM can never be
    // enabled, even though the header declares some.
    Machine m(cart(0x20, 0x02, 16));
    m.wr(0x2000, 0x03);
    EXPECT_EQ(m.ctx->rom_bank, 3);
    m.wr(0x0000, 0x0A);
    EXPECT_EQ(m.ctx->ram_enabled, 0);
    EXPECT_EQ(m.rd(0xA000), 0xFF);
}

// Every way the controller can map (or not map) the cartridge-RAM window, set up by bus writes
// just before the access: the write lands in the one byte that the mapping names (or nowhere),
// and the read shows what the mapping shows. The bytes of the RAM hold a pattern of their
// offsets, so a write to any other byte would show.
struct CartRamCase {
    const char* name;
    u8 type, ram_code;
    // Address and value of each write, applied in order; later ones may undo earlier ones.
    std::vector<std::pair<u16, u8>> setup;
    u16 address;
    int written_at; // the RAM offset that the write of 0x5A changes (-1: none)
    u8 stored;      // the value stored there
    u8 read;        // what the read after the write returns
    bool under_dma = false; // both accesses while an OAM DMA locks the bus
};

TEST(Bus, CartridgeRamAccessGoesWhereTheControllerMapsIt)
{
    // A banked offset is bank * 0x2000 plus the distance into the window: bank 3 at 0xBFFF gives
    // 0x6000 + 0x1FFF = 0x7FFF. MBC2 keeps only nine address bits, so 0xA345 becomes 0x0145, and
    // 0x5A is stored as 0x0A and read as 0xFA.
    const CartRamCase cases[] = {
        {"MBC5 bank 0", 0x1B, 0x03, {{0x0000, 0x0A}}, 0xA123, 0x0123, 0x5A, 0x5A},
        {"MBC5 bank 3, last byte", 0x1B, 0x03, {{0x0000, 0x0A}, {0x4000, 0x03}}, 0xBFFF, 0x7FFF, 0x5A, 0x5A},
        {"MBC5 bank switched twice", 0x1B, 0x03, {{0x0000, 0x0A}, {0x4000, 0x02}, {0x4000, 0x01}}, 0xA000, 0x2000,
         0x5A, 0x5A},
        {"MBC5 enabled, then disabled", 0x1B, 0x03, {{0x0000, 0x0A}, {0x0000, 0x00}}, 0xA010, -1, 0, 0xFF},
        {"MBC5 bank beyond an 8 KiB RAM", 0x1B, 0x02, {{0x0000, 0x0A}, {0x4000, 0x01}}, 0xA010, -1, 0, 0xFF},
        {"MBC3 clock seconds mapped", 0x10, 0x03, {{0x0000, 0x0A}, {0x4000, 0x08}}, 0xA010, -1, 0, 0x00},
        {"MBC3 clock, then RAM bank 1", 0x10, 0x03, {{0x0000, 0x0A}, {0x4000, 0x08}, {0x4000, 0x01}}, 0xA010,
         0x2010, 0x5A, 0x5A},
        {"MBC1 RAM banking mode, bank 2", 0x03, 0x03, {{0x0000, 0x0A}, {0x6000, 0x01}, {0x4000, 0x02}}, 0xA001,
         0x4001, 0x5A, 0x5A},
        {"MBC1 ROM banking mode keeps bank 0", 0x03, 0x03, {{0x0000, 0x0A}, {0x4000, 0x02}}, 0xA001, 0x0001, 0x5A,
         0x5A},
        {"MBC2 nibbles repeat", 0x06, 0x00, {{0x0000, 0x0A}}, 0xA345, 0x0145, 0x0A, 0xFA},
        {"camera RAM needs no enable", 0xFC, 0x04, {{0x4000, 0x01}}, 0xA020, 0x2020, 0x5A, 0x5A},
        {"camera registers", 0xFC, 0x04, {{0x0000, 0x0A}, {0x4000, 0x10}}, 0xA020, -1, 0, 0x00},
        {"MBC5 under OAM DMA", 0x1B, 0x03, {{0x0000, 0x0A}, {0x4000, 0x01}}, 0xA010, -1, 0, 0xFF, true},
    };
    for (const CartRamCase& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m(cart(c.type, c.ram_code, 16));
        ASSERT_NE(m.ctx->eram, nullptr);
        const u64 size = m.ctx->eram_size;
        // Filled behind the bus, so the dirty mark stays clear and the check at the end sees only
        // the write under test.
        for (u64 i = 0; i < size; i++)
            m.ctx->eram[i] = (u8)(i * 7 + 3);
        for (const auto& [address, value] : c.setup)
            m.wr(address, value);
        if (c.under_dma) {
            // Starts a DMA from 0xC000. The bus locks only after a short start delay, which the 8
            // cycles cover. This comes after the setup, since a locked bus would drop the
            // controller writes.
            m.wr(0xFF46, 0xC0);
            gb_tick(m.ctx, 8);
            ASSERT_EQ(m.ctx->dma.active, 1);
        }
        m.wr(c.address, 0x5A);
        EXPECT_EQ(m.rd(c.address), c.read);
        for (u64 i = 0; i < size; i++) {
            const u8 expect = (int)i == c.written_at ? c.stored : (u8)(i * 7 + 3);
            ASSERT_EQ(m.ctx->eram[i], expect) << "offset " << i;
        }
        // The mark must follow the byte actually stored: a write that lands nowhere must not make
        // the RAM look changed.
        EXPECT_EQ(m.ctx->eram_dirty, c.written_at >= 0 ? 1 : 0);
    }
}

// The translated routines read and write cartridge RAM, work RAM and HRAM in place through the
// cached mapping of the cartridge RAM window. At each edge of that mapping (a controller write,
// the clock registers, a state load, a reset, OAM DMA, a tap, a cheat, the extended view) two
// machines set up alike must agree: one accessed the generated code's way, the other through
// the bus. Every address of the three areas' ends and middles is written, then read, with the
// RAM blocks, the dirty mark, the taps' calls and the look-again note compared after each.
struct Taps {
    std::vector<std::pair<u16, int>> seen; // address, value (-1 for a read)
};
// The hooks are plain functions with no argument for user data, so this pointer tells them which
// machine's list to fill. It must be set before each access while a tap is installed.
Taps* s_taps = nullptr;
void note_read(GBContext*, u16 address) { s_taps->seen.push_back({address, -1}); }
void note_write(GBContext*, u16 address, u8 value) { s_taps->seen.push_back({address, value}); }
// Inverts reads from the cartridge RAM window only, so a path that skips the override there
// returns the plain byte and disagrees.
u8 flip_read(GBContext*, u16 address, u8 value) { return address >= 0xA000 && address < 0xC000 ? (u8)~value : value; }
// Bit 8 keeps these entries apart from ordinary writes (0 to 0xFF) and reads (-1) in the same
// list.
void note_view_write(GBContext*, u16 address, u8 value) { s_taps->seen.push_back({address, 0x100 | value}); }

struct EdgeCase {
    const char* name;
    u8 type, ram_code;
    void (*setup)(GBContext* ctx); // through the bus, on both machines
};

// Also used with values that are no RAM bank: on some controllers the same register selects the
// clock (0x08 and up) or the camera's registers (0x10).
void enable_bank(GBContext* ctx, u8 bank)
{
    gb_write8(ctx, 0x0000, 0x0A);
    gb_write8(ctx, 0x4000, bank);
}

// A state saved with `bank` mapped, then another mapping, then the state loaded back.
void load_over(GBContext* ctx, void (*after_save)(GBContext*))
{
    // The serializer allocates the blob and the caller frees it. Loading must also renew the
    // cached window mapping, which at that point still describes what after_save set up.
    u8* blob = nullptr;
    size_t size = 0;
    ASSERT_TRUE(gb_snapshot_serialize(ctx, &blob, &size));
    after_save(ctx);
    ASSERT_TRUE(gb_snapshot_deserialize(ctx, blob, size));
    free(blob);
}

TEST(Bus, GeneratedCodeAccessesAgreeWithTheBusAtEveryMappingEdge)
{
    const EdgeCase cases[] = {
        {"RAM never enabled", 0x1B, 0x03, [](GBContext*) {}},
        {"MBC5 bank 0", 0x1B, 0x03, [](GBContext* c) { enable_bank(c, 0); }},
        {"MBC5 bank switched to 3", 0x1B, 0x03, [](GBContext* c) { enable_bank(c, 1); gb_write8(c, 0x4000, 3); }},
        {"enabled, then disabled", 0x1B, 0x03, [](GBContext* c) { enable_bank(c, 2); gb_write8(c, 0x0000, 0); }},
        {"bank beyond an 8 KiB RAM", 0x1B, 0x02, [](GBContext* c) { enable_bank(c, 1); }},
        {"2 KiB RAM, less than a bank", 0x1B, 0x01, [](GBContext* c) { enable_bank(c, 0); }},
        {"MBC3 clock registers", 0x10, 0x03, [](GBContext* c) { enable_bank(c, 1); gb_write8(c, 0x4000, 0x08); }},
        {"MBC3 clock, then RAM bank 2", 0x10, 0x03,
         [](GBContext* c) { enable_bank(c, 0x0A); gb_write8(c, 0x4000, 0x02); }},
        {"MBC1 RAM banking mode, then ROM mode", 0x03, 0x03,
         [](GBContext* c) {
             // The 2 is a RAM bank while mode 1 lasts. Returning to mode 0 maps RAM bank 0 again
             // and turns the 2 into upper ROM bits, so the cached window has to move without any
             // write to 0x4000.
             gb_write8(c, 0x6000, 1);
             enable_bank(c, 2);
             gb_write8(c, 0x6000, 0);
         }},
        {"MBC2 nibbles", 0x06, 0x00, [](GBContext* c) { gb_write8(c, 0x0000, 0x0A); }},
        {"MBC2 enabled from 0x2000 (bit 8 clear)", 0x06, 0x00, [](GBContext* c) { gb_write8(c, 0x2000, 0x0A); }},
        {"camera registers", 0xFC, 0x04, [](GBContext* c) { enable_bank(c, 0x10); }},
        {"camera RAM bank 1", 0xFC, 0x04, [](GBContext* c) { enable_bank(c, 1); }},
        {"state with bank 1 loaded over RAM disabled", 0x1B, 0x03,
         [](GBContext* c) {
             enable_bank(c, 1);
             load_over(c, [](GBContext* d) { gb_write8(d, 0x0000, 0); });
         }},
        {"state with RAM disabled loaded over bank 2", 0x1B, 0x03,
         [](GBContext* c) { load_over(c, [](GBContext* d) { enable_bank(d, 2); }); }},
        {"state with the clock mapped loaded over a RAM bank", 0x10, 0x03,
         [](GBContext* c) {
             enable_bank(c, 0x09);
             load_over(c, [](GBContext* d) { gb_write8(d, 0x4000, 1); });
         }},
        {"reset after bank 3", 0x1B, 0x03,
         [](GBContext* c) {
             enable_bank(c, 3);
             gb_context_reset(c, true);
         }},
        {"OAM DMA from work RAM", 0x1B, 0x03,
         [](GBContext* c) {
             enable_bank(c, 1);
             gb_write8(c, 0xFF46, 0xC0);
             gb_tick(c, 8);
         }},
        {"a cheat's byte in bank 0", 0x1B, 0x03,
         [](GBContext* c) {
             enable_bank(c, 0);
             // The cheat list is global. One entry is set up, applied to this context by a single
             // tick, and then the count returns to 0 so that later cases run without it.
             g_cheat_count = 1;
             g_cheats[0] = GBCheat{};
             g_cheats[0].enabled = 1;
             g_cheats[0].op_count = 1;
             g_cheats[0].ops[0] = GBCheatOp{GB_CHEAT_RAM_WRITE, 0x77, 0, 0xA010, -1};
             gb_cheats_tick(c);
             g_cheat_count = 0;
         }},
        {"read and write taps", 0x1B, 0x03,
         [](GBContext* c) {
             enable_bank(c, 1);
             gb_custom_read_tap = note_read;
             gb_custom_write_tap = note_write;
         }},
        {"MBC1 RAM banking mode with the upper ROM bits set", 0x03, 0x03,
         [](GBContext* c) {
             gb_write8(c, 0x6000, 1);
             enable_bank(c, 1);
         }},
        {"boot ROM over bank 0", 0x1B, 0x03,
         [](GBContext* c) {
             // Longer than one page, so both 0x0000 and 0x0150 from the ROM list fall within its
             // length. The fields are set directly, which maps it without a reset. It comes from
             // malloc because the context takes ownership.
             const size_t size = 0x900; // the machine frees it
             u8* boot = (u8*)malloc(size);
             for (size_t i = 0; i < size; i++)
                 boot[i] = (u8)(0xE1 ^ i);
             c->boot_rom = boot;
             c->boot_rom_size = size;
             c->boot_rom_mapped = 1;
             enable_bank(c, 1);
         }},
        {"read override", 0x1B, 0x03,
         [](GBContext* c) {
             enable_bank(c, 1);
             gb_custom_read_override = flip_read;
         }},
        {"extended view on work RAM", 0x1B, 0x03,
         [](GBContext* c) {
             enable_bank(c, 1);
             g_gbws_active = 1;
             g_gbws_hooks.wram_write_tap = note_view_write;
         }},
    };
    // 0xA7FF and 0xA800 lie on either side of the end of a 2 KiB RAM, and 0xCFFF and 0xD000 on
    // either side of the work RAM bank edge. The last four lie outside the three areas, where the
    // fast path must still match the bus.
    const u16 addresses[] = {0xA000, 0xA010, 0xA7FF, 0xA800, 0xBFFF, 0xC000, 0xCFFF, 0xD000,
                             0xDFFF, 0xFF80, 0xFFC3, 0xFFFE, 0xFF44, 0xFFFF, 0x9FFF, 0xE010};
    // ROM last, after the stack: each write there is a controller write that maps other banks (or
    // past the cartridge's end) for the reads after it, and MBC1's mode 1 moves bank 0.
    const u16 rom_addresses[] = {0x0000, 0x3FFF, 0x4000, 0x7FFF, 0x5FFF, 0x0150, 0x6000, 0x2000, 0x4A5A, 0x1FFF};
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Machine bus(cart(c.type, c.ram_code, 16)), generated(cart(c.type, c.ram_code, 16));
        Taps bus_taps, generated_taps;
        for (Machine* m : {&bus, &generated}) {
            for (u64 i = 0; i < m->ctx->eram_size; i++)
                m->ctx->eram[i] = (u8)(i * 7 + 3);
            s_taps = m == &bus ? &bus_taps : &generated_taps;
            c.setup(m->ctx);
            // Setup may already have marked the RAM dirty or asked for another look. Both start
            // from 0, so that the comparisons show what the accesses themselves set.
            m->ctx->eram_dirty = 0;
            m->ctx->tick_look_again = 0;
        }
        bus_taps.seen.clear(); // the taps came in on the first machine's setup
        generated_taps.seen.clear();
        // Reads, writes and reads again on each machine in the same order, because the tap lists
        // are compared entry by entry. s_taps is switched before each machine's turn.
        auto write_and_read = [&](u16 a, u8 v) {
            SCOPED_TRACE(a);
            s_taps = &bus_taps;
            u8 before_bus = gb_read8(bus.ctx, a);
            gb_write8(bus.ctx, a, v);
            u8 after_bus = gb_read8(bus.ctx, a);
            s_taps = &generated_taps;
            u8 before_generated = gb_read8_fast(generated.ctx, a);
            gb_write8_fast(generated.ctx, a, v);
            u8 after_generated = gb_read8_fast(generated.ctx, a);
            EXPECT_EQ(before_generated, before_bus);
            EXPECT_EQ(after_generated, after_bus);
            // An assertion, because the comparison below uses the bus machine's size for both
            // blocks. Whole blocks are compared, so a byte written to the wrong place shows even
            // when the value read back agrees.
            ASSERT_EQ(generated.ctx->eram_size, bus.ctx->eram_size);
            EXPECT_EQ(memcmp(generated.ctx->eram, bus.ctx->eram, bus.ctx->eram_size), 0);
            EXPECT_EQ(memcmp(generated.ctx->wram, bus.ctx->wram, GB_WRAM_SIZE), 0);
            EXPECT_EQ(memcmp(generated.ctx->hram, bus.ctx->hram, GB_HRAM_SIZE), 0);
            EXPECT_EQ(generated.ctx->eram_dirty, bus.ctx->eram_dirty);
            EXPECT_EQ(generated.ctx->tick_look_again, bus.ctx->tick_look_again);
            EXPECT_EQ(generated_taps.seen, bus_taps.seen);
        };
        for (size_t k = 0; k < std::size(addresses); k++)
            write_and_read(addresses[k], (u8)(0x31 + 13 * k));
        // The stack's two bytes go the same way, in cartridge RAM and across the edges of its
        // areas (the pair's second byte in the next one).
        for (u16 sp : {0xA801, 0xA002, 0xA001, 0xC000, 0xC001, 0xD001, 0xFF82, 0xFF81}) {
            // A push stores the high byte at sp - 1 and the low byte at sp - 2. From 0xC001 they
            // go to 0xC000 and 0xBFFF, one in work RAM and one in cartridge RAM; from 0xA001 the
            // second falls into video RAM.
            SCOPED_TRACE(sp);
            bus.ctx->sp = generated.ctx->sp = sp;
            s_taps = &bus_taps;
            gb_push16(bus.ctx, (u16)(0x1234 + sp));
            const u16 bus_popped = gb_pop16(bus.ctx);
            s_taps = &generated_taps;
            gbt_push16(generated.ctx, (u16)(0x1234 + sp));
            EXPECT_EQ(gbt_pop16(generated.ctx), bus_popped);
            EXPECT_EQ(generated.ctx->sp, bus.ctx->sp);
            EXPECT_EQ(memcmp(generated.ctx->eram, bus.ctx->eram, bus.ctx->eram_size), 0);
            EXPECT_EQ(memcmp(generated.ctx->wram, bus.ctx->wram, GB_WRAM_SIZE), 0);
            EXPECT_EQ(memcmp(generated.ctx->hram, bus.ctx->hram, GB_HRAM_SIZE), 0);
            EXPECT_EQ(generated.ctx->eram_dirty, bus.ctx->eram_dirty);
        }
        bus_taps.seen.clear(); // the stack's accesses were noted on one side only
        generated_taps.seen.clear();
        // The written values act on the controller: the write to 0x2000 carries 0x8A, which for
        // MBC5 is far past the 16 banks, and the one to 0x6000 carries 0x77, whose low bit puts
        // MBC1 into mode 1.
        for (size_t k = 0; k < std::size(rom_addresses); k++)
            write_and_read(rom_addresses[k], (u8)(0x05 + 0x13 * k));
        // The hooks are global and outlast the machines. Left installed, they would act on the
        // next case, and the recording ones would write through a null s_taps once it is cleared.
        gb_custom_read_tap = nullptr;
        gb_custom_write_tap = nullptr;
        gb_custom_read_override = nullptr;
        g_gbws_active = 0;
        g_gbws_hooks.wram_write_tap = nullptr;
        s_taps = nullptr;
    }
}

TEST(Bus, OamDmaLocksAllButHighMemory)
{
    Machine m(cart(0x00));
    m.wr(0xC000, 0x11);
    m.wr(0xFF80, 0x22);
    m.wr(0xFF46, 0xC1);
    EXPECT_EQ(m.rd(0xC000), 0x11) << "the start delay does not lock";
    gb_tick(m.ctx, 8);
    EXPECT_EQ(m.ctx->dma.active, 1);
    EXPECT_EQ(m.rd(0xC000), 0xFF);
    m.wr(0xC000, 0x33);
    // Taken straight from the array, since a bus read would give 0xFF during the lock. Writing its
    // complement guarantees that a write which got through would change the byte.
    const u8 vram_before = m.ctx->vram[0x0010];
    m.wr(0x8010, (u8)~vram_before);
    m.wr(0x2000, 0x02);
    // High RAM and the interrupt enable register at 0xFFFF stay reachable during the lock, for
    // reads and writes alike.
    EXPECT_EQ(m.rd(0xFF80), 0x22);
    m.wr(0xFFFF, 0x1F);
    EXPECT_EQ(m.rd(0xFFFF), 0x1F);
    // The transfer copies 160 bytes at 4 cycles each, 640 in all, so it is over after this tick.
    gb_tick(m.ctx, 640);
    EXPECT_EQ(m.ctx->dma.active, 0);
    EXPECT_EQ(m.rd(0xC000), 0x11) << "the write during the lock was lost";
    EXPECT_EQ(m.ctx->vram[0x0010], vram_before) << "so was the VRAM write";
    EXPECT_EQ(m.rd(0x4000), 0x01) << "and the bank switch";
}

TEST(Bus, LcdModeBlocksVramAndOam)
{
    Machine m(cart(0x00));
    // Forces mode 3 by hand. With LCDC bit 7 clear the LCD is off and does not step through its
    // modes, and the copy in the PPU is set to match the register.
    m.ctx->io[IO_STAT] = (m.ctx->io[IO_STAT] & ~3) | 3;
    m.ctx->ppu->lcdc &= 0x7F; // keep the catch-up from changing the mode
    m.ctx->ppu->stat = m.ctx->io[IO_STAT];
    m.wr(0x8000, 0x12);
    EXPECT_EQ(m.rd(0x8000), 0xFF);
    m.ctx->io[IO_STAT] = (m.ctx->io[IO_STAT] & ~3) | 2;
    EXPECT_EQ(m.rd(0x8000), 0x00) << "mode 2 leaves VRAM open; the mode-3 write was lost";
    EXPECT_EQ(m.rd(0xFE00), 0xFF) << "mode 2 blocks OAM";
}

TEST(Bus, CgbRegistersReadBack)
{
    TestCart c = cart(0x19, 0x00, 8);
    c.cgb = true;
    Machine m(c);
    m.wr(0xFF70, 0x00);
    // Bank 0 counts as 1 and reads back that way; the five unused upper bits read as ones, giving
    // 0xF8 | 1.
    EXPECT_EQ(m.rd(0xFF70), 0xF9);
    EXPECT_EQ(m.ctx->wram_bank, 1);
    m.wr(0xFF70, 0x03);
    m.wr(0xD000, 0x77);
    // Each bank is 4 KiB, so bank 3 begins at 0x3000 in the array. In the same way VRAM bank 1
    // below begins at 0x2000.
    EXPECT_EQ(m.ctx->wram[0x3000], 0x77);
    m.wr(0xFF4F, 0x01);
    EXPECT_EQ(m.rd(0xFF4F), 0xFF);
    m.wr(0x8000, 0x44);
    EXPECT_EQ(m.ctx->vram[0x2000], 0x44);
    // Bits 1 to 6 are unused and read as ones. Bit 7 is 0 at normal speed, and bit 0 shows whether
    // a speed switch has been requested, which the write below does.
    EXPECT_EQ(m.rd(0xFF4D), 0x7E);
    m.wr(0xFF4D, 0x01);
    EXPECT_EQ(m.rd(0xFF4D), 0x7F);
    EXPECT_EQ(m.rd(0xFF56), 0x3E);
}

TEST(Bus, DmgHidesCgbRegisters)
{
    Machine m(cart(0x00));
    for (u16 a : {0xFF4D, 0xFF4F, 0xFF51, 0xFF55, 0xFF56, 0xFF68, 0xFF70, 0xFF76})
        EXPECT_EQ(m.rd(a), 0xFF) << std::hex << a;
    // The write has to be ignored as well as unreadable, otherwise the bank would become 3.
    m.wr(0xFF70, 0x03);
    EXPECT_EQ(m.ctx->wram_bank, 1);
}

TEST(Bus, SerialControlReadBackAndFastClock)
{
    Machine dmg(cart(0x00));
    dmg.wr(0xFF02, 0x83);
    EXPECT_EQ(dmg.rd(0xFF02), 0xFF) << "bit 1 reads set on non-CGB hardware";
    EXPECT_EQ(dmg.ctx->serial_transfer.fast_clock, 0);
    // Eight bits at 512 cycles each make 4096. The fast clock needs 16 per bit, hence 128 on the
    // CGB, where bit 1 of the control register selects it.
    EXPECT_EQ(dmg.ctx->serial_transfer.cycles_remaining, 4096u);
    TestCart c = cart(0x00);
    c.cgb = true;
    Machine cgb(c);
    cgb.wr(0xFF02, 0x83);
    EXPECT_EQ(cgb.ctx->serial_transfer.fast_clock, 1);
    EXPECT_EQ(cgb.ctx->serial_transfer.cycles_remaining, 128u);
    cgb.wr(0xFF02, 0x80);
    EXPECT_EQ(cgb.ctx->serial_transfer.active, 0);
    EXPECT_EQ(cgb.ctx->serial_transfer.slave_armed, 1) << "external clock offers the byte to a peer";
}

TEST(Bus, DivWriteCanClockTheTimer)
{
    Machine m(cart(0x00));
    // Enables the timer with the input that watches bit 3 of the divider. In 0x0008 that bit is
    // set, so clearing the divider makes it fall, which counts as one tick: 0x10 becomes 0x11.
    m.wr(0xFF07, 0x05);
    m.ctx->div_counter = 0x0008;
    m.wr(0xFF05, 0x10);
    m.wr(0xFF04, 0x00);
    EXPECT_EQ(m.rd(0xFF05), 0x11);
    EXPECT_EQ(m.ctx->div_counter, 0);
    m.ctx->div_counter = 0x0008;
    // The same falling edge now overflows the counter, so it takes the reload value 0x42 and
    // raises the timer request, bit 2 of 0xFF0F.
    m.wr(0xFF05, 0xFF);
    m.wr(0xFF06, 0x42);
    m.wr(0xFF0F, 0x00);
    m.wr(0xFF04, 0x00);
    EXPECT_EQ(m.rd(0xFF05), 0x42) << "overflow on this path reloads at once";
    EXPECT_EQ(m.rd(0xFF0F) & 0x04, 0x04);
}

TEST(Bus, BootRomUnmapIsOneWay)
{
    Machine m(cart(0x00));
    std::vector<u8> boot(256, 0xEE);
    ASSERT_TRUE(gb_context_load_boot_rom(m.ctx, boot.data(), boot.size()));
    // Loading only hands over the image; the reset puts it in place over the start of the
    // cartridge.
    gb_context_reset(m.ctx, false);
    EXPECT_EQ(m.rd(0x0000), 0xEE);
    EXPECT_EQ(m.rd(0x0100), 0x00) << "0x0100-0x01FF always reads the cartridge";
    // Bit 0 is clear, so this write must leave the boot ROM mapped.
    m.wr(0xFF50, 0x02);
    EXPECT_EQ(m.rd(0x0000), 0xEE);
    m.wr(0xFF50, 0x01);
    EXPECT_EQ(m.rd(0x0000), 0x00);
}

TEST(Bus, EchoAndUnusableAreas)
{
    Machine m(cart(0x00));
    // 0xE123 mirrors the work RAM 0x2000 lower, at 0xC123.
    m.wr(0xE123, 0x5A);
    EXPECT_EQ(m.rd(0xC123), 0x5A);
    EXPECT_EQ(m.rd(0xE123), 0x5A);
    m.wr(0xFEA0, 0x12);
    EXPECT_EQ(m.rd(0xFEA0), 0xFF);
}

TEST(Bus, JoypadCombinesSelectedGroups)
{
    Machine m(cart(0x00));
    // The first byte holds the directions and the second the buttons; a cleared bit means held.
    u8 pads[2] = {0xFE, 0xFD}; // right held, B held
    m.ctx->joypad = pads;
    // A group is selected by a 0 in its bit: 0x20 leaves bit 4 clear and so picks the directions.
    // The read joins the unused top bits 0xC0, the select bits 0x20 and the group's low nibble 0xE
    // into 0xEE.
    m.wr(0xFF00, 0x20); // directions selected
    EXPECT_EQ(m.rd(0xFF00), 0xEE);
    m.wr(0xFF00, 0x10); // buttons selected
    EXPECT_EQ(m.rd(0xFF00), 0xDD);
    // With both groups selected a line is low if either group pulls it low: 0xE & 0xD is 0xC. With
    // neither selected, as below, the low nibble reads 0xF whatever is held.
    m.wr(0xFF00, 0x00);
    EXPECT_EQ(m.rd(0xFF00), 0xCC);
    m.wr(0xFF00, 0x30);
    EXPECT_EQ(m.rd(0xFF00), 0xFF);
}

} // namespace
