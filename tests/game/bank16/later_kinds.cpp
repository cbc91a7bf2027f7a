#include "tests/game/bank16/later_kinds.h"

RigCart later_cart()
{
    RigCart cart = middle_cart();
    const struct {
        u16 at;
        std::initializer_list<u16> states;
    } tables[] = {
        {0x5FF2, {0x5FF8, 0x5FF8, 0x601C}},                 // standing thrower
        {0x6051, {0x6055, 0x606F}},                         // hopping shot
        {0x60CD, {0x42FB, 0x431A, 0x60FE, 0x60FE}},         // walking thrower
        {0x6140, {0x6148, 0x6154, 0x616D, 0x6173}},         // accelerating shot
        {0x618F, {0x6197, 0x619C, 0x61BE, 0x61D4}},         // hiding walker
        {0x6206, {0x6221, 0x6228, 0x620C}},                 // sleeper
        {0x6248, {0x624A}},                                 // carrier platform
        {0x6275, {0x627B, 0x62A5}},                         // sinking platform (its third word below)
        {0x62ED, {0x464E, 0x466D, 0x464E, 0x466D, 0x62F7}}, // emerging bouncing walker
        {0x632E, {0x6332, 0x6339}},                         // pacing patrollers
        {0x6574, {0x6578, 0x658D}},                         // wave platform
        {0x66FB, {0x66FF, 0x6710}},                         // ceiling patroller
        {0x674D, {0x6751, 0x6762}},                         // ledge pacer
    };
    for (const auto& t : tables)
        rig_table(&cart, kObjectBank, t.at, object_words(t.states));
    // The sinking platform's third word is 16:62CC: its high byte is the code byte at 16:627A.
    rig_table(&cart, kObjectBank, 0x6279, {0xCC});
    return cart;
}

std::vector<RigVal> created(u8 kind, u8 frame, u8 attributes)
{
    return {{sAD05, kind},
            {sAD08, 1},
            {sAD00 + 0x0B, frame},
            {sAD00 + 0x0D, attributes},
            {sAF36, 0},
            {sAF37, 0},
            {sAF38, 0}};
}

void object_table_full(GBContext* ctx)
{
    for (u16 a = sAD08; a < sAF00; a += 0x20)
        rig_poke(ctx, a, 2);
    rig_poke(ctx, sAF08, 0);
}

u8 curve_step(u16 curve, u8 i) { return kProfile[curve - kProfileAt + i]; }

u16 curve_sum(u16 curve, u8 count)
{
    u16 sum = 0;
    for (u8 i = 0; i < count; i++)
        sum = (u16)(sum + curve_step(curve, i));
    return sum;
}

