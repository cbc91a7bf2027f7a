#include "tests/game/bank16/late_kinds.h"

// Index 0 is the end byte before the table; it is never read.
const u8 kCircleUp[21] = {0x80, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3};
const u8 kCircleDown[21] = {0x80, 4, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 0};

RigCart late_cart()
{
    RigCart cart = middle_cart();
    const struct {
        u16 at;
        std::initializer_list<u16> states;
    } tables[] = {
        {0x65E1, {0x65E3}},                                 // rider
        {0x6607, {0x660F, 0x6633, 0x660F, 0x665A}},         // zig-zag platform to +X
        {0x667B, {0x4226, 0x4253, 0x4271, 0x4282}},         // quick edge walker
        {0x6693, {0x66A5, 0x66B6, 0x66D2, 0x669B}},         // sliding platform
        {0x66FB, {0x66FF, 0x6710}},                         // ceiling patroller
        {0x678B, {0x6793, 0x679D, 0x67CB, 0x6801}},         // pacing shooter
        {0x6836, {0x683E, 0x6845, 0x6850, 0x6856}},         // drifter
        {0x6873, {0x687B, 0x689F, 0x687B, 0x68C6}},         // zig-zag platform to -X
        {0x6915, {0x6939, 0x692D, 0x6945, 0x694D}},         // walking spawner
        {0x6977, {0x6979}},                                 // companion
        {0x69B2, {0x69B6, 0x69BD}},                         // vertical patroller
        {0x6A16, {0x6A20, 0x6A30, 0x6A53, 0x6A5A, 0x6A0A}}, // lurking charger
        {0x6A89, {0x6AA0, 0x6AA7, 0x6A8F}},                 // vertical shuttle
        {0x6ABC, {0x6AC6, 0x6B0F, 0x6B21, 0x6AD9, 0x6AF0}}, // bobber 0x62 (from state 0)
        {0x6B4E, {0x6AC6, 0x6B0F, 0x6B21, 0x6AD9, 0x6B58}}, // bobber 0x63
        {0x6B7F, {0x6B89, 0x6BAE, 0x6BB3, 0x6BB8, 0x6BD0}}, // bouncer 0x64
        {0x6C04, {0x6C08, 0x6C11}},                         // stunned bouncer 0x65
        {0x6C3F, {0x6C47, 0x6C5F, 0x6C65, 0x6C54}},         // crusher 0x66
        {0x6C80, {0x6C88, 0x6C9B, 0x6CB4, 0x6CCF}},         // crumbling block 0x67
    };
    for (const auto& t : tables)
        rig_table(&cart, kObjectBank, t.at, object_words(t.states));
    // 16:6510-6544: a run of nine, then the two tables, each ended by 0x80.
    std::vector<u8> steps;
    for (int i = 0; i < 9; i++)
        steps.push_back(0x05);
    for (u8 b : kCircleUp)
        steps.push_back(b);
    steps.push_back(0x80);
    for (u8 b : kCircleDown)
        steps.push_back(b);
    steps.push_back(0x80);
    rig_table(&cart, kObjectBank, 0x6510, steps);
    return cart;
}

void object_slots(GBContext* ctx, int used)
{
    for (int n = 0; n < 16; n++)
        rig_poke(ctx, (u16)(sAD08 + 0x20 * n), n < used ? 2 : 0);
}
