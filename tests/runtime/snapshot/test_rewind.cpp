// The snapshot ring and rewind: capacity limits (count, slots and bytes), stepping back,
// failures, and the counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/gb_rewind.h"
#include "runtime/gb_snapshot.h"
#include "snapshot_support.h"

namespace {

// Allocated with malloc because a successful store hands the blob to the ring; after a refused
// store the caller still owns it. The fill byte identifies the blob later.
static u8* blob_of(u8 fill, size_t size = 8)
{
    u8* b = (u8*)malloc(size);
    memset(b, fill, size);
    return b;
}

// Slots are reused in place, so their order says nothing about age. Sorting lets a test compare
// against a plain ascending list.
static std::vector<u32> ticks_held(const rbe_snap_ring* ring)
{
    std::vector<u32> ticks;
    for (u32 i = 0; i < ring->slot_count; i++)
        if (ring->slots[i].used)
            ticks.push_back(ring->slots[i].tick);
    std::sort(ticks.begin(), ticks.end());
    return ticks;
}

// Zero asks for the default of 40 slots, and requests above 512 are cut to 512.
TEST(SnapRing, SlotCountIsFixedAtCreation)
{
    const struct {
        u32 asked, made;
    } cases[] = {{0, 40}, {1, 1}, {3, 3}, {512, 512}, {600, 512}, {1000, 512}};
    for (const auto& c : cases) {
        rbe_snap_ring* ring = rbe_snap_ring_create(c.asked);
        ASSERT_NE(nullptr, ring);
        EXPECT_EQ(c.made, ring->slot_count) << "asked " << c.asked;
        rbe_snap_ring_destroy(ring);
    }
}

TEST(SnapRing, StorePeekAndDrop)
{
    rbe_snap_ring* ring = rbe_snap_ring_create(4);
    EXPECT_FALSE(rbe_snap_ring_store(ring, 1, nullptr, 8));
    u8* zero_size = blob_of(1);
    EXPECT_FALSE(rbe_snap_ring_store(ring, 1, zero_size, 0));
    free(zero_size); // not taken
    // An empty ring reports 0 for both ends, which is also a valid tick; the count tells the two
    // cases apart.
    EXPECT_EQ(0u, rbe_snap_ring_oldest_tick(ring));
    EXPECT_EQ(0u, rbe_snap_ring_newest_tick(ring));

    ASSERT_TRUE(rbe_snap_ring_store(ring, 5, blob_of(5), 8));
    ASSERT_TRUE(rbe_snap_ring_store(ring, 6, blob_of(6), 16));
    ASSERT_TRUE(rbe_snap_ring_store(ring, 7, blob_of(7), 24));
    EXPECT_EQ(3u, rbe_snap_ring_count(ring));
    EXPECT_EQ(5u, rbe_snap_ring_oldest_tick(ring));
    EXPECT_EQ(7u, rbe_snap_ring_newest_tick(ring));
    u64 size = 0;
    const u8* b = rbe_snap_ring_peek(ring, 6, &size);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(6, b[0]);
    EXPECT_EQ(16u, size);
    // A tick that is not held also sets the size to 0, so the 16 from the previous call does not
    // remain.
    EXPECT_EQ(nullptr, rbe_snap_ring_peek(ring, 9, &size));
    EXPECT_EQ(0u, size);

    // The same tick again: the new blob replaces the old one, no slot more.
    ASSERT_TRUE(rbe_snap_ring_store(ring, 6, blob_of(0x66), 32));
    EXPECT_EQ(3u, rbe_snap_ring_count(ring));
    EXPECT_EQ(0x66, rbe_snap_ring_peek(ring, 6, &size)[0]);

    EXPECT_TRUE(rbe_snap_ring_drop_tick(ring, 5));
    EXPECT_FALSE(rbe_snap_ring_drop_tick(ring, 5));
    // Drops ticks greater than 6 and not 6 itself, so just tick 7 goes and the result is 1.
    EXPECT_EQ(1u, rbe_snap_ring_drop_after(ring, 6));
    EXPECT_EQ(std::vector<u32>({6}), ticks_held(ring));
    rbe_snap_ring_clear(ring);
    EXPECT_EQ(0u, rbe_snap_ring_count(ring));
    EXPECT_EQ(0u, ring->cursor);
    rbe_snap_ring_destroy(ring);
}

// The lowest tick goes, not the blob stored first: of 10, 4 and 8, storing 11 removes 4 although
// 10 has been there longest. The next store removes 8. A signed comparison would take 0xFFFFFFF0
// for -16 and treat it as the oldest.
TEST(SnapRing, AFullRingGivesUpItsLowestTick)
{
    rbe_snap_ring* ring = rbe_snap_ring_create(3);
    for (u32 tick : {10u, 4u, 8u})
        ASSERT_TRUE(rbe_snap_ring_store(ring, tick, blob_of((u8)tick), 8));
    ASSERT_TRUE(rbe_snap_ring_store(ring, 11, blob_of(11), 8));
    EXPECT_EQ(std::vector<u32>({8, 10, 11}), ticks_held(ring));
    // Ticks compare unsigned: 0xFFFFFFF0 is the newest, 8 the lowest.
    ASSERT_TRUE(rbe_snap_ring_store(ring, 0xFFFFFFF0u, blob_of(1), 8));
    EXPECT_EQ(std::vector<u32>({10, 11, 0xFFFFFFF0u}), ticks_held(ring));
    EXPECT_EQ(0xFFFFFFF0u, rbe_snap_ring_newest_tick(ring));
    rbe_snap_ring_destroy(ring);
}

// A refused store leaves the blob with the caller here too, and peek still resets the size, which
// starts at 5 to make that visible.
TEST(SnapRing, NullRingDoesNothing)
{
    u64 size = 5;
    u8* blob = blob_of(1);
    EXPECT_FALSE(rbe_snap_ring_store(nullptr, 1, blob, 8));
    free(blob);
    EXPECT_EQ(nullptr, rbe_snap_ring_peek(nullptr, 1, &size));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(0u, rbe_snap_ring_count(nullptr));
    EXPECT_FALSE(rbe_snap_ring_drop_tick(nullptr, 1));
    EXPECT_EQ(0u, rbe_snap_ring_drop_after(nullptr, 1));
    EXPECT_EQ(0u, rbe_snap_ring_oldest_tick(nullptr));
    EXPECT_EQ(0u, rbe_snap_ring_newest_tick(nullptr));
    rbe_snap_ring_clear(nullptr);
    rbe_snap_ring_destroy(nullptr);
}

// ---------------------------------------------------------------------------------------

struct Rewind : ::testing::Test {
    GBContext* ctx = nullptr;
    void SetUp() override { ctx = snap_machine(true); }
    void TearDown() override { gb_context_destroy(ctx); }

    // Captures `n` snapshots, one frame apart; returns the bodies captured.
    std::vector<Bytes> capture(int n)
    {
        std::vector<Bytes> bodies;
        for (int i = 0; i < n; i++) {
            run_frame(ctx);
            // Taken between the frame and the capture, so both see the same state. On a fresh
            // rewind state bodies[i] therefore belongs to tick i.
            bodies.push_back(body_of(ctx));
            EXPECT_TRUE(gb_rewind_capture(ctx));
        }
        return bodies;
    }
    // Adds up the sizes in the slots anew, as a check on the running total in bytes_used. Needs an
    // enabled rewind state.
    u64 sum_of_sizes() const
    {
        u64 sum = 0;
        const rbe_snap_ring* ring = ctx->rewind->ring;
        for (u32 i = 0; i < ring->slot_count; i++)
            if (ring->slots[i].used)
                sum += ring->slots[i].size;
        return sum;
    }
};

// The capacity has to be between 1 and 36000 snapshots and the byte budget above 0. A capacity
// beyond 512 is accepted, but the ring still gets 512 slots. A valid second call takes over the
// new limits.
TEST_F(Rewind, EnableChecksItsArguments)
{
    EXPECT_FALSE(gb_rewind_enable(nullptr, 10, 100));
    EXPECT_FALSE(gb_rewind_enable(ctx, 10, 0));
    EXPECT_FALSE(gb_rewind_enable(ctx, 0, 100));
    EXPECT_FALSE(gb_rewind_enable(ctx, 36001, 100));
    EXPECT_EQ(nullptr, ctx->rewind);
    ASSERT_TRUE(gb_rewind_enable(ctx, 36000, 100));
    EXPECT_EQ(512u, ctx->rewind->ring->slot_count);
    GBRewindState* first = ctx->rewind;
    EXPECT_FALSE(gb_rewind_enable(ctx, 0, 100)); // a refusal keeps the old state
    EXPECT_EQ(first, ctx->rewind);
    ASSERT_TRUE(gb_rewind_enable(ctx, 5, 1 << 20));
    GBRewindInfo info = gb_rewind_info(ctx);
    EXPECT_EQ(5u, info.capacity);
    EXPECT_EQ(1u << 20, info.byte_budget);
}

// A machine starts without a rewind state, and the calls have to cope with that as well as with a
// null machine. The info is then all zeros.
TEST_F(Rewind, WithoutARewindStateEverythingIsANoOp)
{
    EXPECT_FALSE(gb_rewind_capture(ctx));
    EXPECT_FALSE(gb_rewind_step(ctx, 1));
    gb_rewind_clear(ctx);
    GBRewindInfo info = gb_rewind_info(ctx);
    EXPECT_EQ(0u, info.count);
    EXPECT_EQ(0u, info.capacity);
    EXPECT_EQ(0u, info.failures);
    EXPECT_EQ(0u, gb_rewind_info(nullptr).capacity);
    EXPECT_FALSE(gb_rewind_capture(nullptr));
    gb_rewind_destroy(nullptr);
}

// Five captures get ticks 0 to 4, of which three fit. A step of 1 restores the snapshot before the
// newest, tick 3, and drops tick 4, so the next capture takes number 4 again.
TEST_F(Rewind, CapacityThreeKeepsTheNewestAndStepBackReusesTicks)
{
    ASSERT_TRUE(gb_rewind_enable(ctx, 3, 64 << 20));
    std::vector<Bytes> bodies = capture(5);
    EXPECT_EQ(std::vector<u32>({2, 3, 4}), ticks_held(ctx->rewind->ring));
    ASSERT_TRUE(gb_rewind_step(ctx, 1));
    EXPECT_TRUE(bodies[3] == body_of(ctx)); // tick 3 is the fourth capture
    EXPECT_EQ(std::vector<u32>({2, 3}), ticks_held(ctx->rewind->ring));
    EXPECT_EQ(4u, ctx->rewind->next_tick);
    ASSERT_TRUE(gb_rewind_capture(ctx));
    EXPECT_EQ(std::vector<u32>({2, 3, 4}), ticks_held(ctx->rewind->ring));
    GBRewindInfo info = gb_rewind_info(ctx);
    EXPECT_EQ(3u, info.count);
    // Counts captures made, not snapshots held: five before the step and one after it.
    EXPECT_EQ(6u, info.captures);
    EXPECT_EQ(1u, info.rewinds);
    EXPECT_EQ(sum_of_sizes(), info.bytes_used);
}

// A step counts back from the newest snapshot and the target must still be held, so with four
// snapshots 3 is the furthest. From tick 3 a step of 2 lands on tick 1 and a further step of 1 on
// tick 0. With one snapshot left there is nothing to step to.
TEST_F(Rewind, SteppingBackFurtherAndTheLimitsOfAStep)
{
    ASSERT_TRUE(gb_rewind_enable(ctx, 10, 64 << 20));
    std::vector<Bytes> bodies = capture(4);
    GBRewindInfo before = gb_rewind_info(ctx);
    EXPECT_FALSE(gb_rewind_step(ctx, 0));
    EXPECT_FALSE(gb_rewind_step(ctx, 4)); // as many as held: nothing happens, nothing counted
    GBRewindInfo same = gb_rewind_info(ctx);
    EXPECT_EQ(before.count, same.count);
    EXPECT_EQ(before.rewinds, same.rewinds);
    EXPECT_EQ(before.failures, same.failures);
    ASSERT_TRUE(gb_rewind_step(ctx, 2));
    EXPECT_TRUE(bodies[1] == body_of(ctx));
    ASSERT_TRUE(gb_rewind_step(ctx, 1)); // the restored snapshot stays, so one more goes further
    EXPECT_TRUE(bodies[0] == body_of(ctx));
    EXPECT_EQ(1u, gb_rewind_info(ctx).count);
    EXPECT_FALSE(gb_rewind_step(ctx, 1));
    EXPECT_EQ(sum_of_sizes(), gb_rewind_info(ctx).bytes_used);
}

TEST_F(Rewind, TheByteBudgetDropsTheOldest)
{
    u8* probe = nullptr;
    size_t size = 0;
    ASSERT_TRUE(gb_snapshot_serialize(ctx, &probe, &size));
    free(probe);
    // Room for two blobs of about this size, not three.
    ASSERT_TRUE(gb_rewind_enable(ctx, 100, size * 5 / 2));
    capture(6);
    GBRewindInfo info = gb_rewind_info(ctx);
    EXPECT_LE(info.bytes_used, info.byte_budget);
    EXPECT_EQ(sum_of_sizes(), info.bytes_used);
    EXPECT_EQ(2u, info.count);
    EXPECT_EQ(std::vector<u32>({4, 5}), ticks_held(ctx->rewind->ring));
}

TEST_F(Rewind, ABlobLargerThanTheBudgetIsAFailure)
{
    ASSERT_TRUE(gb_rewind_enable(ctx, 10, 64 << 20));
    capture(2);
    // Set directly in the state, because enabling again would not keep the two snapshots. They now
    // exceed the budget themselves, yet the failed capture must not remove them to make room.
    ctx->rewind->byte_budget = 100; // smaller than any blob
    std::vector<u32> held = ticks_held(ctx->rewind->ring);
    u64 used = gb_rewind_info(ctx).bytes_used;
    EXPECT_FALSE(gb_rewind_capture(ctx));
    GBRewindInfo info = gb_rewind_info(ctx);
    EXPECT_EQ(1u, info.failures);
    EXPECT_EQ(2u, info.captures);
    EXPECT_EQ(used, info.bytes_used);
    EXPECT_EQ(held, ticks_held(ctx->rewind->ring));
}

// This machine never gets a cartridge, so there is nothing to serialize. The capture fails, is
// counted as a failure and stores nothing.
TEST_F(Rewind, AMachineThatCannotBeSavedCountsAFailure)
{
    GBContext* empty = gb_context_create(nullptr);
    ASSERT_TRUE(gb_rewind_enable(empty, 10, 1 << 20));
    EXPECT_FALSE(gb_rewind_capture(empty));
    EXPECT_EQ(1u, gb_rewind_info(empty).failures);
    EXPECT_EQ(0u, gb_rewind_info(empty).count);
    gb_context_destroy(empty);
}

TEST_F(Rewind, ABrokenSnapshotFailsTheStepAndKeepsTheRing)
{
    ASSERT_TRUE(gb_rewind_enable(ctx, 10, 64 << 20));
    capture(3);
    rbe_snap_ring* ring = ctx->rewind->ring;
    // Damages tick 1, the target of a step of 1 from tick 2. The last byte belongs to the checksum
    // that ends a zlib stream, so inflating the body fails.
    for (u32 i = 0; i < ring->slot_count; i++)
        if (ring->slots[i].used && ring->slots[i].tick == 1)
            ring->slots[i].blob[ring->slots[i].size - 1] ^= 0xFF;
    MachineImage before = take_image(ctx);
    EXPECT_FALSE(gb_rewind_step(ctx, 1));
    // The step must fail before it touches the machine, and the ring keeps the newer tick 2 as
    // well as the damaged one.
    EXPECT_TRUE(before == take_image(ctx));
    EXPECT_EQ(std::vector<u32>({0, 1, 2}), ticks_held(ring));
    EXPECT_EQ(1u, gb_rewind_info(ctx).failures);
    EXPECT_EQ(0u, gb_rewind_info(ctx).rewinds);
}

// Clearing empties the ring and restarts the ticks at 0, while the capture count goes on.
TEST_F(Rewind, ClearKeepsTheCountersAndTheLastTickStartsAfresh)
{
    ASSERT_TRUE(gb_rewind_enable(ctx, 10, 64 << 20));
    capture(3);
    gb_rewind_clear(ctx);
    GBRewindInfo info = gb_rewind_info(ctx);
    EXPECT_EQ(0u, info.count);
    EXPECT_EQ(0u, info.bytes_used);
    EXPECT_EQ(3u, info.captures);
    EXPECT_EQ(0u, ctx->rewind->next_tick);

    capture(2);
    // No number follows this one, and wrapping to 0 would make the newest snapshot look like the
    // oldest. The capture therefore empties the ring, including ticks 0 and 1, and stores itself
    // as tick 0.
    ctx->rewind->next_tick = 0xFFFFFFFFu; // the tick counter has run out
    ASSERT_TRUE(gb_rewind_capture(ctx));
    EXPECT_EQ(std::vector<u32>({0}), ticks_held(ctx->rewind->ring));
    EXPECT_EQ(1u, ctx->rewind->next_tick);
    EXPECT_EQ(sum_of_sizes(), gb_rewind_info(ctx).bytes_used);
}

// The capacity of 600 is reported as asked, but 512 slots are the real limit: 520 captures use
// ticks 0 to 519, and the first 520 - 512 = 8 are gone. The budget allows 128 KiB for each of 512
// snapshots.
TEST_F(Rewind, TheHostsSettingsHoldAtMost512)
{
    ASSERT_TRUE(gb_rewind_enable(ctx, 600, 64ull << 20));
    for (int i = 0; i < 520; i++) {
        // Running a frame for every fiftieth capture is enough, since the test is about counts and
        // not contents.
        if (i % 50 == 0)
            run_frame(ctx);
        ASSERT_TRUE(gb_rewind_capture(ctx));
    }
    GBRewindInfo info = gb_rewind_info(ctx);
    EXPECT_EQ(512u, info.count);
    EXPECT_EQ(600u, info.capacity);
    EXPECT_EQ(sum_of_sizes(), info.bytes_used);
    EXPECT_EQ(8u, rbe_snap_ring_oldest_tick(ctx->rewind->ring));
    EXPECT_EQ(519u, rbe_snap_ring_newest_tick(ctx->rewind->ring));
}

// The pointer in the context has to become null as well, because later calls use it to tell
// whether rewind is enabled.
TEST_F(Rewind, DestroyLeavesNoState)
{
    ASSERT_TRUE(gb_rewind_enable(ctx, 10, 1 << 24));
    capture(2);
    gb_rewind_destroy(ctx);
    EXPECT_EQ(nullptr, ctx->rewind);
    EXPECT_FALSE(gb_rewind_step(ctx, 1));
}

} // namespace
