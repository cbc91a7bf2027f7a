// Cartridge image loading, hardware choice, cartridge RAM sizing, battery RAM and the MBC3
// clock record, the save identifier and the wall clock.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "runtime/gb_sha256.h"
#include "runtime/gb_bus.h"
#include "runtime/devices/sgb.h"
#include "runtime/gb_context.h"
#include "runtime/gb_env.h"
#include "runtime/gb_rewind.h"

// Types 0x05 and 0x06 get 512 bytes whatever the RAM size code says, since that controller carries
// its own RAM. A result of 0 makes the loader leave eram null.
static u64 cartridge_ram_size(u8 type, u8 code)
{
    if (type == 0x05 || type == 0x06)
        return 512;
    // The codes do not rise with size: 0x04 is 128 KiB while 0x05 is 64 KiB.
    switch (code) {
    case 0x01: return 2048;
    case 0x02: return 8192;
    case 0x03: return 32768;
    case 0x04: return 131072;
    case 0x05: return 65536;
    default: return 0;
    }
}

// Gates loading only: gb_context_save_ram goes by the RAM block and the callback and does not ask
// for a battery type.
static bool has_battery(u8 type)
{
    switch (type) {
    case 0x03: case 0x06: case 0x09: case 0x0D: case 0x0F: case 0x10:
    case 0x13: case 0x1B: case 0x1E: case 0x22: case 0xFC: case 0xFF:
        return true;
    default:
        return false;
    }
}

static bool has_clock(u8 type) { return type == 0x0F || type == 0x10; }

// Used for the warning alone; a type missing here still loads.
static bool known_controller(u8 type)
{
    switch (type) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x05: case 0x06: case 0x08: case 0x09:
    case 0x0F: case 0x10: case 0x11: case 0x12: case 0x13:
    case 0x19: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x1E: case 0xFC:
        return true;
    default:
        return false;
    }
}

// One line for each header field the machine cannot honour; the cartridge still loads.
static void report_header_problems(const u8* rom, size_t size)
{
    if (size % 0x4000 != 0)
        fprintf(stderr, "[GBRT] ROM image size %zu is not a whole number of 16 KiB banks\n", size);
    // The header bytes are read without a size test, so the caller must have turned away images
    // that are too short.
    if (!known_controller(rom[0x147]))
        fprintf(stderr, "[GBRT] Unknown cartridge type 0x%02X: only the plain bank register is emulated\n", rom[0x147]);
    if (rom[0x149] > 0x05)
        fprintf(stderr, "[GBRT] Unknown RAM size code 0x%02X: the cartridge runs without RAM\n", rom[0x149]);
}

// Callers test the ROM pointer and a size of at least 0x14A first.
static u8 cart_type(const GBContext* ctx) { return ctx->rom[0x147]; }

// Needs room for 17 bytes in out. An unprintable byte becomes 0 and so ends the string early; a
// title whose first byte is unprintable counts as missing.
void gb_context_get_rom_title(const GBContext* ctx, char* out)
{
    memset(out, 0, 17);
    if (ctx && ctx->rom && ctx->rom_size >= 0x144) {
        for (int i = 0; i < 16; i++) {
            u8 ch = ctx->rom[0x134 + i];
            out[i] = (ch >= 0x20 && ch <= 0x7E) ? (char)ch : 0;
        }
    }
    if (out[0] == 0)
        strcpy(out, "UNKNOWN_GAME");
}

// A null or empty id clears the field, which sends gb_context_get_save_id back to the ROM title. A
// longer id is cut so that the last byte stays 0.
void gb_context_set_save_id(GBContext* ctx, const char* id)
{
    if (!ctx)
        return;
    memset(ctx->save_id, 0, sizeof ctx->save_id);
    if (id && *id)
        strncpy(ctx->save_id, id, sizeof ctx->save_id - 1);
}

void gb_context_get_save_id(const GBContext* ctx, char out[64])
{
    memset(out, 0, 64);
    if (ctx->save_id[0]) {
        // Byte 63 keeps the 0 from the memset, so the result is terminated at any id length.
        memcpy(out, ctx->save_id, 63);
    } else {
        char title[17];
        gb_context_get_rom_title(ctx, title);
        memcpy(out, title, 17);
    }
}

bool gb_save_id_differs_from_legacy_title(const GBContext* ctx, const char* name)
{
    char title[17];
    gb_context_get_rom_title(ctx, title);
    return strcmp(name, title) != 0;
}

// Whether a second attempt under the ROM title (the older naming) makes sense.
static bool legacy_title(const GBContext* ctx, char title[17])
{
    // The title is filled in even when the answer is false. Without an explicit id, or with one
    // equal to the title, the first attempt has already used this name.
    gb_context_get_rom_title(ctx, title);
    return ctx->save_id[0] && strcmp(ctx->save_id, title) != 0;
}

// The environment is consulted on the first call only. A pinned epoch stands still for the whole
// run, so time between two calls is then 0.
i64 gbrt_wall_clock_now(void)
{
    static bool read = false;
    static bool pinned = false;
    static i64 epoch = 0;
    if (!read) {
        read = true;
        const char* s = gb_env(GB_ENV_GBRT_RTC_EPOCH);
        if (s && *s) {
            char* end = nullptr;
            long long v = strtoll(s, &end, 10);
            // Needs at least one digit and a value that is not negative; otherwise the host's
            // clock is used. Text after the digits is ignored.
            if (end != s && v >= 0) {
                pinned = true;
                epoch = v;
            }
        }
    }
    return pinned ? epoch : (i64)time(nullptr);
}

// Carries n through seconds, minutes, hours and the 9-bit day count. Day 511 at 23:59:58 plus 3
// seconds gives 00:00:01, day 0, with the overflow bit 0x80 set. The halt bit is kept but not
// tested, so the caller decides whether the clock runs.
void gb_rtc_advance_seconds(GBContext* ctx, u64 n)
{
    if (n == 0)
        return;
    GBRtc* r = &ctx->rtc;
    u64 total = r->s + n;
    r->s = (u8)(total % 60);
    u64 carry = total / 60;
    total = r->m + carry;
    r->m = (u8)(total % 60);
    carry = total / 60;
    total = r->h + carry;
    r->h = (u8)(total % 24);
    carry = total / 24;
    u64 days = ((u64)(r->dh & 1) * 256 + r->dl) + carry;
    r->dl = (u8)(days % 256);
    u8 dh = (u8)(r->dh & 0x40);
    if ((days >> 8) & 1)
        dh |= 0x01;
    // The overflow bit is sticky: once set, it survives later advances.
    if (days >= 512 || (r->dh & 0x80))
        dh |= 0x80;
    r->dh = dh;
    r->active = (r->dh & 0x40) ? 0 : 1;
    // The latched copies take the new time too, replacing those restored from a record. With n
    // equal to 0 the early return leaves them alone.
    r->latched_s = r->s;
    r->latched_m = r->m;
    r->latched_h = r->h;
    r->latched_dl = r->dl;
    r->latched_dh = r->dh;
}

// Lowest byte first whatever the host's byte order, so a record can move between machines; at most
// 8 bytes.
static void put_le(u8* p, u64 v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        p[i] = (u8)(v >> (8 * i));
}

static u64 get_le(const u8* p, int bytes)
{
    u64 v = 0;
    // Widened before the shift, because a u8 promotes to int and shifts of 32 or more would be
    // undefined.
    for (int i = 0; i < bytes; i++)
        v |= (u64)p[i] << (8 * i);
    return v;
}

// Layout: tag at 0, version 1 at 4, wall clock at 8, last_time at 16, eleven register bytes from
// 24; the rest is zero. gb_context_try_load_rtc reads the same offsets, so both must change
// together.
void gb_rtc_build_record(const GBContext* ctx, u8 out[GB_RTC_RECORD_SIZE])
{
    memset(out, 0, GB_RTC_RECORD_SIZE);
    memcpy(out, "CTRG", 4);
    put_le(out + 4, 1, 4);
    i64 now = gbrt_wall_clock_now();
    // A stored time of 0 tells the loader that no elapsed time can be worked out.
    put_le(out + 8, (u64)(now > 0 ? now : 0), 8);
    put_le(out + 16, ctx->rtc.last_time, 8);
    const GBRtc* r = &ctx->rtc;
    const u8 regs[11] = {r->s, r->m, r->h, r->dl, r->dh, r->latched_s, r->latched_m,
                         r->latched_h, r->latched_dl, r->latched_dh, r->latch_state};
    memcpy(out + 24, regs, sizeof regs);
}

void gb_context_try_load_battery_ram(GBContext* ctx)
{
    if (!ctx || !ctx->rom || ctx->rom_size < 0x14A || !ctx->eram || !ctx->eram_size ||
        !ctx->callbacks.load_battery_ram || !has_battery(cart_type(ctx)))
        return;
    char name[64];
    gb_context_get_save_id(ctx, name);
    if (ctx->callbacks.load_battery_ram(ctx, name, ctx->eram, ctx->eram_size)) {
        printf("[GBRT] Loaded battery RAM for '%s'\n", name);
        return;
    }
    char title[17];
    if (legacy_title(ctx, title) && ctx->callbacks.load_battery_ram(ctx, title, ctx->eram, ctx->eram_size))
        printf("[GBRT] Loaded battery RAM for '%s' via legacy title fallback\n", title);
}

void gb_context_try_load_rtc(GBContext* ctx)
{
    if (!ctx || !ctx->rom || ctx->rom_size < 0x14A || !ctx->callbacks.load_rtc || !has_clock(cart_type(ctx)))
        return;
    char name[64];
    gb_context_get_save_id(ctx, name);
    u8 rec[GB_RTC_RECORD_SIZE];
    memset(rec, 0, sizeof rec);
    const char* used = name;
    bool via_title = false;
    char title[17];
    if (!ctx->callbacks.load_rtc(ctx, name, rec, sizeof rec)) {
        // Wiped again so that nothing a failed first attempt wrote can mix with the record found
        // under the title.
        memset(rec, 0, sizeof rec);
        if (!legacy_title(ctx, title) || !ctx->callbacks.load_rtc(ctx, title, rec, sizeof rec))
            return;
        used = title;
        via_title = true;
    }
    // A record with another tag or version leaves the clock registers as they were, and the title
    // is not tried after it.
    if (memcmp(rec, "CTRG", 4) != 0 || get_le(rec + 4, 4) != 1)
        return;
    GBRtc* r = &ctx->rtc;
    r->s = rec[24]; r->m = rec[25]; r->h = rec[26]; r->dl = rec[27]; r->dh = rec[28];
    r->latched_s = rec[29]; r->latched_m = rec[30]; r->latched_h = rec[31];
    r->latched_dl = rec[32]; r->latched_dh = rec[33]; r->latch_state = rec[34];
    r->active = (r->dh & 0x40) ? 0 : 1;
    // Keeps the value within 0 to 0x3FFFFF whatever the record holds.
    r->last_time = get_le(rec + 16, 8) & 0x3FFFFF;
    i64 saved = (i64)get_le(rec + 8, 8);
    i64 now = gbrt_wall_clock_now();
    // Catches up the time spent switched off, unless the clock is halted or the host's time has
    // not moved forward. Saved at 1000 with 5:40 on the clock and loaded at 1090, 90 seconds are
    // added and it shows 7:10.
    if (saved != 0 && r->active && now > 0 && now > saved)
        gb_rtc_advance_seconds(ctx, (u64)(now - saved));
    if (via_title)
        printf("[GBRT] Loaded RTC data for '%s' via legacy title fallback\n", used);
    else
        printf("[GBRT] Loaded RTC data for '%s'\n", used);
}

// True only when everything the cartridge needs was stored. Writes go under the current
// identifier, so data loaded through the title fallback moves to the new name at the next save.
bool gb_context_save_ram(GBContext* ctx)
{
    if (!ctx || !ctx->eram || !ctx->eram_size || !ctx->callbacks.save_battery_ram)
        return false;
    char name[64];
    gb_context_get_save_id(ctx, name);
    bool ram_ok = ctx->callbacks.save_battery_ram(ctx, name, ctx->eram, ctx->eram_size);
    if (ram_ok)
        printf("[GBRT] Saved battery RAM for '%s'\n", name);
    else
        printf("[GBRT] Failed to save battery RAM for '%s'\n", name);
    if (!ctx->rom || ctx->rom_size < 0x14A)
        return false;
    if (!has_clock(cart_type(ctx)))
        return ram_ok;
    if (!ctx->callbacks.save_rtc)
        return false;
    u8 rec[GB_RTC_RECORD_SIZE];
    gb_rtc_build_record(ctx, rec);
    // Attempted even when the RAM save failed, so one failure does not cost the other half.
    bool rtc_ok = ctx->callbacks.save_rtc(ctx, name, rec, sizeof rec);
    if (rtc_ok)
        printf("[GBRT] Saved RTC data for '%s'\n", name);
    else
        printf("[GBRT] Failed to save RTC data for '%s'\n", name);
    return ram_ok && rtc_ok;
}

// hardware_kind 0 chooses from the config flags, which must therefore be set before the load. An
// override is stored in the context and so holds for later loads too.
static void choose_hardware(GBContext* ctx, bool sgb_cart)
{
    const char* forced = gb_env(GB_ENV_GBRT_HARDWARE_MODE);
    if (forced && *forced) {
        if (!strcmp(forced, "dmg")) ctx->hardware_kind = 1;
        else if (!strcmp(forced, "sgb")) ctx->hardware_kind = 2;
        else if (!strcmp(forced, "cgb")) ctx->hardware_kind = 3;
        else if (!strcmp(forced, "gba")) ctx->hardware_kind = 4;
        else if (!strcmp(forced, "auto")) ctx->hardware_kind = 0;
        fprintf(stderr, "[GBRT] hardware mode forced to '%s' via GBRT_HARDWARE_MODE\n", forced);
    }
    bool cgb = false, sgb = false;
    switch (ctx->hardware_kind) {
    case 3: case 4:
        ctx->is_gba = ctx->hardware_kind == 4;
        cgb = true;
        break;
    case 1: ctx->is_gba = 0; break;
    case 2: ctx->is_gba = 0; sgb = true; break;
    default:
        ctx->is_gba = 0;
        // A cartridge that supports both colour and Super Game Boy runs as Super Game Boy, unless
        // it is colour only.
        cgb = ctx->config.cgb_only || (ctx->config.cgb_supported && !sgb_cart);
        sgb = !cgb && sgb_cart;
        break;
    }
    if (cgb) {
        // A machine already in model 1 outside compatibility mode is not reset. Otherwise the
        // config is written first, so that it is in place when the reset runs.
        if (!(ctx->config.model == 1 && ctx->config.cgb_compatibility_mode != 1)) {
            ctx->config.model = 1;
            ctx->config.cgb_compatibility_mode = ctx->config.cgb_supported ? 0 : 1;
            gb_context_reset(ctx, true);
        }
    } else if (!(ctx->config.model == 0 && ctx->config.cgb_compatibility_mode != 1)) {
        ctx->config.model = 0;
        ctx->config.cgb_compatibility_mode = 0;
        gb_context_reset(ctx, true);
    }
    if (ctx->sgb) {
        gb_sgb_reset(ctx->sgb);
        gb_sgb_set_enabled(ctx->sgb, sgb);
    }
}

// The DMG boot ROM leaves the header logo and the registered mark in VRAM.
static void draw_boot_logo(GBContext* ctx)
{
    // Each header nibble becomes one row of 8 pixels, every bit doubled, and the row is stored
    // twice: 0xC gives 0xF0 at k and k + 2. Only the first bit plane is written. The 96 nibbles
    // advance k by 4 each, from 0x0010 to 0x0190, where the mark starts.
    u32 k = 0x0010;
    for (int i = 0x104; i <= 0x133; i++) {
        u8 byte = ctx->rom[i];
        for (int half = 0; half < 2; half++) {
            u8 nib = half == 0 ? (u8)(byte >> 4) : (u8)(byte & 0xF);
            u8 out = 0;
            for (int b = 0; b < 4; b++)
                if (nib & (1 << b))
                    out |= (u8)(3 << (2 * b));
            ctx->vram[k] = out;
            ctx->vram[k + 2] = out;
            k += 4;
        }
    }
    static const u8 mark[8] = {0x3C, 0x42, 0xB9, 0xA5, 0xB9, 0xA5, 0x42, 0x3C};
    for (int i = 0; i < 8; i++)
        ctx->vram[0x0190 + 2 * i] = mark[i];
}

bool gb_context_load_rom(GBContext* ctx, const u8* data, size_t size)
{
    // An image shorter than the cartridge header is no cartridge: nothing in it could switch
    // the LCD on, so no frame would ever complete. It is refused before anything changes.
    if (!ctx || !data || size < GB_CARTRIDGE_HEADER_END)
        return false;
    // The old image goes before the copy is made, so data must not point into ctx->rom, and a
    // failed allocation leaves the context with no ROM and size 0.
    free(ctx->rom);
    ctx->rom = nullptr;
    ctx->rom_size = 0;
    u8* copy = (u8*)malloc(size);
    if (!copy)
        return false;
    memcpy(copy, data, size);
    ctx->rom = copy;
    ctx->rom_size = size;
    // The bank controller is the one the header names; an image too short to name one gets
    // the plain bank register.
    ctx->mbc_type = size > 0x147 ? copy[0x147] : 0;
    report_header_problems(copy, size);
    gb_sha256(copy, size, ctx->rom_sha256);
    gb_rewind_clear(ctx);
    // May reset the machine, so it comes before the battery RAM and clock are loaded and before
    // the logo is drawn.
    choose_hardware(ctx, gb_sgb_cart_supports(copy, size));
    if (size >= 0x14A) {
        // The previous cartridge's RAM is dropped without saving; a caller who wants it kept saves
        // first.
        free(ctx->eram);
        ctx->eram = nullptr;
        ctx->eram_size = 0;
        u64 want = cartridge_ram_size(copy[0x147], copy[0x149]);
        if (want) {
            ctx->eram = (u8*)calloc(1, want);
            if (ctx->eram) {
                ctx->eram_size = want;
                printf("[GBRT] Allocated %zu bytes for External RAM\n", (size_t)want);
                if (has_battery(copy[0x147])) {
                    gb_context_try_load_battery_ram(ctx);
                    gb_context_try_load_rtc(ctx);
                }
            }
        }
    }
    // Needed even when the new cartridge has no RAM: the window could still point into the block
    // just freed.
    gb_map_cart_ram(ctx);
    if (ctx->config.model == 0 && size >= 0x134)
        draw_boot_logo(ctx);
    return true;
}

bool gb_context_load_boot_rom(GBContext* ctx, const u8* data, size_t size)
{
    if (!ctx || !data || (size != 256 && size != 2304))
        return false;
    // Copied before the old boot ROM is released, so a failed allocation keeps the old one usable.
    u8* copy = (u8*)malloc(size);
    if (!copy)
        return false;
    free(ctx->boot_rom);
    memcpy(copy, data, size);
    ctx->boot_rom = copy;
    gb_sha256(copy, size, ctx->boot_rom_sha256);
    gb_rewind_clear(ctx);
    ctx->boot_rom_size = size;
    ctx->boot_rom_mapped = 0;
    return true;
}

// Does not return. A failed save is reported on the output but leaves the exit status as given.
void gbrt_exit_saving(GBContext* ctx, int status)
{
    if (ctx && ctx->eram && ctx->eram_size && ctx->callbacks.save_battery_ram)
        gb_context_save_ram(ctx);
    fflush(stdout);
    fflush(stderr);
    exit(status);
}
