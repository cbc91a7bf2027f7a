// Machine-state hash: a 64-bit fingerprint of one machine context built from fourteen
// sub-hashes, one per hardware area, so that two machines that went apart can be told apart
// cheaply and the first differing area named.
#pragma once
#include "runtime/gb_context.h"

enum { GB_COSIM_SUBHASHES = 14 };

// The sub-hashes in the order the total folds them: cpu, timer, dma, serial, mbc, ppu, apu,
// wram, vram, oam, hram, io, eram, clock.
struct GBCosimHashes {
    u64 h[GB_COSIM_SUBHASHES];
};

constexpr u64 GB_COSIM_FNV_SEED = 0x14650FB0739D0383ull;
constexpr u64 GB_COSIM_FNV_PRIME = 0x100000001B3ull;

// FNV-1a of a byte block, continued from h.
u64 gb_cosim_fnv_bytes(u64 h, const void* data, size_t size);

// Total hash of the context; fills the sub-hashes when hashes is not null. Reads only.
u64 gb_cosim_state_hash(const GBContext* ctx, GBCosimHashes* hashes);
// Both machines' totals and sub-hashes at once, equal to a call for each; returns A's total
// and stores B's in total_b. Faster when the machines agree, as they do until a split.
u64 gb_cosim_state_hash_pair(const GBContext* a, const GBContext* b, GBCosimHashes* ha, GBCosimHashes* hb,
                             u64* total_b);
// The sub-hash of an index; 0 for an index above 13.
u64 gb_cosim_subhash_by_index(const GBCosimHashes* hashes, int index);
// The area name of an index; "?" for an index outside 0-13.
const char* gb_cosim_subhash_name(int index);
// The slot naming the translated body now running; nothing sets it, so this is null.
const char* const* gb_body_active(void);
