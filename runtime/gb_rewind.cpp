// Rewind ring. The ring never copies blobs: it keeps and frees the pointers that captures hand
// it, so a capture costs one serialisation and nothing more.
#include "runtime/gb_rewind.h"

#include <cstdlib>

#include "runtime/gb_snapshot.h"

// ---------------------------------------------------------------------------------------
// Snapshot ring

rbe_snap_ring* rbe_snap_ring_create(u32 slots)
{
    // 0 asks for the default of 40, and larger requests are capped: 600 gives 512 slots.
    u32 n = slots == 0 ? RBE_SNAP_RING_DEFAULT_SLOTS : (slots > RBE_SNAP_RING_MAX_SLOTS ? RBE_SNAP_RING_MAX_SLOTS : slots);
    // Zeroed memory is a valid empty ring: count and cursor are 0 and, in the array below, no slot
    // is marked used.
    rbe_snap_ring* ring = (rbe_snap_ring*)calloc(1, sizeof(rbe_snap_ring));
    if (!ring)
        return nullptr;
    ring->slots = (rbe_snap_slot*)calloc(n, sizeof(rbe_snap_slot));
    if (!ring->slots) {
        free(ring);
        return nullptr;
    }
    ring->slot_count = n;
    return ring;
}

// Frees the blob and marks the slot unused. It doesn't touch ring->count, so callers adjust that
// themselves. An unused slot has a null blob, which free accepts.
static void empty_slot(rbe_snap_slot* s)
{
    free(s->blob);
    *s = rbe_snap_slot{};
}

void rbe_snap_ring_clear(rbe_snap_ring* ring)
{
    if (!ring)
        return;
    for (u32 i = 0; i < ring->slot_count; i++)
        empty_slot(&ring->slots[i]);
    ring->count = 0;
    ring->cursor = 0;
}

void rbe_snap_ring_destroy(rbe_snap_ring* ring)
{
    if (!ring)
        return;
    rbe_snap_ring_clear(ring);
    free(ring->slots);
    free(ring);
}

u32 rbe_snap_ring_count(const rbe_snap_ring* ring) { return ring ? ring->count : 0; }

// First used slot (array order) holding the tick, or null.
static rbe_snap_slot* find_tick(const rbe_snap_ring* ring, u32 tick)
{
    // The used test matters because an empty slot has tick 0 and would otherwise match a search
    // for tick 0.
    for (u32 i = 0; i < ring->slot_count; i++)
        if (ring->slots[i].used && ring->slots[i].tick == tick)
            return &ring->slots[i];
    return nullptr;
}

// Index of the used slot with the lowest tick (ties: the last in array order); the ring is full.
static u32 lowest_tick_slot(const rbe_snap_ring* ring)
{
    u32 best = 0;
    bool found = false;
    for (u32 i = 0; i < ring->slot_count; i++) {
        const rbe_snap_slot* s = &ring->slots[i];
        // found lets the first used slot in without comparing it to slot 0, which may be unused.
        if (s->used && (!found || s->tick <= ring->slots[best].tick)) {
            best = i;
            found = true;
        }
    }
    return best;
}

bool rbe_snap_ring_store(rbe_snap_ring* ring, u32 tick, u8* blob, u64 size)
{
    if (!ring || !blob || size == 0)
        return false;
    // Storing a tick already held swaps the blob in place, so ticks stay unique and neither count
    // nor cursor changes.
    if (rbe_snap_slot* same = find_tick(ring, tick)) {
        free(same->blob);
        same->blob = blob;
        same->size = size;
        return true;
    }
    u32 index;
    if (ring->count < ring->slot_count) {
        index = ring->cursor % ring->slot_count;
        // Ends because count is below slot_count, so at least one slot is free. That relies on
        // count matching the used flags exactly.
        while (ring->slots[index].used)
            index = (index + 1) % ring->slot_count;
        ring->count++;
    } else {
        index = lowest_tick_slot(ring);
        empty_slot(&ring->slots[index]);
    }
    ring->slots[index] = rbe_snap_slot{1, tick, blob, size};
    // Starting the next search just past this slot usually finds a free one at once while the ring
    // fills.
    ring->cursor = (index + 1) % ring->slot_count;
    return true;
}

// The pointer is valid only until that slot is replaced, dropped or cleared. On a miss the size is
// set to 0.
const u8* rbe_snap_ring_peek(const rbe_snap_ring* ring, u32 tick, u64* out_size)
{
    const rbe_snap_slot* s = ring ? find_tick(ring, tick) : nullptr;
    if (out_size)
        *out_size = s ? s->size : 0;
    return s ? s->blob : nullptr;
}

bool rbe_snap_ring_drop_tick(rbe_snap_ring* ring, u32 tick)
{
    rbe_snap_slot* s = ring ? find_tick(ring, tick) : nullptr;
    if (!s)
        return false;
    empty_slot(s);
    ring->count--;
    return true;
}

u32 rbe_snap_ring_drop_after(rbe_snap_ring* ring, u32 tick)
{
    if (!ring)
        return 0;
    u32 dropped = 0;
    for (u32 i = 0; i < ring->slot_count; i++) {
        rbe_snap_slot* s = &ring->slots[i];
        // Strictly greater, so the snapshot at the given tick itself stays.
        if (s->used && s->tick > tick) {
            empty_slot(s);
            ring->count--;
            dropped++;
        }
    }
    return dropped;
}

u32 rbe_snap_ring_oldest_tick(const rbe_snap_ring* ring)
{
    // 0 is also a real tick, so a caller must check the count to tell an empty ring from one whose
    // oldest tick is 0.
    if (!ring || ring->count == 0)
        return 0;
    u32 oldest = 0xFFFFFFFFu;
    for (u32 i = 0; i < ring->slot_count; i++)
        if (ring->slots[i].used && ring->slots[i].tick < oldest)
            oldest = ring->slots[i].tick;
    return oldest;
}

u32 rbe_snap_ring_newest_tick(const rbe_snap_ring* ring)
{
    if (!ring)
        return 0;
    u32 newest = 0;
    for (u32 i = 0; i < ring->slot_count; i++)
        if (ring->slots[i].used && ring->slots[i].tick > newest)
            newest = ring->slots[i].tick;
    return newest;
}

// ---------------------------------------------------------------------------------------
// Rewind

static GBRewindState* rewind_of(const GBContext* ctx) { return ctx ? ctx->rewind : nullptr; }

static void free_state(GBRewindState* st)
{
    if (!st)
        return;
    rbe_snap_ring_destroy(st->ring);
    free(st);
}

bool gb_rewind_enable(GBContext* ctx, u32 capacity, u64 byte_budget)
{
    if (!ctx || byte_budget == 0 || capacity < 1 || capacity > GB_REWIND_MAX_CAPACITY)
        return false;
    GBRewindState* st = (GBRewindState*)calloc(1, sizeof(GBRewindState));
    if (!st)
        return false;
    // The ring caps its slots at 512 while st->capacity keeps the requested number, so a capture
    // has to check both limits.
    st->ring = rbe_snap_ring_create(capacity);
    if (!st->ring) {
        free(st);
        return false;
    }
    st->capacity = capacity;
    st->byte_budget = byte_budget;
    // The old state goes only once the new one is complete, so a failed allocation leaves the old
    // history usable. On success the old snapshots and counters are lost.
    free_state(ctx->rewind);
    ctx->rewind = st;
    return true;
}

void gb_rewind_destroy(GBContext* ctx)
{
    if (!ctx)
        return;
    free_state(ctx->rewind);
    ctx->rewind = nullptr;
}

// Restarting ticks at 0 is possible because the ring is empty by then. The capture, rewind and
// failure counters are kept.
static void clear_state(GBRewindState* st)
{
    rbe_snap_ring_clear(st->ring);
    st->next_tick = 0;
    st->count = 0;
    st->bytes_used = 0;
}

void gb_rewind_clear(GBContext* ctx)
{
    if (GBRewindState* st = rewind_of(ctx))
        clear_state(st);
}

// Drops the oldest snapshot and takes its size off the bytes in use.
static void drop_oldest(GBRewindState* st)
{
    u32 tick = rbe_snap_ring_oldest_tick(st->ring);
    u64 size = 0;
    // The size must be read before the drop, which wipes the slot.
    rbe_snap_ring_peek(st->ring, tick, &size);
    if (rbe_snap_ring_drop_tick(st->ring, tick))
        st->bytes_used -= size;
}

bool gb_rewind_capture(GBContext* ctx)
{
    GBRewindState* st = rewind_of(ctx);
    if (!st)
        return false;
    u8* blob = nullptr;
    size_t size = 0;
    // A snapshot larger than the whole budget is refused before anything is evicted, since
    // emptying the ring would not make it fit.
    if (!gb_snapshot_serialize(ctx, &blob, &size) || size > st->byte_budget) {
        free(blob);
        st->failures++;
        return false;
    }
    // Ticks order the snapshots by age, so a wrap to 0 would make the newest look oldest. The
    // history is dropped and numbering starts again.
    if (st->next_tick == 0xFFFFFFFFu)
        clear_state(st);
    rbe_snap_ring* ring = st->ring;
    // Evicts here rather than leaving it to the store, whose own eviction would not lower
    // bytes_used. With a budget of 100, 40 + 40 held and 30 coming in, one drop leaves 40 + 30 =
    // 70. The loop ends at the latest with an empty ring.
    while (rbe_snap_ring_count(ring) > 0 &&
           (rbe_snap_ring_count(ring) >= st->capacity || rbe_snap_ring_count(ring) >= ring->slot_count ||
            st->bytes_used + size > st->byte_budget))
        drop_oldest(st);
    // A failed store has not taken the blob, so it is still ours to free.
    if (!rbe_snap_ring_store(ring, st->next_tick, blob, size)) {
        free(blob);
        st->failures++;
        return false;
    }
    st->next_tick++;
    st->bytes_used += size;
    st->count = rbe_snap_ring_count(ring);
    st->captures++;
    return true;
}

bool gb_rewind_step(GBContext* ctx, u32 steps)
{
    GBRewindState* st = rewind_of(ctx);
    // The newest snapshot counts as zero steps back, so five snapshots allow at most four steps.
    if (!st || steps == 0 || steps >= rbe_snap_ring_count(st->ring))
        return false;
    u32 newest = rbe_snap_ring_newest_tick(st->ring);
    // Captures number ticks one by one and drops happen only at the two ends, so the held ticks
    // have no gaps. With ticks 3 to 7 held, two steps back is tick 5.
    u32 target = newest - steps;
    u64 size = 0;
    const u8* blob = rbe_snap_ring_peek(st->ring, target, &size);
    // The blob still belongs to the ring and is not freed here. On failure no snapshot is dropped.
    if (!blob || !gb_snapshot_deserialize(ctx, blob, (size_t)size)) {
        st->failures++;
        return false;
    }
    const rbe_snap_ring* ring = st->ring;
    // The sizes are taken off first, with the same test as rbe_snap_ring_drop_after, because
    // dropping a slot erases its size.
    for (u32 i = 0; i < ring->slot_count; i++)
        if (ring->slots[i].used && ring->slots[i].tick > target)
            st->bytes_used -= ring->slots[i].size;
    rbe_snap_ring_drop_after(st->ring, target);
    // The restored snapshot stays as the newest, and the next capture follows it directly, which
    // keeps the ticks free of gaps.
    st->next_tick = target + 1;
    st->count = rbe_snap_ring_count(st->ring);
    st->rewinds++;
    return true;
}

GBRewindInfo gb_rewind_info(const GBContext* ctx)
{
    // Without a rewind state the caller gets all zeros, capacity included.
    GBRewindInfo info = {};
    if (const GBRewindState* st = rewind_of(ctx)) {
        info.count = st->count;
        info.capacity = st->capacity;
        info.bytes_used = st->bytes_used;
        info.byte_budget = st->byte_budget;
        info.captures = st->captures;
        info.rewinds = st->rewinds;
        info.failures = st->failures;
    }
    return info;
}
