// The interpreter: sessions, cycle charging, HALT, statistics, strict mode and the fallback log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "runtime/gb_bus.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "runtime/gb_trace.h"
#include "tests/runtime/machine_fixture.h"

namespace {

class Interp : public ::testing::Test {
protected:
    GBContext* ctx = nullptr;
    int saved_logging = 0;
    void SetUp() override
    {
        TestCart cart;
        ctx = make_machine(cart);
        ctx->io[GB_IE_INDEX] = 0;
        saved_logging = gbrt_interp_fallback_logging;
        gbrt_interp_fallback_logging = 0;
    }
    void TearDown() override
    {
        gbrt_interp_fallback_logging = saved_logging;
        gb_context_destroy(ctx);
    }
    u32 session(u16 at, const std::vector<u8>& code)
    {
        place_code(ctx, at, code);
        u32 before = ctx->cycles;
        gb_interpret(ctx, at);
        return ctx->cycles - before;
    }
};

TEST_F(Interp, SessionEndsAtTheFirstTransfer)
{
    EXPECT_EQ(session(0xC000, {0x00, 0x00, 0xC3, 0x50, 0x01}), 24u);
    EXPECT_EQ(ctx->pc, 0x0150);
    EXPECT_EQ(ctx->interp_entries, 1u);
    EXPECT_EQ(ctx->interp_instructions, 3u);
    const GBInterpHotspot& h = ctx->hotspots[0];
    EXPECT_EQ(h.used, 1);
    EXPECT_EQ(h.addr, 0xC000);
    EXPECT_EQ(h.entries, 1u);
    EXPECT_EQ(h.instructions, 3u);
    EXPECT_EQ(h.cycles, 24u);
    EXPECT_EQ(ctx->dispatch_history[(ctx->dispatch_count - 1) % 64].pc, 0x0150) << "jumps record their target";
}

TEST_F(Interp, ConditionalJumpTiming)
{
    ctx->f_z = 1;
    // JR NZ not taken (8) then JR NZ taken? No: Z set, so the second is JR Z, taken (12).
    EXPECT_EQ(session(0xC000, {0x20, 0x05, 0x28, 0x05}), 20u);
    EXPECT_EQ(ctx->pc, 0xC009);
    EXPECT_EQ(ctx->interp_instructions, 2u);
    struct Case {
        std::vector<u8> code;
        u32 cycles;
    } cases[] = {
        {{0xC2, 0x00, 0xC1}, 12},             // JP NZ not taken ... then JP Z below
        {{0xCA, 0x00, 0xC1}, 16},             // JP Z taken
        {{0xCC, 0x00, 0xC1}, 24},             // CALL Z taken
        {{0xC8}, 20},                          // RET Z taken
        {{0xE9}, 4},                           // JP (HL)
        {{0xFF}, 16},                          // RST 38
    };
    ctx->sp = 0xCF00;
    gb_set_hl(ctx, 0xC200);
    for (const Case& c : cases) {
        ctx->wram[0x100] = 0x18; // JR -2 at 0xC100 ends any run that falls through
        ctx->wram[0x101] = 0xFE;
        ctx->f_z = 1;
        place_code(ctx, 0xC000, c.code);
        if (c.code[0] == 0xC2) {
            // Not taken: runs on into the JR at 0xC003.
            ctx->wram[3] = 0x18;
            ctx->wram[4] = 0x00;
            u32 before = ctx->cycles;
            gb_interpret(ctx, 0xC000);
            EXPECT_EQ(ctx->cycles - before, 12u + 12u);
            continue;
        }
        u32 before = ctx->cycles;
        gb_interpret(ctx, 0xC000);
        EXPECT_EQ(ctx->cycles - before, c.cycles) << std::hex << int(c.code[0]);
    }
}

TEST_F(Interp, ReadModifyWriteSeesTheTimerMidInstruction)
{
    gb_write8(ctx, 0xFF07, 0x05); // period 16
    ctx->div_counter = 8;         // next edge 8 cycles ahead
    gb_write8(ctx, 0xFF05, 0x10);
    gb_set_hl(ctx, 0xFF05);
    session(0xC000, {0x34, 0x18, 0xFE}); // INC (HL); JR -2
    // Read after 8 cycles sees the edge (0x11), the write stores 0x12; a later edge at +24 comes
    // only with the JR.
    EXPECT_EQ(ctx->io[IO_TIMA], 0x13);
}

TEST_F(Interp, HaltBugRepeatsTheNextFetch)
{
    ctx->ime = 0;
    ctx->io[GB_IE_INDEX] = 0x04;
    ctx->io[IO_IF] = 0x04;
    ctx->a = 0;
    session(0xC000, {0x76, 0x3C, 0x18, 0xFE});
    EXPECT_EQ(ctx->halt_bug, 1);
    EXPECT_EQ(ctx->halted, 0);
    EXPECT_EQ(gb_step(ctx), 0u) << "the step after a HALT bug runs in the interpreter";
    EXPECT_EQ(ctx->a, 2) << "INC A ran twice";
    EXPECT_EQ(ctx->halt_bug, 0);

    ctx->io[IO_IF] = 0;
    session(0xC000, {0x76});
    EXPECT_EQ(ctx->halted, 1);
}

TEST_F(Interp, PopAfDropsTheLowNibbleAndUnusedOpcodesContinue)
{
    ctx->sp = 0xCF00;
    gb_push16(ctx, 0x12FF);
    testing::internal::CaptureStderr();
    u32 cycles = session(0xC000, {0xF1, 0xD3, 0x18, 0xFE});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ctx->a, 0x12);
    EXPECT_EQ(ctx->f, 0xF0);
    EXPECT_EQ(ctx->f_z + ctx->f_n + ctx->f_h + ctx->f_c, 4);
    EXPECT_EQ(cycles, 12u + 4u + 12u);
    EXPECT_NE(err.find("[GB] Interpreter (0xC001): Executed unused opcode 0xD3\n"), std::string::npos) << err;
}

TEST_F(Interp, HotspotsReplaceTheColdestAndOrderTies)
{
    for (int i = 0; i < 17; i++)
        gbrt_note_interpreter_session(ctx, 1, (u16)(0x4000 + i), 1, (u64)(100 + i));
    for (int i = 0; i < 16; i++)
        EXPECT_NE(ctx->hotspots[i].addr, 0x4000) << "the coldest record was replaced";
    EXPECT_EQ(ctx->hotspots[0].addr, 0x4010);
    EXPECT_EQ(ctx->hotspots[15].addr, 0x4001 + 0) << "cycles 101 is now the coldest";

    GBInterpHotspot a = {1, 2, 0x5000, 1, 1, 10, 0}, b = {1, 1, 0x6000, 1, 1, 10, 0}, c = {1, 1, 0x5000, 1, 1, 10, 0};
    EXPECT_GT(gbrt_compare_hotspots_desc(&a, &b), 0) << "lower bank first";
    EXPECT_LT(gbrt_compare_hotspots_desc(&c, &b), 0) << "then lower address";
    GBInterpHotspot unused = {};
    EXPECT_LT(gbrt_compare_hotspots_desc(&c, &unused), 0);
}

TEST_F(Interp, StrictModeReportsHistoryAndExits)
{
    auto fallback_under_strict = [this]() {
        setenv("TRAVOK_STRICT_STATIC", "1", 1);
        gbrt_reload_strict_mode();
        for (int i = 0; i < 70; i++)
            gbrt_log_trace(ctx, 1, (u16)(0x4000 + i));
        gbrt_note_dispatch_fallback(ctx, 1, 0x4567);
    };
    EXPECT_EXIT(fallback_under_strict(), ::testing::ExitedWithCode(1),
                "(\\[DISPATCH\\] cycle=[0-9]+ 001:40[0-9A-F]{2} sp=[0-9A-F]{4} bios=0 dma=0\n){16}"
                "\\[STATIC\\] dispatch fallback at 001:4567\n");
    EXPECT_EXIT(fallback_under_strict(), ::testing::ExitedWithCode(1), "001:4036 .*001:4045 sp");

    // The instruction after a HALT whose fetch repeats a byte runs in the interpreter by design:
    // strict mode lets it run.
    setenv("TRAVOK_STRICT_STATIC", "1", 1);
    gbrt_reload_strict_mode();
    ctx->ime = 0;
    ctx->io[GB_IE_INDEX] = 0x04;
    ctx->io[IO_IF] = 0x04;
    session(0xC000, {0x76, 0x00, 0x18, 0xFE});
    EXPECT_EQ(gb_step(ctx), 0u);
    EXPECT_EQ(ctx->halt_bug, 0);
    EXPECT_EQ(ctx->total_fallbacks, 0u);

    for (const char* off : {"0", ""}) {
        setenv("TRAVOK_STRICT_STATIC", off, 1);
        gbrt_reload_strict_mode();
        gbrt_note_dispatch_fallback(ctx, 0, 0x0100);
        EXPECT_EQ(ctx->total_fallbacks, ctx->frame_fallbacks);
    }
    unsetenv("TRAVOK_STRICT_STATIC");
    gbrt_reload_strict_mode();
}

bool save_to_stderr(GBContext*, const char*, const void*, u64)
{
    fprintf(stderr, "battery-saved\n");
    return true;
}

TEST(StrictMode, FatalFallbackSavesBatteryRamFirst)
{
    TestCart cart;
    cart.type = 0x03;
    cart.ram_code = 0x02;
    GBContext* ctx = make_machine(cart);
    GBPlatformCallbacks cb = {};
    cb.save_battery_ram = save_to_stderr;
    gb_set_platform_callbacks(ctx, &cb);
    auto run = [ctx]() {
        setenv("TRAVOK_STRICT_STATIC", "1", 1);
        gbrt_reload_strict_mode();
        gbrt_note_dispatch_fallback(ctx, 1, 0x4000);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "dispatch fallback at 001:4000\nbattery-saved");
    auto limit = [ctx]() {
        gbrt_instruction_count = 0;
        gbrt_instruction_limit = 1;
        gb_tick(ctx, 4);
    };
    EXPECT_EXIT(limit(), ::testing::ExitedWithCode(0), "battery-saved");
    ctx->callbacks.save_battery_ram = nullptr;
    gb_context_destroy(ctx);
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t line_count(const std::string& s) { return (size_t)std::count(s.begin(), s.end(), '\n'); }

// The log goes to the folder it is given, never to the working folder, and names each address
// once with the entry at which it first came; standard error shows the first 200 entries.
TEST_F(Interp, FallbackLogNamesEachAddressOnceInItsFolder)
{
    auto run = [this]() {
        char dir[] = "/tmp/tambro_interp_XXXXXX";
        if (!mkdtemp(dir) || chdir(dir) != 0 || mkdir("data", 0700) != 0)
            exit(3);
        const std::string folder = dir;
        // A file of that name in the working folder is someone else's.
        std::ofstream("interp_fallbacks.log") << "not ours\n";
        gbrt_set_interp_log_path((folder + "/data/interp_fallbacks.log").c_str());
        gbrt_interp_fallback_logging = 1;
        // The death-test parent already captures stderr; send it to a file of our own.
        if (!freopen("stderr.txt", "w", stderr))
            exit(3);
        for (int i = 0; i < 205; i++)
            session(i % 50 == 7 ? 0xC100 : 0xC000, {0x18, 0xFE});
        fflush(stderr);
        gbrt_flush_interp_log();
        const std::string err = file_text(folder + "/stderr.txt");
        const std::string log = file_text(folder + "/data/interp_fallbacks.log");
        const bool ok = log == "# Interpreter fallback log\n# bank addr count\n1 0xC000 1\n1 0xC100 8\n" &&
                        file_text(folder + "/interp_fallbacks.log") == "not ours\n" &&
                        err.find("(entry #200)") != std::string::npos &&
                        err.find("(entry #201)") == std::string::npos &&
                        err.find("further entries suppressed") != std::string::npos;
        if (!ok)
            fprintf(stdout, "log:\n%s", log.c_str());
        exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// Past the 8192 addresses the site table holds, one last line says that more were dropped, and
// the file grows no further however long the run goes on.
TEST_F(Interp, FallbackLogStopsWithOneLineWhenItsAddressTableIsFull)
{
    auto run = [this]() {
        char dir[] = "/tmp/tambro_interp_XXXXXX";
        if (!mkdtemp(dir) || !freopen("/dev/null", "w", stderr))
            exit(3);
        const std::string path = std::string(dir) + "/interp_fallbacks.log";
        gbrt_set_interp_log_path(path.c_str());
        gbrt_interp_fallback_logging = 1;
        for (u32 at = 0xC000; at < 0xE000; at++)
            session((u16)at, {0x18, 0xFE});
        for (u16 at = 0xFF80; at < 0xFF90; at += 2)
            session(at, {0x18, 0xFE});
        gbrt_flush_interp_log();
        const std::string log = file_text(path);
        const std::string last = "# further addresses dropped: the log holds at most 8192\n";
        const bool ok = line_count(log) == 2 + 8192 + 1 && log.size() > last.size() &&
                        log.compare(log.size() - last.size(), last.size(), last) == 0;
        exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// Without a path (the default) nothing is written anywhere; a FIFO at the path is not waited on.
TEST_F(Interp, FallbackLogWithoutAPathOrAtAFifoWritesNothing)
{
    auto run = [this]() {
        char dir[] = "/tmp/tambro_interp_XXXXXX";
        if (!mkdtemp(dir) || chdir(dir) != 0 || !freopen("/dev/null", "w", stderr))
            exit(3);
        gbrt_interp_fallback_logging = 1;
        gbrt_set_interp_log_path(nullptr);
        session(0xC000, {0x18, 0xFE});
        const bool nothing = access("interp_fallbacks.log", F_OK) != 0;
        if (mkfifo("fifo.log", 0600) != 0)
            exit(3);
        gbrt_set_interp_log_path("fifo.log");
        alarm(10);
        session(0xC002, {0x18, 0xFE});
        alarm(0);
        struct stat st = {};
        const bool still_fifo = stat("fifo.log", &st) == 0 && S_ISFIFO(st.st_mode);
        exit(nothing && still_fifo ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Interp, InstructionLimitEndsTheProcessCleanly)
{
    auto run = [this]() {
        gbrt_instruction_count = 0;
        gbrt_instruction_limit = 50;
        session(0xC000, {0x00, 0x00, 0x18, 0xFC});
        for (;;)
            gb_step(ctx);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

} // namespace
