/*
 * Writes made-up sound effects into a cart image and checks what the driver plays from them.
 * Register values derive from each record's own address, so a write shows which record it came
 * from. Tables take their records from a shared cursor, next_, and return the addresses for
 * building the expected script.
 */
#include "effect_script.h"

std::vector<u8> EffectData::regs_of(u16 a, int regs)
{
    // Channel 1 and the wave channel (5 registers): lo, hi, 0xF0, lo ^ 0x55, 0x85.
    // Channels 2 and 4 (4 registers): lo, hi, lo ^ 0x55, 0x87. Short records (2): lo, 0x86.
    switch (regs) {
    case 5: return {lo(a), hi(a), 0xF0, (u8)(lo(a) ^ 0x55), 0x85};
    case 4: return {lo(a), hi(a), (u8)(lo(a) ^ 0x55), 0x87};
    default: return {lo(a), 0x86};
    }
}

void EffectData::record(u16 a, int regs, u8 frames)
{
    std::vector<u8> b = regs_of(a, regs);
    b.push_back(frames);
    rig_table(cart_, kSoundBank, a, b);
}

std::vector<u16> EffectData::table(u16 t, int n, int regs, u8 frames)
{
    return table_of(t, std::vector<int>((size_t)n, regs), frames);
}

std::vector<u16> EffectData::table_of(u16 t, const std::vector<int>& regs, u8 frames)
{
    std::vector<u16> recs;
    std::vector<u8> words;
    for (int n : regs) {
        const u16 r = next_;
        // The longest record is five registers and a frame count, six bytes, so steps of eight
        // never overlap.
        next_ = (u16)(next_ + 8);
        record(r, n, frames);
        recs.push_back(r);
        words.push_back(lo(r));
        words.push_back(hi(r));
    }
    rig_table(cart_, kSoundBank, t, words);
    return recs;
}

void EffectData::slide(u16 t, int n)
{
    std::vector<u8> b;
    for (int s = 1; s <= n; s++) {
        b.push_back(0x00);
        b.push_back((u8)s);
    }
    rig_table(cart_, kSoundBank, t, b);
}

void expect_script(const RigCart& cart, const std::vector<std::pair<u16, u8>>& set, u16 request, u8 number,
                   const Script& script, size_t frames, const char* name)
{
    SCOPED_TRACE(name);
    SoundRun run(cart);
    for (auto [a, v] : set)
        run.poke(a, v);
    run.poke(request, number);
    for (size_t f = 0; f < frames; f++) {
        Writes w;
        // Writes to 0xFF24 are left out of the comparison.
        for (const SoundWrite& x : run.frame())
            if (x.reg != 0xFF24)
                w.push_back(x);
        const Writes none;
        // Frames past the script's end must write nothing, so a larger frame count also checks
        // that the effect falls silent.
        const Writes& expect = f < script.frames.size() ? script.frames[f] : none;
        ASSERT_EQ(to_string(w), to_string(expect)) << "frame " << f;
    }
}
