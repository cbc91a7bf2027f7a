// Helpers of the player and object routines' tests: the block under a probe point, a level map of
// one kind, case tables built from a common set-up.
#pragma once
#include <vector>

#include "tests/game/rig_cases.h"

// The block-map byte that the player-side lookup reads for the probe point (Y, X): row
// (Y - 0x10) >> 4 from page 0xB0, column (X - 8) >> 4.
inline u16 probe_block(u16 y, u16 x)
{
    return (u16)(((((u16)(y - 0x10)) >> 4) + 0xB0) << 8 | (u8)(((u16)(x - 8)) >> 4));
}

// Every block of the 48-row map set to `kind`.
inline void fill_map(GBContext* m, u8 kind)
{
    for (u32 a = 0xB000; a < 0xE000; a++)
        rig_poke(m, (u16)a, kind);
}

// A case's values: the common ones that it does not name itself, then its own.
inline std::vector<RigVal> with(const std::vector<RigVal>& common, const std::vector<RigVal>& own)
{
    std::vector<RigVal> all;
    for (const RigVal& c : common) {
        bool named = false;
        for (const RigVal& o : own)
            named = named || o.at == c.at;
        if (!named)
            all.push_back(c);
    }
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// Forgets the watched addresses and stand-ins when a test ends.
struct RigHooks {
    RigHooks() { rig_clear_hooks(); }
    ~RigHooks() { rig_clear_hooks(); }
};
