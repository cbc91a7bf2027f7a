#include "tests/game/bank00/level_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/gb_bus.h"

std::vector<u8> level_cartridge()
{
    std::vector<u8> rom = rig_cartridge();
    // PUSH HL; PUSH AF; LD HL,count; LD A,[HL]; INC [HL]; LD L,A; LD H,0xA0; POP AF; LD [HL],A;
    // POP HL; RET
    rig_place(&rom, 0, kLevelLogRoutine,
              {0xE5, 0xF5, 0x21, (u8)kLevelLogCount, (u8)(kLevelLogCount >> 8), 0x7E, 0x34, 0x6F, 0x26, 0xA0, 0xF1,
               0x77, 0xE1, 0xC9});
    // 0x2B0C, the bank select of the far jump: the bank in A through the shadow and the
    // register; RET.
    rig_place(&rom, 0, 0x2B0C, {0xEA, 0x4E, 0xA2, 0xEA, 0x00, 0x21, 0xC9});
    return rom;
}

void level_stub_then(std::vector<u8>* rom, u16 bank, u16 addr, u8 id, const std::vector<u8>& tail)
{
    const u8 head[] = {0x3E, id, 0xCD, (u8)kLevelLogRoutine, (u8)(kLevelLogRoutine >> 8)};
    std::vector<u8> bytes(sizeof head + tail.size());
    std::copy(head, head + sizeof head, bytes.begin());
    std::copy(tail.begin(), tail.end(), bytes.begin() + sizeof head);
    rig_place(rom, bank, addr, bytes);
}

void level_stub(std::vector<u8>* rom, u16 bank, u16 addr, u8 id)
{
    level_stub_then(rom, bank, addr, id, {0xC9});
}

std::vector<u8> level_log(const GBContext* ctx)
{
    std::vector<u8> log;
    u8 n = rig_peek(ctx, kLevelLogCount);
    for (u8 i = 0; i < n && i < 0x7F; i++)
        log.push_back(rig_peek(ctx, (u16)(0xA000 + i)));
    return log;
}

namespace {

void prepare(GBContext* ctx, const LevelSetup& setup)
{
    ctx->sp = 0xA8FF; // where the game keeps its stack
    rig_poke(ctx, kLevelLogCount, 0);
    if (setup)
        setup(ctx);
}

// Expects `other` to end where `run` ended. The stop flag and the LCD's catch-up point follow
// the step boundaries, and switching the LCD off ends its frame where the step that wrote LCDC
// ended; the sound unit's sample position follows the catch-up points too (the routines here
// only write its mailboxes in cartridge RAM). None of these is the routine's result; the cycle
// count, every register, flag and memory byte are.
void expect_same_end(GBContext* run, GBContext* other, const char* what)
{
    gb_sync(run);
    gb_sync(other);
    other->stopped = run->stopped;
    other->frame_cycles = run->frame_cycles;
    other->frame_done = run->frame_done;
    other->frame_count = run->frame_count;
    auto* run_apu = run->apu;
    auto* other_apu = other->apu;
    run->apu = other->apu = nullptr;
    EXPECT_EQ(rig_compare(run, other), "") << what;
    run->apu = run_apu;
    other->apu = other_apu;
}

} // namespace

GBContext* level_machine(const std::vector<u8>& rom, const LevelSetup& setup)
{
    GBContext* ctx = rig_machine(rom);
    prepare(ctx, setup);
    return ctx;
}

GBContext* level_call(const std::vector<u8>& rom, const LevelSetup& setup, u16 entry)
{
    GBContext* run = level_machine(rom, setup);
    GBContext* step = level_machine(rom, setup);
    RigTwin twin = rig_twin(rom);
    prepare(twin.reference, setup);
    RigResult a = rig_call(run, entry);
    RigCallOptions single;
    single.mode = RIG_SINGLE_STEP;
    RigResult b = rig_call(step, entry, single);
    RigResult c = rig_call(twin.reference, entry);
    EXPECT_TRUE(a.returned) << a.failure;
    EXPECT_TRUE(b.returned) << b.failure;
    EXPECT_TRUE(c.returned) << c.failure;
    expect_same_end(run, step, "the single-step run differs from the uninterrupted run");
    expect_same_end(run, twin.reference, "the translated run differs from the interpreter's");
    rig_twin_free(&twin);
    gb_context_destroy(step);
    return run;
}

bool level_run_to(GBContext* ctx, u16 entry, u16 target, u32 max_steps)
{
    rig_begin_call(ctx, entry);
    for (u32 i = 0; i < max_steps; i++) {
        rig_step(ctx, RIG_SINGLE_STEP, 0);
        if (ctx->pc == target)
            return true;
    }
    return false;
}

void level_set_pair(GBContext* ctx, u16 addr, u16 v)
{
    rig_poke(ctx, addr, (u8)v);
    rig_poke(ctx, (u16)(addr + 1), (u8)(v >> 8));
}

u16 level_pair(const GBContext* ctx, u16 addr)
{
    return (u16)(rig_peek(ctx, addr) | rig_peek(ctx, (u16)(addr + 1)) << 8);
}
