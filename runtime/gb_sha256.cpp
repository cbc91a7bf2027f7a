/*
 * Computes SHA-256 digests of byte buffers, in one call or piece by piece. Init sets the starting
 * hash words, update gathers input in the state's 64-byte block and runs the transform each time
 * it fills, and final pads what is left, runs the last one or two blocks and writes the digest. A
 * state must go through init, then its updates, then one final; hashing again needs a new init.
 */
#include "runtime/gb_sha256.h"

#include <cstring>

static const uint32_t SHA256_K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Keep n between 1 and 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
static inline uint32_t rotr(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

void gb_sha256_init(GBSha256* state)
{
    static const uint32_t init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    memset(state->block, 0, sizeof state->block);
    state->block_len = 0;
    state->bit_len = 0;
    memcpy(state->h, init, sizeof init);
}

void sha256_transform(GBSha256* state, const uint8_t block[64])
{
    uint32_t w[64];
    for (int i = 0; i < 16; i++)
        w[i] = (uint32_t)block[i * 4] << 24 | (uint32_t)block[i * 4 + 1] << 16 |
               (uint32_t)block[i * 4 + 2] << 8 | block[i * 4 + 3];
    // Each new word draws on those 2, 7, 15 and 16 places back, so the array must fill in
    // ascending order.
    for (int i = 16; i < 64; i++) {
        uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state->h[0], b = state->h[1], c = state->h[2], d = state->h[3];
    uint32_t e = state->h[4], f = state->h[5], g = state->h[6], h = state->h[7];
    for (int i = 0; i < 64; i++) {
        uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + SHA256_K[i] + w[i];
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The order matters: each variable is copied onward before it is overwritten, and e takes
        // the old d.
        h = g; g = f; f = e; e = d + t1;
        d = c; c = b; b = a; a = t1 + t2;
    }
    state->h[0] += a; state->h[1] += b; state->h[2] += c; state->h[3] += d;
    state->h[4] += e; state->h[5] += f; state->h[6] += g; state->h[7] += h;
}

void gb_sha256_update(GBSha256* state, const void* data, size_t length)
{
    const uint8_t* p = (const uint8_t*)data;
    while (length > 0) {
        // At least 1, because a full block is emptied at once. With 60 bytes held and 10 given, 4
        // complete the block and the other 6 start the next.
        size_t take = 64 - state->block_len;
        if (take > length)
            take = length;
        memcpy(state->block + state->block_len, p, take);
        state->block_len += (uint32_t)take;
        p += take;
        length -= take;
        if (state->block_len == 64) {
            sha256_transform(state, state->block);
            // Counts whole blocks only; final adds the bytes still held.
            state->bit_len += 512;
            state->block_len = 0;
        }
    }
}

void gb_sha256_final(GBSha256* state, uint8_t digest[32])
{
    uint64_t total_bits = state->bit_len + (uint64_t)state->block_len * 8;
    uint32_t i = state->block_len;
    state->block[i++] = 0x80;
    // The bit length needs the last 8 bytes. With 55 bytes held, i is 56 and it fits; with 56
    // held, i is 57, so this block is zero-filled and hashed, and the length goes into another.
    if (i > 56) {
        memset(state->block + i, 0, 64 - i);
        sha256_transform(state, state->block);
        i = 0;
    }
    memset(state->block + i, 0, 56 - i);
    // Most significant byte first, matching how the transform reads its words.
    for (int k = 0; k < 8; k++)
        state->block[56 + k] = (uint8_t)(total_bits >> (56 - 8 * k));
    sha256_transform(state, state->block);
    for (int k = 0; k < 8; k++) {
        digest[k * 4] = (uint8_t)(state->h[k] >> 24);
        digest[k * 4 + 1] = (uint8_t)(state->h[k] >> 16);
        digest[k * 4 + 2] = (uint8_t)(state->h[k] >> 8);
        digest[k * 4 + 3] = (uint8_t)state->h[k];
    }
}

void gb_sha256(const void* data, size_t length, uint8_t digest[32])
{
    GBSha256 state;
    gb_sha256_init(&state);
    gb_sha256_update(&state, data, length);
    gb_sha256_final(&state, digest);
}

void gb_sha256_hex(const void* data, size_t length, char text[65])
{
    uint8_t digest[32];
    gb_sha256(data, length, digest);
    gb_sha256_digest_hex(digest, text);
}

void gb_sha256_digest_hex(const uint8_t digest[32], char text[65])
{
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 32; i++) {
        text[i * 2] = digits[digest[i] >> 4];
        text[i * 2 + 1] = digits[digest[i] & 15];
    }
    // The terminator takes the 65th byte of the caller's buffer.
    text[64] = 0;
}
