// The game's own translated library, whatever the sources hold so far: every instruction start
// of the game's assembly (and of the entries inside its instructions) runs translated in its
// bank, and every other address of every page falls back to the interpreter, counted.
#include <gtest/gtest.h>

#include <set>

#include "game/support/game_image.h"
#include "runtime/gb_run.h"
#include "tests/game/rig.h"

namespace {

TEST(GameLibrary, TranslatedWhereAssembledAndFallbackElsewhere)
{
    RigCart rom = rig_cartridge();
    GBContext* ctx = rig_machine(rom);
    std::set<u32> starts;
    for (u32 i = 0; i < tambro_code_start_count; i++)
        starts.insert((u32)tambro_code_starts[i].bank << 16 | tambro_code_starts[i].addr);
    // An entry inside an instruction runs translated too, from its own decoding.
    for (u32 i = 0; i < tambro_inside_start_count; i++)
        starts.insert((u32)tambro_inside_starts[i].bank << 16 | tambro_inside_starts[i].addr);
    // One address per page of bank 0 and of bank 1 without translated code falls back.
    for (u32 page = 0; page < 0x80; page++) {
        u16 bank = page < 0x40 ? 0 : 1;
        u16 addr = (u16)(page << 8);
        while (starts.count((u32)bank << 16 | addr) && (addr & 0xFF) != 0xFF)
            addr++;
        if (starts.count((u32)bank << 16 | addr))
            continue;
        ctx->total_fallbacks = 0;
        ctx->single_step = 1;
        ctx->pc = addr;
        ctx->halted = 0;
        gb_page_dispatch[page](ctx, addr, bank);
        ctx->single_step = 0;
        EXPECT_EQ(ctx->total_fallbacks, 1u) << std::hex << addr;
        EXPECT_EQ(ctx->last_fallback_addr, addr);
    }
    ctx->total_fallbacks = 0;
    ctx->single_step = 1;
    ctx->pc = 0xFF00;
    TAMBRO_dispatch_ff(ctx, 0xFF00, 0);
    ctx->single_step = 0;
    EXPECT_EQ(ctx->total_fallbacks, 1u);
    // Every instruction start: one step, translated.
    for (u32 key : starts) {
        u16 bank = (u16)(key >> 16), addr = (u16)key;
        if (addr >= 0xFF80)
            continue; // reached only with the routine's bytes in HRAM (see the rig's own tests)
        if (addr >= 0x4000)
            rig_select_bank(ctx, (u8)bank);
        ctx->total_fallbacks = 0;
        ctx->single_step = 1;
        ctx->pc = addr;
        ctx->halted = 0;
        ctx->sp = 0xDFF0;
        gb_page_dispatch[addr >> 8](ctx, addr, addr < 0x4000 ? 0 : bank);
        ctx->single_step = 0;
        ctx->dma.active = ctx->dma.pending = 0;
        EXPECT_EQ(ctx->total_fallbacks, 0u) << std::hex << bank << ":" << addr;
    }
    gb_context_destroy(ctx);
}

} // namespace
