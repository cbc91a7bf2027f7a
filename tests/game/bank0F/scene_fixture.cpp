#include "scene_fixture.h"

#include <algorithm>
#include <initializer_list>

namespace scene {

namespace {

constexpr u16 kLog = 0xC000, kLogCount = 0xC0FF, kTableAt = 0xC0F8, kRecordLog = 0xC100, kRecordCount = 0xC1FF;

} // namespace

// Bank 0x18's drawer, which the home bank's 0x3F8E calls with bank 0x18 mapped, stands aside for
// an instrument that notes the block numbers of slots 0 and 1.
void log_block_draws(RigCart*)
{
    rig_intercept(0x5147, [](GBContext* c) {
        const u8 n = rig_peek(c, kLogCount);
        rig_poke(c, (u16)(kLog + 2 * n), rig_peek(c, sA7D2));
        rig_poke(c, (u16)(kLog + 2 * n + 1), rig_peek(c, sA7D5));
        rig_poke(c, kLogCount, (u8)(n + 1));
        rig_ret(c);
    });
}

void log_scene_table(RigCart*)
{
    rig_intercept(kObjectSet, [](GBContext* c) {
        rig_poke16(c, kTableAt, (u16)(c->d << 8 | c->e));
        rig_ret(c);
    });
}

void log_record_draws(RigCart*)
{
    rig_intercept(kDrawRecords, [](GBContext* c) {
        const u8 n = rig_peek(c, kRecordCount);
        rig_poke(c, (u16)(kRecordLog + n), rig_peek(c, sA6D2));
        rig_poke(c, kRecordCount, (u8)(n + 1));
        rig_ret(c);
    });
}

void clear_log(GBContext* m)
{
    rig_poke(m, kLogCount, 0);
    rig_poke(m, kRecordCount, 0);
    rig_poke16(m, kTableAt, 0);
}

std::vector<std::pair<u8, u8>> block_draws(const GBContext* ctx)
{
    std::vector<std::pair<u8, u8>> out;
    for (u8 i = 0; i < rig_peek(ctx, kLogCount); i++)
        out.emplace_back(rig_peek(ctx, (u16)(kLog + 2 * i)), rig_peek(ctx, (u16)(kLog + 2 * i + 1)));
    return out;
}

u16 scene_table(const GBContext* ctx) { return rig_peek16(ctx, kTableAt); }

std::vector<u8> record_draws(const GBContext* ctx)
{
    std::vector<u8> out;
    for (u8 i = 0; i < rig_peek(ctx, kRecordCount); i++)
        out.push_back(rig_peek(ctx, (u16)(kRecordLog + i)));
    return out;
}

void place_object_set(RigCart* cart, u16 at, const std::vector<Record>& sprites, const std::vector<Record>& blocks)
{
    std::vector<u8> bytes;
    for (const std::vector<Record>* part : {&sprites, &blocks}) {
        for (const Record& r : *part)
            bytes.insert(bytes.end(), r.begin(), r.end());
        bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF});
    }
    rig_table(cart, 0x0F, at, bytes);
}

u8 pattern(u16 bank, u16 addr) { return (u8)(addr * 13 ^ addr >> 7 ^ bank * 29); }

void place_pattern(RigCart* cart, u16 bank, u16 addr, u32 size)
{
    size = std::min<u32>(size, 0x8000u - addr); // the bank's end
    std::vector<u8> bytes(size);
    for (u32 i = 0; i < size; i++)
        bytes[i] = pattern(bank, (u16)(addr + i));
    rig_table(cart, bank, addr, bytes);
}

bool vram_holds(const GBContext* ctx, u16 to, u16 bank, u16 addr, u32 size)
{
    for (u32 i = 0; i < size; i++)
        if (ctx->vram[(u16)(to + i) - 0x8000] != pattern(bank, (u16)(addr + i)))
            return false;
    return true;
}

void scene_machine(GBContext* m)
{
    // The home bank's sound frame, banked copy and block drawing run translated: watched, so that
    // the calls show them as they showed their stubs.
    for (u16 a : {kSoundFrame, kBankCopy, kDrawBlocks})
        rig_watch(a);
    // The sound driver's frame (04:4030, behind 0x2AAA) as a plain return: the song and sound
    // requests stay for the tests to see, as the stub left them.
    rig_intercept(0x4030, rig_stub_ret_fn);
    rig_select_bank(m, 0x0F);
    m->ime = 0;
    clear_log(m);
}

} // namespace scene
