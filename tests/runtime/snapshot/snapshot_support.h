// Helpers of the snapshot tests: small machines, blobs taken apart and put back together,
// and a full picture of a machine to tell whether anything of it changed.
#pragma once
#include <string>
#include <vector>

#include "runtime/gb_context.h"

typedef std::vector<u8> Bytes;

// A CGB (or DMG) machine with a 64 KiB MBC5 cartridge (8 KiB RAM unless ram_code says
// otherwise), in its post-boot state with the LCD and the sound unit switched on, after
// `frames` frames.
GBContext* snap_machine(bool cgb, u8 ram_code = 0x02, int frames = 3);

// One frame as the game program's frame loop runs it.
void run_frame(GBContext* ctx);
void run_frames(GBContext* ctx, int frames);

Bytes serialize(GBContext* ctx);

// A blob's header and inflated body, without any of the loader's checks; false when the body
// does not inflate.
struct Unpacked {
    Bytes header;
    Bytes body;
};
bool unpack(const Bytes& blob, Unpacked* out);
// Compresses the body behind the header, storing the compressed size and (unless keep_crc) the
// body's CRC-32 in the header.
Bytes repack(const Unpacked& parts, bool keep_crc = false);
// The machine's state as an uncompressed body.
Bytes body_of(GBContext* ctx);

// Offsets of the body's blocks for this machine.
struct BodyOffsets {
    size_t core, eram, wram, vram, oam, hram, io, ppu, audio, sgb, ir, ext, end;
};
BodyOffsets body_offsets(const GBContext* ctx);

u32 get_le32(const u8* p);
void put_le32(u8* p, u32 v);

// Every byte of the machine: the context record, each memory block, the cartridge image and
// every device's record or state block.
struct MachineImage {
    Bytes context, wram, vram, oam, hram, io, eram, rom, ppu, apu, sgb, ir;
    bool operator==(const MachineImage&) const = default;
};
MachineImage take_image(GBContext* ctx);

// A fresh temporary folder, removed with everything in it by the destructor.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    std::string file(const char* name) const { return path + "/" + name; }
};
bool write_bytes(const std::string& path, const Bytes& data);
// The names in a folder (without "." and ".."), sorted.
std::vector<std::string> file_names(const std::string& folder);
bool read_bytes(const std::string& path, Bytes* out);
