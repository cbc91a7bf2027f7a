// A tiny BPS encoder for tests: writes the header, any sequence of actions and the footer,
// so that well-formed and deliberately broken patches can be built byte by byte.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/gb_bps.h"

typedef std::vector<uint8_t> Bytes;

inline void bps_put_number(Bytes* out, uint64_t value)
{
    for (;;) {
        uint8_t low = value & 0x7F;
        value >>= 7;
        if (value == 0) {
            out->push_back(0x80 | low);
            return;
        }
        out->push_back(low);
        value--;
    }
}

// Signed numbers: bit 0 the sign, the rest the magnitude.
inline void bps_put_signed(Bytes* out, int64_t delta)
{
    uint64_t magnitude = delta < 0 ? (uint64_t)(-delta) : (uint64_t)delta;
    bps_put_number(out, magnitude << 1 | (delta < 0 ? 1 : 0));
}

inline void bps_put_le32(Bytes* out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out->push_back((uint8_t)(value >> (8 * i)));
}

inline Bytes bps_header(uint64_t source_size, uint64_t target_size, const std::string& metadata = "")
{
    Bytes out = {'B', 'P', 'S', '1'};
    bps_put_number(&out, source_size);
    bps_put_number(&out, target_size);
    bps_put_number(&out, metadata.size());
    out.insert(out.end(), metadata.begin(), metadata.end());
    return out;
}

enum { BPS_SOURCE_READ = 0, BPS_TARGET_READ = 1, BPS_SOURCE_COPY = 2, BPS_TARGET_COPY = 3 };

inline void bps_action(Bytes* out, int command, uint64_t length)
{
    bps_put_number(out, (length - 1) << 2 | (uint64_t)command);
}

inline void bps_source_read(Bytes* out, uint64_t length) { bps_action(out, BPS_SOURCE_READ, length); }

inline void bps_target_read(Bytes* out, const Bytes& data)
{
    bps_action(out, BPS_TARGET_READ, data.size());
    out->insert(out->end(), data.begin(), data.end());
}

inline void bps_source_copy(Bytes* out, uint64_t length, int64_t delta)
{
    bps_action(out, BPS_SOURCE_COPY, length);
    bps_put_signed(out, delta);
}

inline void bps_target_copy(Bytes* out, uint64_t length, int64_t delta)
{
    bps_action(out, BPS_TARGET_COPY, length);
    bps_put_signed(out, delta);
}

// Appends the footer: source and target CRC-32, then the CRC-32 of everything before it.
inline void bps_footer(Bytes* out, const Bytes& source, const Bytes& target)
{
    bps_put_le32(out, bps_crc32(source.data(), source.size()));
    bps_put_le32(out, bps_crc32(target.data(), target.size()));
    bps_put_le32(out, bps_crc32(out->data(), out->size()));
}

// The simplest complete patch: the whole target as one TargetRead.
inline Bytes bps_make_literal(const Bytes& source, const Bytes& target)
{
    Bytes patch = bps_header(source.size(), target.size());
    if (!target.empty())
        bps_target_read(&patch, target);
    bps_footer(&patch, source, target);
    return patch;
}
