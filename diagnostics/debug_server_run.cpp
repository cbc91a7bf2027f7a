// The debug server's frame history and run control: one record per presented frame in a ring
// of 36000, the pause loop the host enters after each poll, frame stepping and running up to a
// frame, with their events.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "diagnostics/debug_server.h"
#include "host/gb_platform.h"
#include "host/platform_hooks.h"

// The pause flag links commands and host: handlers and gb_debug_server_record_frame set or clear
// it, and gb_debug_server_wait_if_paused holds the host for as long as it is set.
int s_paused = 0;
// Frames recorded so far, which is also the number the next record will get; the newest record is
// one less.
u64 s_frame_count = 0;

namespace {

// Frame f lives in slot f % DEBUG_HISTORY_FRAMES, so with 36000 slots frame 40000 replaces frame
// 4000.
GBDebugFrameRecord s_frame_history[DEBUG_HISTORY_FRAMES];
// A running total that is not capped at the ring's size; the oldest and newest frames are derived
// from it.
u64 s_history_count = 0;
char s_last_func[32] = "(none)";
// Frames left until the step pauses again, 0 when no step is under way.
int s_step_count = 0;
// Frame count at which to pause, 0 when no target is set.
u32 s_run_to = 0;

// After 36005 frames the oldest one held is 5 and the newest 36004.
u64 history_oldest(void) { return s_history_count >= DEBUG_HISTORY_FRAMES ? s_history_count - DEBUG_HISTORY_FRAMES : 0; }
// Gives 0 both for an empty history and for one holding only frame 0; the count tells them apart.
u64 history_newest(void) { return s_history_count ? s_history_count - 1 : 0; }

// The record of frame f, or null with the failure text when it is not held.
const GBDebugFrameRecord* history_frame(i64 f, const char** error)
{
    // The sign is tested first, since a negative number cast to unsigned would turn into a huge
    // one.
    if (f < 0 || (u64)f < history_oldest() || (u64)f >= s_history_count) {
        *error = "frame not in buffer";
        return nullptr;
    }
    const GBDebugFrameRecord* r = &s_frame_history[(u64)f % DEBUG_HISTORY_FRAMES];
    // The range test is not enough after debug_history_reset: the next record sets the count back
    // to the full frame count, so older frames look held while their slots are cleared. Comparing
    // the stored number catches those slots.
    if (r->frame != (u32)f) {
        *error = "frame record mismatch";
        return nullptr;
    }
    return r;
}

// Appends formatted text while it fits; the buffer always stays terminated.
struct Out {
    char* buf;
    size_t size;
    // Characters written so far, without the terminator; it stays below size.
    size_t len;
};

void out_add(Out* o, const char* format, ...) __attribute__((format(printf, 2, 3)));
void out_add(Out* o, const char* format, ...)
{
    if (o->len + 1 >= o->size)
        return;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(o->buf + o->len, o->size - o->len, format, args);
    va_end(args);
    if (n < 0)
        return;
    o->len = o->len + (size_t)n < o->size ? o->len + (size_t)n : o->size - 1;
}

// The list handlers of "frame_range" and "frame_timeseries".
void frame_list(int id, const char* line, size_t size, const char* head, bool compact)
{
    const int start = json_get_int(line, "start", -1), end = json_get_int(line, "end", -1);
    if (start < 0 || end < 0) {
        send_error(id, "missing start/end");
        return;
    }
    // Both ends are included, so 0 to 199 is the largest request and 0 to 200 is refused. An end
    // before the start passes and gives an empty list.
    if ((i64)end - start >= 200) {
        send_error(id, "max 200 frames per request");
        return;
    }
    char* buf = (char*)malloc(size);
    if (!buf) {
        send_error(id, "alloc failed");
        return;
    }
    Out o = {buf, size, 0};
    out_add(&o, "{\"id\":%d,\"ok\":true,\"%s\":[", id, head);
    // A 64-bit counter, because with an end of 2147483647 an int could not step past it to finish
    // the loop.
    for (i64 f = start; f <= end; f++) {
        const char* sep = f == start ? "" : ",";
        const char* error = nullptr;
        const GBDebugFrameRecord* r = history_frame(f, &error);
        // A frame that is not held still takes its place in the list, so entry i always belongs to
        // frame start + i.
        if (!r) {
            if (compact)
                out_add(&o, "%snull", sep);
            else
                out_add(&o, "%s{\"frame\":%d,\"available\":false}", sep, (int)f);
            continue;
        }
        char gd[33];
        hex_bytes(r->game_data, 16, gd, false);
        if (compact)
            out_add(&o,
                    "%s{\"f\":%u,\"a\":%d,\"sp\":%d,\"pc\":%d,\"lcdc\":%d,\"ly\":%d,\"scx\":%d,\"scy\":%d,\"bk\":%d,"
                    "\"joy\":%d,\"cyc\":%u,\"gd\":\"%s\"}",
                    sep, r->frame, r->a, r->sp, r->pc, r->lcdc, r->ly, r->scx, r->scy, r->rom_bank, r->joypad,
                    r->cycles, gd);
        else
            out_add(&o, "%s{\"frame\":%u,\"bank\":%d,\"joy\":\"0x%02X\",\"game_data\":\"%s\"}", sep, r->frame,
                    r->rom_bank, r->joypad, gd);
    }
    out_add(&o, "]}");
    gb_debug_server_send_line(buf);
    free(buf);
}

} // namespace

// The context keeps the four flags as separate fields; this packs them into the upper half of F
// with the lower four bits 0. Zero and carry set give 0x90. The result is also stored in the
// context, which must not be null.
u8 debug_compose_f(GBContext* ctx)
{
    const u8 f = (u8)((ctx->f_z ? 0x80 : 0) | (ctx->f_n ? 0x40 : 0) | (ctx->f_h ? 0x20 : 0) | (ctx->f_c ? 0x10 : 0));
    ctx->f = f;
    return f;
}

// Leaves s_frame_count alone, so numbering goes on from where it was.
void debug_history_reset(void)
{
    memset(s_frame_history, 0, sizeof s_frame_history);
    s_history_count = 0;
}

void gb_debug_server_record_frame(void)
{
    // Taken before the counter moves on, so the first record is frame 0.
    const u64 n = s_frame_count;
    GBDebugFrameRecord* r = &s_frame_history[n % DEBUG_HISTORY_FRAMES];
    r->frame = (u32)n;
    if (GBContext* ctx = s_ctx) {
        r->f = debug_compose_f(ctx);
        r->a = ctx->a;
        r->b = ctx->b;
        r->c = ctx->c;
        r->d = ctx->d;
        r->e = ctx->e;
        r->h = ctx->h;
        r->l = ctx->l;
        r->sp = ctx->sp;
        r->pc = ctx->pc;
        r->ime = ctx->ime;
        if (ctx->io) {
            r->lcdc = ctx->io[IO_LCDC];
            r->stat = ctx->io[IO_STAT];
            r->scy = ctx->io[IO_SCY];
            r->scx = ctx->io[IO_SCX];
            r->ly = ctx->io[IO_LY];
            r->wy = ctx->io[IO_WY];
            r->wx = ctx->io[IO_WX];
            r->joypad = ctx->io[IO_P1];
        } else {
            r->joypad = 0;
        }
        r->rom_bank = ctx->rom_bank;
        r->ram_bank = ctx->ram_bank;
        r->cycles = ctx->cycles;
    }
    // Cleared first, because the slot may hold an older frame's bytes and the game's hook need not
    // fill all of them.
    memset(r->game_data, 0, sizeof r->game_data);
    gb_platform_hooks()->game_fill_frame_record(r);
    snprintf(r->last_func, sizeof r->last_func, "%s", s_last_func);
    // Everything below works with the new count, so the events report one more than the number of
    // the frame just recorded.
    s_frame_count++;
    s_history_count = s_frame_count;
    // Counts down the frames for which an input override holds, and sets it back to -1 with the
    // last one.
    if (s_input_frames > 0 && --s_input_frames == 0)
        s_input_override = -1;
    // A step of 1 started at count 100 records frame 100, then pauses and reports 101.
    if (s_step_count > 0 && --s_step_count == 0) {
        s_paused = 1;
        gb_debug_server_send_fmt("{\"event\":\"step_done\",\"frame\":%llu}", (unsigned long long)s_frame_count);
    }
    // With a target of 500 the run pauses once frames 0 to 499 are recorded. The target is cleared
    // so that the next frame after resuming does not pause again.
    if (s_run_to != 0 && s_frame_count >= s_run_to) {
        s_paused = 1;
        s_run_to = 0;
        gb_debug_server_send_fmt("{\"event\":\"run_to_done\",\"frame\":%llu}", (unsigned long long)s_frame_count);
    }
}

// Polling inside the loop is what lets it end: the commands that clear the flag arrive there. The
// host's events are pumped as well, and the 5 ms sleep keeps the wait from using a whole processor
// core.
void gb_debug_server_wait_if_paused(void)
{
    while (s_paused) {
        gb_debug_server_poll();
        gb_platform_pump_paused_events();
        usleep(5000);
    }
}

// ---- Run control and history commands ----

DEBUG_HANDLER(pause)
{
    (void)line;
    // Only sets the flag; the machine stops when the host next calls
    // gb_debug_server_wait_if_paused.
    s_paused = 1;
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"paused\":true,\"frame\":%llu}", id,
                             (unsigned long long)s_frame_count);
}

DEBUG_HANDLER(continue)
{
    (void)line;
    s_paused = 0;
    // A step or target still pending would otherwise pause the machine again later.
    s_step_count = 0;
    s_run_to = 0;
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"paused\":false}", id);
}

DEBUG_HANDLER(step)
{
    int count = json_get_int(line, "count", 1);
    // A count of 0 would clear the pause without ever setting it again, so the smallest step is
    // one frame.
    if (count < 1)
        count = 1;
    s_step_count = count;
    s_paused = 0;
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"stepping\":%d}", id, count);
}

DEBUG_HANDLER(run_to_frame)
{
    const int target = json_get_int(line, "frame", 0);
    // A missing "frame" reads as 0 and is refused here too. What passes is above 0, so it cannot
    // be mistaken for the "no target" value of s_run_to.
    if (target <= (i32)(u32)s_frame_count) {
        send_error(id, "target frame already passed");
        return;
    }
    s_run_to = (u32)target;
    s_paused = 0;
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"running_to\":%d}", id, target);
}

DEBUG_HANDLER(history)
{
    (void)line;
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"count\":%llu,\"oldest\":%llu,\"newest\":%llu}", id,
                             (unsigned long long)s_history_count, (unsigned long long)history_oldest(),
                             (unsigned long long)history_newest());
}

DEBUG_HANDLER(get_frame)
{
    const int f = json_get_int(line, "frame", -1);
    if (f < 0) {
        send_error(id, "missing frame");
        return;
    }
    const char* error = nullptr;
    // The lookup supplies the failure text, so the client can tell a frame outside the ring from a
    // slot that holds another frame.
    const GBDebugFrameRecord* r = history_frame(f, &error);
    if (!r) {
        send_error(id, error);
        return;
    }
    char gd[33];
    hex_bytes(r->game_data, 16, gd, false);
    gb_debug_server_send_fmt(
        "{\"id\":%d,\"ok\":true,\"frame\":%u,\"cpu\":{\"A\":\"0x%02X\",\"F\":\"0x%02X\",\"B\":\"0x%02X\",\"C\":\"0x%02X\","
        "\"D\":\"0x%02X\",\"E\":\"0x%02X\",\"H\":\"0x%02X\",\"L\":\"0x%02X\",\"SP\":\"0x%04X\",\"PC\":\"0x%04X\",\"IME\":%d},"
        "\"ppu\":{\"LCDC\":\"0x%02X\",\"STAT\":\"0x%02X\",\"SCY\":%d,\"SCX\":%d,\"LY\":%d,\"WY\":%d,\"WX\":%d},"
        "\"rom_bank\":%d,\"ram_bank\":%d,\"joypad\":\"0x%02X\",\"cycles\":%u,\"game_data\":\"%s\",\"last_func\":\"%s\"}",
        id, r->frame, r->a, r->f, r->b, r->c, r->d, r->e, r->h, r->l, r->sp, r->pc, r->ime, r->lcdc, r->stat, r->scy,
        r->scx, r->ly, r->wy, r->wx, r->rom_bank, r->ram_bank, r->joypad, r->cycles, gd, r->last_func);
}

// The buffer is 200 rows of 256 bytes plus 256 for the text around them.
DEBUG_HANDLER(frame_range) { frame_list(id, line, 51456, "frames", false); }

// Its rows carry more fields, so 320 bytes are reckoned for each of the 200, again plus 256.
DEBUG_HANDLER(frame_timeseries) { frame_list(id, line, 64256, "ts", true); }

// ---- General commands ----

DEBUG_HANDLER(ping)
{
    (void)line;
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"frame\":%llu}", id, (unsigned long long)s_frame_count);
}

// The command list here is fixed text and covers only some of the commands; "help" builds its list
// from s_commands, so a new command shows up there by itself.
DEBUG_HANDLER(capabilities)
{
    (void)line;
    gb_debug_server_send_fmt(
        "{\"id\":%d,\"ok\":true,\"protocol\":\"velmoran-debug\",\"version\":1,\"system\":\"gbc\",\"cpu\":\"sm83\","
        "\"phase\":\"%s\",\"boot\":\"%s\",\"snapshots\":\"rb-engine\",\"frame_ring\":true,\"coverage_counters\":true,"
        "\"commands\":[\"registers\",\"read_mem\",\"set_keyinput\",\"savestate_save\",\"savestate_load\",\"screenshot\","
        "\"misses\",\"counters\",\"state_hash\",\"run_status\",\"history\",\"dispatch_history\",\"frame_range\","
        "\"rewind\",\"rewind_info\"]}",
        id, s_ctx ? "game" : "launcher", gb_boot_implementation());
}

// Answers without a context too: "running" is then false and the guest frame 0.
DEBUG_HANDLER(run_status)
{
    (void)line;
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"running\":%s,\"paused\":%s,\"frame\":%llu,\"guest_frame\":%llu,"
                             "\"boot_active\":%s,\"boot\":\"%s\"}",
                             id, s_ctx && !s_paused ? "true" : "false", s_paused ? "true" : "false",
                             (unsigned long long)s_frame_count, (unsigned long long)(s_ctx ? s_ctx->frame_count : 0),
                             s_ctx && s_ctx->boot_rom_mapped ? "true" : "false", gb_boot_implementation());
}

DEBUG_HANDLER(help)
{
    (void)line;
    enum { kSize = 16384 };
    char* buf = (char*)malloc(kSize);
    if (!buf) {
        send_error(id, "alloc failed");
        return;
    }
    Out o = {buf, kSize, 0};
    out_add(&o, "{\"id\":%d,\"ok\":true,\"commands\":[", id);
    // The table ends with an entry whose name is null.
    for (const GBDebugCommand* c = s_commands; c->name; c++)
        out_add(&o, "%s{\"name\":\"%s\",\"summary\":\"%s\"}", c == s_commands ? "" : ",", c->name, c->summary);
    out_add(&o, "],\"docs\":\"velmoran/docs/DEBUG_SERVER.md\",\"note\":\"unknown commands fall through to "
                "game_handle_debug_cmd()\"}");
    gb_debug_server_send_line(buf);
    free(buf);
}

DEBUG_HANDLER(frame)
{
    (void)line;
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"frame\":%llu,\"last_func\":\"%s\"}", id,
                             (unsigned long long)s_frame_count, s_last_func);
}

DEBUG_HANDLER(quit)
{
    (void)line;
    // The reply has to go out before the shutdown, while there is still a connection to send it
    // on.
    send_ok(id);
    gb_debug_server_shutdown();
    // Battery RAM is written before the process ends, as at every other early exit.
    gbrt_exit_saving(s_ctx, 0);
}
