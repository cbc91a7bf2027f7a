// Super Game Boy: packet reception from joypad writes, the command set, colouring of the DMG
// picture, multiplayer reads, the border image and the snapshot block.
#include "runtime/devices/sgb.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/devices/ppu.h"

// Decodes the pulses a game sends on the two joypad select lines into packets, runs the commands
// they form and recolours the finished picture with the result. Bits collect into a packet,
// packets into a command, and the command changes shared state in GBSgb: palettes, the attribute
// map, the mask mode, the player count and the border. gb_sgb_apply_to_frame later reads that
// state, and the border is rendered on request once its tiles and its map have both arrived.
// Nothing is received or coloured while the device is disabled. Snapshots carry the record plus
// the cached frame.
enum {
    PACKET_BITS = SGB_PACKET_BYTES * 8,
    FRAME_PIXELS = SGB_SCREEN_WIDTH * SGB_SCREEN_HEIGHT,
    TRANSFER_OFFSET = 0x0800, // 0x8800 in video RAM bank 0
    PALETTE_OFFSET = 0x1000,  // 0x9000
    BORDER_MAP_ROWS = 28,
};

static void clear_receiver(GBSgb* sgb)
{
    sgb->receiving = 0;
    sgb->line_state = 0x30;
    sgb->bit_count = 0;
    memset(sgb->bit_buffer, 0, sizeof sgb->bit_buffer);
    sgb->packet_count = 0;
    sgb->packets_received = 0;
    sgb->players = 1;
    sgb->current_player = 0;
}

GBSgb* gb_sgb_create(void)
{
    GBSgb* sgb = (GBSgb*)calloc(1, sizeof(GBSgb));
    if (!sgb)
        return nullptr;
    sgb->display_palettes = 1;
    sgb->display_border = 1;
    // calloc leaves the device disabled; this adds the rest values that are not zero.
    clear_receiver(sgb);
    return sgb;
}

void gb_sgb_destroy(GBSgb* sgb)
{
    if (!sgb)
        return;
    free(sgb->cached_frame);
    free(sgb);
}

void gb_sgb_reset(GBSgb* sgb)
{
    if (!sgb)
        return;
    // The three user settings outlive a reset. The cached frame is freed before the memset, which
    // would lose its pointer.
    const u8 enabled = sgb->enabled;
    const u8 palettes = sgb->display_palettes;
    const u8 border = sgb->display_border;
    free(sgb->cached_frame);
    memset(sgb, 0, sizeof *sgb);
    sgb->enabled = enabled;
    sgb->display_palettes = palettes;
    sgb->display_border = border;
    sgb->line_state = 0x30;
    sgb->players = 1;
}

void gb_sgb_set_enabled(GBSgb* sgb, bool enabled)
{
    // Setting the same value again returns early so that a packet being received is not cut off.
    if (!sgb || (sgb->enabled != 0) == enabled)
        return;
    sgb->enabled = enabled ? 1 : 0;
    if (enabled)
        fprintf(stderr, "[SGB] enabled\n");
    clear_receiver(sgb);
}

bool gb_sgb_cart_supports(const u8* rom, size_t size)
{
    // Header byte 0x146 is the Super Game Boy flag; the size test keeps short images from being
    // read past their end.
    return rom && size > 0x146 && rom[0x146] == 0x03;
}

void gb_sgb_set_display_palettes(GBSgb* sgb, bool on)
{
    if (sgb)
        sgb->display_palettes = on ? 1 : 0;
}

bool gb_sgb_is_display_palettes(const GBSgb* sgb) { return sgb && sgb->display_palettes; }

void gb_sgb_set_display_border(GBSgb* sgb, bool on)
{
    if (sgb)
        sgb->display_border = on ? 1 : 0;
}

bool gb_sgb_is_display_border(const GBSgb* sgb) { return sgb && sgb->display_border; }
bool gb_sgb_palettes_active(const GBSgb* sgb) { return sgb && sgb->palettes_active; }

// ---------------------------------------------------------------------------------------------
// Commands

// Byte i of the command's data, read across the stored packets as one stream.
static u8 command_byte(const GBSgb* sgb, int i)
{
    return sgb->packets[i / SGB_PACKET_BYTES][i % SGB_PACKET_BYTES];
}

// A set is control, palettes and two corners in either order, limited to the 20 x 18 cell map.
// Control bit 0 colours the inside, bit 1 the edge, bit 2 the outside; a clear bit leaves those
// cells as they were. With palettes 0x24 the inside gets 0, the edge 1 and the outside 2.
static void attr_block_apply(GBSgb* sgb, const u8* set)
{
    const u8 control = set[0] & 7, palette = set[1];
    int x1 = set[2] > 19 ? 19 : set[2], y1 = set[3] > 17 ? 17 : set[3];
    int x2 = set[4] > 19 ? 19 : set[4], y2 = set[5] > 17 ? 17 : set[5];
    const int left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
    const int top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
    for (int y = 0; y < SGB_MAP_ROWS; ++y) {
        for (int x = 0; x < SGB_MAP_COLUMNS; ++x) {
            const bool within = x >= left && x <= right && y >= top && y <= bottom;
            // A rectangle fewer than three cells wide or high is all edge.
            const bool inside = x > left && x < right && y > top && y < bottom;
            u8* cell = &sgb->attr_map[y][x];
            if (!within) {
                if (control & 4) *cell = (palette >> 4) & 3;
            } else if (!inside) {
                if (control & 2) *cell = (palette >> 2) & 3;
            } else if (control & 1) {
                *cell = palette & 3;
            }
        }
    }
}

static void cmd_attr_blk(GBSgb* sgb, int packets)
{
    const int count = sgb->packets[0][1];
    // Sets that the received packets cannot hold are ignored: two 16-byte packets have room for
    // (32 - 2) / 6 = 5.
    const int max_sets = packets == 1 ? 2 : (SGB_PACKET_BYTES * packets - 2) / 6;
    const int sets = count < max_sets ? count : max_sets;
    for (int s = 0; s < sets; ++s) {
        u8 set[6];
        for (int k = 0; k < 6; ++k) set[k] = command_byte(sgb, 2 + s * 6 + k);
        attr_block_apply(sgb, set);
    }
    if (count)
        sgb->palettes_active = 1;
}

static void cmd_pal_set(GBSgb* sgb)
{
    if (sgb->system_palettes_loaded) {
        for (int i = 0; i < 4; ++i) {
            // Four little-endian numbers fill bytes 1 to 8: 05 01 is 0x0105 = 261.
            u16 number = (u16)(sgb->packets[0][1 + 2 * i] | (sgb->packets[0][2 + 2 * i] << 8));
            if (number >= 512) number = 0;
            memcpy(sgb->palettes[i], sgb->system_palettes[number], sizeof sgb->palettes[i]);
        }
    }
    for (int i = 1; i < 4; ++i) sgb->palettes[i][0] = sgb->palettes[0][0];
    sgb->palettes_active = 1;
}

static u16 le16(const u8* p) { return (u16)(p[0] | (p[1] << 8)); }

static void cmd_pal_trn(GBSgb* sgb, const u8* vram)
{
    const u8* src = vram + TRANSFER_OFFSET;
    // 4096 bytes of little-endian colours, four to a palette: i = 9 is colour 1 of palette 2. The
    // palettes in use change at the next PAL_SET.
    for (int i = 0; i < 512 * 4; ++i) sgb->system_palettes[i / 4][i % 4] = le16(src + 2 * i);
    sgb->system_palettes_loaded = 1;
}

static void cmd_chr_trn(GBSgb* sgb, const u8* vram)
{
    const u8 flags = sgb->packets[0][1];
    if (flags & 2)
        return;
    // Bit 0 picks which half of the tiles to fill: 128 tiles of 32 bytes.
    memcpy(sgb->border_tiles + (flags & 1) * 4096, vram + TRANSFER_OFFSET, 4096);
    sgb->border_tiles_received = 1;
    // A changed revision lets a caller see that its rendered border is out of date.
    sgb->border_revision++;
}

static void cmd_pct_trn(GBSgb* sgb, const u8* vram)
{
    memcpy(sgb->border_map, vram + TRANSFER_OFFSET, sizeof sgb->border_map);
    // The colours come from 0x9000, 2048 bytes after the start of the map at 0x8800.
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 16; ++c)
            sgb->border_palettes[p][c] = le16(vram + PALETTE_OFFSET + (p * 16 + c) * 2);
        if (sgb->border_palettes[p][0] == 0x0000)
            sgb->border_palettes[p][0] = 0x77BE;
    }
    sgb->border_map_received = 1;
    sgb->border_revision++;
}

static void run_command(GBSgb* sgb, const GBContext* ctx, u8 command, int packets)
{
    const u8* vram = ctx ? ctx->vram : nullptr;
    switch (command) {
    case SGB_CMD_ATTR_BLK: cmd_attr_blk(sgb, packets); break;
    case SGB_CMD_PAL_SET: cmd_pal_set(sgb); break;
    case SGB_CMD_PAL_TRN: if (vram) cmd_pal_trn(sgb, vram); break;
    case SGB_CMD_MLT_REQ: {
        const u8 request = sgb->packets[0][1] & 3;
        // Requests 1 and 3 mean two and four players; 0 and 2 go back to one.
        sgb->players = request == 1 ? 2 : request == 3 ? 4 : 1;
        sgb->current_player = 0;
        break;
    }
    case SGB_CMD_CHR_TRN: if (vram) cmd_chr_trn(sgb, vram); break;
    case SGB_CMD_PCT_TRN: if (vram) cmd_pct_trn(sgb, vram); break;
    case SGB_CMD_MASK_EN: sgb->mask_mode = sgb->packets[0][1] & 3; break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Reception

static void packet_complete(GBSgb* sgb, const GBContext* ctx)
{
    if (sgb->packets_received < SGB_MAX_PACKETS) {
        memcpy(sgb->packets[sgb->packets_received], sgb->bit_buffer, SGB_PACKET_BYTES);
        if (sgb->packets_received == 0) {
            // The first byte holds the packet count in its low 3 bits and the command above them:
            // 0x22 is command 4 in two packets. A count of 0 is taken as 1 so that the command
            // still ends.
            const u8 count = sgb->bit_buffer[0] & 7;
            sgb->packet_count = count ? count : 1;
        }
    }
    sgb->packets_received++;
    if (sgb->packets_received >= sgb->packet_count) {
        const u8 command = sgb->packets[0][0] >> 3;
        const int stored = sgb->packets_received < SGB_MAX_PACKETS ? (int)sgb->packets_received
                                                                   : (int)SGB_MAX_PACKETS;
        sgb->last_command = command;
        sgb->commands_executed++;
        run_command(sgb, ctx, command, stored);
        sgb->packet_count = 0;
        sgb->packets_received = 0;
    }
    // Every packet needs its own reset pulse; the stop bit after it falls on deaf ears.
    sgb->receiving = 0;
    sgb->bit_count = 0;
    memset(sgb->bit_buffer, 0, sizeof sgb->bit_buffer);
}

static void record_bit(GBSgb* sgb, const GBContext* ctx, bool one)
{
    if (sgb->bit_count >= PACKET_BITS)
        return;
    // Lowest bit first: bit 9 of a packet sets bit 1 of byte 1.
    if (one)
        sgb->bit_buffer[sgb->bit_count / 8] |= (u8)(1u << (sgb->bit_count & 7));
    if (++sgb->bit_count == PACKET_BITS)
        packet_complete(sgb, ctx);
}

// Both lines low opens a packet, even in the middle of another. A bit counts when the lines return
// to 0x30, and the value before tells which: 00 30 10 30 20 30 gives 1, then 0. The first 30 adds
// nothing because line_state is still 0, and outside a packet normal button polling is ignored.
void gb_sgb_on_joyp_write(GBContext* ctx, u8 value)
{
    GBSgb* sgb = ctx ? ctx->sgb : nullptr;
    if (!sgb || !sgb->enabled)
        return;
    const u8 lines = value & 0x30;
    if (lines == 0) {
        sgb->receiving = 1;
        sgb->line_state = 0;
        sgb->bit_count = 0;
        memset(sgb->bit_buffer, 0, sizeof sgb->bit_buffer);
        return;
    }
    if (lines == 0x30 && sgb->receiving) {
        if (sgb->line_state == 0x10)
            record_bit(sgb, ctx, true);
        else if (sgb->line_state == 0x20)
            record_bit(sgb, ctx, false);
    }
    sgb->line_state = lines;
}

u8 gb_sgb_modify_joyp_read(GBContext* ctx, u8 value)
{
    GBSgb* sgb = ctx ? ctx->sgb : nullptr;
    if (!sgb || !sgb->enabled || sgb->players < 2)
        return value;
    sgb->current_player = (u8)((sgb->current_player + 1) % sgb->players);
    return (u8)((value & 0xF0) | (15 - sgb->current_player));
}

// ---------------------------------------------------------------------------------------------
// Colouring

static void fill_visible(GBPpu* ppu, u16 colour)
{
    for (int y = 0; y < SGB_SCREEN_HEIGHT; ++y) {
        u16* row = ppu->color_framebuffer + y * ppu->view_width + ppu->margin_left;
        for (int x = 0; x < SGB_SCREEN_WIDTH; ++x) row[x] = colour;
    }
}

static bool ensure_cache(GBSgb* sgb)
{
    if (!sgb->cached_frame)
        sgb->cached_frame = (u16*)calloc(FRAME_PIXELS, sizeof(u16));
    return sgb->cached_frame != nullptr;
}

static void colour_frame(GBSgb* sgb, GBPpu* ppu)
{
    const bool cache = ensure_cache(sgb);
    for (int y = 0; y < SGB_SCREEN_HEIGHT; ++y) {
        const int base = y * ppu->view_width + ppu->margin_left;
        const u8* map_row = sgb->attr_map[y / 8];
        for (int x = 0; x < SGB_SCREEN_WIDTH; ++x) {
            // The map has one cell per 8 x 8 pixels: pixel (83, 20) uses row 2, column 10. The
            // shade then picks one of that palette's four colours.
            const u16 colour = sgb->palettes[map_row[x / 8] & 3][ppu->framebuffer[base + x] & 3];
            ppu->color_framebuffer[base + x] = colour;
            if (cache) sgb->cached_frame[y * SGB_SCREEN_WIDTH + x] = colour;
        }
    }
}

static void show_frozen(GBSgb* sgb, GBPpu* ppu)
{
    for (int y = 0; y < SGB_SCREEN_HEIGHT; ++y)
        memcpy(ppu->color_framebuffer + y * ppu->view_width + ppu->margin_left,
               sgb->cached_frame + y * SGB_SCREEN_WIDTH, SGB_SCREEN_WIDTH * sizeof(u16));
}

void gb_sgb_apply_to_frame(GBContext* ctx)
{
    GBSgb* sgb = ctx ? ctx->sgb : nullptr;
    GBPpu* ppu = ctx ? ctx->ppu : nullptr;
    if (!sgb || !ppu || !sgb->enabled || sgb->display_palettes != 1 || !sgb->palettes_active)
        return;
    // Mode 1 holds the last coloured frame, 2 shows black, 3 shows colour 0 of palette 0. Modes 2
    // and 3 leave the cache alone, so a later freeze still has that frame.
    switch (sgb->mask_mode & 3) {
    case 3: fill_visible(ppu, sgb->palettes[0][0]); break;
    case 2: fill_visible(ppu, 0x0000); break;
    case 1:
        // A failed allocation falls back to the live picture.
        if (ensure_cache(sgb)) {
            show_frozen(sgb, ppu);
            break;
        }
        colour_frame(sgb, ppu);
        break;
    default: colour_frame(sgb, ppu); break;
    }
    ppu_frame_rewritten();
}

// ---------------------------------------------------------------------------------------------
// Border

bool gb_sgb_border_ready(const GBSgb* sgb)
{
    return sgb && sgb->border_tiles_received && sgb->border_map_received;
}

u32 gb_sgb_border_revision(const GBSgb* sgb) { return sgb ? sgb->border_revision : 0; }

static u32 expand_colour(u16 c)
{
    const u32 r = c & 31, g = (c >> 5) & 31, b = (c >> 10) & 31;
    // The top bits are repeated below so that the full range is reached: 31 becomes 248 | 7 = 255,
    // 16 becomes 132. Red is the lowest byte.
    return ((r << 3) | (r >> 2)) | (((g << 3) | (g >> 2)) << 8) | (((b << 3) | (b >> 2)) << 16) |
           0xFF000000u;
}

static void render_border_tile(const GBSgb* sgb, u32* output, int row, int column)
{
    // Each map entry is a tile number and an attribute byte: bits 2-3 palette, 0x40 mirrored left
    // to right, 0x80 upside down.
    const u8* entry = sgb->border_map + (row * 32 + column) * 2;
    const u8* tile = sgb->border_tiles + entry[0] * 32;
    const u8 attributes = entry[1];
    const u16* palette = sgb->border_palettes[(attributes >> 2) & 3];
    for (int py = 0; py < 8; ++py) {
        const int r = (attributes & 0x80) ? 7 - py : py;
        // Planes 0 and 1 alternate in the tile's first 16 bytes, planes 2 and 3 in the last 16.
        const u8 p0 = tile[2 * r], p1 = tile[2 * r + 1], p2 = tile[16 + 2 * r], p3 = tile[17 + 2 * r];
        const int y = row * 8 + py;
        for (int px = 0; px < 8; ++px) {
            const int bit = (attributes & 0x40) ? px : 7 - px;
            const int colour = ((p0 >> bit) & 1) | (((p1 >> bit) & 1) << 1) |
                               (((p2 >> bit) & 1) << 2) | (((p3 >> bit) & 1) << 3);
            const int x = column * 8 + px;
            const bool window = x >= SGB_WINDOW_X && x < SGB_WINDOW_X + SGB_SCREEN_WIDTH &&
                                y >= SGB_WINDOW_Y && y < SGB_WINDOW_Y + SGB_SCREEN_HEIGHT;
            // The game window stays fully transparent; elsewhere colour 0 is drawn opaque like the
            // rest.
            output[y * SGB_BORDER_WIDTH + x] = window ? 0u : expand_colour(palette[colour]);
        }
    }
}

bool gb_sgb_render_border(const GBSgb* sgb, u32* output)
{
    if (!output || !gb_sgb_border_ready(sgb))
        return false;
    for (int row = 0; row < BORDER_MAP_ROWS; ++row)
        for (int column = 0; column < 32; ++column) render_border_tile(sgb, output, row, column);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Snapshot block

size_t gb_sgb_state_size(void) { return SGB_STATE_SIZE; }

bool gb_sgb_save_state(const GBSgb* sgb, void* destination, size_t size)
{
    if (!sgb || !destination || size != SGB_STATE_SIZE)
        return false;
    u8* out = (u8*)destination;
    GBSgb copy;
    memcpy(&copy, sgb, sizeof copy);
    // The pointer means nothing in another run, and block_valid refuses a block that carries one.
    copy.cached_frame = nullptr;
    // The record is copied byte for byte, so changing GBSgb's fields changes the snapshot format.
    memcpy(out, &copy, sizeof copy);
    u8* frame = out + SGB_RECORD_SIZE;
    if (!sgb->cached_frame) {
        // A zero frame matches what ensure_cache would allocate, so loading it behaves like having
        // no frame yet.
        memset(frame, 0, SGB_FRAME_BYTES);
        return true;
    }
    for (int i = 0; i < FRAME_PIXELS; ++i) {
        frame[2 * i] = (u8)sgb->cached_frame[i];
        frame[2 * i + 1] = (u8)(sgb->cached_frame[i] >> 8);
    }
    return true;
}

// The ranges that reception, colouring and multiplayer reads rely on.
static bool block_valid(const GBSgb* s)
{
    if (s->receiving >= 2 || s->bit_count > PACKET_BITS || s->packet_count >= 8 ||
        s->packets_received >= 8 || s->cached_frame != nullptr || s->mask_mode >= 4)
        return false;
    if (s->players != 1 && s->players != 2 && s->players != 4)
        return false;
    // Keeps the player number in the low half of the joypad read between 15 and 12.
    if (s->current_player >= s->players)
        return false;
    for (int y = 0; y < SGB_MAP_ROWS; ++y)
        for (int x = 0; x < SGB_MAP_COLUMNS; ++x)
            if (s->attr_map[y][x] > 3) return false;
    return true;
}

bool gb_sgb_load_state(GBSgb* sgb, const void* source, size_t size)
{
    if (!sgb || !source || size != SGB_STATE_SIZE)
        return false;
    const u8* in = (const u8*)source;
    // The block is checked in a separate copy so that a refused snapshot or a lack of memory
    // leaves the running state as it was.
    GBSgb* loaded = (GBSgb*)malloc(sizeof(GBSgb));
    if (!loaded)
        return false;
    memcpy(loaded, in, sizeof(GBSgb));
    bool ok = block_valid(loaded);
    u16* frame = ok ? (u16*)malloc(SGB_FRAME_BYTES) : nullptr;
    if (!frame) {
        free(loaded);
        return false;
    }
    const u8* frame_bytes = in + SGB_RECORD_SIZE;
    for (int i = 0; i < FRAME_PIXELS; ++i) frame[i] = le16(frame_bytes + 2 * i);
    // Display choices belong to the user and stay; enabled comes from the snapshot.
    loaded->display_palettes = sgb->display_palettes;
    loaded->display_border = sgb->display_border;
    loaded->cached_frame = frame;
    // The old frame goes before its pointer is overwritten. The new one then belongs to sgb, so
    // only the shell of loaded is freed.
    free(sgb->cached_frame);
    memcpy(sgb, loaded, sizeof(GBSgb));
    free(loaded);
    return true;
}
