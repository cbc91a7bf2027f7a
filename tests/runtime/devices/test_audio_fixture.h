// A bare machine context holding only a sound unit, with the sample pairs it hands out
// collected in order.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "runtime/devices/audio.h"

struct AudioUnitFixture : ::testing::Test {
    static inline std::vector<std::pair<i16, i16>> samples;
    GBContext* ctx = nullptr;

    static void collect(GBContext*, i16 left, i16 right) { samples.emplace_back(left, right); }

    void SetUp() override
    {
        ctx = (GBContext*)calloc(1, sizeof(GBContext));
        ASSERT_NE(ctx, nullptr);
        ctx->apu = gb_audio_create();
        ASSERT_NE(ctx->apu, nullptr);
        gb_audio_reset(ctx->apu);
        ctx->callbacks.audio_sample = collect;
        samples.clear();
    }
    void TearDown() override
    {
        gb_audio_destroy(ctx->apu);
        free(ctx);
    }

    GBAudio* apu() { return ctx->apu; }
    void w(u16 address, u8 value) { gb_audio_write(ctx, address, value); }
    u8 r(u16 address) { return gb_audio_read(ctx, address); }

    // Steps the unit the way the machine does, a few cycles per instruction.
    void run(u64 cycles, u32 chunk = 4)
    {
        while (cycles > 0) {
            const u32 n = cycles < chunk ? (u32)cycles : chunk;
            ctx->cycles += n;
            gb_audio_step(ctx, n);
            cycles -= n;
        }
    }
    // Runs until the next sample pair comes out and returns it.
    std::pair<i16, i16> next_sample()
    {
        const size_t before = samples.size();
        for (int i = 0; i < 1000 && samples.size() == before; i++)
            run(1, 1);
        EXPECT_GT(samples.size(), before);
        return samples.empty() ? std::pair<i16, i16>{0, 0} : samples.back();
    }
    // Frame-sequencer steps, one divider edge each.
    void sequence(int steps)
    {
        for (int i = 0; i < steps; i++)
            gb_audio_div_tick(apu(), 0x1FFF, 0x2000, false);
    }
};
