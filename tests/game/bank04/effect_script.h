// Expected register writes of a sound effect, frame by frame, and the records the tests place
// for it: each record's register bytes are made from its own address, so a write tells which
// record it came from.
#pragma once
#include <vector>

#include "sound_rig.h"

using Writes = std::vector<SoundWrite>;

// Frame 0 is the frame of the request; each later frame one driver tick.
struct Script {
    std::vector<Writes> frames;
    Writes& at(size_t f)
    {
        if (frames.size() <= f)
            frames.resize(f + 1);
        return frames[f];
    }
    void add(size_t f, const Writes& w)
    {
        Writes& x = at(f);
        x.insert(x.end(), w.begin(), w.end());
    }
};

inline u8 lo(u16 a) { return (u8)a; }
inline u8 hi(u16 a) { return (u8)(a >> 8); }

// Places the records and tables of the effects; records that a table names lie from 0x7000 on.
class EffectData {
public:
    explicit EffectData(RigCart* cart) : cart_(cart) {}
    // A step record at `a`; `regs` register bytes made from the address, then `frames`.
    void record(u16 a, int regs, u8 frames = 1);
    // A table of `n` record addresses at `t` (records of `regs` registers placed for them);
    // returns the records.
    std::vector<u16> table(u16 t, int n, int regs, u8 frames = 1);
    // A table whose entry i names a record of regs[i] registers.
    std::vector<u16> table_of(u16 t, const std::vector<int>& regs, u8 frames = 1);
    // A slide table at `t`: step s adds s.
    void slide(u16 t, int n);
    // Bytes as they are.
    void bytes(u16 a, const std::vector<u8>& b) { rig_table(cart_, kSoundBank, a, b); }

    // The register bytes of a record at `a` with `regs` registers.
    static std::vector<u8> regs_of(u16 a, int regs);

private:
    RigCart* cart_;
    u16 next_ = 0x7000;
};

// Runs `frames` driver frames after poking `request` (address, number) into the first, and
// compares each frame's writes (the master volume left out) with the script.
void expect_script(const RigCart& cart, const std::vector<std::pair<u16, u8>>& set, u16 request, u8 number,
                   const Script& script, size_t frames, const char* name);
