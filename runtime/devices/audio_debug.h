// Debug capture of the sound unit's output: raw sample files and a register trace in the
// working folder ("debug_audio.raw", "debug_audio_pch.raw", "debug_audio_pchstate.raw",
// "debug_audio_trace.log"). Machine thread only.
#pragma once
#include "runtime/gb_context.h"

// Switches (the command line's --debug-audio, --debug-audio-seconds, --debug-audio-trace).
void gb_audio_set_debug(bool on);
void gb_audio_set_debug_capture_seconds(u32 seconds);
void gb_audio_set_debug_trace(bool on);
// Sample pairs that one capture writes before it completes.
i32 audio_debug_capture_limit(void);

// Writes out buffered frames, closes every capture and trace file and clears the counters.
void audio_debug_capture_reset(void);
void audio_debug_capture_flush(void);
void audio_debug_pch_flush(void);

// The trace: one "[STATE]" line (ctx may be null), and a formatted line of its own.
void audio_debug_dump_state(const GBContext* ctx, const GBAudio* apu, const char* reason);
void audio_debug_trace_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True while the capture or the trace is on (the sound unit's per-sample check).
extern bool g_audio_debug_active;
bool audio_debug_trace_enabled(void);
// Per sample pair, after the float re-render stage: channel outputs 0-15.
void audio_debug_on_sample(const GBContext* ctx, const GBAudio* apu, i16 left, i16 right,
                           const u8 channels[4]);
