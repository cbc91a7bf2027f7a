#include "tests/game/bank16/last_kinds.h"

namespace {

// Steps 0-3, (i * mul + add) % 4: neighbours always differ, and no two tables of a kind, nor the
// two kinds' tables of the same arc, are alike.
std::vector<u8> steps(int count, int mul, int add)
{
    std::vector<u8> v;
    for (int i = 0; i < count; i++)
        v.push_back((u8)((i * mul + add) % 4));
    return v;
}

} // namespace

const ArcTables kArcFirst = {{0x6E62, 0x6E87},
                             {0x6EAC, 0x6ED0},
                             {steps(36, 1, 0), steps(36, 3, 2)},
                             {steps(36, 3, 1), steps(36, 1, 3)}};
const ArcTables kArcSecond = {{0x6F55, 0x6F76},
                              {0x6F97, 0x6FB7},
                              {steps(32, 1, 2), steps(32, 3, 0)},
                              {steps(32, 3, 3), steps(32, 1, 1)}};

void arc_tables(RigCart* cart, const ArcTables& t)
{
    for (int a = 0; a < 2; a++) {
        std::vector<u8> across = t.across[a];
        across.push_back(0x80);
        rig_table(cart, kObjectBank, t.across_at[a], across);
        rig_table(cart, kObjectBank, t.down_at[a], t.down[a]);
    }
}

RigCart last_cart()
{
    RigCart cart = middle_cart();
    const struct {
        u16 at;
        std::initializer_list<u16> states;
    } tables[] = {
        {0x6CE7, {0x6CED, 0x6D1C, 0x6CFA}},                 // -X drifter
        {0x6D30, {0x6D36, 0x6D3C, 0x6CFA}},                 // +X drifter
        {0x6D50, {0x6D5A, 0x6D72, 0x6D85, 0x6D72, 0x6DB1}}, // shuttle platform
        {0x6DE3, {0x6DED, 0x6DF9, 0x6E0D, 0x6E2E, 0x6E42}}, // arc flyer, first kind
        {0x6EFA, {0x6DED, 0x6F04, 0x6F19, 0x6F2E, 0x6F40}}, // arc flyer, second kind
        {0x6FDA, {0x6FE4, 0x6FF4, 0x6FFB, 0x7037, 0x705E}}, // hopping spawner
        {0x7070, {0x7078, 0x7085, 0x708C, 0x70C6}},         // leaping faller
        {0x70DB, {0x70E5, 0x70F8, 0x711E, 0x7137, 0x715D}}, // rectangle patroller
        {0x717D, {0x7183, 0x718F, 0x719B}},                 // bouncing flyer
        {0x71CB, {0x71D3, 0x71E4, 0x7213, 0x7229}},         // bobbing shell
        {0x7244, {0x724A, 0x7253, 0x7277}},                 // vertical swinger
        {0x728F, {0x724A, 0x7295, 0x72AA}},                 // horizontal swinger
    };
    for (const auto& t : tables)
        rig_table(&cart, kObjectBank, t.at, object_words(t.states));
    arc_tables(&cart, kArcFirst);
    arc_tables(&cart, kArcSecond);
    return cart;
}
