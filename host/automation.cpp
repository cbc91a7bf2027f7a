/*
 * Drives the joypad from scripts, records live input and saves chosen frames as images. Scripts
 * become entries with a start and a duration, counted in frames or machine cycles, and
 * automation_apply_script merges those active now into the script masks. The recorder turns spans
 * of unchanged live input into the token syntax that gb_platform_set_input_script reads. Joypad
 * masks are active low: a clear bit is a pressed button and 0xFF means none. Cycle timing rests on
 * host_machine_cycles, which extends the context's counter to 64 bits and must be called often
 * enough to see each wrap.
 */
#include "host/automation.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/gb_platform.h"
#include "host/gb_ws.h"
#include "host/host_text.h"
#include "host/input.h"
#include "host/platform_state.h"

GBInputScriptEntry g_input_script[GB_MAX_SCRIPT_ENTRIES];
int g_script_count = 0;

namespace {

struct DumpList {
    long long items[GB_MAX_DUMP_ITEMS];
    int count;
};

DumpList g_dump_frames;
DumpList g_dump_present_frames;
// The three arrays share an index: the requested frame number, the cycle at which it is due and
// whether it has been handled.
long long g_dump_cycle_framenums[GB_MAX_DUMP_ITEMS];
u64 g_dump_cycle_targets[GB_MAX_DUMP_ITEMS];
bool g_dump_cycle_done[GB_MAX_DUMP_ITEMS];
int g_dump_cycle_count = 0;
u64 g_dump_cycle_max = 0;
std::string g_screenshot_prefix = "screenshot";

FILE* g_input_record_file = nullptr;
// A segment is a span in which the live masks did not change. It stays in memory until the masks
// change or the file closes.
bool g_input_record_has_segment = false;
u64 g_input_record_start_cycle = 0;
u64 g_input_record_end_cycle = 0;
u8 g_input_record_dpad = 0xFF;
u8 g_input_record_buttons = 0xFF;
// Tells flush_segment whether a comma must precede the next entry.
bool g_input_record_wrote_entry = false;
bool g_input_record_exit_registered = false;
FILE* g_recording_file = nullptr;

// The context that the running total belongs to; another one makes host_machine_cycles start over.
GBContext* s_cycle_ctx = nullptr;
u32 s_cycle_last = 0;
u64 s_cycle_total = 0;

// Digits only, nothing else; false on an empty text or a value beyond 64 bits.
bool parse_u64(const std::string& text, u64* out)
{
    if (text.empty())
        return false;
    u64 v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const u64 digit = (u64)(c - '0');
        // Tests before multiplying, so v never wraps. With v = 1844674407370955161, a digit of 5
        // gives the largest 64-bit value and passes, while 6 is rejected.
        if (v > (UINT64_MAX - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    *out = v;
    return true;
}

// Works on the text alone, so the file need not exist: "a/./b/../c" becomes "a/c".
std::string normal_path(const char* path) { return std::filesystem::path(path).lexically_normal().string(); }

// The end is exclusive: start 10 with duration 3 covers 10, 11 and 12.
bool entry_active(const GBInputScriptEntry& e, u64 counter)
{
    // Written as a difference so that a huge duration cannot wrap the end of the window.
    return counter >= e.start && counter - e.start < e.duration;
}

// Skips bad items without giving up on the rest: "5, x,7,-1" yields 5 and 7. Items beyond the
// array's size are ignored.
void parse_list(const char* text, long long* items, int* count)
{
    *count = 0;
    const char* p = text;
    while (*p && *count < GB_MAX_DUMP_ITEMS) {
        const char* comma = strchr(p, ',');
        const std::string item = host_trim(std::string(p, comma ? (size_t)(comma - p) : strlen(p)));
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old error would
        // reject a good number.
        errno = 0;
        const long long v = strtoll(item.c_str(), &end, 10);
        if (!item.empty() && end && *end == 0 && errno == 0 && v >= 0)
            items[(*count)++] = v;
        if (!comma)
            break;
        p = comma + 1;
    }
}

bool list_has(const DumpList& list, long long value)
{
    for (int i = 0; i < list.count; i++)
        if (list.items[i] == value)
            return true;
    return false;
}

// Uses the same bits as parse_buttons, so recorded letters read back as the same masks.
void append_letters(std::string* out, u8 dpad, u8 buttons)
{
    if (!(dpad & 0x04)) *out += 'U';
    if (!(dpad & 0x08)) *out += 'D';
    if (!(dpad & 0x02)) *out += 'L';
    if (!(dpad & 0x01)) *out += 'R';
    if (!(buttons & 0x01)) *out += 'A';
    if (!(buttons & 0x02)) *out += 'B';
    if (!(buttons & 0x08)) *out += 'S';
    if (!(buttons & 0x04)) *out += 'T';
}

void clear_segment(void)
{
    g_input_record_has_segment = false;
    g_input_record_start_cycle = 0;
    g_input_record_end_cycle = 0;
    g_input_record_dpad = 0xFF;
    g_input_record_buttons = 0xFF;
}

void flush_segment(void)
{
    if (!g_input_record_file || !g_input_record_has_segment)
        return;
    // Spans with no button pressed are left out, since a gap between entries already means
    // released. Right held from cycle 1000 to 1500 is written as "c1000:R:500".
    if (g_input_record_start_cycle < g_input_record_end_cycle && (g_input_record_dpad & g_input_record_buttons) != 0xFF) {
        std::string letters;
        append_letters(&letters, g_input_record_dpad, g_input_record_buttons);
        fprintf(g_input_record_file, "%sc%llu:%s:%llu", g_input_record_wrote_entry ? "," : "",
                (unsigned long long)g_input_record_start_cycle, letters.c_str(),
                (unsigned long long)(g_input_record_end_cycle - g_input_record_start_cycle));
        fflush(g_input_record_file);
        g_input_record_wrote_entry = true;
    }
    clear_segment();
}

} // namespace

// Letters are upper case and anything else is ignored, so "-", an empty text and null all give
// 0xFF in both masks.
void parse_buttons(const char* text, u8* dpad, u8* buttons)
{
    u8 d = 0xFF, b = 0xFF;
    for (const char* p = text ? text : ""; *p; p++) {
        switch (*p) {
        case 'R': d &= (u8)~0x01; break;
        case 'L': d &= (u8)~0x02; break;
        case 'U': d &= (u8)~0x04; break;
        case 'D': d &= (u8)~0x08; break;
        case 'A': b &= (u8)~0x01; break;
        case 'B': b &= (u8)~0x02; break;
        case 'T': b &= (u8)~0x04; break;
        case 'S': b &= (u8)~0x08; break;
        default: break;
        }
    }
    *dpad = d;
    *buttons = b;
}

// Replaces the script with comma-separated start:buttons:duration tokens. A null text just clears
// it; a bad token is reported and skipped while the others still load.
void gb_platform_set_input_script(const char* text)
{
    g_script_count = 0;
    // Releases what the old script held down at once, without waiting for the next
    // automation_apply_script.
    g_script_joypad_dpad = 0xFF;
    g_script_joypad_buttons = 0xFF;
    update_effective_joypad_state();
    if (!text)
        return;
    const char* p = text;
    for (;;) {
        const char* comma = strchr(p, ',');
        const std::string token = host_trim(std::string(p, comma ? (size_t)(comma - p) : strlen(p)));
        if (!token.empty() && g_script_count < GB_MAX_SCRIPT_ENTRIES) {
            const size_t c1 = token.find(':');
            const size_t c2 = c1 == std::string::npos ? std::string::npos : token.find(':', c1 + 1);
            bool ok = c2 != std::string::npos;
            GBInputScriptEntry e = {};
            std::string start_text, buttons_text, duration_text;
            if (ok) {
                start_text = host_trim(token.substr(0, c1));
                buttons_text = host_trim(token.substr(c1 + 1, c2 - c1 - 1)).substr(0, 15);
                duration_text = host_trim(token.substr(c2 + 1));
                ok = !start_text.empty() && !duration_text.empty();
            }
            if (ok) {
                e.kind = GB_SCRIPT_BY_FRAME;
                const char kind = start_text[0];
                // A leading c selects cycles and f selects frames; a bare number counts frames. So
                // "c1000:A:500" holds A for 500 cycles and "120:A:5" for five frames.
                if (kind == 'C' || kind == 'c' || kind == 'F' || kind == 'f') {
                    e.kind = (kind == 'C' || kind == 'c') ? GB_SCRIPT_BY_CYCLE : GB_SCRIPT_BY_FRAME;
                    start_text = host_trim(start_text.substr(1));
                }
                // A zero duration is refused because its window would contain no moment.
                ok = parse_u64(start_text, &e.start) && parse_u64(duration_text, &e.duration) && e.duration != 0;
            }
            if (ok) {
                parse_buttons(buttons_text.c_str(), &e.dpad, &e.buttons);
                g_input_script[g_script_count++] = e;
                printf("[AUTO] Added input: %s %llu, Btns '%s', Dur %llu\n",
                       e.kind == GB_SCRIPT_BY_CYCLE ? "Cycle" : "Frame", (unsigned long long)e.start,
                       buttons_text.c_str(), (unsigned long long)e.duration);
            } else {
                fprintf(stderr, "[AUTO] Ignoring invalid input token '%s'\n", token.c_str());
            }
        }
        if (!comma)
            break;
        p = comma + 1;
    }
}

// Reads lines of a frame number and buttons, each state lasting until the next line's frame. A
// file that cannot be opened leaves the current script in place.
void gb_platform_load_script_file(const char* path)
{
    FILE* f = path ? fopen(path, "r") : nullptr;
    if (!f) {
        fprintf(stderr, "[SCRIPT] Cannot open %s\n", path ? path : "(null)");
        return;
    }
    g_script_count = 0;
    char line[256];
    while (g_script_count < GB_MAX_SCRIPT_ENTRIES - 1 && fgets(line, sizeof line, f)) {
        if (line[0] == '\n' || line[0] == '\r' || line[0] == '#')
            continue;
        unsigned frame = 0;
        char word[64];
        // A line without both fields is skipped and does not end the previous entry.
        if (sscanf(line, "%u %63s", &frame, word) < 2)
            continue;
        if (g_script_count > 0) {
            GBInputScriptEntry& prev = g_input_script[g_script_count - 1];
            // The previous state ends where this one starts: lines at frames 10 and 25 give the
            // first a duration of 15. Frames must ascend, as the subtraction is unsigned. For two
            // lines at the same frame the first gets duration 0 and so never applies.
            prev.duration = (u64)frame - prev.start;
        }
        GBInputScriptEntry& e = g_input_script[g_script_count++];
        e.kind = GB_SCRIPT_BY_FRAME;
        e.start = frame;
        // Holds the last state practically without end, unless another line shortens it.
        e.duration = 4294967295ull;
        parse_buttons(word, &e.dpad, &e.buttons);
    }
    fclose(f);
    printf("[SCRIPT] Loaded %d input events from %s\n", g_script_count, path);
}

// Recomputes the masks from nothing on each call, so a button is released as soon as no active
// entry holds it.
void automation_apply_script(GBContext* ctx)
{
    const u8 prev_dpad = g_script_joypad_dpad, prev_buttons = g_script_joypad_buttons;
    u8 dpad = 0xFF, buttons = 0xFF;
    const u64 frame = g_frame_count > 0 ? (u64)g_frame_count : 0;
    const u64 cycles = host_machine_cycles(ctx);
    for (int i = 0; i < g_script_count; i++) {
        const GBInputScriptEntry& e = g_input_script[i];
        if (entry_active(e, e.kind == GB_SCRIPT_BY_CYCLE ? cycles : frame)) {
            // With active-low masks, AND joins the presses of overlapping entries: 0xFE and 0xFD
            // give 0xFC, both buttons down.
            dpad &= e.dpad;
            buttons &= e.buttons;
        }
    }
    g_script_joypad_dpad = dpad;
    g_script_joypad_buttons = buttons;
    // Gets the old and new masks together, which is why the old ones were saved at the top.
    request_joypad_interrupt(ctx, prev_dpad, dpad, prev_buttons, buttons);
}

void gb_platform_set_input_record_file(const char* path)
{
    // atexit adds a handler for each call, so the flag keeps it to one. The handler writes out the
    // last open segment at a normal exit.
    if (!g_input_record_exit_registered) {
        g_input_record_exit_registered = true;
        atexit(close_input_record_file);
    }
    // Finishes the previous recording before a new file is opened, even when the path is null or
    // empty, which just stops recording.
    close_input_record_file();
    clear_segment();
    if (!path || !*path)
        return;
    const std::string normal = normal_path(path);
    g_input_record_file = fopen(normal.c_str(), "w");
    if (g_input_record_file)
        fprintf(stderr, "[AUTO] Recording live input to %s (cycle anchored)\n", normal.c_str());
    else
        fprintf(stderr, "[AUTO] Failed to open input record file '%s'\n", normal.c_str());
}

void automation_record_poll(GBContext* ctx)
{
    if (!g_input_record_file)
        return;
    const u64 c = ctx ? host_machine_cycles(ctx) : 0;
    if (g_input_record_has_segment) {
        // The end moves only when this is polled, so closing the file ends the last segment at the
        // latest poll.
        g_input_record_end_cycle = c;
        if (g_input_record_dpad == g_manual_joypad_dpad && g_input_record_buttons == g_manual_joypad_buttons)
            return;
        // The old segment ends at the same cycle where the new one starts, so no time is lost or
        // counted twice. flush_segment clears the state, which is then filled again below.
        flush_segment();
    }
    g_input_record_has_segment = true;
    g_input_record_start_cycle = c;
    g_input_record_end_cycle = c;
    g_input_record_dpad = g_manual_joypad_dpad;
    g_input_record_buttons = g_manual_joypad_buttons;
}

void close_input_record_file(void)
{
    if (!g_input_record_file)
        return;
    // Must come before fclose, since the pending segment exists only in memory.
    flush_segment();
    fputc('\n', g_input_record_file);
    fclose(g_input_record_file);
    g_input_record_file = nullptr;
    // Lets the next file start without a leading comma.
    g_input_record_wrote_entry = false;
}

void close_recording_file(void)
{
    if (g_recording_file)
        fclose(g_recording_file);
    g_recording_file = nullptr;
}

void gb_platform_start_recording(const char* path)
{
    // The earlier recording is closed even if the new path cannot be opened.
    close_recording_file();
    g_recording_file = path ? fopen(path, "w") : nullptr;
    if (!g_recording_file) {
        fprintf(stderr, "[RECORD] Failed to open %s for writing\n", path ? path : "(null)");
        return;
    }
    // gb_platform_load_script_file skips lines that start with '#', so this heading does not
    // disturb playback.
    fputs("# velmoran input recording\n", g_recording_file);
    fputs("# format: frame buttons\n", g_recording_file);
    fputs("# buttons: U,D,L,R,A,B,S(tart),T(selecT) or - for none\n", g_recording_file);
    fflush(g_recording_file);
    printf("[RECORD] Recording inputs to %s\n", path);
}

void gb_platform_set_dump_frames(const char* list)
{
    // Null keeps the present list, while an empty text empties it.
    if (list)
        parse_list(list, g_dump_frames.items, &g_dump_frames.count);
}

void gb_platform_set_dump_present_frames(const char* list)
{
    if (list)
        parse_list(list, g_dump_present_frames.items, &g_dump_present_frames.count);
}

// Unlike the two setters above, null clears this list.
void gb_platform_set_dump_cycle_frames(const char* list)
{
    g_dump_cycle_count = 0;
    g_dump_cycle_max = 0;
    if (!list)
        return;
    parse_list(list, g_dump_cycle_framenums, &g_dump_cycle_count);
    for (int i = 0; i < g_dump_cycle_count; i++) {
        // Frame numbers here mean elapsed machine time, not g_frame_count. Frame 0 is due at the
        // first check.
        g_dump_cycle_targets[i] = (u64)g_dump_cycle_framenums[i] * GB_FRAME_CYCLES;
        g_dump_cycle_done[i] = false;
        if (g_dump_cycle_targets[i] > g_dump_cycle_max)
            g_dump_cycle_max = g_dump_cycle_targets[i];
    }
}

void gb_platform_set_screenshot_prefix(const char* prefix)
{
    if (prefix)
        g_screenshot_prefix = prefix;
}

void gb_platform_check_cycle_dump(GBContext* ctx)
{
    if (g_dump_cycle_count == 0 || !ctx)
        return;
    const u64 cycles = host_machine_cycles(ctx);
    bool all_done = true;
    for (int i = 0; i < g_dump_cycle_count; i++) {
        // Checks need not hit the target exactly: the first one at or after it saves the image,
        // and the flag stops later ones from repeating it.
        if (!g_dump_cycle_done[i] && g_dump_cycle_targets[i] <= cycles) {
            if (const u32* fb = gb_get_framebuffer(ctx)) {
                char path[1100];
                snprintf(path, sizeof path, "%s_%05u.ppm", g_screenshot_prefix.c_str(),
                         (unsigned)g_dump_cycle_framenums[i]);
                save_ppm(path, fb, gb_ws_render_width(), (int)g_dump_cycle_framenums[i]);
            }
            // Set even when there was no framebuffer, so a missing image cannot hold up the exit
            // below.
            g_dump_cycle_done[i] = true;
        }
        all_done = all_done && g_dump_cycle_done[i];
    }
    // A benchmark run ends once each listed target is handled. A list holding only frame 0 has a
    // maximum of 0 and does not end the run.
    if (g_benchmark_mode && g_dump_cycle_max != 0 && g_dump_cycle_max <= cycles && all_done) {
        fflush(stdout);
        gbrt_exit_saving(ctx, 0);
    }
}

// One call can save two images, as the lists are independent. `counted` limits only the first.
void automation_dump_presented(const u32* frame, int width, bool counted)
{
    char path[1200];
    if (counted && list_has(g_dump_frames, g_frame_count)) {
        snprintf(path, sizeof path, "%s_%05d.ppm", g_screenshot_prefix.c_str(), (int)g_frame_count);
        save_ppm(path, frame, width, g_frame_count);
    }
    if (list_has(g_dump_present_frames, g_frame_count)) {
        // The present count in the name keeps repeated presents of one guest frame in separate
        // files.
        snprintf(path, sizeof path, "%s_guest_%05d_present_%06llu.ppm", g_screenshot_prefix.c_str(), (int)g_frame_count,
                 (unsigned long long)g_present_count);
        save_ppm(path, frame, width, g_frame_count);
    }
}

u32 frame_hash(const u32* pixels, int width)
{
    u32 hash = 0;
    const int count = width * 144;
    // Depends on pixel order and wraps at 32 bits: pixels 1 and 2 give 1, then 33 ^ 2 = 35.
    for (int i = 0; i < count; i++)
        hash = (hash * 33u) ^ pixels[i];
    return hash;
}

bool save_ppm(const char* path, const u32* pixels, int width, int frame_number)
{
    // The upper width limit matches the row buffer below, which holds 4096 pixels of three bytes.
    if (!path || !pixels || width <= 0 || width > 4096)
        return false;
    // Printed before the file is opened, so the hash appears even when the image cannot be
    // written.
    printf("[AUTO] Frame %d hash: %08X\n", frame_number, frame_hash(pixels, width));
    const std::string normal = normal_path(path);
    FILE* f = fopen(normal.c_str(), "wb");
    if (!f)
        return false;
    fprintf(f, "P6\n%d %d\n255\n", width, 144);
    bool ok = true;
    unsigned char row[4096 * 3];
    for (int y = 0; y < 144 && ok; y++) {
        for (int x = 0; x < width; x++) {
            const u32 p = pixels[y * width + x];
            // Takes red, green and blue from bits 23 to 0 and drops the top byte: 0xFF102030 is
            // written as 10 20 30.
            row[x * 3] = (unsigned char)(p >> 16);
            row[x * 3 + 1] = (unsigned char)(p >> 8);
            row[x * 3 + 2] = (unsigned char)p;
        }
        ok = fwrite(row, 3, (size_t)width, f) == (size_t)width;
    }
    // Closes the file even after a failed row, and a failure while closing also counts.
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        fprintf(stderr, "[AUTO] Failed to write screenshot: %s\n", normal.c_str());
        return false;
    }
    printf("[AUTO] Saved screenshot: %s\n", normal.c_str());
    return true;
}

u64 host_machine_cycles(GBContext* ctx)
{
    if (!ctx)
        return 0;
    if (ctx != s_cycle_ctx) {
        host_machine_cycles_resync(ctx);
        return s_cycle_total;
    }
    // The 32-bit difference survives one wrap: from 0xFFFFFFF0 to 0x10 it adds 32. A counter set
    // back would add almost 2^32, so such a change needs host_machine_cycles_resync.
    s_cycle_total += (u32)(ctx->cycles - s_cycle_last);
    s_cycle_last = ctx->cycles;
    return s_cycle_total;
}

// Restarts the total at the counter's present value. After a null context, the next real one
// passed to host_machine_cycles resyncs by itself.
void host_machine_cycles_resync(GBContext* ctx)
{
    s_cycle_ctx = ctx;
    s_cycle_last = ctx ? ctx->cycles : 0;
    s_cycle_total = s_cycle_last;
}

void automation_reset(void)
{
    g_script_count = 0;
    g_script_joypad_dpad = 0xFF;
    g_script_joypad_buttons = 0xFF;
    g_dump_frames.count = 0;
    g_dump_present_frames.count = 0;
    g_dump_cycle_count = 0;
    g_dump_cycle_max = 0;
    g_screenshot_prefix = "screenshot";
    // Comes before clear_segment so that the pending segment is written, not discarded.
    close_input_record_file();
    close_recording_file();
    clear_segment();
    host_machine_cycles_resync(nullptr);
}
