// Audio output: the sound unit's stereo pairs go into a ring on the main thread and SDL's audio
// thread takes them out. One producer, one consumer, no lock: each position is written by one
// side only; resets hold SDL's audio-device lock.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "runtime/gb_context.h"

enum {
    GB_AUDIO_RING_FRAMES = 16384,
    GB_AUDIO_RATE = 44100,
    GB_AUDIO_DEVICE_BUFFER = 2048,
    GB_AUDIO_MAX_START_THRESHOLD = 8192,
};

extern i16 g_audio_ring[GB_AUDIO_RING_FRAMES][2];
extern std::atomic<u32> g_audio_write_pos;
extern std::atomic<u32> g_audio_read_pos;
extern SDL_AudioDeviceID g_audio_device;
extern int g_audio_device_sample_rate;
extern int g_audio_device_buffer_samples;
extern std::string g_audio_active_device_name;
extern std::string g_audio_target_device_name;
extern std::vector<std::string> g_audio_output_devices;
extern bool g_audio_output_enabled;
extern std::atomic<bool> g_audio_muted;
extern int g_audio_latency_ms;
extern std::atomic<int> g_audio_volume_percent;
extern u32 g_audio_start_threshold;
extern u32 g_audio_low_watermark;
extern bool g_audio_started;
extern std::atomic<u32> g_audio_underruns;
extern u32 g_audio_samples_written;
extern i16 g_last_sample_l, g_last_sample_r;

void on_audio_sample(GBContext* ctx, i16 left, i16 right);
void sdl_audio_callback(void* userdata, Uint8* stream, int length);
bool audio_output_should_run(void);
bool open_audio_output_device(const char* name, bool keep_counters);
void close_audio_output_device(void);
void reopen_audio_output_device(bool keep_counters);
void refresh_audio_output_devices(void);
void reset_audio_output_buffer(bool keep_counters);
void refresh_audio_device_pause_state(void);
// Frames waiting in the ring.
u32 audio_ring_fill(void);
// The start threshold for a latency, a device rate (0: 44100) and a device buffer (0: 512).
u32 audio_start_threshold_for(int latency_ms, int rate, int buffer_frames);
