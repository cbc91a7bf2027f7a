/*
 * Builds small running machines for the snapshot tests and takes their state apart for comparison.
 * A machine gets a ROM generated in memory, is booted and then run frame by frame. Its state can
 * be serialized to a blob, which unpack splits into header and inflated body and repack joins
 * again after a test has edited either part. For checks that nothing changed, take_image copies
 * the machine's memory and records directly and does not go through the snapshot body.
 */
#include "snapshot_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <zlib.h>

#include "runtime/devices/audio.h"
#include "runtime/devices/ir.h"
#include "runtime/devices/ppu.h"
#include "runtime/devices/sgb.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "runtime/gb_snapshot.h"
#include "runtime/gb_timing.h"
#include "tests/support/cart_header.h"
#include "tests/support/rom_run.h"

// A 64 KiB MBC5 cartridge whose program switches the LCD and a square channel on, then loops
// changing work RAM, cartridge RAM and HRAM.
static Bytes test_rom(bool cgb, u8 ram_code)
{
    Bytes rom(4 * 0x4000, 0x00);
    // Each bank starts with its own number, so a test can tell banks apart by one byte: offset
    // 0x8000 holds 0x02.
    for (u32 bank = 0; bank < 4; bank++)
        rom[bank * 0x4000] = (u8)bank;
    TambroCartHeader h;
    h.title = "SNAPTEST";
    h.cgb = cgb ? 0x80 : 0x00;
    h.type = 0x1A; // MBC5 with RAM
    h.ram_code = ram_code;
    h.entry = 0x0150;
    tambro_write_cart_header(rom.data(), rom.size(), h);
    Bytes code = {0x3E, 0x0A, 0xEA, 0x00, 0x00}; // enable cartridge RAM
    // Pairs of register low byte and value. The order matters: 0x26 powers the sound unit, which
    // ignores writes to the other sound registers while it is off, and 0x14 comes last because its
    // bit 7 starts the channel with the settings made before it.
    const u8 writes[][2] = {{0x40, 0x91}, {0x26, 0x80}, {0x24, 0x77}, {0x25, 0xFF},
                            {0x11, 0x80}, {0x12, 0xF0}, {0x13, 0x00}, {0x14, 0x87}};
    for (const auto& w : writes) {
        code.insert(code.end(), {0x3E, w[1], 0xE0, w[0]}); // LD A,n; LDH (reg),A
    }
    // Taken before the loop's bytes are appended: 5 + 8 * 4 = 37 bytes precede it, so the jump
    // goes to 0x175.
    u16 loop = (u16)(0x150 + code.size());
    code.insert(code.end(), {0x21, 0x00, 0xC0,               // LD HL,0xC000
                             0x34,                           // INC (HL)
                             0x7E,                           // LD A,(HL)
                             0xEA, 0x00, 0xA0,               // LD (0xA000),A
                             0xF0, 0x44,                     // LDH A,(LY)
                             0xE0, 0x80,                     // LDH (0x80),A
                             0xC3, (u8)loop, (u8)(loop >> 8)}); // JP loop
    memcpy(&rom[0x150], code.data(), code.size());
    return rom;
}

GBContext* snap_machine(bool cgb, u8 ram_code, int frames)
{
    GBConfig config = {};
    config.model = cgb ? 1 : 0;
    config.cgb_supported = cgb;
    config.reserved1 = 1;
    config.serial_enabled = 1;
    config.reserved_value = 100;
    GBContext* ctx = gb_context_create(&config);
    if (!ctx)
        return nullptr;
    Bytes rom = test_rom(cgb, ram_code);
    ctx->hardware_kind = cgb ? 3 : 1;
    gb_context_load_rom(ctx, rom.data(), rom.size());
    gb_context_set_save_id(ctx, "SNAPTEST");
    gb_boot_start(ctx);
    gbrt_interp_fallback_logging = 0;
    // With frames = 0 the machine stays as gb_boot_start left it and the test program has not run.
    run_frames(ctx, frames);
    return ctx;
}

void run_frame(GBContext* ctx) { tambro_run_frame(ctx); }

void run_frames(GBContext* ctx, int frames)
{
    for (int i = 0; i < frames; i++)
        run_frame(ctx);
}

// Returns an empty vector on failure, which unpack then refuses as shorter than a header. The C
// buffer is copied so that it can be freed here.
Bytes serialize(GBContext* ctx)
{
    u8* blob = nullptr;
    size_t size = 0;
    if (!gb_snapshot_serialize(ctx, &blob, &size))
        return {};
    Bytes out(blob, blob + size);
    free(blob);
    return out;
}

u32 get_le32(const u8* p)
{
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

void put_le32(u8* p, u32 v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (u8)(v >> (8 * i));
}

bool unpack(const Bytes& blob, Unpacked* out)
{
    if (blob.size() < GB_SNAPSHOT_HEADER_SIZE)
        return false;
    out->header.assign(blob.begin(), blob.begin() + GB_SNAPSHOT_HEADER_SIZE);
    // The header's body size is the room given to uncompress. If the body inflates to more, zlib
    // reports an error and unpack returns false; if to less, the resize below cuts the body to its
    // real length.
    out->body.resize(get_le32(&blob[GB_SNAP_BODY_SIZE]));
    uLongf size = out->body.size();
    if (uncompress(out->body.data(), &size, blob.data() + GB_SNAPSHOT_HEADER_SIZE,
                   blob.size() - GB_SNAPSHOT_HEADER_SIZE) != Z_OK)
        return false;
    out->body.resize(size);
    return true;
}

// Needs a full header, as unpack delivers it. The body size field is copied as it stands, so a
// test that changes the body's length has to set that field itself. With keep_crc an edited body
// keeps its old checksum.
Bytes repack(const Unpacked& parts, bool keep_crc)
{
    uLongf packed = compressBound(parts.body.size());
    Bytes blob(GB_SNAPSHOT_HEADER_SIZE + packed);
    compress2(blob.data() + GB_SNAPSHOT_HEADER_SIZE, &packed, parts.body.data(), parts.body.size(), 1);
    blob.resize(GB_SNAPSHOT_HEADER_SIZE + packed);
    memcpy(blob.data(), parts.header.data(), GB_SNAPSHOT_HEADER_SIZE);
    // Written after the header copy, which would otherwise put the old size back.
    put_le32(&blob[GB_SNAP_COMPRESSED_SIZE], (u32)packed);
    if (!keep_crc)
        put_le32(&blob[GB_SNAP_BODY_CRC], (u32)crc32(0L, parts.body.data(), parts.body.size()));
    return blob;
}

Bytes body_of(GBContext* ctx)
{
    Unpacked parts;
    return unpack(serialize(ctx), &parts) ? parts.body : Bytes{};
}

// Blocks lie back to back, so a block's length is the next offset minus its own, and end is the
// whole body's size. Sizes that depend on the machine come from a header made for it.
BodyOffsets body_offsets(const GBContext* ctx)
{
    u8 header[GB_SNAPSHOT_HEADER_SIZE];
    state_header(ctx, header);
    BodyOffsets o;
    o.core = 0;
    o.eram = GB_SNAPSHOT_CORE_SIZE;
    o.wram = o.eram + get_le32(header + GB_SNAP_ERAM_SIZE);
    o.vram = o.wram + GB_WRAM_SIZE;
    o.oam = o.vram + GB_VRAM_SIZE;
    o.hram = o.oam + GB_OAM_SIZE;
    o.io = o.hram + GB_HRAM_SIZE;
    o.ppu = o.io + GB_IO_SIZE;
    o.audio = o.ppu + get_le32(header + GB_SNAP_PPU_SIZE);
    o.sgb = o.audio + get_le32(header + GB_SNAP_AUDIO_SIZE);
    o.ir = o.sgb + get_le32(header + GB_SNAP_SGB_SIZE);
    o.ext = o.ir + get_le32(header + GB_SNAP_IR_SIZE);
    o.end = o.ext + get_le32(header + GB_SNAP_EXT_SIZE);
    return o;
}

static Bytes copy_of(const void* p, size_t n) { return p ? Bytes((const u8*)p, (const u8*)p + n) : Bytes{}; }

MachineImage take_image(GBContext* ctx)
{
    MachineImage m;
    // The raw record includes pointer values, so images are comparable for one and the same
    // machine, and a block moved to another address counts as a change.
    m.context = copy_of(ctx, sizeof *ctx);
    m.wram = copy_of(ctx->wram, GB_WRAM_SIZE);
    m.vram = copy_of(ctx->vram, GB_VRAM_SIZE);
    m.oam = copy_of(ctx->oam, GB_OAM_SIZE);
    m.hram = copy_of(ctx->hram, GB_HRAM_SIZE);
    m.io = copy_of(ctx->io, GB_IO_SIZE);
    m.eram = copy_of(ctx->eram, ctx->eram_size);
    m.rom = copy_of(ctx->rom, ctx->rom_size);
    m.ppu = copy_of(ctx->ppu, sizeof(GBPpu));
    m.apu = copy_of(ctx->apu, sizeof(GBAudio));
    if (ctx->sgb && gb_sgb_state_size()) {
        m.sgb.resize(gb_sgb_state_size());
        gb_sgb_save_state(ctx->sgb, m.sgb.data(), m.sgb.size());
    }
    if (ctx->ir && gb_ir_state_size()) {
        m.ir.resize(gb_ir_state_size());
        gb_ir_save_state(ctx->ir, m.ir.data(), m.ir.size());
    }
    return m;
}

TempDir::TempDir()
{
    char tmpl[] = "/tmp/tambro_snapshot_XXXXXX";
    const char* made = mkdtemp(tmpl);
    path = made ? made : "/tmp";
}

TempDir::~TempDir()
{
    // The constructor falls back to /tmp itself when no folder could be made, and that must not be
    // deleted.
    if (path != "/tmp") {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
}

bool write_bytes(const std::string& path, const Bytes& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first so that the file is closed after a short write too; it also reports data
    // that could not be flushed.
    return fclose(f) == 0 && ok;
}

std::vector<std::string> file_names(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool read_bytes(const std::string& path, Bytes* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out->clear();
    u8 buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out->insert(out->end(), buf, buf + n);
    fclose(f);
    return true;
}
