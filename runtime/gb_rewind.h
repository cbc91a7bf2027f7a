// Rewind: the most recent snapshot blobs of the running machine, kept within a count limit and
// a byte budget, and the ring of owned blobs keyed by tick number that stores them.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

// ---- Snapshot ring (every function accepts a null ring: nothing happens, 0/false/null) ----

struct rbe_snap_slot {
    u32 used;
    u32 tick;
    u8* blob; // owned
    u64 size;
};

struct rbe_snap_ring {
    rbe_snap_slot* slots;
    u32 slot_count; // fixed at creation: 40 when 0 is asked for, else at most 512
    u32 count;      // slots in use
    u32 cursor;     // where the search for a free slot starts
};

constexpr u32 RBE_SNAP_RING_DEFAULT_SLOTS = 40;
constexpr u32 RBE_SNAP_RING_MAX_SLOTS = 512;

rbe_snap_ring* rbe_snap_ring_create(u32 slots);
void rbe_snap_ring_destroy(rbe_snap_ring* ring);
void rbe_snap_ring_clear(rbe_snap_ring* ring);
u32 rbe_snap_ring_count(const rbe_snap_ring* ring);
// Takes ownership of the blob on success; a null blob or a size of 0 fails without taking it.
// A full ring gives up its lowest tick (ties: the last such slot in array order).
bool rbe_snap_ring_store(rbe_snap_ring* ring, u32 tick, u8* blob, u64 size);
// The blob stays owned by the ring.
const u8* rbe_snap_ring_peek(const rbe_snap_ring* ring, u32 tick, u64* out_size);
bool rbe_snap_ring_drop_tick(rbe_snap_ring* ring, u32 tick);
u32 rbe_snap_ring_drop_after(rbe_snap_ring* ring, u32 tick);
u32 rbe_snap_ring_oldest_tick(const rbe_snap_ring* ring);
u32 rbe_snap_ring_newest_tick(const rbe_snap_ring* ring);

// ---- Rewind (context first; without a rewind state every call does nothing) ----

constexpr u32 GB_REWIND_MAX_CAPACITY = 36000;

struct GBRewindState {
    rbe_snap_ring* ring;
    u32 next_tick;
    u32 count;    // snapshots held, as last reported by the ring
    u32 capacity; // 1..36000 (the ring itself holds at most 512)
    u64 bytes_used;
    u64 byte_budget;
    u64 captures, rewinds, failures;
};

struct GBRewindInfo {
    u32 count;
    u32 capacity;
    u64 bytes_used;
    u64 byte_budget;
    u64 captures;
    u64 rewinds;
    u64 failures;
};

// Replaces any existing rewind state; false for a null context, a budget of 0 or a capacity
// outside 1..36000 (the old state then stays).
bool gb_rewind_enable(GBContext* ctx, u32 capacity, u64 byte_budget);
// Drops every held snapshot (counters stay); a context without a rewind state is left alone.
void gb_rewind_clear(GBContext* ctx);
// Releases the rewind state; the context no longer has one.
void gb_rewind_destroy(GBContext* ctx);
// Serialises the machine into the ring, dropping the oldest snapshots to stay within limits.
bool gb_rewind_capture(GBContext* ctx);
// Restores the snapshot `steps` back from the newest and drops the newer ones.
bool gb_rewind_step(GBContext* ctx, u32 steps);
GBRewindInfo gb_rewind_info(const GBContext* ctx);
