// The debug server's machine-state and memory commands: registers, counters, state hash,
// interpreter statistics, dispatch history, LCD and hardware registers, the cartridge
// controller, and reads and writes of memory (through the bus, or straight from the blocks).
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagnostics/debug_server.h"
#include "diagnostics/state_hash.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"

namespace {

// On failure it sends the error reply itself, so a caller only has to return; sending another
// reply there would answer the same id twice. Handlers that also need one memory block, such as
// "ppu_state", "read_oam" and "read_vram", test the context and the block together instead of
// calling this.
bool need_context(int id)
{
    if (!s_ctx)
        send_error(id, "no context");
    return s_ctx != nullptr;
}

// Appends formatted text while it fits; the buffer always stays terminated.
void append(char* buf, size_t size, size_t* len, const char* format, ...) __attribute__((format(printf, 4, 5)));
// vsnprintf returns the length the whole text would have had, not what was stored, so the length
// is clamped after a cut. With size 10, length 6 and a text of 8, 6 + 8 is past the end and the
// length becomes 9, the index of the terminator.
void append(char* buf, size_t size, size_t* len, const char* format, ...)
{
    // Only the terminator's place is left, so nothing more can be added. Written as a sum, the
    // test also holds for a size of 0, where size - 1 would wrap.
    if (*len + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buf + *len, size - *len, format, args);
    va_end(args);
    if (n > 0)
        *len = *len + (size_t)n < size ? *len + (size_t)n : size - 1;
}

// Reads a block byte at a 64-bit offset; a missing block or an offset beyond it reads 0.
u8 block_byte(const u8* block, u64 size, u64 offset) { return block && offset < size ? block[offset] : 0; }

// "addr" as text of at most 31 bytes, as hexadecimal; false when missing or too long.
bool get_hex_addr(const char* line, u32* out)
{
    // The digits are taken as hexadecimal even without a prefix: "1000" means 0x1000 here, whereas
    // "read_mem" parses its address by C prefix rules and takes the same text as decimal.
    char text[32];
    if (!json_get_text(line, "addr", text, sizeof text))
        return false;
    *out = hex_to_u32(text);
    return true;
}

// Sends bytes from a reader in replies of at most 256 bytes with the request's id.
template <typename Read>
void send_chunks(int id, u32 addr, int len, bool with_total, Read read)
{
    // A length of 600 gives three replies with offsets 0, 256 and 512 and lengths 256, 256 and 88.
    // All carry the same id, so a client has to collect replies until the lengths add up to what
    // it asked for.
    for (int offset = 0; offset < len; offset += 256) {
        const int n = len - offset < 256 ? len - offset : 256;
        u8 bytes[256];
        for (int i = 0; i < n; i++)
            bytes[i] = read((u32)(addr + (u32)offset + (u32)i));
        // Two digits for each of at most 256 bytes, plus the terminator.
        char hex[513];
        hex_bytes(bytes, (size_t)n, hex, false);
        // The reported address wraps at 16 bits like the reads do: a dump from 0xFF80 reports its
        // second chunk at 0x0080. The offset keeps counting, so it is the value to order chunks
        // by.
        const u16 chunk_addr = (u16)(addr + (u32)offset);
        if (with_total)
            gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"addr\":\"0x%04X\",\"offset\":%d,\"len\":%d,\"total\":%d,"
                                     "\"hex\":\"%s\"}",
                                     id, chunk_addr, offset, n, len, hex);
        else
            gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"addr\":\"0x%04X\",\"offset\":%d,\"len\":%d,\"hex\":\"%s\"}",
                                     id, chunk_addr, offset, n, hex);
    }
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Takes a 32-bit address so that it can serve as the reader of send_chunks; the cast wraps an
// address past 0xFFFF to the start of the map. Without a context each byte reads as 0, which is
// why "read_ram" and "dump_ram" answer with zeros rather than an error.
u8 bus_read(u32 address) { return s_ctx ? gb_read8(s_ctx, (u16)address) : 0; }

// One short read reply ("read_ram", "read_vram", "read_io").
void send_read(int id, u32 addr, const u8* bytes, int len)
{
    // Room for 256 bytes as text. The length is not checked here, so callers must clamp it first,
    // as the three that use this do.
    char hex[513];
    hex_bytes(bytes, (size_t)len, hex, false);
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"addr\":\"0x%04X\",\"len\":%d,\"hex\":\"%s\"}", id, (u16)addr, len,
                             hex);
}

} // namespace

// Reads the memory blocks directly instead of going through gb_read8. A negative bank means the
// one mapped now; any other value selects a bank without changing the mapping. Addresses in
// 0xE000-0xFDFF, 0xFEA0-0xFEFF and 0xFFFF itself match no block here and give 0.
u8 peek_byte(u32 address, int rom_bank, int ram_bank, int wram_bank, int vram_bank)
{
    const GBContext* ctx = s_ctx;
    if (!ctx)
        return 0;
    // send_chunks passes addresses that may run past 0xFFFF; masking first lets the range tests
    // below assume 16 bits, and 0x10000 reads address 0.
    address &= 0xFFFF;
    // Banks as 64-bit products: a client's bank number times the bank size must not wrap back
    // into the block.
    const u64 rb = rom_bank < 0 ? ctx->rom_bank : (u64)rom_bank;
    // As an example of the wrap, bank 0x40000 times 0x4000 is 2^32, which in 32 bits would be 0
    // and show bank 0; in 64 bits it lies beyond the block and block_byte gives 0.
    const u64 ab = ram_bank < 0 ? ctx->ram_bank : (u64)ram_bank;
    u64 wb = wram_bank < 0 ? ctx->wram_bank : (u64)wram_bank;
    // Bank 0 is already fixed at 0xC000, and the hardware treats a selection of 0 for the
    // switchable half as bank 1.
    if (wb == 0)
        wb = 1;
    const u64 vb = vram_bank < 0 ? ctx->vram_bank : (u64)vram_bank;
    if (address < 0x4000)
        return block_byte(ctx->rom, ctx->rom_size, address);
    // Bank 5 at address 0x4123 reads offset 5 * 0x4000 + 0x123 = 0x14123. The bank is not reduced
    // to the cartridge's size, so a bank beyond it reads 0 instead of mirroring.
    if (address < 0x8000)
        return block_byte(ctx->rom, ctx->rom_size, rb * 0x4000 + (address - 0x4000));
    // Only the lowest bit of the bank counts, because there are two video banks of 0x2000 bytes.
    if (address < 0xA000)
        return block_byte(ctx->vram, GB_VRAM_SIZE, (vb & 1) * 0x2000 + (address - 0x8000));
    // A cartridge without RAM has no block or a size of 0, and block_byte turns both into 0. The
    // controller's RAM enable flag is not consulted, so the contents can be seen while the game
    // has the RAM locked.
    if (address < 0xC000)
        return block_byte(ctx->eram, ctx->eram_size, ab * 0x2000 + (address - 0xA000));
    if (address < 0xD000)
        return block_byte(ctx->wram, GB_WRAM_SIZE, address - 0xC000);
    // Bank 3 at address 0xD010 reads offset 3 * 0x1000 + 0x10 = 0x3010.
    if (address < 0xE000)
        return block_byte(ctx->wram, GB_WRAM_SIZE, (wb & 7) * 0x1000 + (address - 0xD000));
    if (address < 0xFE00)
        return 0;
    if (address < 0xFEA0)
        return block_byte(ctx->oam, GB_OAM_SIZE, address - 0xFE00);
    if (address < 0xFF00)
        return 0;
    if (address < 0xFF80)
        return block_byte(ctx->io, GB_IO_SIZE, address - 0xFF00);
    if (address < 0xFFFF)
        return block_byte(ctx->hram, GB_HRAM_SIZE, address - 0xFF80);
    return 0;
}

// ---- Machine state ----

DEBUG_HANDLER(registers)
{
    (void)line;
    if (!need_context(id))
        return;
    // Not const, because debug_compose_f also stores the packed flags into the context.
    GBContext* c = s_ctx;
    const u8 f = debug_compose_f(c);
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"cpu\":\"sm83\",\"a\":%u,\"f\":%u,\"b\":%u,\"c\":%u,\"d\":%u,\"e\":%u,"
                             "\"h\":%u,\"l\":%u,\"sp\":%u,\"pc\":%u,\"ime\":%u,\"rom_bank\":%u}",
                             id, c->a, f, c->b, c->c, c->d, c->e, c->h, c->l, c->sp, c->pc, c->ime, c->rom_bank);
}

// The same registers as "registers", but as hexadecimal text and with the flags split out. "C" and
// "H" name the carry and half-carry flags here, so the registers of those names are sent as
// "C_reg" and "H_reg".
DEBUG_HANDLER(get_registers)
{
    (void)line;
    if (!need_context(id))
        return;
    GBContext* c = s_ctx;
    const u8 f = debug_compose_f(c);
    gb_debug_server_send_fmt(
        "{\"id\":%d,\"ok\":true,\"A\":\"0x%02X\",\"F\":\"0x%02X\",\"B\":\"0x%02X\",\"C_reg\":\"0x%02X\",\"D\":\"0x%02X\","
        "\"E\":\"0x%02X\",\"H_reg\":\"0x%02X\",\"L\":\"0x%02X\",\"SP\":\"0x%04X\",\"PC\":\"0x%04X\",\"Z\":%d,\"N\":%d,"
        "\"H\":%d,\"C\":%d,\"IME\":%d,\"rom_bank\":%d,\"ram_bank\":%d,\"frame\":%llu}",
        id, c->a, f, c->b, c->c, c->d, c->e, c->h, c->l, c->sp, c->pc, c->f_z, c->f_n, c->f_h, c->f_c, c->ime,
        c->rom_bank, c->ram_bank, (unsigned long long)s_frame_count);
}

// "sync_frames" is the debug server's own count of recorded frames, while "guest_frame" is the
// counter kept in the machine context; the two need not agree.
DEBUG_HANDLER(counters)
{
    (void)line;
    if (!need_context(id))
        return;
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"sync_frames\":%llu,\"guest_frame\":%llu,\"cycles_elapsed\":%u,"
                             "\"dispatch_fallbacks\":%llu,\"interpreter_instructions\":%llu}",
                             id, (unsigned long long)s_frame_count, (unsigned long long)s_ctx->frame_count,
                             s_ctx->cycles, (unsigned long long)s_ctx->total_fallbacks,
                             (unsigned long long)s_ctx->interp_instructions);
}

DEBUG_HANDLER(state_hash)
{
    (void)line;
    if (!need_context(id))
        return;
    // The call fills the sub-hashes and returns the total, so it has to come before the loop that
    // reads them by index.
    GBCosimHashes hashes;
    const u64 total = gb_cosim_state_hash(s_ctx, &hashes);
    char list[2048];
    size_t len = 0;
    list[0] = 0;
    for (int i = 0; i < GB_COSIM_SUBHASHES; i++)
        append(list, sizeof list, &len, "%s\"%s\":\"%016llx\"", i ? "," : "", gb_cosim_subhash_name(i),
               (unsigned long long)gb_cosim_subhash_by_index(&hashes, i));
    // Hashes go out as 16-digit text: a JSON reader that holds numbers as doubles would round
    // values above 2^53.
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"hash\":\"%016llx\",\"pc\":%u,\"subsystems\":{%s}}", id,
                             (unsigned long long)total, s_ctx->pc, list);
}

DEBUG_HANDLER(interp_fallbacks)
{
    (void)line;
    if (!need_context(id))
        return;
    const GBContext* c = s_ctx;
    char sites[4096];
    size_t len = 0;
    sites[0] = 0;
    // A flag decides the comma, not the loop index, since unused slots are skipped and the first
    // slot may be one of them.
    bool first = true;
    for (const GBInterpHotspot& h : c->hotspots) {
        if (!h.entries)
            continue;
        append(sites, sizeof sites, &len,
               "%s{\"bank\":%u,\"addr\":\"0x%04X\",\"entries\":%llu,\"instructions\":%llu,\"cycles\":%llu,"
               "\"last_frame\":%llu}",
               first ? "" : ",", h.bank, h.addr, (unsigned long long)h.entries, (unsigned long long)h.instructions,
               (unsigned long long)h.cycles, (unsigned long long)h.last_frame);
        first = false;
    }
    // The totals come from the context's own counters and are not summed from the listed sites.
    // "unimplemented_opcode" is 0 as long as no coverage gap has been seen.
    gb_debug_server_send_fmt(
        "{\"id\":%d,\"ok\":true,\"total_fallbacks\":%llu,\"total_entries\":%llu,\"total_instructions\":%llu,"
        "\"total_cycles\":%llu,\"frame_fallbacks\":%u,\"frame_first\":\"%03X:%04X\",\"frame_last\":\"%03X:%04X\","
        "\"unimplemented_opcode\":%u,\"sites\":[%s]}",
        id, (unsigned long long)c->total_fallbacks, (unsigned long long)c->interp_entries,
        (unsigned long long)c->interp_instructions, (unsigned long long)c->interp_cycles, c->frame_fallbacks,
        c->frame_first_fallback_bank, c->frame_first_fallback_addr, c->frame_last_fallback_bank,
        c->frame_last_fallback_addr, c->coverage_gap_seen ? c->coverage_gap_opcode : 0u, sites);
}

DEBUG_HANDLER(dispatch_history)
{
    (void)line;
    if (!need_context(id))
        return;
    const GBContext* c = s_ctx;
    const u64 count = c->dispatch_count;
    // The counter keeps growing while the ring holds the last GB_DISPATCH_HISTORY entries, so this
    // is the number of the oldest one left. After three entries more than the ring holds, start is
    // 3 and the list runs from slot 3 to the end, then through slots 0 to 2, oldest first.
    const u64 start = count >= GB_DISPATCH_HISTORY ? count - GB_DISPATCH_HISTORY : 0;
    char list[8192];
    size_t len = 0;
    list[0] = 0;
    for (u64 i = 0; start + i < count; i++) {
        const GBDispatchTraceEntry& e = c->dispatch_history[(start + i) % GB_DISPATCH_HISTORY];
        append(list, sizeof list, &len,
               "%s{\"cycles\":%u,\"pc\":%u,\"sp\":%u,\"bank\":%u,\"boot_active\":%u,\"dma_active\":%u}", i ? "," : "",
               e.cycles, e.pc, e.sp, e.bank, e.boot_rom_mapped, e.dma_active);
    }
    // "total" is the number of dispatches ever counted, not the number of records in the reply.
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"total\":%llu,\"records\":[%s]}", id, (unsigned long long)count,
                             list);
}

DEBUG_HANDLER(ppu_state)
{
    (void)line;
    if (!s_ctx || !s_ctx->io) {
        send_error(id, "no context");
        return;
    }
    const u8* io = s_ctx->io;
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"LCDC\":\"0x%02X\",\"STAT\":\"0x%02X\",\"SCY\":%d,\"SCX\":%d,\"LY\":%d,"
                             "\"LYC\":%d,\"WY\":%d,\"WX\":%d,\"BGP\":\"0x%02X\",\"OBP0\":\"0x%02X\",\"OBP1\":\"0x%02X\"}",
                             id, io[IO_LCDC], io[IO_STAT], io[IO_SCY], io[IO_SCX], io[IO_LY], io[IO_LYC], io[IO_WY],
                             io[IO_WX], io[IO_BGP], io[IO_OBP0], io[IO_OBP1]);
}

DEBUG_HANDLER(hw_state)
{
    (void)line;
    if (!need_context(id))
        return;
    const GBContext* c = s_ctx;
    const u32 model = c->config.model;
    const char* const* body = gb_body_active();
    // Each palette memory is 64 bytes, so 128 digits and a terminator. The texts stay empty unless
    // the model is 1 and a PPU is attached.
    char bg[129] = "", obj[129] = "";
    if (model == 1 && c->ppu) {
        hex_bytes(c->ppu->bg_palette_ram, 64, bg, true);
        hex_bytes(c->ppu->obj_palette_ram, 64, obj, true);
    }
    // A model other than 1 or 2 is reported as "dmg". The body name may be absent at either
    // pointer level, and both cases are sent as empty text.
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"model\":\"%s\",\"cgb\":%d,\"cgb_compat\":%d,\"body\":\"%s\","
                             "\"rom_size\":%u,\"mbc\":\"0x%02X\",\"bgpi\":\"0x%02X\",\"obpi\":\"0x%02X\","
                             "\"bg_palette\":\"%s\",\"obj_palette\":\"%s\"}",
                             id, model == 1 ? "cgb" : model == 2 ? "sgb" : "dmg", model == 1 ? 1 : 0,
                             c->config.cgb_compatibility_mode, body && *body ? *body : "", (u32)c->rom_size,
                             c->mbc_type, c->ppu ? c->ppu->bgpi : 0, c->ppu ? c->ppu->obpi : 0, bg, obj);
}

// These bank numbers are the ones peek_byte falls back to when it is given a negative bank.
DEBUG_HANDLER(mapper_state)
{
    (void)line;
    if (!need_context(id))
        return;
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"rom_bank\":%d,\"ram_bank\":%d,\"mbc_type\":%d,\"ram_enabled\":%d,"
                             "\"mbc_mode\":%d}",
                             id, s_ctx->rom_bank, s_ctx->ram_bank, s_ctx->mbc_type, s_ctx->ram_enabled,
                             s_ctx->mbc_mode);
}

// ---- Memory ----

DEBUG_HANDLER(read_mem)
{
    char text[32];
    if (!s_ctx || !json_get_text(line, "addr", text, sizeof text)) {
        send_error(id, "missing context/addr");
        return;
    }
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good address.
    errno = 0;
    // Base 0 accepts "0x" hexadecimal, a leading 0 for octal, and decimal otherwise, so "256" and
    // "0x100" name the same byte.
    const unsigned long long addr = strtoull(text, &end, 0);
    const int len = json_get_int(line, "len", 1);
    // The minus sign is looked for separately because strtoull accepts it and negates the result:
    // "-18446744073709551615" would become 1. The address is bounded before the length is added,
    // so the sum cannot overflow. Address 0xFFFF with length 1 gives exactly 0x10000 and passes;
    // length 2 is refused, as this command does not wrap.
    if (end == text || *end != 0 || errno == ERANGE || text[strspn(text, " \t\n\v\f\r")] == '-' || addr > 0xFFFF ||
        len < 1 || len > 4096 || addr + (unsigned long long)len > 0x10000) {
        send_error(id, "invalid address range");
        return;
    }
    u8 bytes[4096];
    // Four times -1 selects the banks mapped now.
    for (int i = 0; i < len; i++)
        bytes[i] = peek_byte((u32)addr + (u32)i, -1, -1, -1, -1);
    char* hex = (char*)malloc((size_t)len * 2 + 1);
    if (!hex) {
        send_error(id, "alloc failed");
        return;
    }
    hex_bytes(bytes, (size_t)len, hex, false);
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"addr\":%lu,\"len\":%d,\"hex\":\"%s\"}", id, (unsigned long)addr,
                             len, hex);
    free(hex);
}

DEBUG_HANDLER(read_ram)
{
    u32 addr;
    if (!get_hex_addr(line, &addr)) {
        send_error(id, "missing addr");
        return;
    }
    // Masked once here for the reported address and again for each byte, so two bytes from 0xFFFF
    // are 0xFFFF and 0x0000.
    addr &= 0xFFFF;
    const int len = clamp(json_get_int(line, "len", 1), 1, 256);
    u8 bytes[256];
    for (int i = 0; i < len; i++)
        bytes[i] = bus_read((addr + (u32)i) & 0xFFFF);
    send_read(id, addr, bytes, len);
}

DEBUG_HANDLER(dump_ram)
{
    u32 addr;
    if (!get_hex_addr(line, &addr)) {
        send_error(id, "missing addr");
        return;
    }
    // A request outside the limits is clamped, not refused; the largest one is answered in 32
    // replies.
    const int len = clamp(json_get_int(line, "len", 256), 1, 8192);
    send_chunks(id, addr, len, false, bus_read);
}

DEBUG_HANDLER(peek)
{
    if (!need_context(id))
        return;
    u32 addr;
    if (!get_hex_addr(line, &addr)) {
        send_error(id, "missing addr");
        return;
    }
    const int len = clamp(json_get_int(line, "len", 256), 1, 8192);
    // A bank the client leaves out stays -1 and follows the current mapping.
    const int rb = json_get_int(line, "rom_bank", -1), ab = json_get_int(line, "ram_bank", -1);
    const int wb = json_get_int(line, "wram_bank", -1), vb = json_get_int(line, "vram_bank", -1);
    send_chunks(id, addr, len, true, [&](u32 a) { return peek_byte(a, rb, ab, wb, vb); });
}

DEBUG_HANDLER(write_ram)
{
    u32 addr;
    if (!get_hex_addr(line, &addr)) {
        send_error(id, "missing addr");
        return;
    }
    char hex[1024];
    char val[32];
    // "hex" wins when both are given, and "val" is then ignored. The buffer limits one request to
    // 1023 digits, which is 511 bytes.
    if (json_get_text(line, "hex", hex, sizeof hex)) {
        // Integer division drops an unpaired last digit: "12345" writes 0x12 and 0x34 only.
        const size_t pairs = strlen(hex) / 2;
        for (size_t i = 0; i < pairs; i++) {
            const char pair[3] = {hex[2 * i], hex[2 * i + 1], 0};
            // Writes go through the bus, so an address in the ROM area reaches the cartridge
            // controller as it would from the game, and an address past 0xFFFF wraps.
            if (s_ctx)
                gb_write8(s_ctx, (u16)(addr + i), (u8)hex_to_u32(pair));
        }
    } else if (json_get_text(line, "val", val, sizeof val)) {
        if (s_ctx)
            gb_write8(s_ctx, (u16)addr, (u8)hex_to_u32(val));
    } else {
        send_error(id, "missing hex or val");
        return;
    }
    send_ok(id);
}

DEBUG_HANDLER(read_oam)
{
    if (!s_ctx || !s_ctx->oam) {
        send_error(id, "no context");
        return;
    }
    const u8* oam = s_ctx->oam;
    const int index = json_get_int(line, "index", -1);
    // One sprite is four bytes, so index 3 starts at byte 12. A missing index, or one outside 0 to
    // 39, falls through to the dump of the whole table.
    if (index >= 0 && index < 40) {
        const u8* s = oam + index * 4;
        gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"index\":%d,\"y\":%d,\"x\":%d,\"tile\":%d,\"flags\":\"0x%02X\"}",
                                 id, index, s[0], s[1], s[2], s[3]);
        return;
    }
    char hex[2 * GB_OAM_SIZE + 1];
    hex_bytes(oam, GB_OAM_SIZE, hex, false);
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"count\":40,\"hex\":\"%s\"}", id, hex);
}

DEBUG_HANDLER(read_vram)
{
    if (!s_ctx || !s_ctx->vram) {
        send_error(id, "no context");
        return;
    }
    u32 addr;
    if (!get_hex_addr(line, &addr)) {
        send_error(id, "missing addr");
        return;
    }
    const int len = clamp(json_get_int(line, "len", 16), 1, 256);
    u8 bytes[256];
    for (int i = 0; i < len; i++) {
        const u32 a = addr + (u32)i;
        // The mask test accepts 0x8000-0x9FFF, and the low 13 bits are the offset: 0x9800 reads
        // 0x1800. That is the first bank whatever bank is mapped; "peek" with "vram_bank" reaches
        // the second. Addresses outside the range give 0.
        bytes[i] = (a & 0xE000) == 0x8000 ? s_ctx->vram[a & 0x1FFF] : 0;
    }
    send_read(id, addr, bytes, len);
}

DEBUG_HANDLER(read_io)
{
    if (!need_context(id))
        return;
    u32 addr;
    if (!get_hex_addr(line, &addr)) {
        send_error(id, "missing addr");
        return;
    }
    // 128 bytes is the whole register range from 0xFF00 to 0xFF7F.
    const int len = clamp(json_get_int(line, "len", 1), 1, 128);
    u8 bytes[128];
    for (int i = 0; i < len; i++) {
        const u32 a = addr + (u32)i;
        bytes[i] = (a & 0xFF80) == 0xFF00 && s_ctx->io ? s_ctx->io[a - 0xFF00] : 0;
    }
    send_read(id, addr, bytes, len);
}
