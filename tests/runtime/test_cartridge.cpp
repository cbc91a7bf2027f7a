// Cartridge loading, the post-boot state, battery RAM and the clock record.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "runtime/gb_bus.h"
#include "tests/runtime/machine_fixture.h"
#include "tests/support/cart_header.h"

namespace {

// A save folder in memory, keyed by name and kind.
struct SaveStore {
    // Both maps hold raw bytes under the identifier the runtime passes in, and the length of a
    // stored string serves as its save size.
    std::map<std::string, std::string> ram, rtc;
    // Every RAM request is logged in call order, including loads that find nothing, so tests can
    // count attempts and check which name came first.
    std::vector<std::string> ram_loads, ram_saves;
};
// The callbacks are plain functions and reach the store through this pointer. It is set only while
// a Cartridge test runs, so each context must be destroyed before the test body ends.
SaveStore* g_store = nullptr;

bool load_ram(GBContext*, const char* id, void* buf, u64 size)
{
    g_store->ram_loads.push_back(id);
    auto it = g_store->ram.find(id);
    // A save of another size counts as absent: buf stays untouched and the caller sees the same
    // false as for an unknown name.
    if (it == g_store->ram.end() || it->second.size() != size)
        return false;
    memcpy(buf, it->second.data(), size);
    return true;
}
bool save_ram(GBContext*, const char* id, const void* buf, u64 size)
{
    g_store->ram_saves.push_back(id);
    // The explicit length keeps zero bytes, which a plain C string conversion would cut off.
    g_store->ram[id] = std::string((const char*)buf, size);
    return true;
}
bool load_rtc(GBContext*, const char* id, void* buf, u64 size)
{
    auto it = g_store->rtc.find(id);
    if (it == g_store->rtc.end() || it->second.size() != size)
        return false;
    memcpy(buf, it->second.data(), size);
    return true;
}
bool save_rtc(GBContext*, const char* id, const void* buf, u64 size)
{
    g_store->rtc[id] = std::string((const char*)buf, size);
    return true;
}

// The initialisers are positional, so the load and save functions must stay in this order after
// the four unused slots.
const GBPlatformCallbacks kCallbacks = {nullptr, nullptr, nullptr, nullptr, load_ram, save_ram, load_rtc, save_rtc};

class Cartridge : public ::testing::Test {
protected:
    SaveStore store;
    void SetUp() override { g_store = &store; }
    void TearDown() override { g_store = nullptr; }

    // A context with the callbacks installed before the cartridge arrives, as the host does.
    GBContext* machine_with_callbacks(const TestCart& cart, const char* save_id)
    {
        GBConfig config = test_config(cart.cgb);
        GBContext* ctx = gb_context_create(&config);
        // Callbacks and save identifier both go in before the load, because the load itself looks
        // for the save under that identifier.
        gb_set_platform_callbacks(ctx, &kCallbacks);
        gb_context_set_save_id(ctx, save_id);
        ctx->hardware_kind = cart.cgb ? 3 : 1;
        std::vector<u8> rom = make_cart_image(cart);
        gb_context_load_rom(ctx, rom.data(), rom.size());
        return ctx;
    }
};

TEST_F(Cartridge, RamSizeAndBatteryByHeader)
{
    // The type decides whether a save is looked for, the code how much RAM there is. Types 0x05
    // and 0x06 get 512 bytes whatever the code says, and a battery type with no RAM (0x1B with
    // code 0x00 or 0x07) makes no load attempt.
    struct Case {
        u8 type, code;
        u64 size;
        bool loads;
    } cases[] = {
        {0x1B, 0x03, 32768, true},  {0x19, 0x03, 32768, false}, {0x06, 0x00, 512, true},
        {0x05, 0x04, 512, false},   {0x03, 0x02, 8192, true},   {0x13, 0x04, 131072, true},
        {0x1B, 0x05, 65536, true},  {0x1B, 0x01, 2048, true},   {0x1B, 0x00, 0, false},
        {0x1B, 0x07, 0, false},
    };
    for (const Case& c : cases) {
        // Attempts of the previous row must not count for this one, since the check below only
        // asks whether the log is empty.
        store.ram_loads.clear();
        TestCart cart;
        cart.type = c.type;
        cart.ram_code = c.code;
        GBContext* ctx = machine_with_callbacks(cart, "TAMBRO");
        EXPECT_EQ(ctx->eram_size, c.size) << std::hex << int(c.type) << "/" << int(c.code);
        EXPECT_EQ(!store.ram_loads.empty(), c.loads) << std::hex << int(c.type) << "/" << int(c.code);
        ctx->callbacks.save_battery_ram = nullptr; // no save at destruction
        gb_context_destroy(ctx);
    }
}

TEST_F(Cartridge, BatteryRamLegacyTitleFallback)
{
    // The size has to equal the 8192 bytes that RAM code 0x02 gives, or load_ram would refuse the
    // entry. Nothing is stored under TAMBRO, so the first lookup misses and the title is tried
    // next.
    store.ram["TESTCART"] = std::string(8192, '\x5A');
    TestCart cart;
    cart.type = 0x03;
    cart.ram_code = 0x02;
    testing::internal::CaptureStdout();
    GBContext* ctx = machine_with_callbacks(cart, "TAMBRO");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ctx->eram[100], 0x5A);
    EXPECT_NE(out.find("[GBRT] Loaded battery RAM for 'TESTCART' via legacy title fallback\n"), std::string::npos) << out;
    // This stops the test on a wrong count, because the next check indexes the log.
    ASSERT_EQ(store.ram_loads.size(), 2u);
    EXPECT_EQ(store.ram_loads[0], "TAMBRO");
    gb_context_destroy(ctx); // saves under the save identifier first
    ASSERT_FALSE(store.ram_saves.empty());
    EXPECT_EQ(store.ram_saves[0], "TAMBRO");
    // The bytes found under the title are now stored under the save identifier, so a later load
    // would hit at the first attempt.
    EXPECT_EQ(store.ram["TAMBRO"][100], '\x5A');

    store.ram_loads.clear();
    ctx = machine_with_callbacks(cart, "");
    EXPECT_EQ(store.ram_loads.size(), 1u) << "an empty save identifier makes no second attempt";
    ctx->callbacks.save_battery_ram = nullptr;
    gb_context_destroy(ctx);
}

TEST_F(Cartridge, CallbacksInstalledAfterLoadStillFindTheSave)
{
    store.ram["TAMBRO"] = std::string(8192, '\x11');
    TestCart cart;
    cart.type = 0x03;
    cart.ram_code = 0x02;
    // This machine gets its cartridge before kCallbacks is installed, so the save can only come in
    // through gb_set_platform_callbacks below. The identifier must be set before that call.
    GBContext* ctx = make_machine(cart);
    gb_context_set_save_id(ctx, "TAMBRO");
    gb_set_platform_callbacks(ctx, &kCallbacks);
    EXPECT_EQ(ctx->eram[0], 0x11);
    // The stored bytes change to 0x22 so that a second load would show; eram staying at 0x11
    // proves that RAM in use is not overwritten.
    store.ram["TAMBRO"] = std::string(8192, '\x22');
    gb_set_platform_callbacks(ctx, &kCallbacks);
    EXPECT_EQ(ctx->eram[0], 0x11) << "a second installation loads nothing";
    ctx->callbacks.save_battery_ram = nullptr;
    gb_context_destroy(ctx);
}

TEST_F(Cartridge, ClockRecordRoundTripAdvancesByWallTime)
{
    TestCart cart;
    cart.type = 0x10;
    cart.ram_code = 0x03;
    GBContext* ctx = machine_with_callbacks(cart, "TAMBRO");
    ctx->rtc.h = 23;
    ctx->rtc.m = 59;
    ctx->rtc.s = 59;
    // An arbitrary marker: it must come back unchanged after the reload, while the time fields
    // move on.
    ctx->rtc.last_time = 1234;
    // One call writes both the battery RAM and the clock record, which is why the rtc map is
    // filled afterwards.
    ASSERT_TRUE(gb_context_save_ram(ctx));
    std::string rec = store.rtc["TAMBRO"];
    // The fixed offsets used below need the full 40 bytes; substr(35) would throw on a record
    // shorter than that.
    ASSERT_EQ(rec.size(), 40u);
    EXPECT_EQ(rec.substr(0, 4), "CTRG");
    EXPECT_EQ(rec[4], 1);
    EXPECT_EQ(rec.substr(35), std::string(5, '\0'));
    // Pretend the save was made one second ago.
    i64 saved = gbrt_wall_clock_now() - 1;
    // Bytes 8 to 15 hold the wall time with the low byte first: a time of 0x0102 puts 0x02 in byte
    // 8 and 0x01 in byte 9.
    for (int i = 0; i < 8; i++)
        rec[8 + i] = (char)(saved >> (8 * i));
    store.rtc["TAMBRO"] = rec;
    // The store now holds the edited record. A save at destruction would replace it with a fresh
    // time, and the second that should have passed would be lost.
    ctx->callbacks.save_battery_ram = nullptr;
    gb_context_destroy(ctx);

    // The two readings bracket the load, whose own reading of the clock lies somewhere between
    // them.
    const i64 before_load = gbrt_wall_clock_now();
    ctx = machine_with_callbacks(cart, "TAMBRO");
    const i64 after_load = gbrt_wall_clock_now();
    // Without a positive wall time there is no elapsed time to check, so only last_time is
    // compared.
    if (before_load > 0) {
        // One second past 23:59:59 is the next day's 0:00:00; a second that begins while the
        // machine loads adds one more.
        EXPECT_EQ(ctx->rtc.h, 0);
        EXPECT_EQ(ctx->rtc.m, 0);
        // With saved at 999 and before_load at 1000, the lower bound is 1000 - 999 - 1 = 0. If
        // after_load reads 1001, the upper bound is 1.
        EXPECT_GE(ctx->rtc.s, before_load - saved - 1);
        EXPECT_LE(ctx->rtc.s, after_load - saved - 1);
        EXPECT_EQ(ctx->rtc.dl, 1);
        // The latched day moves along with the live one, so a game reading the latch after a load
        // sees the advanced date.
        EXPECT_EQ(ctx->rtc.latched_dl, 1);
    }
    EXPECT_EQ(ctx->rtc.last_time, 1234u);
    ctx->callbacks.save_battery_ram = nullptr;
    gb_context_destroy(ctx);
}

TEST_F(Cartridge, ClockRecordRefusedOrHalted)
{
    TestCart cart;
    cart.type = 0x10;
    cart.ram_code = 0x03;
    struct Case {
        const char* what;
        void (*edit)(std::string&);
        // Zero also marks a refused record, whose 30 seconds must not reach the clock.
        u8 expect_s;
    } cases[] = {
        {"wrong magic", [](std::string& r) { r[0] = 'X'; }, 0},
        {"wrong version", [](std::string& r) { r[4] = 2; }, 0},
        {"halted clock keeps its time", [](std::string& r) { r[28] = 0x40; }, 30},
    };
    for (const Case& c : cases) {
        std::string rec(40, '\0');
        memcpy(&rec[0], "CTRG", 4);
        rec[4] = 1;
        rec[8] = 1; // saved at wall time 1: long ago
        rec[24] = 30;
        // Each edit changes one byte of an otherwise valid record, so the outcome can be put down
        // to that byte alone.
        c.edit(rec);
        store.rtc["TAMBRO"] = rec;
        GBContext* ctx = machine_with_callbacks(cart, "TAMBRO");
        EXPECT_EQ(ctx->rtc.s, c.expect_s) << c.what;
        if (c.expect_s) {
            EXPECT_EQ(ctx->rtc.dl, 0) << c.what;
        }
        ctx->callbacks.save_battery_ram = nullptr;
        gb_context_destroy(ctx);
    }
}

TEST(ClockAdvance, CarriesIntoDaysAndOverflow)
{
    GBContext* ctx = gb_context_create(nullptr);
    // The day counter has nine bits, dl plus bit 0 of dh. Day 512 wraps to 0 and sets bit 7 of dh,
    // giving 0x80.
    gb_rtc_advance_seconds(ctx, 512ull * 86400);
    EXPECT_EQ(ctx->rtc.dl, 0);
    EXPECT_EQ(ctx->rtc.dh, 0x80);
    // 0x41 is the halt bit plus day bit 8, so with dl at 0xFF the day is 256 + 255 = 511. One more
    // day wraps it. The function advances even a halted clock, so honouring the halt bit is up to
    // its caller.
    ctx->rtc.dh = 0x41;
    ctx->rtc.dl = 0xFF;
    gb_rtc_advance_seconds(ctx, 86400);
    EXPECT_EQ(ctx->rtc.dl, 0x00);
    EXPECT_EQ(ctx->rtc.dh, 0xC0) << "halt bit kept, day 512 sets the carry";
    EXPECT_EQ(ctx->rtc.active, 0);
    gb_context_destroy(ctx);
}

TEST(PostBoot, RegistersByModel)
{
    // A null configuration selects the defaults, which the next two checks pin down.
    GBContext* dmg = gb_context_create(nullptr);
    EXPECT_EQ(dmg->config.model, 0u);
    EXPECT_EQ(dmg->config.serial_enabled, 1);
    EXPECT_EQ(dmg->a, 0x01);
    EXPECT_EQ(dmg->f, 0xB0);
    EXPECT_EQ(dmg->b << 8 | dmg->c, 0x0013);
    EXPECT_EQ(dmg->d << 8 | dmg->e, 0x00D8);
    EXPECT_EQ(dmg->h << 8 | dmg->l, 0x014D);
    EXPECT_EQ(dmg->sp, 0xFFFE);
    EXPECT_EQ(dmg->pc, 0x0100);
    EXPECT_EQ(gb_read8(dmg, 0xFF04), 0xAB);
    gb_context_destroy(dmg);

    GBConfig game = test_config(true);
    game.cgb_only = 1;
    GBContext* cgb = gb_context_create(&game);
    EXPECT_EQ(cgb->a, 0x11);
    EXPECT_EQ(cgb->f, 0x80);
    EXPECT_EQ(cgb->d << 8 | cgb->e, 0xFF56);
    EXPECT_EQ(cgb->h << 8 | cgb->l, 0x000D);
    EXPECT_EQ(gb_read8(cgb, 0xFF04), 0x00);
    EXPECT_EQ(cgb->io[IO_SC], 0x7F);
    EXPECT_EQ(cgb->io[IO_KEY1], 0x7E);
    // The flags are also kept unpacked, and they must agree with f: 0x80 means zero set, half
    // carry and carry clear.
    EXPECT_EQ(cgb->f_z, 1);
    EXPECT_EQ(cgb->f_h, 0);
    EXPECT_EQ(cgb->f_c, 0);
    // These values tell apart what the reset restores and what it keeps: cycles and work RAM
    // survive, while the frame count returns to 0.
    cgb->cycles = 5000;
    cgb->wram[0] = 0x99;
    cgb->frame_count = 7;
    gb_context_reset(cgb, true);
    EXPECT_EQ(cgb->a, 0x11);
    EXPECT_EQ(cgb->cycles, 5000u);
    EXPECT_EQ(cgb->wram[0], 0x99);
    EXPECT_EQ(cgb->frame_count, 0u);
    gb_context_destroy(cgb);
}

TEST(PostBoot, CompatibilityModeTitleChecksum)
{
    TestCart cart;
    cart.title = "C"; // 0x43
    std::vector<u8> rom = make_cart_image(cart);
    rom[0x14B] = 0x01;
    GBConfig config = test_config(true);
    config.cgb_supported = 0;
    config.cgb_compatibility_mode = 1;
    GBContext* ctx = gb_context_create(&config);
    ctx->hardware_kind = 3;
    gb_context_load_rom(ctx, rom.data(), rom.size());
    // The context was created before any title was present, so the registers are checked only
    // after a reset with the cartridge in place.
    gb_context_reset(ctx, true);
    EXPECT_EQ(ctx->config.cgb_compatibility_mode, 1);
    EXPECT_EQ(ctx->c, 0x43);
    EXPECT_EQ(ctx->h << 8 | ctx->l, 0x991A);
    gb_context_destroy(ctx);
}

TEST(CartridgeLoad, TitleAndBootRomRules)
{
    TestCart cart;
    // Neither byte is printable, so no usable title remains and both the title and the save
    // identifier fall back to the same name.
    cart.title = "\x01\x02";
    GBContext* ctx = make_machine(cart);
    // Sixteen title characters and the terminator; the call takes no length, so the buffer must be
    // large enough.
    char title[17];
    gb_context_get_rom_title(ctx, title);
    EXPECT_STREQ(title, "UNKNOWN_GAME");
    char id[64];
    gb_context_get_save_id(ctx, id);
    EXPECT_STREQ(id, "UNKNOWN_GAME");
    std::vector<u8> boot(512, 0);
    EXPECT_FALSE(gb_context_load_boot_rom(ctx, boot.data(), boot.size()));
    EXPECT_EQ(ctx->boot_rom, nullptr);
    gb_context_destroy(ctx);
}

TEST(CartridgeLoad, BadHeadersAreReportedAndStillLoad)
{
    struct Case {
        size_t size;
        u8 type, code;
        const char* line;
    } cases[] = {
        {0x5000, 0x00, 0x00, "[GBRT] ROM image size 20480 is not a whole number of 16 KiB banks\n"},
        {0x8000, 0x42, 0x00, "[GBRT] Unknown cartridge type 0x42: only the plain bank register is emulated\n"},
        {0x8000, 0x1B, 0x09, "[GBRT] Unknown RAM size code 0x09: the cartridge runs without RAM\n"},
    };
    for (const Case& c : cases) {
        std::vector<u8> rom(c.size, 0);
        TambroCartHeader h;
        h.type = c.type;
        h.ram_code = c.code;
        tambro_write_cart_header(rom.data(), rom.size(), h); // not into the short image
        GBContext* ctx = gb_context_create(nullptr);
        testing::internal::CaptureStderr();
        // Each of these problems is only reported, and the load still succeeds.
        EXPECT_TRUE(gb_context_load_rom(ctx, rom.data(), rom.size()));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        // In the 0x5000 image this address lies past the end and reads 0xFF; in the 0x8000 images
        // it is the last byte, a 0.
        EXPECT_EQ(gb_read8(ctx, 0x7FFF), c.size > 0x7FFF ? 0 : 0xFF) << "reads stay within the image";
        EXPECT_EQ(ctx->mbc_type, c.size > 0x147 ? c.type : 0);
        gb_context_destroy(ctx);
    }
}

// The bank controller is the header's: an MBC5 image maps bank 0x21 by its low bank register
// alone, where MBC1 and the plain register keep five bits (bank 0x01); a cartridge loaded after
// another one takes its own controller.
TEST(CartridgeLoad, TheHeaderSelectsTheBankController)
{
    const struct {
        u8 type;
        u8 bank_after_write_21;
    } cases[] = {{0x19, 0x21}, {0x1B, 0x21}, {0x01, 0x01}, {0x00, 0x01}};
    for (const auto& c : cases) {
        TestCart cart;
        cart.type = c.type;
        // Bank 0x21 is the 34th, so the image needs more than 32 banks; with fewer, the full
        // number and its low five bits could not be told apart.
        cart.banks = 64;
        std::vector<u8> rom = make_cart_image(cart);
        GBContext* ctx = gb_context_create(nullptr);
        ASSERT_TRUE(gb_context_load_rom(ctx, rom.data(), rom.size()));
        EXPECT_EQ(ctx->mbc_type, c.type);
        // 0x2100 falls in the low bank register of both controllers, so one write serves every
        // row.
        gb_write8(ctx, 0x2100, 0x21);
        EXPECT_EQ(gb_read8(ctx, 0x4000), c.bank_after_write_21) << std::hex << (int)c.type;
        cart.type = 0x1B;
        rom = make_cart_image(cart);
        // The second load goes into the same context, so a controller type left over from the
        // first cartridge would show here.
        ASSERT_TRUE(gb_context_load_rom(ctx, rom.data(), rom.size()));
        EXPECT_EQ(ctx->mbc_type, 0x1B);
        gb_context_destroy(ctx);
    }
}

// An image shorter than the header could never switch the LCD on; it is refused and the
// machine keeps the cartridge it had.
TEST(CartridgeLoad, ImagesShorterThanTheHeaderAreRefused)
{
    TestCart cart;
    GBContext* ctx = make_machine(cart);
    const u8* before = ctx->rom;
    const size_t before_size = ctx->rom_size;
    // 0x14F is the largest refused size, one byte below the 0x150 accepted at the end.
    for (size_t size : {(size_t)0, (size_t)1, (size_t)0x100, (size_t)0x14F}) {
        // The extra byte keeps the vector non-empty, so size 0 is tested with a real pointer and
        // the refusal rests on the size.
        std::vector<u8> rom(size + 1, 0x3C);
        EXPECT_FALSE(gb_context_load_rom(ctx, rom.data(), size)) << size;
        EXPECT_EQ(ctx->rom, before) << size;
        EXPECT_EQ(ctx->rom_size, before_size) << size;
    }
    std::vector<u8> smallest(0x150, 0);
    EXPECT_TRUE(gb_context_load_rom(ctx, smallest.data(), smallest.size()));
    EXPECT_EQ(ctx->rom_size, 0x150u);
    gb_context_destroy(ctx);
}

} // namespace
