// Fuzz target for the snapshot loader. The first input byte picks how the rest is used:
//   0: the whole blob, as given;
//   1: bytes XORed into one block of a good blob's body (block, 24-bit offset, then the bytes),
//      packed again with a matching CRC, so that inputs reach the core and device checks;
//   2: bytes XORed into a good blob's header (offset, then the bytes);
//   3: a body of its own (the good body fills what the input leaves), packed with its CRC.
// A refused blob must leave the machine exactly as it was; an accepted one is run for a while
// and saved again, so that a state the checks let through cannot crash the machine.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/devices/ir.h"
#include "runtime/devices/sgb.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "runtime/gb_snapshot.h"
#include "snapshot_support.h"

namespace {

struct Base {
    GBContext* ctx = nullptr;
    Bytes blob;
    Unpacked parts;
    BodyOffsets at;
    MachineImage image;
};

Base* base(void)
{
    static Base* b = nullptr;
    if (!b) {
        b = new Base();
        b->ctx = snap_machine(true, 0x02, 5);
        gb_run_cycles(b->ctx, 20000);
        b->blob = serialize(b->ctx);
        if (b->blob.empty() || !unpack(b->blob, &b->parts))
            abort();
        b->at = body_offsets(b->ctx);
        if (!gb_snapshot_deserialize(b->ctx, b->blob.data(), b->blob.size()))
            abort();
        b->image = take_image(b->ctx);
    }
    return b;
}

// Block bounds inside the body, for mode 1.
void block_bounds(const BodyOffsets& o, unsigned which, size_t* begin, size_t* end)
{
    const size_t starts[] = {o.core, o.eram, o.wram, o.vram, o.oam, o.hram, o.io, o.ppu, o.audio, o.sgb, o.ir};
    const size_t ends[] = {o.eram, o.wram, o.vram, o.oam, o.hram, o.io, o.ppu, o.audio, o.sgb, o.ir, o.ext};
    which %= 12;
    if (which == 11) { // the LCD controller's fields before its frame buffers
        *begin = o.ppu;
        *end = o.ppu + (o.audio > o.ppu ? 0x300 : 0);
        return;
    }
    *begin = starts[which];
    *end = ends[which];
}

// Puts the machine back as the image shows it, faster than restoring the good blob: the same
// context, so its pointers are the same too.
void put_back(GBContext* ctx, const MachineImage& m)
{
    memcpy((void*)ctx, m.context.data(), sizeof *ctx);
    memcpy(ctx->wram, m.wram.data(), m.wram.size());
    memcpy(ctx->vram, m.vram.data(), m.vram.size());
    memcpy(ctx->oam, m.oam.data(), m.oam.size());
    memcpy(ctx->hram, m.hram.data(), m.hram.size());
    memcpy(ctx->io, m.io.data(), m.io.size());
    memcpy(ctx->eram, m.eram.data(), m.eram.size());
    memcpy((void*)ctx->ppu, m.ppu.data(), m.ppu.size());
    memcpy((void*)ctx->apu, m.apu.data(), m.apu.size());
    if (!m.sgb.empty() && !gb_sgb_load_state(ctx->sgb, m.sgb.data(), m.sgb.size()))
        abort();
    if (!m.ir.empty() && !gb_ir_load_state(ctx->ir, m.ir.data(), m.ir.size()))
        abort();
}

void xor_into(Bytes* target, size_t at, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size && at + i < target->size(); i++)
        (*target)[at + i] ^= data[i];
}

Bytes make_blob(Base* b, const uint8_t* data, size_t size)
{
    uint8_t mode = data[0] % 4;
    data++;
    size--;
    if (mode == 0)
        return Bytes(data, data + size);
    if (mode == 2) {
        Bytes blob = b->blob;
        if (size >= 1)
            xor_into(&blob, data[0] % GB_SNAPSHOT_HEADER_SIZE, data + 1, size - 1);
        return blob;
    }
    Unpacked parts = b->parts;
    if (mode == 1) {
        if (size < 4)
            return b->blob;
        size_t begin, end;
        block_bounds(b->at, data[0], &begin, &end);
        if (end <= begin)
            return b->blob;
        size_t offset = begin + ((size_t)data[1] | (size_t)data[2] << 8 | (size_t)data[3] << 16) % (end - begin);
        xor_into(&parts.body, offset, data + 4, size - 4);
    } else {
        memcpy(parts.body.data(), data, size < parts.body.size() ? size : parts.body.size());
        if (size > parts.body.size())
            parts.body.insert(parts.body.end(), data + parts.body.size(), data + size);
    }
    return repack(parts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Base* b = base();
    Bytes blob = make_blob(b, data, size);
    if (!gb_snapshot_deserialize(b->ctx, blob.data(), blob.size())) {
        if (!(take_image(b->ctx) == b->image))
            abort(); // a refused blob changed the machine
        return 0;
    }
    // A few LCD lines are enough to run every unit on the loaded state (drawing, STAT, DMA,
    // timers, sound); every eighth accepted state is also saved again.
    static unsigned accepted = 0;
    b->ctx->stopped = 0;
    gb_run_cycles(b->ctx, 8000);
    if (accepted++ % 8 == 0 && serialize(b->ctx).empty())
        abort(); // an accepted state could not be saved
    put_back(b->ctx, b->image);
    return 0;
}
