#include "frontend/gb_bps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static uint32_t s_crc_table[256];
static bool s_crc_table_built = false;

static void build_crc_table(void)
{
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        s_crc_table[i] = c;
    }
    s_crc_table_built = true;
}

uint32_t bps_crc32(const uint8_t* data, size_t size)
{
    if (!s_crc_table_built)
        build_crc_table();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++)
        crc = s_crc_table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

namespace {

struct BpsReader {
    const uint8_t* data;
    size_t pos;
    size_t end; // numbers may be read up to here (the end of the patch)
};

// One variable-length number. Fails when it runs off the end, or when its value would not
// fit in 64 bits (such a number cannot describe anything inside a buffer anyway).
bool read_number(BpsReader* r, uint64_t* value)
{
    uint64_t result = 0;
    uint64_t scale = 1;
    for (;;) {
        if (r->pos >= r->end)
            return false;
        uint8_t byte = r->data[r->pos++];
        uint64_t part;
        if (__builtin_mul_overflow((uint64_t)(byte & 0x7F), scale, &part) ||
            __builtin_add_overflow(result, part, &result))
            return false;
        if (byte & 0x80)
            break;
        if (__builtin_mul_overflow(scale, (uint64_t)128, &scale) ||
            __builtin_add_overflow(result, scale, &result))
            return false;
    }
    *value = result;
    return true;
}

uint32_t read_le32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Moves `offset` by the signed number `encoded` (bit 0 the sign) and checks that `length`
// bytes starting there lie below `limit`. Returns false when they do not.
bool move_offset(uint64_t* offset, uint64_t encoded, uint64_t length, uint64_t limit)
{
    uint64_t magnitude = encoded >> 1;
    uint64_t moved;
    if (encoded & 1) {
        if (magnitude > *offset)
            return false;
        moved = *offset - magnitude;
    } else {
        if (__builtin_add_overflow(*offset, magnitude, &moved))
            return false;
    }
    *offset = moved;
    return moved < limit && length <= limit - moved;
}

struct BpsApply {
    BpsReader r;
    size_t footer;
    const uint8_t* source;
    size_t source_size;
    uint8_t* target;
    uint64_t target_size;
    uint64_t out_off;
    uint64_t source_off;
    uint64_t target_off;
};

// Runs one action. Returns null on success, else the failure text.
const char* apply_action(BpsApply* a)
{
    uint64_t n;
    if (!read_number(&a->r, &n))
        return "bad action";
    uint64_t command = n & 3;
    uint64_t length = (n >> 2) + 1;
    if (length > a->target_size - a->out_off)
        return "output overflow";
    uint8_t* out = a->target + a->out_off;
    switch (command) {
    case 0: // SourceRead
        if (a->out_off > a->source_size || length > a->source_size - a->out_off)
            return "source read OOB";
        memcpy(out, a->source + a->out_off, length);
        break;
    case 1: // TargetRead
        if (a->r.pos > a->footer || length > a->footer - a->r.pos)
            return "target read OOB";
        memcpy(out, a->r.data + a->r.pos, length);
        a->r.pos += length;
        break;
    case 2: { // SourceCopy
        uint64_t d;
        if (a->r.pos >= a->footer || !read_number(&a->r, &d))
            return "bad SourceCopy";
        if (!move_offset(&a->source_off, d, length, a->source_size))
            return "SourceCopy OOB";
        memcpy(out, a->source + a->source_off, length);
        a->source_off += length;
        break;
    }
    default: { // TargetCopy: byte by byte, so a run that overlaps its own output repeats
        uint64_t d;
        if (a->r.pos >= a->footer || !read_number(&a->r, &d))
            return "bad TargetCopy";
        // Every byte copied must already be written: start strictly below the output offset.
        if (!move_offset(&a->target_off, d, 1, a->out_off))
            return "TargetCopy OOB";
        for (uint64_t i = 0; i < length; i++)
            out[i] = a->target[a->target_off + i];
        a->target_off += length;
        break;
    }
    }
    a->out_off += length;
    return nullptr;
}

void set_error(char* error, size_t error_size, const char* text)
{
    if (error && error_size > 0)
        snprintf(error, error_size, "%s", text);
}

} // namespace

int gb_bps_apply(const uint8_t* patch, size_t patch_size, const uint8_t* source, size_t source_size,
                 uint8_t** out, size_t* out_size, char* error, size_t error_size)
{
    if (!out || !out_size)
        return 1;
    *out = nullptr;
    *out_size = 0;
    if (!patch || patch_size < 16 || memcmp(patch, "BPS1", 4) != 0) {
        set_error(error, error_size, "not a BPS patch");
        return 1;
    }
    BpsApply a = {};
    a.r = {patch, 4, patch_size};
    a.footer = patch_size - 12;
    uint64_t header_source_size, metadata_size;
    if (!read_number(&a.r, &header_source_size) || !read_number(&a.r, &a.target_size) ||
        !read_number(&a.r, &metadata_size)) {
        set_error(error, error_size, "bad header");
        return 1;
    }
    if (a.r.pos > a.footer || metadata_size > a.footer - a.r.pos) {
        set_error(error, error_size, "truncated patch");
        return 1;
    }
    a.r.pos += metadata_size;
    if (header_source_size != source_size) {
        if (error && error_size > 0)
            snprintf(error, error_size, "source ROM size mismatch (expected %llu, got %llu)",
                     (unsigned long long)header_source_size, (unsigned long long)source_size);
        return 1;
    }
    if (bps_crc32(source, source_size) != read_le32(patch + a.footer)) {
        set_error(error, error_size, "source ROM CRC mismatch (wrong ROM for this patch)");
        return 1;
    }
    if (a.target_size > GB_BPS_MAX_TARGET_SIZE) {
        set_error(error, error_size, "target size too large");
        return 1;
    }
    // One spare byte so that an empty target still gets a buffer of its own.
    a.target = (uint8_t*)malloc(a.target_size + 1);
    if (!a.target) {
        set_error(error, error_size, "out of memory");
        return 1;
    }
    a.source = source;
    a.source_size = source_size;
    const char* failure = nullptr;
    while (!failure && a.r.pos < a.footer)
        failure = apply_action(&a);
    if (!failure && a.out_off != a.target_size)
        failure = "incomplete patch output";
    if (!failure && bps_crc32(a.target, a.target_size) != read_le32(patch + a.footer + 4))
        failure = "target CRC mismatch after apply";
    if (failure) {
        set_error(error, error_size, failure);
        free(a.target);
        return 1;
    }
    *out = a.target;
    *out_size = a.target_size;
    return 0;
}
