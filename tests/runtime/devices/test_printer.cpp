// Game Boy Printer: protocol answers, band assembly into pages, the numbering of page files in
// a temporary folder, and the PNG content read back by decoding it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/devices/printer.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_context.h"
#include "runtime/gb_timing.h"

#include <stb_image.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<u8>;

struct TempFolder {
    fs::path path;
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tambro-printer-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
};

void touch(const fs::path& file, const char* text = "x")
{
    std::ofstream(file) << text;
}

std::string read_all(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct PrinterFixture : testing::Test {
    TempFolder temp;
    GBContext* ctx = nullptr;
    GBPrinter* printer = gb_printer_create();
    fs::path folder;

    PrinterFixture()
    {
        GBConfig config = {};
        config.serial_enabled = 1;
        ctx = gb_context_create(&config);
        folder = temp.path / "prints";
        gb_printer_set_output(printer, folder.c_str(), "print");
    }
    ~PrinterFixture() override
    {
        gb_printer_destroy(printer);
        gb_context_destroy(ctx);
    }

    // Sends bytes one by one; the answers as the game reads them (0xFF when not answered).
    Bytes exchange(const Bytes& bytes)
    {
        Bytes answers;
        for (u8 b : bytes) {
            ctx->serial_transfer = {};
            ctx->io[IO_SB] = b;
            const bool answered = gb_printer_on_serial_byte(printer, ctx, b);
            answers.push_back(answered ? ctx->io[IO_SB] : 0xFF);
        }
        return answers;
    }
    static Bytes packet(u8 command, const Bytes& data, u8 compression = 0)
    {
        Bytes p = {0x88, 0x33, command, compression, (u8)data.size(), (u8)(data.size() >> 8)};
        p.insert(p.end(), data.begin(), data.end());
        p.insert(p.end(), {0x12, 0x34, 0x00, 0x00}); // checksum (not verified), keep-alive, status
        return p;
    }
    Bytes send(u8 command, const Bytes& data, u8 compression = 0)
    {
        return exchange(packet(command, data, compression));
    }
    void send_tiles(size_t count, u8 compression = 0)
    {
        send(0x04, tiles(count), compression);
    }
    void print(u8 margins, u8 palette = 0xE4) { send(0x02, {1, margins, palette, 0x40}); }

    // `count` tiles; every pixel of tile t has colour number t mod 4.
    static Bytes tiles(size_t count)
    {
        Bytes data;
        for (size_t t = 0; t < count; ++t)
            for (int r = 0; r < 8; ++r) {
                data.push_back((t & 1) ? 0xFF : 0x00);
                data.push_back((t & 2) ? 0xFF : 0x00);
            }
        return data;
    }
    fs::path page(unsigned number) const
    {
        char name[32];
        snprintf(name, sizeof name, "print_%04u.png", number);
        return folder / name;
    }
};

u32 grey(int shade)
{
    static const u32 kGrey[4] = {0xFFFFFFFFu, 0xFFAAAAAAu, 0xFF555555u, 0xFF000000u};
    return kGrey[shade];
}

struct Png {
    int width = 0, height = 0;
    std::vector<u32> pixels;
    bool load(const fs::path& file)
    {
        int comp = 0;
        if (!stbi_info(file.c_str(), &width, &height, &comp)) return false;
        u8* data = stbi_load(file.c_str(), &width, &height, &comp, 4);
        if (!data) return false;
        pixels.assign((const u32*)data, (const u32*)data + width * height);
        stbi_image_free(data);
        return true;
    }
    u32 at(int x, int y) const { return pixels[y * width + x]; }
};

// ---------------------------------------------------------------------------------------------
// Protocol

TEST_F(PrinterFixture, EveryPacketByteIsAnsweredZeroButTheKeepAliveAndStatus)
{
    const Bytes answers = send(0x0F, {});
    EXPECT_EQ(answers, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x81, 0x00}));
    const Bytes with_data = send(0x04, {1, 2, 3});
    EXPECT_EQ(with_data, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x81, 0x00}));
}

TEST_F(PrinterFixture, AnAnswerCompletesTheTransferAndMarksItDeferred)
{
    ctx->io[IO_SC] = 0x81;
    ctx->io[IO_IF] = 0;
    ctx->serial_transfer.active = 1;
    ASSERT_TRUE(gb_printer_on_serial_byte(printer, ctx, 0x88));
    EXPECT_EQ(ctx->io[IO_SB], 0x00);
    EXPECT_EQ(ctx->io[IO_SC] & 0x80, 0);
    EXPECT_EQ(ctx->io[IO_IF] & 0x08, 0x08);
    EXPECT_EQ(ctx->serial_transfer.active, 0);
    EXPECT_EQ(ctx->serial_transfer.deferred, 1);
}

TEST_F(PrinterFixture, AnIdlePrinterAnswersOnlyTheFirstMagicByte)
{
    EXPECT_FALSE(gb_printer_on_serial_byte(printer, ctx, 0x00));
    EXPECT_FALSE(gb_printer_on_serial_byte(printer, ctx, 0x33));
    EXPECT_EQ(ctx->serial_transfer.deferred, 0);
    EXPECT_FALSE(gb_printer_on_serial_byte(nullptr, ctx, 0x88));
    EXPECT_FALSE(gb_printer_on_serial_byte(printer, nullptr, 0x88));
    // Repeated 0x88 keeps waiting for 0x33; another byte drops back to idle.
    EXPECT_EQ(exchange({0x88, 0x88, 0x88, 0x12, 0x00}), (Bytes{0, 0, 0, 0, 0xFF}));
    EXPECT_EQ(send(0x0F, {}).back(), 0x00);
}

TEST_F(PrinterFixture, TheGameReadsFFWhenNothingAnswersAndZeroWhenThePrinterDoes)
{
    static GBPrinter* s_printer;
    s_printer = printer;
    GBPlatformCallbacks callbacks = {};
    callbacks.serial_byte_out = [](GBContext* c, u8 byte) { gb_printer_on_serial_byte(s_printer, c, byte); };
    gb_set_platform_callbacks(ctx, &callbacks);
    for (u8 sent : {0x00, 0x88}) {
        gb_write8(ctx, 0xFF01, sent);
        gb_write8(ctx, 0xFF02, 0x81);
        for (int i = 0; i < 64 && (ctx->io[IO_SC] & 0x80); ++i) gb_tick(ctx, 256);
        EXPECT_EQ(ctx->io[IO_SC] & 0x80, 0);
        EXPECT_EQ(ctx->io[IO_SB], sent == 0x88 ? 0x00 : 0xFF);
    }
}

// ---------------------------------------------------------------------------------------------
// Bands and pages

TEST_F(PrinterFixture, CompressedDataIsAnsweredButNotKept)
{
    const Bytes answers = send(0x04, tiles(40), 1);
    EXPECT_EQ(answers[answers.size() - 2], 0x81);
    EXPECT_EQ(printer->data_fill, 0u);
    print(0x00);
    EXPECT_EQ(printer->pending_height, 0);
}

TEST_F(PrinterFixture, LessThanOneBandAddsNoRowsAndEmptiesTheBuffer)
{
    send(0x04, Bytes(600, 0xFF));
    EXPECT_EQ(printer->data_fill, 600u);
    print(0x13);
    EXPECT_EQ(printer->pending_height, 0);
    EXPECT_EQ(printer->data_fill, 0u);
    EXPECT_FALSE(fs::exists(page(1)));
}

TEST_F(PrinterFixture, OnlyWholeBandsArePrinted)
{
    send_tiles(180); // 2880 bytes: four bands and 320 bytes over
    print(0x00);
    EXPECT_EQ(printer->pending_height, 64);
    EXPECT_EQ(printer->data_fill, 0u);
}

TEST_F(PrinterFixture, TheBufferHoldsOneScreenAndDropsTheRest)
{
    send_tiles(360);
    send_tiles(40);
    EXPECT_EQ(printer->data_fill, (u64)GB_PRINTER_BUFFER);
    print(0x00);
    EXPECT_EQ(printer->pending_height, 144);
}

TEST_F(PrinterFixture, InitialiseDropsBufferedData)
{
    send_tiles(40);
    send(0x01, {});
    print(0x13);
    EXPECT_EQ(printer->pending_height, 0);
    EXPECT_FALSE(fs::exists(page(1)));
}

TEST_F(PrinterFixture, AFullScreenWithAFeedBecomesPageOneAndDecodesToItsTiles)
{
    send_tiles(360);
    testing::internal::CaptureStderr();
    print(0x13, 0x1B); // colour numbers 0-3 -> shades 3, 2, 1, 0
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[PRINTER] Saved " + page(1).string() + " (160x144)\n");
    EXPECT_EQ(printer->pages_saved, 1u);
    EXPECT_EQ(printer->pending, nullptr);
    Png png;
    ASSERT_TRUE(png.load(page(1)));
    EXPECT_EQ(png.width, 160);
    EXPECT_EQ(png.height, 144);
    for (int y = 0; y < 144; y += 3)
        for (int x = 0; x < 160; x += 5) {
            const int tile = (y / 16) * 40 + ((y % 16) / 8) * 20 + x / 8;
            ASSERT_EQ(png.at(x, y), grey(3 - tile % 4)) << x << "," << y;
        }
}

TEST_F(PrinterFixture, DefaultFolderAndPrefixGiveFourDigitNamesInPrints)
{
    GBPrinter* fresh = gb_printer_create();
    const fs::path before = fs::current_path();
    fs::current_path(temp.path);
    GBPrinter* keep = printer;
    printer = fresh;
    send_tiles(360);
    print(0x13);
    printer = keep;
    fs::current_path(before);
    gb_printer_destroy(fresh);
    EXPECT_TRUE(fs::exists(temp.path / "prints" / "print_0001.png"));
}

TEST_F(PrinterFixture, PrintsWithoutAFeedJoinIntoOneLongPage)
{
    send_tiles(160);
    print(0x10);
    EXPECT_FALSE(fs::exists(page(1)));
    EXPECT_EQ(printer->pending_height, 64);
    send_tiles(160);
    print(0x03);
    Png png;
    ASSERT_TRUE(png.load(page(1)));
    EXPECT_EQ(png.height, 128);
    EXPECT_FALSE(fs::exists(page(2)));
}

TEST_F(PrinterFixture, NumberingContinuesAfterTheHighestPageInTheFolder)
{
    fs::create_directories(folder);
    for (const char* name : {"print_0003.png", "print_0007.png", "print_0009.png.bak", "print_.png",
                             "print_12x.png", "other_0050.png", "print_0020.jpg", "print0030.png"})
        touch(folder / name);
    send_tiles(40);
    print(0x01);
    EXPECT_TRUE(fs::exists(page(8)));
    send_tiles(40);
    print(0x01);
    EXPECT_TRUE(fs::exists(page(9)));
}

TEST_F(PrinterFixture, ANewOutputLooksTheNumberingUpAgain)
{
    send_tiles(40);
    print(0x01);
    ASSERT_TRUE(fs::exists(page(1)));
    const fs::path other = temp.path / "other";
    fs::create_directories(other);
    touch(other / "shot_0041.png");
    gb_printer_set_output(printer, other.c_str(), "shot");
    send_tiles(40);
    print(0x01);
    EXPECT_TRUE(fs::exists(other / "shot_0042.png"));
    gb_printer_set_output(printer, "", "");
    EXPECT_STREQ(printer->folder, other.c_str());
    EXPECT_STREQ(printer->prefix, "shot");
}

TEST_F(PrinterFixture, APageNeverReplacesAFileThatAppearedAfterTheNumberingWasRead)
{
    send_tiles(40);
    print(0x01); // page 1; the next number is now 2
    touch(page(2), "someone else's page");
    touch(page(3), "and another");
    send_tiles(40);
    print(0x01);
    EXPECT_EQ(read_all(page(2)), "someone else's page");
    EXPECT_EQ(read_all(page(3)), "and another");
    Png png;
    ASSERT_TRUE(png.load(page(4)));
    EXPECT_EQ(png.height, 16);
    EXPECT_EQ(printer->pages_saved, 2u);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(PrinterFixture, AFailedSaveIsLoggedAndThePageIsDropped)
{
    const fs::path blocked = temp.path / "not-a-folder";
    touch(blocked);
    gb_printer_set_output(printer, blocked.c_str(), "print");
    send_tiles(40);
    testing::internal::CaptureStderr();
    print(0x01);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[PRINTER] Failed to save " + (blocked / "print_0001.png").string() + "\n");
    EXPECT_EQ(printer->pages_saved, 0u);
    EXPECT_EQ(printer->pending_height, 0);
    EXPECT_EQ(printer->pending, nullptr);
}

TEST_F(PrinterFixture, ALinkPlantedAtThePagesTemporaryNameIsNeverWrittenThrough)
{
    send_tiles(40);
    print(0x01); // page 1; the next page's temporary file is page 2's name with ".tmp"
    const fs::path victim = temp.path / "victim";
    touch(victim, "keep me");
    const fs::path tmp = page(2).string() + ".tmp";
    fs::create_symlink(victim, tmp);
    send_tiles(40);
    testing::internal::CaptureStderr();
    print(0x01);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_all(victim), "keep me");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(tmp)));
    EXPECT_FALSE(fs::exists(page(2)));
}

TEST_F(PrinterFixture, OutputTextsAreCutToTheirFields)
{
    const std::string long_folder(600, 'f'), long_prefix(100, 'p');
    gb_printer_set_output(printer, long_folder.c_str(), long_prefix.c_str());
    EXPECT_EQ(strlen(printer->folder), 511u);
    EXPECT_EQ(strlen(printer->prefix), 63u);
}

} // namespace
