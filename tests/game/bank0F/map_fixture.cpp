#include "map_fixture.h"

#include <algorithm>

namespace map {

std::vector<u8> table_of(u32 size, u8 fill, const std::vector<std::pair<u8, u8>>& set)
{
    std::vector<u8> t(size, fill);
    for (const auto& [index, value] : set)
        t[index] = value;
    return t;
}

void place_paths(RigCart* cart, const std::vector<PathRecord>& records)
{
    for (const PathRecord& r : records) {
        const u16 at = (u16)(kPathPointers + 8 * r.position);
        rig_table(cart, 0x38, at, {(u8)r.right, (u8)(r.right >> 8), (u8)r.left, (u8)(r.left >> 8), (u8)r.up,
                                   (u8)(r.up >> 8), (u8)r.down, (u8)(r.down >> 8)});
    }
}

std::vector<u16> map_calls(const GBContext* ctx)
{
    return outer_calls(rig_call_addrs(ctx), kOverviewSetUp, {kViewUpdate, kSpriteFour, kTileBlock});
}

std::vector<u16> calls_among(const GBContext* ctx, const std::vector<u16>& of)
{
    std::vector<u16> out;
    for (u16 a : map_calls(ctx))
        if (std::find(of.begin(), of.end(), a) != of.end())
            out.push_back(a);
    return out;
}

std::vector<u16> outer_calls(const std::vector<u16>& calls, u16 routine, const std::vector<u16>& inner)
{
    std::vector<u16> out;
    bool inside = false;
    for (u16 a : calls) {
        if (inside && std::find(inner.begin(), inner.end(), a) != inner.end())
            continue;
        inside = a == routine;
        out.push_back(a);
    }
    return out;
}

GBContext* frames_in_modes(const RigCart& cart, const RigSetup& setup, u16 entry, int frames, const FrameFn& before)
{
    GBContext* m[3];
    m[RIG_TRANSLATED] = rig_game_machine(cart, setup);
    m[RIG_INTERPRETED] = rig_reference_machine(cart);
    m[RIG_INTERPRETED]->sp = 0xA8FF;
    if (setup)
        setup(m[RIG_INTERPRETED]);
    m[RIG_STEPPED] = rig_game_machine(cart, setup);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(rig_mode_name((RigModeKind)k));
        RigCallOptions opt;
        opt.mode = k == RIG_STEPPED ? RIG_SINGLE_STEP : RIG_RUN;
        for (int f = 0; f < frames; f++) {
            if (before)
                before(m[k], f);
            RigResult r = rig_call(m[k], entry, opt);
            if (!r.returned) {
                ADD_FAILURE() << "frame " << f << ": " << r.failure;
                break;
            }
        }
        if (k != RIG_INTERPRETED) {
            EXPECT_EQ(rig_unexplained_fallbacks(m[k]), "") << "ran in the interpreter outside every stub";
        }
    }
    rig_expect_same_end(m[RIG_TRANSLATED], m[RIG_STEPPED], "the single-stepped run differs from the translated run");
    rig_expect_same_end(m[RIG_TRANSLATED], m[RIG_INTERPRETED], "the interpreted run differs from the translated run");
    EXPECT_EQ(rig_calls(m[RIG_STEPPED]), rig_calls(m[RIG_TRANSLATED])) << "the calls single-stepped";
    EXPECT_EQ(rig_calls(m[RIG_INTERPRETED]), rig_calls(m[RIG_TRANSLATED])) << "the calls interpreted";
    rig_destroy(m[RIG_INTERPRETED]);
    rig_destroy(m[RIG_STEPPED]);
    return m[RIG_TRANSLATED];
}

} // namespace map
