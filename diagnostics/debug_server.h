// The debug server's shared pieces: its state (one client, the context it acts on, the frame
// counter and the joypad override), the reply helpers every command uses, and the handlers of
// the built-in commands, which live in files by topic.
#pragma once
#include <cstddef>

#include "diagnostics/gb_debug_server.h"
#include "runtime/gb_context.h"

struct GBDebugCommand {
    const char* name;
    const char* summary;
    void (*handler)(int id, const char* line);
};

// State shared by the command files.
extern GBContext* s_ctx;
extern int s_paused;
extern u64 s_frame_count;
extern int s_input_override;
extern int s_input_frames;

// The built-in command table, ending with a null name.
extern const GBDebugCommand s_commands[];

// Queues one reply line (the line feed is added here); no length limit of its own.
void gb_debug_server_send_line(const char* text);
// True while a client is connected.
bool debug_server_has_client(void);
// The request's member as text of at most size - 1 bytes; false when absent or too long.
bool json_get_text(const char* line, const char* key, char* out, size_t size);
// The member as a signed 32-bit decimal number (a JSON string holding one counts), else def.
int json_get_int(const char* line, const char* key, int def);
// Hexadecimal text to 32 bits: optional 0x, strtoul rules (sign, saturation at 0xFFFFFFFF).
u32 hex_to_u32(const char* text);
// JSON string content of the text, cut before the first item that would not fit in 1100 bytes.
enum { JSON_ESCAPE_SIZE = 1100 };
void json_escape(const char* text, char out[JSON_ESCAPE_SIZE]);
void send_ok(int id);
void send_error(int id, const char* text);
// Writes "%02x" (or "%02X" with upper) per byte into out, which holds 2 * count + 1 bytes.
void hex_bytes(const u8* bytes, size_t count, char* out, bool upper);
// F composed from the four flag bytes, also stored in the context's own F byte.
u8 debug_compose_f(GBContext* ctx);
// Ends a press, a step or a run-to target when frames are recorded; also releases the override.
void debug_release_override(void);

enum { DEBUG_HISTORY_FRAMES = 36000 };

// Handlers (request id, whole request line).
#define DEBUG_HANDLER(name) void handle_##name(int id, const char* line)
DEBUG_HANDLER(ping);
DEBUG_HANDLER(capabilities);
DEBUG_HANDLER(run_status);
DEBUG_HANDLER(help);
DEBUG_HANDLER(frame);
DEBUG_HANDLER(quit);
DEBUG_HANDLER(registers);
DEBUG_HANDLER(get_registers);
DEBUG_HANDLER(counters);
DEBUG_HANDLER(state_hash);
DEBUG_HANDLER(interp_fallbacks);
DEBUG_HANDLER(dispatch_history);
DEBUG_HANDLER(ppu_state);
DEBUG_HANDLER(hw_state);
DEBUG_HANDLER(mapper_state);
DEBUG_HANDLER(read_mem);
DEBUG_HANDLER(read_ram);
DEBUG_HANDLER(dump_ram);
DEBUG_HANDLER(peek);
DEBUG_HANDLER(write_ram);
DEBUG_HANDLER(read_oam);
DEBUG_HANDLER(read_vram);
DEBUG_HANDLER(read_io);
DEBUG_HANDLER(watch);
DEBUG_HANDLER(unwatch);
DEBUG_HANDLER(set_input);
DEBUG_HANDLER(clear_input);
DEBUG_HANDLER(press);
DEBUG_HANDLER(hold);
DEBUG_HANDLER(release);
DEBUG_HANDLER(set_keyinput);
DEBUG_HANDLER(save_state);
DEBUG_HANDLER(load_state);
DEBUG_HANDLER(save_slot_path);
DEBUG_HANDLER(rewind_info);
DEBUG_HANDLER(rewind);
DEBUG_HANDLER(screenshot);
DEBUG_HANDLER(pause);
DEBUG_HANDLER(continue);
DEBUG_HANDLER(step);
DEBUG_HANDLER(run_to_frame);
DEBUG_HANDLER(history);
DEBUG_HANDLER(get_frame);
DEBUG_HANDLER(frame_range);
DEBUG_HANDLER(frame_timeseries);
DEBUG_HANDLER(sdl_event);
DEBUG_HANDLER(key_event);
DEBUG_HANDLER(mouse_event);

// Resets the history and the watchpoints (server start).
void debug_history_reset(void);
void debug_watchpoints_reset(void);
// Test access: the peek read with explicit banks (negative: the current bank).
u8 peek_byte(u32 address, int rom_bank, int ram_bank, int wram_bank, int vram_bank);
