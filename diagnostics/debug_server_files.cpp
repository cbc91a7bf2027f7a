// The debug server's state-file, rewind and screenshot commands. State files and rewind go
// through the host, so a state written here is the same file the host's own slots use, and
// loading one re-synchronises the host exactly as its own loading does. Every file a client
// names lies in the data folder and is a regular file (or a new one); it is read and written
// inside the folder the path was walked to, never through a link.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include <stb_image_write.h>

#include "diagnostics/debug_json.h"
#include "diagnostics/debug_server.h"
#include "host/data_files.h"
#include "host/gb_platform.h"
#include "host/gb_ws.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_atomic_file.h"
#include "runtime/gb_file_read.h"
#include "runtime/gb_rewind.h"

namespace {

constexpr int kShotMaxWidth = 4096;
constexpr int kShotHeight = 144;
u32 s_shot_buf[kShotMaxWidth * kShotHeight];

// The "slot" member, read one way for every command: a whole decimal number (a JSON number or
// a string holding one) from 0 to 9, naming the files ".state1" to ".state10". An empty text
// counts as no slot; a value that cannot be read as text at all (an object, an array, a text
// too long to be a slot) is as wrong as any other, for every command alike.
enum SlotRead { SLOT_ABSENT, SLOT_OK, SLOT_INVALID };

SlotRead read_slot(const char* line, int* slot)
{
    char text[32];
    if (!json_get_text(line, "slot", text, sizeof text))
        return gb_debug_json_has(line, "slot") ? SLOT_INVALID : SLOT_ABSENT;
    if (!text[0])
        return SLOT_ABSENT;
    int value = 0;
    for (const char* p = text; *p; p++) {
        if (*p < '0' || *p > '9')
            return SLOT_INVALID;
        value = value * 10 + (*p - '0');
        if (value > 9)
            return SLOT_INVALID;
    }
    *slot = value;
    return SLOT_OK;
}

const char kBadSlot[] = "slot must be 0-9";

// The file a command names: a path inside the data folder, else the slot's file. A path that
// leads out of the folder is refused with its own error, and so is a name too long to be
// written through a temporary file; one that names no regular or new file gets the command's
// normal failure.
bool resolve_file_path(const char* requested, bool writing, HostDataFile* file, const char* failure,
                       const char** error)
{
    const HostDataPath result = host_data_file_open(requested, writing, file);
    if (result == HOST_DATA_PATH_OK)
        return true;
    const char* refusal = host_data_path_refusal(result);
    *error = refusal ? refusal : failure;
    return false;
}

bool resolve_state_path(const char* line, bool writing, HostDataFile* file, const char* failure, const char** error)
{
    char requested[512];
    if (json_get_text(line, "path", requested, sizeof requested) && requested[0])
        return resolve_file_path(requested, writing, file, failure, error);
    int slot = 0;
    switch (read_slot(line, &slot)) {
    case SLOT_ABSENT: *error = "missing path or slot"; return false;
    case SLOT_INVALID: *error = kBadSlot; return false;
    case SLOT_OK: break;
    }
    char slot_path[512];
    if (!gb_platform_savestate_slot_path(s_ctx, slot, slot_path, sizeof slot_path)) {
        *error = "slot path failed";
        return false;
    }
    return resolve_file_path(slot_path, writing, file, failure, error);
}

void state_command(int id, const char* line, bool writing, bool (*operation)(GBContext*, int, const char*),
                   const char* failure)
{
    if (!s_ctx) {
        send_error(id, "no context");
        return;
    }
    HostDataFile file;
    const char* error = nullptr;
    if (!resolve_state_path(line, writing, &file, failure, &error)) {
        send_error(id, error);
        return;
    }
    const bool ok = operation(s_ctx, file.folder, file.name);
    host_data_file_close(&file);
    if (!ok) {
        send_error(id, failure);
        return;
    }
    char escaped[JSON_ESCAPE_SIZE];
    json_escape(file.path, escaped);
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"path\":\"%s\",\"frame\":%llu}", id, escaped,
                             (unsigned long long)s_frame_count);
}

bool is_png_path(const char* path)
{
    const size_t n = strlen(path);
    return n >= 4 && path[n - 4] == '.' && tolower((u8)path[n - 3]) == 'p' && tolower((u8)path[n - 2]) == 'n' &&
           tolower((u8)path[n - 1]) == 'g';
}

void rgb_row(const u32* pixels, int width, u8* out)
{
    for (int x = 0; x < width; x++) {
        out[3 * x] = (u8)(pixels[x] >> 16);
        out[3 * x + 1] = (u8)(pixels[x] >> 8);
        out[3 * x + 2] = (u8)pixels[x];
    }
}

struct PngBytes {
    std::vector<u8> bytes;
};

void append_png_bytes(void* context, void* data, int size)
{
    PngBytes* out = (PngBytes*)context;
    out->bytes.insert(out->bytes.end(), (const u8*)data, (const u8*)data + size);
}

// Pictures go through the atomic writer like every other file the program writes: a failure
// keeps the old file, and nothing but a regular file at the path is ever replaced.
bool write_png(const HostDataFile& file, const u32* pixels, int width, int height)
{
    std::vector<u8> rgb((size_t)width * height * 3);
    for (int y = 0; y < height; y++)
        rgb_row(pixels + (size_t)y * width, width, rgb.data() + (size_t)y * width * 3);
    PngBytes png;
    if (!stbi_write_png_to_func(append_png_bytes, &png, width, height, 3, rgb.data(), width * 3))
        return false;
    return gb_write_file_atomic_at(file.folder, file.name, png.bytes.data(), png.bytes.size());
}

bool write_ppm(const HostDataFile& file, const u32* pixels, int width, int height)
{
    char header[64];
    const int n = snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
    if (n <= 0 || (size_t)n >= sizeof header)
        return false;
    const size_t head = (size_t)n;
    std::vector<u8> ppm(head + (size_t)width * height * 3);
    memcpy(ppm.data(), header, head);
    for (int y = 0; y < height; y++)
        rgb_row(pixels + (size_t)y * width, width, ppm.data() + head + (size_t)y * width * 3);
    return gb_write_file_atomic_at(file.folder, file.name, ppm.data(), ppm.size());
}

// The composed picture of the LCD controller, through the custom renderer when one is set.
const u32* composed_picture(int* width)
{
    if (!s_ctx || !s_ctx->ppu)
        return nullptr;
    const u32* frame = s_ctx->ppu->rgb_framebuffer;
    int w = gb_ws_render_width();
    if (!gb_custom_render) {
        *width = w;
        return frame;
    }
    int w2 = gb_custom_width > 0 ? gb_custom_width : w;
    if (w2 > kShotMaxWidth)
        w2 = kShotMaxWidth;
    if (!gb_custom_render(s_ctx, s_shot_buf, w2, frame)) {
        for (int i = 0; i < w2 * kShotHeight; i++)
            s_shot_buf[i] = 0xFF000000u;
        // A custom width narrower than the frame shows the frame's middle part.
        const int copy = w < w2 ? w : w2;
        const int dst_x = w2 > w ? (w2 - w) / 2 : 0;
        const int src_x = w > w2 ? (w - w2) / 2 : 0;
        for (int y = 0; y < kShotHeight; y++)
            memcpy(s_shot_buf + (size_t)y * w2 + dst_x, frame + (size_t)y * w + src_x, (size_t)copy * 4);
    }
    *width = w2;
    return s_shot_buf;
}

} // namespace

DEBUG_HANDLER(save_state) { state_command(id, line, true, gb_platform_save_state_at, "save failed"); }

DEBUG_HANDLER(load_state) { state_command(id, line, false, gb_platform_load_state_at, "load failed"); }

DEBUG_HANDLER(save_slot_path)
{
    if (!s_ctx) {
        send_error(id, "no context");
        return;
    }
    int slot = 0;
    if (read_slot(line, &slot) == SLOT_INVALID) {
        send_error(id, kBadSlot);
        return;
    }
    char path[512];
    if (!gb_platform_savestate_slot_path(s_ctx, slot, path, sizeof path)) {
        send_error(id, "slot path failed");
        return;
    }
    // Opened without waiting, so a FIFO of that name cannot hold the program.
    HostDataFile file;
    bool exists = false;
    if (host_data_file_open(path, false, &file) == HOST_DATA_PATH_OK) {
        const int fd = gb_open_regular_file_at(file.folder, file.name, nullptr);
        exists = fd >= 0;
        if (fd >= 0)
            close(fd);
        host_data_file_close(&file);
    }
    char escaped[JSON_ESCAPE_SIZE];
    json_escape(path, escaped);
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"slot\":%d,\"path\":\"%s\",\"exists\":%s}", id, slot, escaped,
                             exists ? "true" : "false");
}

DEBUG_HANDLER(rewind_info)
{
    (void)line;
    const GBRewindInfo info = gb_rewind_info(s_ctx);
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"backend\":\"rb-engine\",\"count\":%u,\"depth\":%u,\"bytes\":%llu,"
                             "\"byte_limit\":%llu,\"interval_frames\":3,\"captures\":%llu,\"restores\":%llu,"
                             "\"failures\":%llu}",
                             id, info.count, info.capacity, (unsigned long long)info.bytes_used,
                             (unsigned long long)info.byte_budget, (unsigned long long)info.captures,
                             (unsigned long long)info.rewinds, (unsigned long long)info.failures);
}

DEBUG_HANDLER(rewind)
{
    const int n = json_get_int(line, "snapshots", 1);
    if (!s_ctx || n <= 0 || !gb_platform_rewind(s_ctx, n)) {
        send_error(id, "rewind unavailable");
        return;
    }
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"guest_frame\":%llu}", id,
                             (unsigned long long)s_ctx->frame_count);
}

DEBUG_HANDLER(screenshot)
{
    char requested[512] = "";
    const bool to_file = json_get_text(line, "path", requested, sizeof requested) && requested[0];
    const bool recompose = json_get_int(line, "recompose", 0) != 0;
    const u32* pixels = nullptr;
    int width = 0, height = 0;
    const char* source = "presented";
    if (recompose || !gb_platform_get_presented_frame(&pixels, &width, &height)) {
        source = "composed";
        pixels = composed_picture(&width);
        height = kShotHeight;
        if (!pixels) {
            send_error(id, "no frame available");
            return;
        }
    }
    if (!pixels || width <= 0 || height <= 0) {
        send_error(id, "no frame available");
        return;
    }
    if (to_file) {
        HostDataFile file;
        const char* error = nullptr;
        if (!resolve_file_path(requested, true, &file, "write failed", &error)) {
            send_error(id, error);
            return;
        }
        const bool ok = is_png_path(file.name) ? write_png(file, pixels, width, height)
                                               : write_ppm(file, pixels, width, height);
        host_data_file_close(&file);
        if (!ok) {
            send_error(id, "write failed");
            return;
        }
        char escaped[JSON_ESCAPE_SIZE];
        json_escape(file.path, escaped);
        gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"path\":\"%s\",\"width\":%d,\"height\":%d,\"frame\":%llu,"
                                 "\"source\":\"%s\"}",
                                 id, escaped, width, height, (unsigned long long)s_frame_count, source);
        return;
    }
    if (width > kShotMaxWidth || height > kShotHeight) {
        send_error(id, "invalid frame dimensions");
        return;
    }
    const size_t size = (size_t)width * height * 6 + 256;
    char* buf = (char*)malloc(size);
    if (!buf) {
        send_error(id, "alloc failed");
        return;
    }
    int n = snprintf(buf, 256, "{\"id\":%d,\"ok\":true,\"w\":%d,\"h\":%d,\"source\":\"%s\",\"data\":\"", id, width, height,
                     source);
    char* p = buf + n;
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < width * height; i++) {
        const u32 px = pixels[i];
        for (int shift = 20; shift >= 0; shift -= 4)
            *p++ = kDigits[(px >> shift) & 15];
    }
    memcpy(p, "\"}", 3);
    gb_debug_server_send_line(buf);
    free(buf);
}
