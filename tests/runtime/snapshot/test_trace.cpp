// Trace logs: the frame window of the LCD-controller trace, the dispatch history ring and the
// entry trace, LCD on/off spans, the serial log (tried once per process) and the register dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/gb_bus.h"
#include "runtime/gb_trace.h"
#include "snapshot_support.h"

namespace {

// The frame numbers that appear in a trace file.
static std::set<unsigned long long> frames_in(const std::string& path)
{
    // A set, because one frame can fill many lines and only its number counts. A file that cannot
    // be opened yields an empty set, which the callers see as a mismatch and not as an error.
    std::set<unsigned long long> frames;
    FILE* f = fopen(path.c_str(), "r");
    if (!f)
        return frames;
    char line[512];
    while (fgets(line, sizeof line, f)) {
        const char* at = strstr(line, "frame=");
        if (at)
            frames.insert(strtoull(at + 6, nullptr, 10));
    }
    fclose(f);
    return frames;
}

// The trace settings belong to the process, not to a context. TearDown therefore unsets both
// variables and has them read again; clearing the environment alone would leave the last settings
// in force for later tests.
struct PpuTrace : ::testing::Test {
    TempDir dir;
    void TearDown() override
    {
        unsetenv("GBRT_PPU_TRACE");
        unsetenv("GBRT_PPU_TRACE_FRAMES");
        gbrt_read_ppu_trace_settings();
    }
};

TEST_F(PpuTrace, FrameWindow)
{
    // A single number is a window of one frame, a pair is a range with both ends included, and no
    // setting means every frame of the run, here 1 to 125.
    const struct {
        const char* frames; // GBRT_PPU_TRACE_FRAMES, or null for unset
        unsigned long long first, last;
    } cases[] = {{"120", 120, 120}, {"100-110", 100, 110}, {nullptr, 1, 125}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames ? c.frames : "unset");
        std::string path = dir.file("ppu.log");
        setenv("GBRT_PPU_TRACE", path.c_str(), 1);
        if (c.frames)
            setenv("GBRT_PPU_TRACE_FRAMES", c.frames, 1);
        else
            unsetenv("GBRT_PPU_TRACE_FRAMES");
        // This has to come before snap_machine, since the trace file is expected to be open on the
        // context as soon as that call returns.
        gbrt_read_ppu_trace_settings();
        GBContext* ctx = snap_machine(true, 0x02, 0);
        ASSERT_NE(nullptr, ctx->ppu_trace_file);
        run_frames(ctx, 125);
        gb_context_destroy(ctx);
        // The two sets must be equal, so stray frames fail as well as missing ones. All cases
        // share one path: a frame 120 left over from the first case would break the second, which
        // expects only 100 to 110.
        std::set<unsigned long long> expected;
        for (unsigned long long f = c.first; f <= c.last; f++)
            expected.insert(f);
        EXPECT_EQ(expected, frames_in(path));
    }
}

TEST_F(PpuTrace, EachContextOpensTheFileAnew)
{
    std::string path = dir.file("ppu.log");
    setenv("GBRT_PPU_TRACE", path.c_str(), 1);
    gbrt_read_ppu_trace_settings();
    // Both contexts are alive at once with the same path, and each must hold an open trace file of
    // its own.
    GBContext* first = snap_machine(true, 0x02, 2);
    GBContext* second = snap_machine(true, 0x02, 0);
    EXPECT_NE(nullptr, first->ppu_trace_file);
    EXPECT_NE(nullptr, second->ppu_trace_file);
    gb_context_destroy(first);
    gb_context_destroy(second);
    unsetenv("GBRT_PPU_TRACE");
    gbrt_read_ppu_trace_settings();
    // The settings now name no file, so a context made from here on gets a null handle.
    GBContext* none = snap_machine(true, 0x02, 0);
    EXPECT_EQ(nullptr, none->ppu_trace_file);
    gb_context_destroy(none);
}

// ---------------------------------------------------------------------------------------

TEST(DispatchHistory, TheRingKeepsTheLast64)
{
    GBContext* ctx = gb_context_create(nullptr);
    // 70 entries go into 64 slots. Entries 64 to 69 land in slots 0 to 5 and replace the oldest
    // six, which is why the check below starts at 6. Cycle count, stack pointer and bank all
    // derive from i, so an entry in the wrong slot is noticed.
    for (u16 i = 0; i < 70; i++) {
        ctx->cycles = 1000u + i;
        ctx->sp = (u16)(0xC000 + i);
        gbrt_log_trace(ctx, (u16)(i % 3), i);
    }
    // The count runs on past the ring's size; only the slot index wraps.
    EXPECT_EQ(70u, ctx->dispatch_count);
    for (u16 i = 6; i < 70; i++) {
        const GBDispatchTraceEntry& e = ctx->dispatch_history[i % GB_DISPATCH_HISTORY];
        EXPECT_EQ(i, e.pc);
        EXPECT_EQ(1000u + i, e.cycles);
        EXPECT_EQ(0xC000 + i, e.sp);
        EXPECT_EQ(i % 3, e.bank);
    }
    gb_context_destroy(ctx);
}

TEST(DispatchHistory, EntryTraceFile)
{
    TempDir dir;
    std::string path = dir.file("entries.log");
    gbrt_set_trace_file(path.c_str());
    GBContext* ctx = gb_context_create(nullptr);
    // The context took its file when it was created, so clearing the path here does not stop its
    // trace. It only makes the later context start without one.
    gbrt_set_trace_file(nullptr);
    ASSERT_NE(nullptr, ctx->entry_trace_file);
    EXPECT_EQ(1, ctx->entry_trace_enabled);
    gbrt_log_trace(ctx, 3, 0x4ABC);
    gbrt_log_trace(ctx, 0, 0x0150);
    gb_context_destroy(ctx);
    Bytes text;
    ASSERT_TRUE(read_bytes(path, &text));
    // Each line is the bank, a colon and the address as four lowercase hex digits with leading
    // zeros.
    EXPECT_EQ("3:4abc\n0:0150\n", std::string(text.begin(), text.end()));
    GBContext* untraced = gb_context_create(nullptr);
    EXPECT_EQ(nullptr, untraced->entry_trace_file);
    gb_context_destroy(untraced);
}

// ---------------------------------------------------------------------------------------

struct LcdTransitions : ::testing::Test {
    GBContext* ctx = nullptr;
    void SetUp() override { ctx = gb_context_create(nullptr); }
    void TearDown() override
    {
        // The switch is global, and SilentUnlessAskedFor depends on finding it off whatever test
        // ran before.
        gbrt_log_lcd_transitions = false;
        gb_context_destroy(ctx);
    }
};

TEST_F(LcdTransitions, OnWithoutOffCountsNoSpan)
{
    gbrt_log_lcd_transitions = true;
    ctx->cycles = 5000;
    ctx->frame_cycles = 700;
    ::testing::internal::CaptureStderr();
    // The LCD was never noted as switched off, so there is no start to measure from: the
    // transition is counted, but every span figure stays 0.
    gbrt_note_lcd_transition(ctx, true, 0x11, 0x91, 0, 0);
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ("[LCD] ON cyc=5000 frame_cycles=700 ly=0 mode=HBLANK old=11 new=91 span_cycles=0 "
              "span_frame_cycles=0 frame_lcd_off_cycles=0 span_index=0\n",
              out);
    EXPECT_EQ(1u, ctx->frame_lcd_transitions);
    EXPECT_EQ(1u, ctx->total_lcd_transitions);
    EXPECT_EQ(0u, ctx->frame_lcd_spans);
    EXPECT_EQ(0u, ctx->total_lcd_spans);
    EXPECT_EQ(0u, ctx->last_lcd_off_span);
}

TEST_F(LcdTransitions, OffThenOnMeasuresTheSpan)
{
    gbrt_log_lcd_transitions = true;
    ctx->cycles = 0xFFFFFF00u; // the span is measured across the counter's wrap
    ctx->frame_cycles = 1000;
    ::testing::internal::CaptureStderr();
    gbrt_note_lcd_transition(ctx, false, 0x91, 0x11, 144, 1);
    EXPECT_EQ(1, ctx->lcd_off);
    // 4294967040 + 4556 passes 2^32 and leaves 4300, the value in the expected ON line. The span
    // still comes out as 4556 because unsigned subtraction wraps the same way.
    ctx->cycles += 4556;
    ctx->frame_cycles += 4556;
    ctx->frame_lcd_off_cycles = 4556;
    // Mode 7 does not exist and must be printed as UNKNOWN.
    gbrt_note_lcd_transition(ctx, true, 0x11, 0x91, 0, 7);
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ("[LCD] OFF cyc=4294967040 frame_cycles=1000 ly=144 mode=VBLANK old=91 new=11 transition=1\n"
              "[LCD] ON cyc=4300 frame_cycles=5556 ly=0 mode=UNKNOWN old=11 new=91 span_cycles=4556 "
              "span_frame_cycles=4556 frame_lcd_off_cycles=4556 span_index=1\n",
              out);
    EXPECT_EQ(0, ctx->lcd_off);
    EXPECT_EQ(4556u, ctx->last_lcd_off_span);
    EXPECT_EQ(1u, ctx->frame_lcd_spans);
    EXPECT_EQ(1u, ctx->total_lcd_spans);
    EXPECT_EQ(2u, ctx->total_lcd_transitions);
}

TEST_F(LcdTransitions, SilentUnlessAskedFor)
{
    ::testing::internal::CaptureStderr();
    // The switch governs only the printing; the counters advance either way, so an off and an on
    // still make two transitions and one span.
    gbrt_note_lcd_transition(ctx, false, 0x91, 0x11, 10, 2);
    gbrt_note_lcd_transition(ctx, true, 0x11, 0x91, 0, 3);
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(2u, ctx->total_lcd_transitions);
    EXPECT_EQ(1u, ctx->total_lcd_spans);
}

// ---------------------------------------------------------------------------------------
// The serial log is opened at most once per process; each case runs in a child process.

static void start_transfer(GBContext* ctx, u8 byte)
{
    // The data byte goes in first, because the control write with bit 7 set is what starts the
    // transfer. Bit 0 selects the internal clock.
    gb_write8(ctx, 0xFF01, byte);
    gb_write8(ctx, 0xFF02, 0x81);
}

TEST(SerialLog, AFailedOpenIsNotRetried)
{
    // The folder is missing at the first transfer, so opening the log fails. It exists by the
    // second, when a retry would succeed and create the file; the child exits with 1 if it finds
    // one.
    TempDir dir;
    std::string folder = dir.file("later");
    std::string path = folder + "/serial.log";
    EXPECT_EXIT(
        {
            setenv("GBRT_SERIAL_LOG", path.c_str(), 1);
            GBContext* ctx = snap_machine(true, 0x02, 0);
            start_transfer(ctx, 'A');
            mkdir(folder.c_str(), 0700);
            start_transfer(ctx, 'B');
            const bool written = access(path.c_str(), F_OK) == 0;
            gb_context_destroy(ctx); // the leak check at exit would change the status
            exit(written ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SerialLog, EveryStartedTransferGoesToTheFirstFile)
{
    // The variable changes to another path after two transfers, yet all bytes must stay in the
    // first file. The '!' appears once, since the final control write starts nothing. The file is
    // read while the context still lives, so each byte must have reached it by then.
    TempDir dir;
    std::string path = dir.file("serial.log");
    std::string other = dir.file("other.log");
    EXPECT_EXIT(
        {
            setenv("GBRT_SERIAL_LOG", path.c_str(), 1);
            GBContext* ctx = snap_machine(true, 0x02, 0);
            start_transfer(ctx, 'H');
            start_transfer(ctx, 'i');
            setenv("GBRT_SERIAL_LOG", other.c_str(), 1);
            gb_write8(ctx, 0xFF01, '!');
            gb_write8(ctx, 0xFF02, 0x80); // external clock: a started transfer too
            gb_write8(ctx, 0xFF02, 0x01); // bit 7 clear: no transfer
            Bytes text;
            bool ok = read_bytes(path, &text) && std::string(text.begin(), text.end()) == "Hi!" &&
                      access(other.c_str(), F_OK) != 0;
            gb_context_destroy(ctx);
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------

TEST(FinalRegisters, DumpRebuildsFAndWritesOneLine)
{
    TempDir dir;
    std::string path = dir.file("regs.log");
    GBContext* ctx = gb_context_create(nullptr);
    // The flags are kept in separate fields, and the dump packs them into F: Z gives 0x80, H 0x20
    // and C 0x10, together 0xB0. C, D, E, H and L are not set here, so the expected line shows
    // what a new context holds.
    ctx->a = 0x12;
    ctx->f_z = 1;
    ctx->f_n = 0;
    ctx->f_h = 1;
    ctx->f_c = 1;
    ctx->b = 0x34;
    ctx->sp = 0xDFF0;
    ctx->pc = 0x0ABC;
    // Without the variable the dump must write no file, which is checked before the path is set.
    unsetenv("GBRT_REGS_LOG");
    gbrt_dump_final_regs(ctx);
    EXPECT_NE(0, access(path.c_str(), F_OK));
    setenv("GBRT_REGS_LOG", path.c_str(), 1);
    gbrt_dump_final_regs(ctx);
    // Unset before the checks, because a failing ASSERT leaves the test at once and would leave
    // the variable set for later ones.
    unsetenv("GBRT_REGS_LOG");
    EXPECT_EQ(0xB0, ctx->f);
    Bytes text;
    ASSERT_TRUE(read_bytes(path, &text));
    EXPECT_EQ("A=12 F=B0 B=34 C=13 D=00 E=D8 H=01 L=4D SP=DFF0 PC=0ABC\n", std::string(text.begin(), text.end()));
    gb_context_destroy(ctx);
}

} // namespace
