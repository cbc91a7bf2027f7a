/*
 * Lays stubs and tables into the ROM image and starts machines on the result. What comes from the
 * stub table, rig_stub or rig_table first passes rig_code_under; a clash with an assembled
 * instruction is reported as a test failure and that placement is skipped. Stubs also enter the
 * cartridge's list, while tables are only bytes.
 */
#include "tests/game/rig_cart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

u16 bank_of(u16 bank, u16 addr) { return addr < 0x4000 ? 0 : bank; }

// Places a stub and keeps the cartridge's list of stubs: stubs that the new one covers go.
void place_stub(RigCart* cart, u16 bank, u16 addr, const std::vector<u8>& code)
{
    bank = bank_of(bank, addr);
    const u32 end = (u32)addr + code.size();
    auto& stubs = cart->stubs;
    // Both ranges are half-open, and one shared byte drops the old entry: a 3-byte stub at 0x4100
    // goes when the new one starts at 0x4102 but stays when it starts at 0x4103.
    stubs.erase(std::remove_if(stubs.begin(), stubs.end(),
                               [&](const RigStubSite& s) { return s.bank == bank && s.addr < end && addr < s.addr + s.len; }),
                stubs.end());
    stubs.push_back({bank, addr, (u16)code.size()});
    rig_place(cart, bank, addr, code);
}

} // namespace

std::string rig_code_under(u16 bank, u16 addr, u32 len)
{
    bank = bank_of(bank, addr);
    // Asks for each byte, since an instruction may begin before the range: a 3-byte one at 0x40FF
    // is found from 0x4100 and reported as 40FF.
    for (u32 a = addr; a < (u32)addr + len && a < 0x8000; a++) {
        int start = rig_code_at(bank, (u16)a);
        if (start >= 0) {
            char buf[96];
            snprintf(buf, sizeof buf, "translated code at %02X:%04X", bank, start);
            return buf;
        }
    }
    return "";
}

RigCart rig_game_cart()
{
    RigCart cart = rig_cartridge();
    for (u32 i = 0; i < rig_stub_count; i++) {
        const RigStub& s = rig_stubs[i];
        std::string why = rig_code_under(s.bank, s.addr, s.len);
        if (!why.empty()) {
            ADD_FAILURE() << "the stub " << s.name << " lies over " << why
                          << ": the routine is built, so delete its stub from tests/game/rig_stubs.cpp";
            continue;
        }
        place_stub(&cart, s.bank, s.addr, std::vector<u8>(s.code, s.code + s.len));
    }
    return cart;
}

void rig_table(RigCart* cart, u16 bank, u16 addr, const std::vector<u8>& bytes)
{
    std::string why = rig_code_under(bank, addr, (u32)bytes.size());
    if (!why.empty()) {
        ADD_FAILURE() << "a table at " << std::hex << bank << ":" << addr << " lies over " << why;
        return;
    }
    rig_place(cart, bank_of(bank, addr), addr, bytes);
}

void rig_stub(RigCart* cart, u16 bank, u16 addr, const std::vector<u8>& code)
{
    std::string why = rig_code_under(bank, addr, (u32)code.size());
    if (!why.empty()) {
        ADD_FAILURE() << "a stub at " << std::hex << bank << ":" << addr << " lies over " << why
                      << ": it would never run";
        return;
    }
    place_stub(cart, bank, addr, code);
}

void rig_stub_ret(RigCart* cart, u16 bank, u16 addr) { rig_stub(cart, bank, addr, {0xC9}); }

void rig_plain_metasprites(RigCart* cart)
{
    std::vector<u8> pointers, lists;
    for (u32 n = 0; n < 256; n++) {
        // Lists lie 5 bytes apart: n = 2 gives 0x420A, stored low byte first, and n = 255 gives
        // 0x46FB, ending at 0x46FF. The 512 pointer bytes from 0x4000 end just below the first
        // list.
        const u16 list = (u16)(0x4200 + 5 * n);
        pointers.push_back((u8)list);
        pointers.push_back((u8)(list >> 8));
        for (u8 b : {(u8)0x00, (u8)0x00, (u8)n, (u8)0x00, (u8)0x80})
            lists.push_back(b);
    }
    for (u16 bank : {0x2C, 0x2D}) {
        rig_table(cart, bank, 0x4000, pointers);
        rig_table(cart, bank, 0x6000, pointers);
        rig_table(cart, bank, 0x4200, lists);
    }
}

void rig_install_oam_dma(GBContext* ctx)
{
    // Writes 0xA1 to 0xFF46, which starts a transfer from 0xA100, then counts A down from 40
    // before RET; the jump offset 0xFD (-3) leads back to the DEC A.
    const u8 routine[10] = {0x3E, 0xA1, 0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9};
    for (int i = 0; i < 10; i++)
        ctx->hram[0x20 + i] = routine[i];
}

GBContext* rig_game_machine(const RigCart& cart, const RigSetup& setup)
{
    GBContext* ctx = rig_machine(cart);
    // Set before `setup` runs, so a test can still choose another stack.
    ctx->sp = 0xA8FF; // where the game keeps its stack
    if (setup)
        setup(ctx);
    return ctx;
}
