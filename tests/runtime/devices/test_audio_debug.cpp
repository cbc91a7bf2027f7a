// Debug capture and register trace of the sound unit, written into a temporary working
// folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_audio_fixture.h"

namespace {

namespace fs = std::filesystem;

// Overlapping hits count too, because the search resumes one character after each hit: "aa" in
// "aaa" gives 2.
int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// The tests look for the capture files by relative name, so each test runs inside a fresh folder
// of its own and finds nothing left by an earlier one.
struct AudioDebugTest : AudioUnitFixture {
    fs::path old_dir;
    fs::path dir;

    void SetUp() override
    {
        old_dir = fs::current_path();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/tambro-audio-debug-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        fs::current_path(dir);
        // A value inherited from the shell would switch the per-channel files on and break the
        // tests that expect them to be absent.
        unsetenv("GBRT_AUDIO_PCH");
        AudioUnitFixture::SetUp();
    }
    void TearDown() override
    {
        // These switches take no unit, so a setting would carry over into the next test. They go
        // off while the temporary folder is still the current one.
        gb_audio_set_debug(false);
        gb_audio_set_debug_trace(false);
        gb_audio_set_debug_capture_seconds(0);
        unsetenv("GBRT_AUDIO_PCH");
        AudioUnitFixture::TearDown();
        // Step out before deleting; otherwise the process would be left in a folder that no longer
        // exists.
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }

    // Channel 2 playing a square wave on both sides.
    void play_tone()
    {
        // 0x22 routes channel 2 to both sides, 0xF0 is volume 15 with no envelope, and 0x87
        // triggers with frequency 0x700 = 1792, given a low byte of 0 from reset. Bit 6 of 0xFF19
        // stays clear, so the length counter never ends the tone.
        w(0xFF25, 0x22);
        w(0xFF16, 0x80);
        w(0xFF17, 0xF0);
        w(0xFF19, 0x87);
    }
    void run_samples(size_t count)
    {
        // The count is a total since `samples` was last cleared, not a number of further pairs:
        // asking for 40000 after 20000 runs only about 20000 more.
        while (samples.size() < count)
            run(64, 64);
    }
    // A missing file and an empty one both give 0.
    static u64 size_of(const char* name) { return fs::exists(name) ? fs::file_size(name) : 0; }
    static std::string text_of(const char* name)
    {
        std::ifstream in(name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(AudioDebugTest, CaptureLimitFromSeconds)
{
    // The limit is seconds * 44100, with 0 standing for ten seconds, held at the i32 maximum.
    // 48695 * 44100 = 2147449500 still fits, while 48696 * 44100 = 2147493600 does not.
    const std::pair<u32, i32> table[] = {
        {0, 441000},      {1, 44100},           {10, 441000},
        {48695, 2147449500}, {48696, 2147483647}, {4294967295u, 2147483647},
    };
    for (const auto& [seconds, limit] : table) {
        gb_audio_set_debug_capture_seconds(seconds);
        EXPECT_EQ(audio_debug_capture_limit(), limit) << seconds;
    }
}

TEST_F(AudioDebugTest, DefaultCaptureWritesTenSecondsAndSaysSoOnce)
{
    testing::internal::CaptureStdout();
    gb_audio_set_debug(true);
    play_tone();
    // Running 50000 pairs past the limit shows that the completion line is not repeated and the
    // file stops growing.
    run_samples(441000 + 50000);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(out, "[AUDIO] Debug audio capture enabled\n"), 1) << out;
    EXPECT_EQ(count_of(out, "[AUDIO] Debug capture complete. Wrote 441000 samples to debug_audio.raw\n"), 1)
        << out;
    // 441000 pairs of two 16-bit values, 4 bytes a pair.
    EXPECT_EQ(size_of("debug_audio.raw"), 1764000u);
    EXPECT_FALSE(fs::exists("debug_audio_pch.raw"));
    EXPECT_FALSE(fs::exists("debug_audio_pchstate.raw"));

    // The file holds the pairs handed out, little-endian.
    std::ifstream raw("debug_audio.raw", std::ios::binary);
    for (size_t i = 0; i < 5000; i++) {
        unsigned char b[4];
        raw.read((char*)b, 4);
        ASSERT_EQ((i16)(b[0] | b[1] << 8), samples[i].first) << i;
        ASSERT_EQ((i16)(b[2] | b[3] << 8), samples[i].second) << i;
    }
}

TEST_F(AudioDebugTest, PerChannelFilesFollowTheEnvironment)
{
    const std::pair<const char*, bool> table[] = {{"1", true}, {"0", false}, {"", false}, {"yes", true}};
    for (const auto& [value, per_channel] : table) {
        SCOPED_TRACE(value);
        // Set before the capture is switched on, since the line printed at that moment already
        // names the per-channel file.
        setenv("GBRT_AUDIO_PCH", value, 1);
        gb_audio_set_debug_capture_seconds(1);
        testing::internal::CaptureStdout();
        gb_audio_set_debug(true);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("(+ per-channel debug_audio_pch.raw)") != std::string::npos, per_channel) << out;
        // Each pass starts from the same unit state and an empty pair list, so run_samples counts
        // from 0 again.
        gb_audio_reset(apu());
        samples.clear();
        play_tone();
        testing::internal::CaptureStdout();
        run_samples(44100 + 100);
        testing::internal::GetCapturedStdout();
        // For 44100 pairs: 4 bytes each here, 8 in the per-channel file (four 16-bit words) and 16
        // in the state file (eight words).
        EXPECT_EQ(size_of("debug_audio.raw"), 176400u);
        EXPECT_EQ(size_of("debug_audio_pch.raw"), per_channel ? 352800u : 0u);
        EXPECT_EQ(size_of("debug_audio_pchstate.raw"), per_channel ? 705600u : 0u);
        if (per_channel) {
            // Channel 2 plays at volume 15: its state word, and its length word with the DAC bit.
            std::ifstream in("debug_audio_pchstate.raw", std::ios::binary);
            unsigned char b[16];
            in.read((char*)b, 16);
            EXPECT_EQ(b[2] | b[3] << 8, 0x10F);
            EXPECT_EQ(b[0] | b[1] << 8, 0);
            // Word 5 belongs to channel 2 in the second group of four. Its length is 64 because
            // play_tone writes 0 to the length bits.
            EXPECT_EQ(b[10] | b[11] << 8, 0x1000 | 64);
            std::ifstream pch("debug_audio_pch.raw", std::ios::binary);
            pch.read((char*)b, 8);
            EXPECT_EQ(b[2] | b[3] << 8, 15);
        }
        // Ends this capture before its files are deleted, so the next value begins a new one.
        gb_audio_set_debug(false);
        for (const char* name : {"debug_audio.raw", "debug_audio_pch.raw", "debug_audio_pchstate.raw"})
            fs::remove(name);
    }
}

TEST_F(AudioDebugTest, SwitchingOffWritesOutTheBufferedPairs)
{
    testing::internal::CaptureStdout();
    gb_audio_set_debug(true);
    testing::internal::GetCapturedStdout();
    play_tone();
    // Far below the ten-second limit, so the capture is still open and the file can only be
    // complete once switching off writes the rest.
    run_samples(5000);
    const size_t produced = samples.size();
    gb_audio_set_debug(false);
    EXPECT_EQ(size_of("debug_audio.raw"), produced * 4);
}

TEST_F(AudioDebugTest, UnopenableCaptureFileGivesOneLine)
{
    // Opening a folder for writing fails even for root, which permission bits would not ensure.
    ASSERT_EQ(mkdir("debug_audio.raw", 0755), 0); // a folder where the file should be
    testing::internal::CaptureStdout();
    gb_audio_set_debug(true);
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStderr();
    play_tone();
    run_samples(20000);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "[AUDIO] Cannot open debug_audio.raw"), 1) << err;
    // A single newline in the whole output rules out any other message, not just a repeat of this
    // one.
    EXPECT_EQ(count_of(err, "\n"), 1) << err;

    // A new capture tries again, once.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    gb_audio_set_debug(false);
    gb_audio_set_debug(true);
    run_samples(40000);
    err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(err, "[AUDIO] Cannot open debug_audio.raw"), 1) << err;
}

TEST_F(AudioDebugTest, TraceLogsWritesStatesAndSeconds)
{
    testing::internal::CaptureStdout();
    gb_audio_set_debug_trace(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[AUDIO] Debug audio trace enabled\n");
    // SetUp's reset came before the trace was on; this one gives the log its first line, still at
    // cycle 0.
    gb_audio_reset(apu());
    ctx->cycles = 1234;
    play_tone();
    w(0xFF30, 0x12);
    // Passes the end of the first second but not the second, so exactly one summary is due.
    run_samples(44100 + 10);
    w(0xFF26, 0x00);
    w(0xFF26, 0x80);
    gb_audio_set_debug_trace(false); // closes the file

    const std::string log = text_of("debug_audio_trace.log");
    // rfind with position 0 can match only at the start, so this is a starts-with test.
    EXPECT_EQ(log.rfind("[STATE] cyc=0 reason=reset nr50=77 nr51=F3 nr52=F1 | ch1 en=0 len=0 vol=0 duty=2 freq=1792 pos=0 |", 0),
              0u)
        << log;
    EXPECT_NE(log.find("\n[WRITE] cyc=1234 addr=FF25 NR51 <= 22\n"), std::string::npos) << log;
    // Both lines sit in one search string, which also checks that the state follows its write
    // directly.
    EXPECT_NE(log.find("\n[WRITE] cyc=1234 addr=FF19 NR24 <= 87\n[STATE] cyc=1234 reason=trigger-ch2 "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("| ch2 en=1 len=64 vol=15 duty=2 freq=1792 pos=0 |"), std::string::npos) << log;
    EXPECT_NE(log.find("\n[WRITE] cyc=1234 addr=FF30 WAVE <= 12\n"), std::string::npos) << log;
    // 1362 is 1234 + 128: a pair falls due about every 95 cycles, so the first comes in the second
    // 64-cycle step and is logged at that step's end.
    EXPECT_NE(log.find("\n[FIRST-NONZERO] sample=0 time_ms=0.00 cyc=1362 left=7680 right=7680 ch=[0,15,0,0]\n"
                       "[STATE] cyc=1362 reason=first-nonzero "),
              std::string::npos)
        << log;
    EXPECT_EQ(count_of(log, "[SECOND 1] cyc="), 1) << log;
    EXPECT_NE(log.find("nonzero=44100/44100 peak=7680 ch1=0 ch2="), std::string::npos) << log;
    EXPECT_EQ(count_of(log, "reason=second-summary"), 1) << log;
    EXPECT_NE(log.find("reason=nr52-power-off"), std::string::npos) << log;
    EXPECT_NE(log.find("reason=nr52-power-on"), std::string::npos) << log;
}

TEST_F(AudioDebugTest, NoTraceFileWhileTheTraceIsOff)
{
    play_tone();
    run_samples(1000);
    // A direct call to the logger must not create the file either.
    audio_debug_trace_log("[WRITE] nothing");
    EXPECT_FALSE(fs::exists("debug_audio_trace.log"));
    EXPECT_FALSE(fs::exists("debug_audio.raw"));
}

} // namespace
