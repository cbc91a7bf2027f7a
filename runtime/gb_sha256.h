// SHA-256 (FIPS 180-4), used to identify cartridge and boot ROM images.
#pragma once
#include <cstddef>
#include <cstdint>

struct GBSha256 {
    uint8_t block[64];
    uint32_t block_len;
    uint64_t bit_len;
    uint32_t h[8];
};

void gb_sha256_init(GBSha256* state);
void gb_sha256_update(GBSha256* state, const void* data, size_t length);
void gb_sha256_final(GBSha256* state, uint8_t digest[32]);
void gb_sha256_hex(const void* data, size_t length, char text[65]);
// A digest as 64 lower-case hexadecimal characters, high nibble first.
void gb_sha256_digest_hex(const uint8_t digest[32], char text[65]);
void sha256_transform(GBSha256* state, const uint8_t block[64]);
// One-shot digest of a buffer.
void gb_sha256(const void* data, size_t length, uint8_t digest[32]);
