// Fuzz target for gb_bps_apply. Input: one flag byte, one source-length byte, then the patch.
// With flag bit 0 set the patch's source checksum is made to match, so that inputs reach the
// actions instead of stopping at the checksum.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/gb_bps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    uint8_t flags = data[0];
    std::vector<uint8_t> source(data[1]);
    for (size_t i = 0; i < source.size(); i++)
        source[i] = (uint8_t)(i * 31 + 7);
    std::vector<uint8_t> patch(data + 2, data + size);
    if ((flags & 1) && patch.size() >= 12) {
        uint32_t crc = bps_crc32(source.data(), source.size());
        for (int i = 0; i < 4; i++)
            patch[patch.size() - 12 + i] = (uint8_t)(crc >> (8 * i));
    }
    uint8_t* out = nullptr;
    size_t out_size = 0;
    char error[160];
    int status = gb_bps_apply(patch.data(), patch.size(), source.data(), source.size(), &out, &out_size, error,
                              (flags & 2) ? 8 : sizeof error);
    if (status == 0) {
        if (!out)
            abort();
        // Read every byte so that a short buffer shows under AddressSanitizer.
        std::vector<uint8_t> copy(out, out + out_size);
        free(out);
    } else if (out || out_size != 0 || strnlen(error, sizeof error) == sizeof error) {
        abort();
    }
    return 0;
}
