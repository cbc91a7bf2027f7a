// The launcher's own SHA-256 (FIPS 180-4). The launcher shares no code with the game program,
// so this is a separate, minimal implementation used only to verify the ROM file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace launch {

class Sha256 {
public:
    Sha256();
    void update(const void* data, size_t length);
    // Writes the 32-byte digest. The object must not be updated afterwards.
    void finish(uint8_t digest[32]);

private:
    void transform(const uint8_t block[64]);
    uint32_t h_[8];
    uint8_t block_[64];
    size_t block_len_;
    uint64_t total_len_;
};

// 64 characters, two per byte, high nibble first, digits "0123456789abcdef".
std::string sha256_hex(const uint8_t digest[32]);

}  // namespace launch
