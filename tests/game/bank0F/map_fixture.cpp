/*
 * Supplies the map screen tests with cartridge data, machine set-up, call-list filters and a
 * runner that compares three ways of executing the same frames. Tables are placed in the cartridge
 * first, since the runner builds its machines from it. The runner hands back the translated
 * machine, whose recorded calls the filters then reduce to the ones a test wants to compare.
 * Values that must be seen at the walk in are copied into spare work RAM by an observer and read
 * back from there after the run.
 */
#include "map_fixture.h"

#include <algorithm>
#include <iterator>

#include "runtime/gb_run.h"

namespace map {

// Later pairs win over earlier ones for the same index. An index must be below `size`, and being a
// byte it reaches the first 256 entries only.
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
        // A record is four little-endian words, 8 bytes in all, in the order right, left, up,
        // down. Position 2 therefore starts 0x10 past kPathPointers.
        const u16 at = (u16)(kPathPointers + 8 * r.position);
        rig_table(cart, 0x38, at, {(u8)r.right, (u8)(r.right >> 8), (u8)r.left, (u8)(r.left >> 8), (u8)r.up,
                                   (u8)(r.up >> 8), (u8)r.down, (u8)(r.down >> 8)});
    }
}

// The listed routines are dropped only where they follow the overview's set-up; calls to them from
// elsewhere stay in the list.
std::vector<u16> map_calls(const GBContext* ctx)
{
    return outer_calls(rig_call_addrs(ctx), kOverviewSetUp,
                       {kSoundFrame, kSoundDriver, kViewUpdate, kSpriteFour, kTileBlock});
}

// Order and repeats are kept, so the result can be compared with an exact expected sequence.
std::vector<u16> calls_among(const GBContext* ctx, const std::vector<u16>& of)
{
    std::vector<u16> out;
    for (u16 a : map_calls(ctx))
        if (std::find(of.begin(), of.end(), a) != of.end())
            out.push_back(a);
    return out;
}

void with_frames(GBContext* m)
{
    for (u16 i = 0; i < gb_hram_routine.length; i++)
        rig_poke(m, (u16)(gb_hram_routine.base + i), gb_hram_routine.bytes[i]);
    rig_poke(m, hFF9B, 0x0C);
    rig_poke(m, sA2C9, 0x00);
    for (u16 at : {sA600, sA620, sA640, sA660})
        rig_poke16(m, at, 0x9800);
    // Pending requests are cleared before VBlank is enabled, or an old one could be taken at once
    // as the first frame's interrupt.
    gb_write8(m, rIF, 0x00);
    gb_write8(m, rIE, 0x01);
}

void empty_scene_drawings(RigCart* cart)
{
    // Every pointer in the range becomes 0x7FF0, low byte first, so whichever drawing is looked up
    // leads to the empty data placed there.
    std::vector<u8> pointers;
    for (u16 at = 0x62E6; at < 0x63EA + 0x200; at += 2)
        pointers.insert(pointers.end(), {0xF0, 0x7F});
    rig_table(cart, 0x18, 0x62E6, pointers);
    rig_table(cart, 0x18, 0x7FF0, {0xFF, 0x00, 0xFF}); // an empty block, and an empty pattern
}

namespace {
// Scratch bytes of work RAM that the screens leave alone, one for each byte noted.
constexpr u16 kWalkInNotes = 0xCF00;
// An address's place in this list is also its note's offset: sA842 goes to 0xCF00 and sA69A to
// 0xCF04. The writer and the reader both walk the list, so a new address is added here alone.
constexpr u16 kNotedAtWalkIn[] = {sA842, sA843, sA27E, sA690, sA69A};
} // namespace

// The notes go into the memory of the machine that is running, so several machines in one test do
// not mix theirs. A later arrival overwrites an earlier one.
void note_walk_in_arrival()
{
    rig_observe(kWalkIn, [](GBContext* c) {
        for (u16 i = 0; i < std::size(kNotedAtWalkIn); i++)
            rig_poke(c, (u16)(kWalkInNotes + i), rig_peek(c, kNotedAtWalkIn[i]));
    });
}

u8 seen_at_walk_in(const GBContext* ctx, u16 addr)
{
    for (u16 i = 0; i < std::size(kNotedAtWalkIn); i++)
        if (kNotedAtWalkIn[i] == addr)
            return rig_peek(ctx, (u16)(kWalkInNotes + i));
    // An address that is not noted fails the test, so the 0 returned cannot pass for a noted
    // value.
    ADD_FAILURE() << "the walk in's arrival does not note " << std::hex << addr;
    return 0;
}

std::vector<u16> repeated(int n, const std::vector<u16>& each)
{
    std::vector<u16> out;
    for (int i = 0; i < n; i++)
        out.insert(out.end(), each.begin(), each.end());
    return out;
}

std::vector<u16> joined(std::initializer_list<std::vector<u16>> parts)
{
    std::vector<u16> out;
    for (const std::vector<u16>& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The list holds no returns, so the routine is taken to last until the first call outside `inner`.
// With routine R and inner X and Y, the calls A R X Y B X become A R B X: the last X comes after B
// and is kept.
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

// Runs `frames` calls of `entry` on three separate machines. `before` is called for every frame on
// each of them, so it must act alike each time or the final comparison fails. The caller owns the
// returned machine and must destroy it.
GBContext* frames_in_modes(const RigCart& cart, const RigSetup& setup, u16 entry, int frames, const FrameFn& before,
                           bool halts)
{
    GBContext* m[3];
    m[RIG_TRANSLATED] = rig_game_machine(cart, setup);
    m[RIG_INTERPRETED] = rig_reference_machine(cart);
    // This machine is created without the setup, so the stack pointer and the setup are applied
    // here, in that order, which lets the setup choose another stack.
    m[RIG_INTERPRETED]->sp = sA8FF;
    if (setup)
        setup(m[RIG_INTERPRETED]);
    m[RIG_STEPPED] = rig_game_machine(cart, setup);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(rig_mode_name((RigModeKind)k));
        RigCallOptions opt;
        // Only the stepped machine needs another option; the interpreted one differs by the way it
        // was created.
        opt.mode = k == RIG_STEPPED ? RIG_SINGLE_STEP : RIG_RUN;
        for (int f = 0; f < frames; f++) {
            if (before)
                before(m[k], f);
            RigResult r = rig_call(m[k], entry, opt);
            if (!r.returned) {
                ADD_FAILURE() << "frame " << f << ": " << r.failure;
                // A failed call ends the frames of this mode only; the other modes and the
                // comparisons still run.
                break;
            }
        }
        if (k != RIG_INTERPRETED) {
            EXPECT_EQ(rig_unexplained_fallbacks(m[k]), "") << "ran in the interpreter outside every stub";
        }
    }
    // With `halts` the stepped run has to agree on the program counter alone, while the
    // interpreted run is still compared in full.
    if (halts) {
        EXPECT_EQ(m[RIG_STEPPED]->pc, m[RIG_TRANSLATED]->pc) << "the single-stepped run ends elsewhere";
    } else {
        rig_expect_same_end(m[RIG_TRANSLATED], m[RIG_STEPPED], "the single-stepped run differs from the translated run");
    }
    rig_expect_same_end(m[RIG_TRANSLATED], m[RIG_INTERPRETED], "the interpreted run differs from the translated run");
    EXPECT_EQ(rig_calls(m[RIG_STEPPED]), rig_calls(m[RIG_TRANSLATED])) << "the calls single-stepped";
    EXPECT_EQ(rig_calls(m[RIG_INTERPRETED]), rig_calls(m[RIG_TRANSLATED])) << "the calls interpreted";
    rig_destroy(m[RIG_INTERPRETED]);
    rig_destroy(m[RIG_STEPPED]);
    return m[RIG_TRANSLATED];
}

} // namespace map
