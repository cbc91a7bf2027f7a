#include "tests/game/bank02/bank02_fixture.h"

#include <cstring>

void place_box_tables(RigCart* cart)
{
    // Box records at 0x4A00 (first set), 0x4A40 (second set), 0x5200 (boss fights); the
    // pointer of shape 0x80 lies 0x100 into its table.
    struct Set {
        u16 table, records;
        u8 add;
    } sets[] = {{kBoxTable, 0x4A00, 0x00}, {kBoxTable2, 0x4A40, 0x40}, {kBossBoxTable, 0x5200, 0x80}};
    for (const Set& s : sets) {
        std::vector<u8> pointers;
        for (u8 shape = 0; shape < 8; shape++) {
            u16 rec = (u16)(s.records + 4 * shape);
            pointers.push_back((u8)rec);
            pointers.push_back((u8)(rec >> 8));
            rig_table(cart, 2, rec, box_of(shape, s.add));
        }
        rig_table(cart, 2, s.table, pointers);
        u16 rec = (u16)(s.records + 0x20);
        rig_table(cart, 2, (u16)(s.table + 0x100), {(u8)rec, (u8)(rec >> 8)});
        rig_table(cart, 2, rec, box_of(0x80, s.add));
    }
}

void place_kind_tables(RigCart* cart)
{
    std::vector<u8> first, second;
    for (u8 k = 0; k < 0x20; k++) {
        first.push_back((u8)(0x20 + k));
        second.push_back((u8)(0x40 + k));
    }
    rig_table(cart, 2, kKindTable, first);
    rig_table(cart, 2, kKindTable2, second);
}

void fill_block_map(GBContext* m, u8 fill)
{
    // Cartridge RAM 0xB000-0xBFFF and work RAM 0xC000-0xDFFF as the machine maps them now.
    memset(&m->eram[(size_t)m->ram_bank * 0x2000 + 0x1000], fill, 0x1000);
    memset(&m->wram[0], fill, 0x1000);
    memset(&m->wram[(size_t)m->wram_bank * 0x1000], fill, 0x1000);
}

void place_state_probes(RigCart* cart)
{
    for (int i = 0; i < 16; i++)
        rig_stub(cart, 2, (u16)(kStateProbes + 8 * i), {0x3E, (u8)i, 0xEA, (u8)kStateSeen, (u8)(kStateSeen >> 8), 0xC9});
}

void place_state_table(RigCart* cart, u16 table, int entries)
{
    std::vector<u8> t;
    for (int i = 0; i < entries; i++) {
        u16 a = (u16)(kStateProbes + 8 * i);
        t.push_back((u8)a), t.push_back((u8)(a >> 8));
    }
    rig_table(cart, 2, table, t);
}

void place_frames(RigCart* cart, u16 entry, u8 frames)
{
    // LD B,frames; loop: PUSH BC; LD HL,hFFF0; INC [HL]; CALL entry; POP BC; DEC B; JR NZ,loop; RET
    rig_stub(cart, 2, kFrames, {0x06, frames, 0xC5, 0x21, 0xF0, 0xFF, 0x34, 0xCD, (u8)entry, (u8)(entry >> 8), 0xC1,
                                0x05, 0x20, 0xF4, 0xC9});
}
