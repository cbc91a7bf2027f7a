// Super Game Boy functions: command packets bit-banged through the joypad register, the four
// active palettes with their 20 x 18 attribute map, the multiplayer controller number, the
// screen mask and the 256 x 224 border transferred from video RAM.
//
// The record is saved raw as the first part of the unit's snapshot block, so its byte layout is
// fixed (natural alignment gives exactly the offsets noted; the asserts below keep it so).
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

enum {
    SGB_PACKET_BYTES = 16,
    SGB_MAX_PACKETS = 7,
    SGB_MAP_COLUMNS = 20,
    SGB_MAP_ROWS = 18,
    SGB_SCREEN_WIDTH = 160,
    SGB_SCREEN_HEIGHT = 144,
    SGB_BORDER_WIDTH = 256,
    SGB_BORDER_HEIGHT = 224,
    SGB_WINDOW_X = 48,
    SGB_WINDOW_Y = 40,
    SGB_RECORD_SIZE = 15032,
    SGB_FRAME_BYTES = SGB_SCREEN_WIDTH * SGB_SCREEN_HEIGHT * 2,
    SGB_STATE_SIZE = SGB_RECORD_SIZE + SGB_FRAME_BYTES, // 61112
};

// Command codes (byte 0 of a command's first packet, shifted right by 3).
enum {
    SGB_CMD_ATTR_BLK = 0x04,
    SGB_CMD_PAL_SET = 0x0A,
    SGB_CMD_PAL_TRN = 0x0B,
    SGB_CMD_MLT_REQ = 0x11,
    SGB_CMD_CHR_TRN = 0x13,
    SGB_CMD_PCT_TRN = 0x14,
    SGB_CMD_MASK_EN = 0x17,
};

struct GBSgb {
    u8 enabled;                 // 0: packet handling on
    u8 display_palettes;        // 1: preference: show the colouring
    u8 display_border;          // 2: preference: show the border
    u8 line_state;              // 3: P14/P15 of the last write (value & 0x30)
    u32 receiving;              // 4: a reset pulse was seen, a packet is coming in
    u8 bit_buffer[SGB_PACKET_BYTES];                 // 8
    u8 bit_count;               // 24: 0-128
    u8 packets[SGB_MAX_PACKETS][SGB_PACKET_BYTES];   // 25
    u8 packet_count;            // 137: packets of the current command
    u8 packets_received;        // 138
    u8 players;                 // 139: 1, 2 or 4
    u8 current_player;          // 140
    u8 zero141;                 // 141
    u16 palettes[4][4];         // 142: active palettes, 15-bit colours
    u16 system_palettes[512][4]; // 174: from PAL_TRN
    u8 system_palettes_loaded;  // 4270
    u8 attr_map[SGB_MAP_ROWS][SGB_MAP_COLUMNS]; // 4271: palette 0-3 per 8 x 8 block
    u8 palettes_active;         // 4631
    u8 border_tiles[8192];      // 4632: 256 tiles of 32 bytes
    u8 border_map[2048];        // 12824: 32 x 32 entries (tile, attributes)
    u16 border_palettes[4][16]; // 14872
    u8 border_tiles_received;   // 15000
    u8 border_map_received;     // 15001
    u8 zero15002[2];
    u32 border_revision;        // 15004: +1 for every CHR_TRN and PCT_TRN
    u8 mask_mode;               // 15008: 0-3
    u8 zero15009[7];
    u16* cached_frame;          // 15016: owned 160 x 144 coloured frame, or null
    u32 commands_executed;      // 15024
    u8 last_command;            // 15028
    u8 zero15029[3];
};

static_assert(offsetof(GBSgb, receiving) == 4);
static_assert(offsetof(GBSgb, packets) == 25);
static_assert(offsetof(GBSgb, palettes) == 142);
static_assert(offsetof(GBSgb, system_palettes) == 174);
static_assert(offsetof(GBSgb, attr_map) == 4271);
static_assert(offsetof(GBSgb, border_tiles) == 4632);
static_assert(offsetof(GBSgb, border_map) == 12824);
static_assert(offsetof(GBSgb, border_palettes) == 14872);
static_assert(offsetof(GBSgb, border_revision) == 15004);
static_assert(offsetof(GBSgb, mask_mode) == 15008);
static_assert(offsetof(GBSgb, cached_frame) == 15016);
static_assert(offsetof(GBSgb, commands_executed) == 15024);
static_assert(offsetof(GBSgb, last_command) == 15028);
static_assert(sizeof(GBSgb) == SGB_RECORD_SIZE);

GBSgb* gb_sgb_create(void);
void gb_sgb_destroy(GBSgb* sgb);
void gb_sgb_reset(GBSgb* sgb);
void gb_sgb_set_enabled(GBSgb* sgb, bool enabled);
bool gb_sgb_cart_supports(const u8* rom, size_t size);

// The host's two display preferences (a snapshot load keeps them).
void gb_sgb_set_display_palettes(GBSgb* sgb, bool on);
bool gb_sgb_is_display_palettes(const GBSgb* sgb);
void gb_sgb_set_display_border(GBSgb* sgb, bool on);
bool gb_sgb_is_display_border(const GBSgb* sgb);
bool gb_sgb_palettes_active(const GBSgb* sgb);

// The memory bus: every write of the joypad register, and every read passes through.
void gb_sgb_on_joyp_write(GBContext* ctx, u8 value);
u8 gb_sgb_modify_joyp_read(GBContext* ctx, u8 value);
// The LCD controller at the start of VBlank, before the frame becomes ARGB.
void gb_sgb_apply_to_frame(GBContext* ctx);

// Border: ready once tiles and map have arrived; the revision moves on with every transfer.
// render fills 256 x 224 pixels (bytes R, G, B, A; the game window transparent).
bool gb_sgb_border_ready(const GBSgb* sgb);
u32 gb_sgb_border_revision(const GBSgb* sgb);
bool gb_sgb_render_border(const GBSgb* sgb, u32* output);

// Snapshot block: the record (cached-frame field 0) followed by the cached frame.
size_t gb_sgb_state_size(void);
bool gb_sgb_save_state(const GBSgb* sgb, void* destination, size_t size);
bool gb_sgb_load_state(GBSgb* sgb, const void* source, size_t size);
