// The local debug server as the rest of the game program sees it: JSON lines over TCP on
// 127.0.0.1, one client, polled from the main thread. The game program hands these to the host
// (its hook table), which starts the server when a context is registered and polls it with the
// events; the game's own debug commands reply through gb_debug_server_send_fmt.
#pragma once
#include <cstddef>

#include "diagnostics/debug_json.h"
#include "runtime/gb_context.h"

void gb_debug_server_set_context(GBContext* ctx);
// Port 0: TRAVOK_DEBUG_PORT, else the last port (4370 at first). 1 when listening, 0 when the
// port cannot be bound.
int gb_debug_server_init(int port);
void gb_debug_server_poll(void);
// While the client holds the machine paused: waits here, polling every 5 ms.
void gb_debug_server_wait_if_paused(void);
// The joypad mask the client holds, or -1 for none.
int gb_debug_server_get_input_override(void);
void gb_debug_server_record_frame(void);
void gb_debug_server_check_watchpoints(void);
void gb_debug_server_shutdown(void);
// Queues one reply line (a line feed is added); the formatted line is cut at 16383 bytes.
void gb_debug_server_send_fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One recorded frame: CPU and LCD registers, banks, joypad byte, cycles and the game's bytes.
struct GBDebugFrameRecord {
    u32 frame;
    u8 a, f, b, c, d, e, h, l;
    u16 sp, pc;
    u8 ime;
    u8 lcdc, stat, scy, scx, ly, wy, wx;
    u16 rom_bank;
    u8 ram_bank;
    u8 joypad;
    u32 cycles;
    u8 game_data[16];
    char last_func[32];
};
static_assert(sizeof(GBDebugFrameRecord) == 80);
