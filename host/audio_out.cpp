/*
 * Carries stereo frames from the emulated sound unit to an SDL audio device through a ring buffer.
 * on_audio_sample fills the ring and sdl_audio_callback drains it on SDL's thread, each storing
 * only its own position. Opening a device computes the start threshold and empties the ring, and
 * the device then stays paused until that many frames are queued. audio_output_should_run gates
 * the producer at once, but the device follows only when refresh_audio_device_pause_state is
 * called.
 */
#include "host/audio_out.h"

#include <cstdio>
#include <cstring>

#include "host/platform_state.h"
#include "runtime/devices/audio_stats.h"

i16 g_audio_ring[GB_AUDIO_RING_FRAMES][2];
// Both positions are ring indexes from 0 to 16383, not running totals. Equal positions mean an
// empty ring, so it holds at most 16383 frames.
std::atomic<u32> g_audio_write_pos{0};
std::atomic<u32> g_audio_read_pos{0};
SDL_AudioDeviceID g_audio_device = 0;
int g_audio_device_sample_rate = GB_AUDIO_RATE;
int g_audio_device_buffer_samples = 0;
std::string g_audio_active_device_name;
// Empty selects the default output. Closing the device keeps this name, so that a reopen asks for
// the same one.
std::string g_audio_target_device_name;
std::vector<std::string> g_audio_output_devices;
bool g_audio_output_enabled = true;
std::atomic<bool> g_audio_muted{false};
int g_audio_latency_ms = 80;
std::atomic<int> g_audio_volume_percent{100};
u32 g_audio_start_threshold = 0;
u32 g_audio_low_watermark = 0;
bool g_audio_started = false;
std::atomic<u32> g_audio_underruns{0};
u32 g_audio_samples_written = 0;
i16 g_last_sample_l = 0, g_last_sample_r = 0;

// Works as a wrap mask only because the ring size is a power of two.
static constexpr u32 kRingMask = GB_AUDIO_RING_FRAMES - 1;

u32 audio_ring_fill(void)
{
    // The unsigned difference stays right across the wrap: write 5 and read 16380 give 9 frames.
    return (g_audio_write_pos.load(std::memory_order_acquire) - g_audio_read_pos.load(std::memory_order_acquire)) &
           kRingMask;
}

bool audio_output_should_run(void)
{
    return g_audio_device != 0 && g_audio_output_enabled && !g_benchmark_mode && !g_app_suspended &&
           (g_speed_percent == 100 || g_speed_percent <= 0) && !g_fast_forward_active && !g_max_speed_mode;
}

void refresh_audio_device_pause_state(void)
{
    // A device that should run still stays paused until g_audio_started is set, so playback begins
    // with a reserve in the ring.
    if (g_audio_device)
        SDL_PauseAudioDevice(g_audio_device, audio_output_should_run() && g_audio_started ? 0 : 1);
}

void on_audio_sample(GBContext*, i16 left, i16 right)
{
    // Samples refused here are not counted as dropped; only a full ring counts.
    if (!audio_output_should_run())
        return;
    const u32 write = g_audio_write_pos.load(std::memory_order_relaxed);
    const u32 read = g_audio_read_pos.load(std::memory_order_acquire);
    // One slot stays free, as filling it would make the positions equal and the ring look empty.
    if (((write - read) & kRingMask) == kRingMask) {
        audio_stats_add_dropped(1);
        return;
    }
    g_audio_ring[write][0] = left;
    g_audio_ring[write][1] = right;
    // The release store comes after both channel writes, so the callback's acquire load cannot see
    // the new position before the frame itself.
    g_audio_write_pos.store((write + 1) & kRingMask, std::memory_order_release);
    g_audio_samples_written++;
    audio_stats_add_queued(1);
    if (!g_audio_started && audio_ring_fill() >= g_audio_start_threshold) {
        g_audio_started = true;
        refresh_audio_device_pause_state();
    }
}

static i16 scale_sample(i16 sample, int volume)
{
    if (volume == 100)
        return sample;
    // The division truncates toward zero, and the clamp matters above 100: 30000 at 150 percent
    // gives 45000, stored as 32767.
    int v = sample * volume / 100;
    return (i16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Frame j of r fading frames from the last value down to silence.
static i16 fade_sample(i16 last, u32 j, u32 r)
{
    // Needs r above zero. With r = 4 the factors are 256, 192, 128 and 64, so a last value of 1000
    // fades as 1000, 750, 500, 250.
    const int factor = (int)((r * 256 - j * 256) / r);
    return (i16)((last * factor) >> 8);
}

void sdl_audio_callback(void*, Uint8* stream, int length)
{
    // A frame is two 16-bit samples, hence four bytes.
    const u32 wanted = length > 0 ? (u32)length / 4 : 0;
    if (wanted == 0)
        return;
    i16* out = (i16*)stream;
    u32 read = g_audio_read_pos.load(std::memory_order_relaxed);
    const u32 write = g_audio_write_pos.load(std::memory_order_acquire);
    const u32 available = (write - read) & kRingMask;
    const u32 take = available < wanted ? available : wanted;
    // Muting still takes frames from the ring, so sound resumes at the current position instead of
    // playing a backlog.
    const bool silent = g_audio_muted.load() || g_audio_volume_percent.load() == 0;
    const int volume = g_audio_volume_percent.load();
    for (u32 i = 0; i < take; i++) {
        const i16 l = silent ? 0 : scale_sample(g_audio_ring[read][0], volume);
        const i16 r = silent ? 0 : scale_sample(g_audio_ring[read][1], volume);
        out[i * 2] = l;
        out[i * 2 + 1] = r;
        read = (read + 1) & kRingMask;
    }
    if (take > 0) {
        g_last_sample_l = out[(take - 1) * 2];
        g_last_sample_r = out[(take - 1) * 2 + 1];
    }
    // On an underrun the rest of the buffer fades out from the last sample played, which avoids
    // the click of a sudden jump to zero.
    if (take < wanted) {
        const u32 rest = wanted - take;
        for (u32 j = 0; j < rest; j++) {
            out[(take + j) * 2] = fade_sample(g_last_sample_l, j, rest);
            out[(take + j) * 2 + 1] = fade_sample(g_last_sample_r, j, rest);
        }
        if (take == 0) {
            g_last_sample_l = 0;
            g_last_sample_r = 0;
        }
        g_audio_underruns++;
        audio_stats_add_underrun();
    }
    // Released only after the frames were copied out, so the producer cannot overwrite a slot
    // still being read.
    g_audio_read_pos.store(read, std::memory_order_release);
}

void reset_audio_output_buffer(bool keep_counters)
{
    // The lock keeps the callback out while both positions change, one of which otherwise belongs
    // to it. The pause call below takes SDL's lock again, which SDL permits on the same thread.
    if (g_audio_device)
        SDL_LockAudioDevice(g_audio_device);
    g_audio_write_pos.store(0);
    g_audio_read_pos.store(0);
    memset(g_audio_ring, 0, sizeof g_audio_ring);
    g_audio_started = false;
    audio_stats_update_buffer(0, GB_AUDIO_RING_FRAMES, (u32)g_audio_device_sample_rate);
    if (g_audio_device) {
        refresh_audio_device_pause_state();
        SDL_UnlockAudioDevice(g_audio_device);
    }
    if (!keep_counters) {
        g_audio_underruns = 0;
        g_audio_samples_written = 0;
    }
}

u32 audio_start_threshold_for(int latency_ms, int rate, int buffer_frames)
{
    const u64 r = rate > 0 ? (u64)rate : (u64)GB_AUDIO_RATE;
    const u64 latency = latency_ms > 0 ? (u64)latency_ms : 0;
    // Rounds up to whole frames. 80 ms at 44100 Hz gives 3528; 10 ms gives 441, which a buffer of
    // 2048 raises to 2048; 500 ms gives 22050, which the maximum cuts to 8192.
    u64 threshold = (latency * r + 999) / 1000;
    const u64 buffer = buffer_frames > 0 ? (u64)buffer_frames : 512;
    if (threshold < buffer)
        threshold = buffer;
    if (threshold > GB_AUDIO_MAX_START_THRESHOLD)
        threshold = GB_AUDIO_MAX_START_THRESHOLD;
    return (u32)threshold;
}

// Overwrites g_audio_device without closing it, so an open device must be closed first. On failure
// the globals stay as they were.
bool open_audio_output_device(const char* name, bool keep_counters)
{
    SDL_AudioSpec want, have;
    SDL_zero(want);
    SDL_zero(have);
    want.freq = GB_AUDIO_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = GB_AUDIO_DEVICE_BUFFER;
    want.callback = sdl_audio_callback;
    const bool named = name && *name;
    // Zero allowed changes makes SDL convert to the requested format, so the callback can rely on
    // 16-bit stereo. SDL opens the device paused.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(named ? name : nullptr, 0, &want, &have, 0);
    if (device == 0)
        return false;
    g_audio_device = device;
    g_audio_device_sample_rate = have.freq;
    g_audio_device_buffer_samples = have.samples;
    g_audio_active_device_name = named ? name : "System Default";
    g_audio_start_threshold = audio_start_threshold_for(g_audio_latency_ms, have.freq, have.samples);
    g_audio_low_watermark = g_audio_start_threshold / 2 ? g_audio_start_threshold / 2 : 1;
    reset_audio_output_buffer(keep_counters);
    fprintf(stderr, "[SDL] Audio initialized: %d Hz, %d channels, device '%s', buffer %d samples, target latency %u ms\n",
            have.freq, (int)have.channels, g_audio_active_device_name.c_str(), (int)have.samples,
            (unsigned)g_audio_latency_ms);
    return true;
}

// Also restores the rate and buffer defaults; the ring contents and counters stay.
void close_audio_output_device(void)
{
    if (g_audio_device)
        SDL_CloseAudioDevice(g_audio_device);
    g_audio_device = 0;
    g_audio_started = false;
    g_audio_start_threshold = 0;
    g_audio_low_watermark = 0;
    g_audio_device_sample_rate = GB_AUDIO_RATE;
    g_audio_device_buffer_samples = 0;
    g_audio_active_device_name.clear();
}

void reopen_audio_output_device(bool keep_counters)
{
    if (!SDL_WasInit(SDL_INIT_AUDIO))
        return;
    close_audio_output_device();
    bool opened = false;
    if (!g_audio_target_device_name.empty()) {
        opened = open_audio_output_device(g_audio_target_device_name.c_str(), keep_counters);
        if (!opened)
            fprintf(stderr, "[SDL] Failed to open requested audio device '%s': %s. Falling back to default output.\n",
                    g_audio_target_device_name.c_str(), SDL_GetError());
    }
    // Reached with no named target or after that one failed; a null name asks SDL for its default
    // device.
    if (!opened && !open_audio_output_device(nullptr, keep_counters))
        fprintf(stderr, "[SDL] Failed to open audio: %s\n", SDL_GetError());
}

void refresh_audio_output_devices(void)
{
    g_audio_output_devices.clear();
    if (!SDL_WasInit(SDL_INIT_AUDIO))
        return;
    // SDL may answer -1 when it cannot list devices; the loop then does nothing and the list stays
    // empty.
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; i++) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        if (name && *name)
            g_audio_output_devices.push_back(name);
    }
}
