// Field-by-field comparison of two machine contexts in a fixed order; the first difference
// is described in one line that names the field as the source does.
#include "diagnostics/state_compare.h"

#include <cstdarg>
#include <cstring>

#include "runtime/devices/audio.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"

namespace {

// Compares two machines group by group and stops at the first difference, which goes into message
// as one line. The order is CPU, banks and timers, then serial, DMA and clock, then the PPU, then
// audio, and last the memory blocks if asked for. The comparing helpers return true without
// touching message, or false after writing it, so callers can chain them with || and pass the
// false straight up. message must have room for GB_DIFF_MESSAGE_SIZE bytes. The printing functions
// at the end are separate and serve the report of a failed run.
template <typename... Args>
void put(char* message, const char* format, Args... args)
{
    gb_diff_message(message, GB_DIFF_MESSAGE_SIZE, format, args...);
}

// One unsigned field (up to 32 bits) per entry; the table keeps the order of the comparison.
struct UField {
    const char* name;
    // The tables are filled by brace initialisation, which refuses narrowing from signed or 64-bit
    // variables; such fields need a comparison of their own outside the table.
    u32 a, b;
};

// format must take a string and two unsigned values in that order, as the name and both values are
// passed to it for the first entry that differs.
bool compare_unsigned(const UField* fields, size_t count, const char* format, char* message)
{
    for (size_t i = 0; i < count; i++) {
        if (fields[i].a != fields[i].b) {
            put(message, format, fields[i].name, fields[i].a, fields[i].b);
            return false;
        }
    }
    return true;
}

// Deduces the entry count from the array itself, so a table can gain a row without a count to
// update. It accepts real arrays only, not pointers.
template <size_t N>
bool compare_unsigned(const UField (&fields)[N], char* message)
{
    return compare_unsigned(fields, N, "%s mismatch: %u != %u", message);
}

// Kept apart from the unsigned tables so that a negative value prints as itself: -4 shown with %u
// would read 4294967292. format takes the name and two %d values.
bool compare_signed(const char* format, const char* name, i32 a, i32 b, char* message)
{
    if (a == b)
        return true;
    put(message, format, name, a, b);
    return false;
}

bool compare_cpu(const GBContext* a, const GBContext* b, char* message)
{
    // The row order decides what is reported: if both a and pc differ, only a is named. Values
    // print in decimal, so pc 0x0150 against 0x0152 reads "pc mismatch: 336 != 338". Because the
    // cycle counters are rows too, both machines must spend the same time on a step, not just
    // reach the same registers.
    const UField f[] = {
        {"a", a->a, b->a},
        {"b", a->b, b->b},
        {"c", a->c, b->c},
        {"d", a->d, b->d},
        {"e", a->e, b->e},
        {"h", a->h, b->h},
        {"l", a->l, b->l},
        {"sp", a->sp, b->sp},
        {"pc", a->pc, b->pc},
        {"f_z", a->f_z, b->f_z},
        {"f_n", a->f_n, b->f_n},
        {"f_h", a->f_h, b->f_h},
        {"f_c", a->f_c, b->f_c},
        {"ime", a->ime, b->ime},
        {"ime_pending", a->ime_pending, b->ime_pending},
        {"halted", a->halted, b->halted},
        {"stopped", a->stopped, b->stopped},
        {"stop_mode_active", a->stop_mode_active, b->stop_mode_active},
        {"halt_bug", a->halt_bug, b->halt_bug},
        {"cgb_double_speed", a->cgb_double_speed, b->cgb_double_speed},
        {"rom_bank", a->rom_bank, b->rom_bank},
        {"ram_bank", a->ram_bank, b->ram_bank},
        {"wram_bank", a->wram_bank, b->wram_bank},
        {"vram_bank", a->vram_bank, b->vram_bank},
        {"config.model", a->config.model, b->config.model},
        {"config.cgb_compatibility_mode", a->config.cgb_compatibility_mode, b->config.cgb_compatibility_mode},
        {"mbc_type", a->mbc_type, b->mbc_type},
        {"ram_enabled", a->ram_enabled, b->ram_enabled},
        {"mbc_mode", a->mbc_mode, b->mbc_mode},
        {"rom_bank_upper", a->rom_bank_upper, b->rom_bank_upper},
        {"rtc_mode", a->rtc_mode, b->rtc_mode},
        {"rtc_reg", a->rtc_reg, b->rtc_reg},
        {"cycles", a->cycles, b->cycles},
        {"frame_cycles", a->frame_cycles, b->frame_cycles},
        {"last_sync_cycles", a->last_sync_cycles, b->last_sync_cycles},
        {"frame_done", a->frame_done, b->frame_done},
        {"div_counter", a->div_counter, b->div_counter},
        {"tima_reload_pending", a->tima_reload_pending, b->tima_reload_pending},
    };
    return compare_unsigned(f, message);
}

bool compare_serial_to_rtc(const GBContext* a, const GBContext* b, char* message)
{
    // Signed, so it cannot be a row of the table below; it is tested first and hides any later
    // difference in this group.
    if (!compare_signed("%s mismatch: %d != %d", "serial_cycles_remaining", a->serial_cycles_remaining,
                        b->serial_cycles_remaining, message))
        return false;
    const GBSerialTransfer& sa = a->serial_transfer;
    const GBSerialTransfer& sb = b->serial_transfer;
    const GBRtc& ra = a->rtc;
    const GBRtc& rb = b->rtc;
    const UField f[] = {
        {"serial_transfer.active", sa.active, sb.active},
        {"serial_transfer.fast_clock", sa.fast_clock, sb.fast_clock},
        {"serial_transfer.cycles_remaining", sa.cycles_remaining, sb.cycles_remaining},
        {"serial_transfer.deferred", sa.deferred, sb.deferred},
        {"serial_transfer.slave_armed", sa.slave_armed, sb.slave_armed},
        {"serial_transfer.slave_outgoing", sa.slave_outgoing, sb.slave_outgoing},
        {"last_joypad", a->last_joypad, b->last_joypad},
        {"dma.active", a->dma.active, b->dma.active},
        {"dma.source_high", a->dma.source_high, b->dma.source_high},
        {"dma.progress", a->dma.progress, b->dma.progress},
        {"dma.cycles_remaining", a->dma.cycles_remaining, b->dma.cycles_remaining},
        {"hdma.source", a->hdma.source, b->hdma.source},
        {"hdma.dest", a->hdma.dest, b->hdma.dest},
        {"hdma.blocks_remaining", a->hdma.blocks_remaining, b->hdma.blocks_remaining},
        {"hdma.active", a->hdma.active, b->hdma.active},
        {"hdma.hblank_mode", a->hdma.hblank_mode, b->hdma.hblank_mode},
        {"rtc.s", ra.s, rb.s},
        {"rtc.m", ra.m, rb.m},
        {"rtc.h", ra.h, rb.h},
        {"rtc.dl", ra.dl, rb.dl},
        {"rtc.dh", ra.dh, rb.dh},
        {"rtc.latched_s", ra.latched_s, rb.latched_s},
        {"rtc.latched_m", ra.latched_m, rb.latched_m},
        {"rtc.latched_h", ra.latched_h, rb.latched_h},
        {"rtc.latched_dl", ra.latched_dl, rb.latched_dl},
        {"rtc.latched_dh", ra.latched_dh, rb.latched_dh},
        {"rtc.latch_state", ra.latch_state, rb.latch_state},
    };
    if (!compare_unsigned(f, message))
        return false;
    // A 64-bit value, which does not fit a UField, so it is compared and formatted by hand.
    if (ra.last_time != rb.last_time) {
        put(message, "%s mismatch: %llu != %llu", "rtc.last_time", (unsigned long long)ra.last_time,
            (unsigned long long)rb.last_time);
        return false;
    }
    // A table of one row, kept after last_time so that the clock fields are reported in this
    // order.
    const UField last[] = {{"rtc.active", ra.active, rb.active}};
    return compare_unsigned(last, message);
}

bool compare_apu(const GBContext* a, const GBContext* b, char* message)
{
    if (!a->apu && !b->apu)
        return true;
    // The case of both missing has already returned, so here exactly one machine has an APU, and
    // there is nothing to hash on the other side.
    if (!a->apu || !b->apu) {
        put(message, "APU presence mismatch");
        return false;
    }
    // The audio state is compared through a 64-bit hash only, so the message can say that
    // something differs but not which field, and equal hashes are taken as equal states.
    u64 ha = gb_audio_cosim_hash(a->apu), hb = gb_audio_cosim_hash(b->apu);
    if (ha != hb) {
        put(message, "APU internal state mismatch: %016llX != %016llX", (unsigned long long)ha,
            (unsigned long long)hb);
        return false;
    }
    return true;
}

bool compare_memory(const GBContext* a, const GBContext* b, char* message)
{
    // Must come before the ERAM comparison below, which uses a's size for both blocks and could
    // read past the end of a shorter one.
    if (a->eram_size != b->eram_size) {
        put(message, "eram_size mismatch: %zu != %zu", (size_t)a->eram_size, (size_t)b->eram_size);
        return false;
    }
    struct Block {
        const char* name;
        const u8* a;
        const u8* b;
        size_t size;
    } blocks[] = {
        {"WRAM", a->wram, b->wram, GB_WRAM_SIZE}, {"VRAM", a->vram, b->vram, GB_VRAM_SIZE},
        {"OAM", a->oam, b->oam, GB_OAM_SIZE},     {"HRAM", a->hram, b->hram, GB_HRAM_SIZE},
        {"IO", a->io, b->io, GB_IO_SIZE},
    };
    // Blocks are tried in table order, so a difference in WRAM hides one in IO. The reported
    // offset counts from the start of the block and is not a bus address.
    for (const Block& blk : blocks)
        if (!gb_diff_compare_region(blk.name, blk.a, blk.b, blk.size, message))
            return false;
    // The sizes are known to be equal here, so testing one is enough; with size 0 the ERAM
    // pointers are not looked at.
    if (a->eram_size != 0)
        return gb_diff_compare_region("ERAM", a->eram, b->eram, (size_t)a->eram_size, message);
    return true;
}

} // namespace

void gb_diff_message(char* out, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf cuts text that is too long and still ends it with a zero byte, provided size is
    // not 0.
    vsnprintf(out, size, format, args);
    va_end(args);
}

bool gb_diff_compare_region(const char* name, const u8* a, const u8* b, size_t length, char* message)
{
    // Two missing blocks count as equal and one missing block as a difference; both cases must be
    // settled before memcmp, which needs valid pointers.
    if (!a && !b)
        return true;
    if (!a || !b) {
        put(message, "%s presence mismatch", name);
        return false;
    }
    if (memcmp(a, b, length) == 0)
        return true;
    size_t i = 0;
    // Needs no bound: memcmp has just found a difference within length, so the loop stops inside
    // the block. For 01 02 03 against 01 02 07 it stops at i = 2 and the message reads "offset
    // 0x2: 03 != 07".
    while (a[i] == b[i])
        i++;
    put(message, "%s mismatch at offset 0x%zX: %02X != %02X", name, i, a[i], b[i]);
    return false;
}

bool gb_diff_compare_ppu(const GBContext* a, const GBContext* b, bool memory, char* message)
{
    const GBPpu* p = a->ppu;
    const GBPpu* q = b->ppu;
    if (!p && !q)
        return true;
    if (!p || !q) {
        put(message, "PPU presence mismatch");
        return false;
    }
    // The "PPU field" prefix keeps these lines apart from those of the CPU and DMA groups, whose
    // names stand alone. One format serves unsigned fields, the other signed ones.
    const char* fmt = "PPU field %s mismatch: %u != %u";
    const char* sfmt = "PPU field %s mismatch: %d != %d";
    const UField regs[] = {
        {"lcdc", p->lcdc, q->lcdc},
        {"stat", p->stat, q->stat},
        {"scy", p->scy, q->scy},
        {"scx", p->scx, q->scx},
        {"ly", p->ly, q->ly},
        {"lyc", p->lyc, q->lyc},
        {"dma", p->dma, q->dma},
        {"bgp", p->bgp, q->bgp},
        {"obp0", p->obp0, q->obp0},
        {"obp1", p->obp1, q->obp1},
        {"wy", p->wy, q->wy},
        {"wx", p->wx, q->wx},
        {"bgpi", p->bgpi, q->bgpi},
        {"obpi", p->obpi, q->obpi},
        {"opri", p->opri, q->opri},
        {"latched_lcdc", p->latched_lcdc, q->latched_lcdc},
        {"latched_scy", p->latched_scy, q->latched_scy},
        {"latched_scx", p->latched_scx, q->latched_scx},
        {"latched_bgp", p->latched_bgp, q->latched_bgp},
        {"latched_obp0", p->latched_obp0, q->latched_obp0},
        {"latched_obp1", p->latched_obp1, q->latched_obp1},
        {"latched_wy", p->latched_wy, q->latched_wy},
        {"latched_wx", p->latched_wx, q->latched_wx},
        {"stat_irq_state", p->stat_irq_state, q->stat_irq_state},
        {"mode", p->mode, q->mode},
        {"mode_cycles", p->mode_cycles, q->mode_cycles},
        {"window_line", p->window_line, q->window_line},
        {"window_triggered", p->window_triggered, q->window_triggered},
        {"scanline_draw_cycles", p->scanline_draw_cycles, q->scanline_draw_cycles},
        {"scanline_hblank_cycles", p->scanline_hblank_cycles, q->scanline_hblank_cycles},
        {"scanline_sprite_count", p->scanline_sprite_count, q->scanline_sprite_count},
    };
    if (!compare_unsigned(regs, sizeof regs / sizeof regs[0], fmt, message))
        return false;
    // The signed fields split the unsigned ones into several tables; testing the pieces in turn
    // keeps one fixed order of reporting.
    if (!compare_signed(sfmt, "render_x", p->render_x, q->render_x, message))
        return false;
    const UField line[] = {{"win_rendered_line", p->win_rendered_line, q->win_rendered_line}};
    if (!compare_unsigned(line, 1, fmt, message))
        return false;
    if (!compare_signed(sfmt, "scanline_sprite_list_count", p->scanline_sprite_list_count,
                        q->scanline_sprite_list_count, message))
        return false;
    const UField tail[] = {
        {"sprite_list_built", p->sprite_list_built, q->sprite_list_built},
        {"frame_ready", p->frame_ready, q->frame_ready},
    };
    // The count is written out here, so it has to change together with the rows of tail.
    if (!compare_unsigned(tail, 2, fmt, message))
        return false;
    // Without memory the pixel buffers and palettes are skipped, but the registers and the
    // rendering state above have still been compared.
    if (!memory)
        return true;
    struct Array {
        const char* name;
        const void* a;
        const void* b;
        size_t size;
    } arrays[] = {
        {"PPU framebuffer", p->framebuffer, q->framebuffer, sizeof p->framebuffer},
        {"PPU color framebuffer", p->color_framebuffer, q->color_framebuffer, sizeof p->color_framebuffer},
        {"PPU BG palette RAM", p->bg_palette_ram, q->bg_palette_ram, sizeof p->bg_palette_ram},
        {"PPU OBJ palette RAM", p->obj_palette_ram, q->obj_palette_ram, sizeof p->obj_palette_ram},
        {"PPU RGB framebuffer", p->rgb_framebuffer, q->rgb_framebuffer, sizeof p->rgb_framebuffer},
    };
    // The arrays are viewed as bytes and their sizes are in bytes, so a reported offset is a byte
    // offset; where an element is wider than one byte it is not the element's index.
    for (const Array& arr : arrays)
        if (!gb_diff_compare_region(arr.name, (const u8*)arr.a, (const u8*)arr.b, arr.size, message))
            return false;
    return true;
}

bool gb_diff_compare_contexts(const GBContext* a, const GBContext* b, bool memory, char* message)
{
    // Short-circuit evaluation matters here: once a group has failed, no later group runs, so the
    // first message is not overwritten.
    if (!compare_cpu(a, b, message) || !compare_serial_to_rtc(a, b, message))
        return false;
    if (!gb_diff_compare_ppu(a, b, memory, message) || !compare_apu(a, b, message))
        return false;
    // Leaving memory out makes a step cheaper, but a wrong store then goes unnoticed until it
    // reaches a compared register or other compared state.
    if (!memory)
        return true;
    return compare_memory(a, b, message);
}

void gb_diff_print_state(FILE* out, const char* label, const GBContext* ctx)
{
    // The arguments must follow the format exactly. The paired values are DMA progress/cycles
    // remaining and HDMA source->destination/blocks remaining. F is put together by gb_diff_flags,
    // since the context holds the flags as separate fields.
    fprintf(out,
            "[DIFF] %s PC=%03X:%04X SP=%04X A=%02X B=%02X C=%02X D=%02X E=%02X H=%02X L=%02X F=%02X IME=%u "
            "IME_PENDING=%u HALT=%u STOP=%u STOP_MODE=%u HALT_BUG=%u DS=%u ROM=%03X RAM=%02X WRAM=%u VRAM=%u "
            "DMA=%u/%u HDMA=%04X->%04X/%u CYC=%u FRAME=%u DIV=%04X\n",
            label, gb_diff_display_bank(ctx, ctx->pc), ctx->pc, ctx->sp, ctx->a, ctx->b, ctx->c, ctx->d, ctx->e,
            ctx->h, ctx->l, gb_diff_flags(ctx), ctx->ime, ctx->ime_pending, ctx->halted, ctx->stopped,
            ctx->stop_mode_active, ctx->halt_bug, ctx->cgb_double_speed, ctx->rom_bank, ctx->ram_bank,
            ctx->wram_bank, ctx->vram_bank, ctx->dma.progress, ctx->dma.cycles_remaining, ctx->hdma.source,
            ctx->hdma.dest, ctx->hdma.blocks_remaining, ctx->cycles, ctx->frame_cycles, ctx->div_counter);
}

void gb_diff_print_code_bytes(FILE* out, const char* label, GBContext* ctx, u16 address)
{
    fprintf(out, "[DIFF] %s bytes at %03X:%04X:", label, gb_diff_display_bank(ctx, ctx->pc), address);
    // Reads at the moment of the call, so after a step the bytes include what that step wrote. The
    // cast wraps the address: from 0xFFFC the eight bytes are 0xFFFC to 0xFFFF, then 0x0000 to
    // 0x0003.
    for (int i = 0; i < 8; i++)
        fprintf(out, " %02X", gb_read8(ctx, (u16)(address + i)));
    fputc('\n', out);
}
