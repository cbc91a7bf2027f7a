// Debug capture and register trace of the sound unit.
#include "runtime/devices/audio_debug.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/devices/audio.h"
#include "runtime/gb_env.h"

// Turns the sound unit's sample pairs into raw files on disk and into a text log of register state
// and per-second statistics. The two switches set the flags, and audio_debug_on_sample hands each
// pair to the trace, the capture or both. Captured pairs collect in static buffers that go to disk
// when full, when the limit is reached or at a reset, while trace lines are written out at once.
// Files open on first use. All state is static and unlocked, so calls must come from one thread.
enum {
    CAPTURE_FRAMES = 2048,
    DEFAULT_CAPTURE_LIMIT = 441000, // ten seconds
    SECONDS_LIMIT = 48696,          // from here on s x 44100 would not fit in 31 bits
};

static const char* const RAW_FILE = "debug_audio.raw";
static const char* const PCH_FILE = "debug_audio_pch.raw";
static const char* const PCHSTATE_FILE = "debug_audio_pchstate.raw";
static const char* const TRACE_FILE = "debug_audio_trace.log";

// Derived from the two switches by update_active; the sound unit reads it to decide whether each
// pair must be made with its channels at hand.
bool g_audio_debug_active = false;

static bool s_capture_on = false;
// Set only together with the capture switch, since the per-channel files are written from within
// capture_sample.
static bool s_pch_on = false;
static bool s_trace_on = false;
static i32 s_limit = DEFAULT_CAPTURE_LIMIT;
// Pairs taken since the last reset, including those still in the buffer; it stays at the limit
// after completion, which keeps the capture stopped.
static i32 s_captured = 0;

// Stereo frames (left, right) and per-channel frames (four outputs), little-endian i16.
static u8 s_frames[CAPTURE_FRAMES * 4];
static u32 s_frame_fill = 0;
static u8 s_pch_frames[CAPTURE_FRAMES * 8];
static u32 s_pch_fill = 0;

// One file each; a file that failed to open is not tried again until the next reset, so an
// unwritable folder costs one log line instead of one attempt per sample.
struct DebugFile {
    const char* name;
    const char* mode;
    FILE* fp;
    bool failed;
};
static DebugFile s_raw = {RAW_FILE, "wb", nullptr, false};
static DebugFile s_pch = {PCH_FILE, "wb", nullptr, false};
static DebugFile s_pchstate = {PCHSTATE_FILE, "wb", nullptr, false};
static DebugFile s_trace = {TRACE_FILE, "w", nullptr, false};

// Trace counters.
static u64 s_total_samples = 0;
// The s_second_ counters cover the pairs since the last summary line, while s_total_samples runs
// on until a reset.
static u32 s_second_samples = 0;
static u32 s_second_nonzero = 0;
static u32 s_second_channels[4] = {0, 0, 0, 0};
static i32 s_second_peak = 0;
static bool s_first_nonzero_logged = false;

static void update_active(void) { g_audio_debug_active = s_capture_on || s_trace_on; }

static bool file_open(DebugFile* f)
{
    if (f->fp)
        return true;
    if (f->failed)
        return false;
    f->fp = fopen(f->name, f->mode);
    if (!f->fp) {
        f->failed = true;
        fprintf(stderr, "[AUDIO] Cannot open %s: %s\n", f->name, strerror(errno));
        return false;
    }
    return true;
}

static void file_close(DebugFile* f)
{
    if (f->fp)
        fclose(f->fp);
    f->fp = nullptr;
}

static void put_le16(u8* p, u16 v)
{
    p[0] = (u8)(v & 0xFF);
    p[1] = (u8)(v >> 8);
}

void audio_debug_capture_flush(void)
{
    // With no open file the buffered frames are dropped, but the fill still returns to 0 so that
    // the next frame has room.
    if (s_frame_fill > 0 && s_raw.fp)
        fwrite(s_frames, 4, s_frame_fill, s_raw.fp);
    s_frame_fill = 0;
}

void audio_debug_pch_flush(void)
{
    if (s_pch_fill > 0 && s_pch.fp)
        fwrite(s_pch_frames, 8, s_pch_fill, s_pch.fp);
    s_pch_fill = 0;
}

void audio_debug_capture_reset(void)
{
    // Flushing has to come before the closing below, as a flush without an open file discards its
    // frames.
    audio_debug_capture_flush();
    audio_debug_pch_flush();
    DebugFile* files[] = {&s_raw, &s_pch, &s_pchstate, &s_trace};
    for (DebugFile* f : files) {
        file_close(f);
        // Gives a file that could not be opened another attempt; the write modes truncate whatever
        // an earlier capture left there.
        f->failed = false;
    }
    s_captured = 0;
    s_total_samples = 0;
    s_second_samples = 0;
    s_second_nonzero = 0;
    memset(s_second_channels, 0, sizeof s_second_channels);
    s_second_peak = 0;
    s_first_nonzero_logged = false;
}

void gb_audio_set_debug(bool on)
{
    // Only a change of the switch resets, so repeating the current setting leaves a running
    // capture and its count alone. The reset is shared with the trace, whose file and counters
    // start afresh too.
    if (on != s_capture_on)
        audio_debug_capture_reset();
    s_capture_on = on;
    if (on) {
        const char* pch = gb_env(GB_ENV_GBRT_AUDIO_PCH);
        // Unset, empty and exactly "0" mean off; other values, even "00", turn the per-channel
        // files on.
        s_pch_on = pch && pch[0] != '\0' && strcmp(pch, "0") != 0;
        printf("[AUDIO] Debug audio capture enabled%s\n",
               s_pch_on ? " (+ per-channel debug_audio_pch.raw)" : "");
        fflush(stdout);
    } else {
        s_pch_on = false;
    }
    update_active();
}

void gb_audio_set_debug_capture_seconds(u32 seconds)
{
    // 0 selects the default and 10 gives 10 x 44100 = 441000 pairs. The largest product is 48695 x
    // 44100 = 2147449500, which still fits in an i32; longer requests get the largest i32.
    if (seconds == 0)
        s_limit = DEFAULT_CAPTURE_LIMIT;
    else if (seconds < SECONDS_LIMIT)
        s_limit = (i32)(seconds * (u32)GB_AUDIO_SAMPLE_RATE);
    else
        s_limit = 2147483647;
}

void gb_audio_set_debug_trace(bool on)
{
    if (on != s_trace_on)
        audio_debug_capture_reset();
    s_trace_on = on;
    if (on) {
        printf("[AUDIO] Debug audio trace enabled\n");
        fflush(stdout);
    }
    update_active();
}

i32 audio_debug_capture_limit(void) { return s_limit; }

bool audio_debug_trace_enabled(void) { return s_trace_on; }

void audio_debug_trace_log(const char* format, ...)
{
    if (!s_trace_on || !file_open(&s_trace))
        return;
    va_list args;
    va_start(args, format);
    vfprintf(s_trace.fp, format, args);
    va_end(args);
    fputc('\n', s_trace.fp);
    // Flushed line by line, so the log holds everything up to the last event even if the process
    // dies.
    fflush(s_trace.fp);
}

// Joins the 11-bit frequency from its two registers: low 0x83 and high 0x87 give 0x700 | 0x83 =
// 1923. The upper five bits of the high register are masked off.
static u32 frequency(u8 low, u8 high) { return ((u32)(high & 7) << 8) | low; }

void audio_debug_dump_state(const GBContext* ctx, const GBAudio* a, const char* reason)
{
    if (!s_trace_on || !a)
        return;
    audio_debug_trace_log(
        "[STATE] cyc=%u reason=%s nr50=%02X nr51=%02X nr52=%02X | ch1 en=%d len=%d vol=%d duty=%d "
        "freq=%u pos=%d | ch2 en=%d len=%d vol=%d duty=%d freq=%u pos=%d | ch3 en=%d len=%d "
        "level=%u freq=%u pos=%d | ch4 en=%d len=%d vol=%d poly=%02X lfsr=%04X",
        ctx ? ctx->cycles : 0u, reason ? reason : "-", a->nr50, a->nr51, a->nr52, a->ch1_enabled,
        a->ch1_length, a->ch1_volume, a->nr11 >> 6, frequency(a->nr13, a->nr14), a->ch1_duty_pos,
        a->ch2_enabled, a->ch2_length, a->ch2_volume, a->nr21 >> 6, frequency(a->nr23, a->nr24),
        a->ch2_duty_pos, a->ch3_enabled, a->ch3_length, (u32)((a->nr32 >> 5) & 3),
        frequency(a->nr33, a->nr34), a->ch3_position, a->ch4_enabled, a->ch4_length, a->ch4_volume,
        a->nr43, a->ch4_lfsr);
}

static void trace_sample(const GBContext* ctx, const GBAudio* apu, i16 left, i16 right,
                         const u8 ch[4])
{
    // The index counts from 0, so pair 22050 is logged at 500.00 ms, while the total below already
    // includes this pair.
    const u64 index = s_total_samples++;
    s_second_samples++;
    if (left != 0 || right != 0)
        s_second_nonzero++;
    for (int i = 0; i < 4; i++)
        if (ch[i] != 0)
            s_second_channels[i]++;
    // Widened before negating, because -32768 has no positive counterpart in an i16; the peak can
    // thus reach 32768.
    const i32 l = left < 0 ? -(i32)left : left;
    const i32 r = right < 0 ? -(i32)right : right;
    const i32 peak = l > r ? l : r;
    if (peak > s_second_peak)
        s_second_peak = peak;
    const u32 cyc = ctx ? ctx->cycles : 0u;
    if (!s_first_nonzero_logged && (left != 0 || right != 0)) {
        // One line per reset: the flag stays set through later silence.
        s_first_nonzero_logged = true;
        audio_debug_trace_log(
            "[FIRST-NONZERO] sample=%llu time_ms=%.2f cyc=%u left=%d right=%d ch=[%d,%d,%d,%d]",
            (unsigned long long)index, (double)index * 1000.0 / GB_AUDIO_SAMPLE_RATE, cyc, left,
            right, ch[0], ch[1], ch[2], ch[3]);
        audio_debug_dump_state(ctx, apu, "first-nonzero");
    }
    // Tested after the increment, so the first summary comes with the 44100th pair and is labelled
    // 1.
    if (s_total_samples % GB_AUDIO_SAMPLE_RATE == 0) {
        audio_debug_trace_log(
            "[SECOND %llu] cyc=%u nonzero=%u/%u peak=%d ch1=%u ch2=%u ch3=%u ch4=%u",
            (unsigned long long)(s_total_samples / GB_AUDIO_SAMPLE_RATE), cyc, s_second_nonzero,
            s_second_samples, s_second_peak, s_second_channels[0], s_second_channels[1],
            s_second_channels[2], s_second_channels[3]);
        audio_debug_dump_state(ctx, apu, "second-summary");
        s_second_samples = 0;
        s_second_nonzero = 0;
        memset(s_second_channels, 0, sizeof s_second_channels);
        s_second_peak = 0;
    }
}

// Packs the low eight bits of the length, the DAC state in bit 12 and the length enable in bit 13:
// length 64 with both on gives 0x3040.
static u16 length_word(i32 length, bool dac_on, u8 length_enable)
{
    return (u16)(((u32)length & 0xFF) | (dac_on ? 1u << 12 : 0u) | (length_enable ? 1u << 13 : 0u));
}

static void capture_channels(const GBAudio* a, const u8 ch[4])
{
    // Both files must be open before either gets a record, which keeps them in step: 8 bytes of
    // outputs and 16 bytes of state for each pair.
    if (!file_open(&s_pch) || !file_open(&s_pchstate))
        return;
    u8* p = &s_pch_frames[s_pch_fill * 8];
    for (int i = 0; i < 4; i++)
        put_le16(p + 2 * i, ch[i]);
    if (++s_pch_fill == CAPTURE_FRAMES)
        audio_debug_pch_flush();
    // Words 0 to 3 hold volume with the enabled flag in bit 8 (volume 15, enabled: 0x10F), the
    // third without a volume; words 4 to 7 hold the lengths in the same channel order.
    const u16 words[8] = {
        (u16)(((u32)a->ch1_volume & 0xFF) | (a->ch1_enabled ? 0x100u : 0u)),
        (u16)(((u32)a->ch2_volume & 0xFF) | (a->ch2_enabled ? 0x100u : 0u)),
        (u16)(a->ch3_enabled ? 0x100u : 0u),
        (u16)(((u32)a->ch4_volume & 0xFF) | (a->ch4_enabled ? 0x100u : 0u)),
        length_word(a->ch1_length, a->nr12 >= 8, a->ch1_length_enable),
        length_word(a->ch2_length, a->nr22 >= 8, a->ch2_length_enable),
        length_word(a->ch3_length, (a->nr30 & 0x80) != 0, a->ch3_length_enable),
        length_word(a->ch4_length, a->nr42 >= 8, a->ch4_length_enable),
    };
    u8 bytes[16];
    for (int i = 0; i < 8; i++)
        put_le16(bytes + 2 * i, words[i]);
    fwrite(bytes, 1, sizeof bytes, s_pchstate.fp);
}

static void capture_sample(const GBAudio* apu, i16 left, i16 right, const u8 ch[4])
{
    // Without the raw file nothing is counted and the per-channel files are not written either.
    if (!file_open(&s_raw))
        return;
    u8* p = &s_frames[s_frame_fill * 4];
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
    put_le16(p, (u16)left);
    put_le16(p + 2, (u16)right);
    if (++s_frame_fill == CAPTURE_FRAMES)
        audio_debug_capture_flush();
    s_captured++;
    if (s_pch_on)
        capture_channels(apu, ch);
    // Checked after the channel records, so the last pair is in every file. The flushes write the
    // partly filled buffers: of 441000 pairs, 215 full buffers hold 440320 and the last 680 go out
    // here.
    if (s_captured >= s_limit) {
        audio_debug_capture_flush();
        audio_debug_pch_flush();
        file_close(&s_pch);
        file_close(&s_pchstate);
        printf("[AUDIO] Debug capture complete. Wrote %d samples to debug_audio.raw\n", s_captured);
        fflush(stdout);
        file_close(&s_raw);
    }
}

void audio_debug_on_sample(const GBContext* ctx, const GBAudio* apu, i16 left, i16 right,
                           const u8 channels[4])
{
    // The trace ignores the capture limit and goes on after the capture has completed.
    if (s_trace_on)
        trace_sample(ctx, apu, left, right, channels);
    if (s_capture_on && s_captured < s_limit)
        capture_sample(apu, left, right, channels);
}
