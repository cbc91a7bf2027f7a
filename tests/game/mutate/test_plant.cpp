// The fault-planting tool's changes: every change of every opcode keeps the instruction's size,
// differs from it and is the instruction the report names (its text assembles back to its bytes
// through the translator's assembler); the changes each kind makes of the instructions it is for;
// the sample of a routine's changes.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "game/translator/asm_model.h"
#include "game/translator/sm83_table.h"
#include "tests/game/mutate/plant.h"

namespace {

// The bytes the text (instructions separated by "; ") assembles to at BB:AAAA.
std::vector<u8> assemble_at(u16 bank, u16 addr, const std::string& text, size_t len)
{
    // The body range is inclusive, so three bytes at 0x5080 give ".body 20608, 20610"; the numbers
    // go in as decimal.
    std::string src = ".allow_gaps\n.bank " + std::to_string(bank) + "\n.body " + std::to_string(addr) + ", " +
                      std::to_string(addr + len - 1) + "\n";
    std::istringstream parts(text);
    std::string line;
    // Splitting at ';' puts each instruction on a source line of its own, so "nop; nop; nop"
    // becomes three lines; the space left in front of the later ones is only indentation.
    while (std::getline(parts, line, ';'))
        src += line + "\n";
    Program prog;
    Diagnostics diags;
    // A text that does not assemble fails the test without stopping it, and the empty result then
    // also differs from the bytes the caller expects, which are never empty.
    if (!asm_assemble({SourceText{"plant.s", src}}, nullptr, &prog, &diags)) {
        std::string why;
        for (const auto& d : diags.errors)
            why += diag_format(d) + "\n";
        ADD_FAILURE() << text << ":\n" << why;
        return {};
    }
    std::vector<u8> out;
    for (const Instr& in : prog.instrs)
        out.insert(out.end(), in.bytes, in.bytes + in.len);
    return out;
}

// Builds the site that plant_candidates is asked about. Callers pass one to three bytes; next_op
// keeps its default here, and the tests that depend on the following opcode set it afterwards.
PlantSite site(u16 bank, u16 addr, std::vector<u8> bytes, bool falls_into_code = true)
{
    PlantSite s;
    s.bank = bank;
    s.addr = addr;
    s.len = (u8)bytes.size();
    for (size_t i = 0; i < bytes.size(); i++)
        s.bytes[i] = bytes[i];
    s.falls_into_code = falls_into_code;
    return s;
}

// Sorted by bank, then address. 0x5100 in bank 1 has a neighbour on each side, and bank 2 has an
// entry at the same address, so a redirect that ignored the bank would show up in the expected
// rows.
const std::vector<PlantEntry> kEntries = {
    {0, 0x0100, "func_0100"},    {0, 0x0200, "func_0200"},    {0, 0x0300, "func_0300"},    {1, 0x5000, "func_01_5000"},
    {1, 0x5100, "func_01_5100"}, {1, 0x5200, "func_01_5200"}, {2, 0x5100, "func_02_5100"},
};

TEST(Plant, EveryChangeOfEveryOpcodeKeepsItsSizeAndAssemblesBack)
{
    // Low byte first, as the instructions hold them: {0x4E, 0xA2} is 0xA24E, whose stores count as
    // PK_SHADOW, and {0x10, 0x51} is 0x5110, between two entries of bank 1. The 0x00 and 0xFF
    // operands try the ends of the range, where adding or subtracting one wraps.
    const std::vector<std::vector<u8>> operands = {{0x00, 0x00}, {0x01, 0x50}, {0x80, 0x00}, {0xFF, 0xFF},
                                                   {0x4E, 0xA2}, {0x00, 0xC0}, {0x10, 0x51}, {0x7F, 0x00}};
    size_t planted = 0;
    std::set<int> kinds;
    // 0x000 to 0x0FF are the plain opcodes; 0x100 to 0x1FF stand for the second byte after the
    // 0xCB prefix, and the cast to u8 drops the 0x100 again.
    for (int op = 0; op < 0x200; op++) {
        const bool cb = op >= 0x100;
        // The prefix byte alone is no instruction, and its pairs come in the upper half of the
        // loop. STOP (0x10) is left out of the test as well.
        if (!cb && (sm83_undefined((u8)op) || op == 0xCB || op == 0x10))
            continue;
        for (const auto& operand : operands) {
            std::vector<u8> bytes = cb ? std::vector<u8>{0xCB, (u8)op} : std::vector<u8>{(u8)op};
            // Fills the instruction up to its length, operand[0] going into byte 1. Prefixed pairs
            // are complete already, and one-byte opcodes take nothing, so those repeat the same
            // site for each operand pair.
            for (int i = (int)bytes.size(); i < sm83_length(bytes[0]); i++)
                bytes.push_back(operand[i - 1]);
            const PlantSite s = site(1, 0x5080, bytes);
            for (const Plant& p : plant_candidates(s, kEntries)) {
                SCOPED_TRACE(plant_from_text(p) + " -> " + plant_to_text(p) + " (" + plant_kind_name(p.kind) + ")");
                planted++;
                kinds.insert(p.kind);
                EXPECT_EQ(p.len, s.len);
                EXPECT_EQ(p.bank, 1);
                EXPECT_EQ(p.addr, 0x5080);
                EXPECT_NE(std::vector<u8>(p.to, p.to + p.len), bytes) << "nothing changed";
                // Both texts are assembled at the site's own address, because a relative jump's
                // text names its target, and the offset byte comes out right only from the same
                // place.
                EXPECT_EQ(assemble_at(1, 0x5080, plant_from_text(p), p.len), bytes);
                EXPECT_EQ(assemble_at(1, 0x5080, plant_to_text(p), p.len), std::vector<u8>(p.to, p.to + p.len));
                int at = 0;
                // A replacement may be several instructions, such as three NOPs for a three-byte
                // store. Stepping by instruction length must land exactly on p.len, or the last
                // one would swallow bytes of the code that follows.
                while (at < p.len)
                    at += sm83_length(p.to[at]);
                EXPECT_EQ(at, p.len) << "the planted bytes end inside an instruction";
                EXPECT_FALSE(sm83_undefined(p.to[0]));
                EXPECT_FALSE(p.note.empty());
            }
        }
    }
    // A floor on the count, so that the checks above cannot pass merely because few or no changes
    // were offered.
    EXPECT_GT(planted, 1000u);
    EXPECT_EQ(kinds.size(), (size_t)PK_KIND_COUNT) << "some kind is never planted";
}

// The changes of one instruction: kind and the planted instruction, in the order made.
struct Row {
    // The original instruction; the row's index in the table is its only name, which is why a
    // failure prints the number and the disassembly.
    std::vector<u8> bytes;
    // The whole list is compared, so a missing, extra or reordered change fails the row. An empty
    // list says that the instruction must be left alone.
    std::vector<std::pair<PlantKind, std::string>> changes;
    // Bank 0 puts the site at 0x1000 instead of 0x5000, which matters for calls into the
    // switchable half of the ROM.
    u16 bank = 1;
    // False says that the bytes after the instruction are not code that it runs on into.
    bool falls_into_code = true;
};

TEST(Plant, EachKindChangesWhatItStandsFor)
{
    // The sites lie at 0x5000 unless the bank is 0, so the targets follow from there: 20 0E jumps
    // to 0x5000 + 2 + 0x0E = 0x5010. Constants wrap within their byte, which is why 0x00 is
    // changed to 0x01 and 0xFF.
    const Row rows[] = {
        {{0x20, 0x0E}, {{PK_CONDITION, "jr z, $5010"}, {PK_GATE, "nop; nop"}}},
        {{0xDA, 0x00, 0x52}, {{PK_CONDITION, "jp nc, $5200"}, {PK_GATE, "nop; nop; nop"}}},
        {{0xC8}, {{PK_CONDITION, "ret nz"}, {PK_GATE, "nop"}}},
        {{0xFE, 0x10}, {{PK_CONSTANT, "cp a, $11"}, {PK_CONSTANT, "cp a, $0f"}}},
        {{0x06, 0x00}, {{PK_CONSTANT, "ld b, $01"}, {PK_CONSTANT, "ld b, $ff"}}},
        {{0x36, 0x05}, {{PK_CONSTANT, "ld [hl], $06"}, {PK_CONSTANT, "ld [hl], $04"}, {PK_STORE, "nop; nop"}}},
        // A frame-counter mask: every fourth frame becomes every eighth, or every second.
        {{0xE6, 0x03}, {{PK_MASK, "and a, $07"}, {PK_MASK, "and a, $01"}}},
        // A button bit: the one above it or below it joins it, or it goes.
        {{0xE6, 0x10}, {{PK_MASK, "and a, $30"}, {PK_MASK, "and a, $00"}, {PK_MASK, "and a, $18"}}},
        {{0xF6, 0x80}, {{PK_MASK, "or a, $00"}, {PK_MASK, "or a, $c0"}}},
        {{0xCB, 0x5F}, {{PK_MASK, "bit 2, a"}, {PK_MASK, "bit 4, a"}}},
        {{0xCB, 0xBE}, {{PK_MASK, "res 6, [hl]"}, {PK_STORE, "nop; nop"}}},
        {{0xCE, 0x00}, {{PK_CONSTANT, "adc a, $01"}, {PK_CONSTANT, "adc a, $ff"}, {PK_CARRY, "add a, $00"}}},
        {{0x9A}, {{PK_CARRY, "sub a, d"}, {PK_REGISTER, "sbc a, e"}}},
        {{0xCB, 0x11}, {{PK_CARRY, "sla c"}}},
        {{0xCB, 0x1C}, {{PK_CARRY, "srl h"}}},
        {{0x17}, {{PK_CARRY, "add a, a"}}},
        {{0x22}, {{PK_STORE, "inc hl"}}},
        {{0x32}, {{PK_STORE, "dec hl"}}},
        {{0x77}, {{PK_STORE, "nop"}}},
        {{0x71}, {{PK_STORE, "nop"}, {PK_REGISTER, "ld [hl], b"}}},
        {{0xEA, 0x10, 0xC2},
         {{PK_STORE, "nop; nop; nop"}, {PK_ADDRESS, "ld [$c211], a"}, {PK_ADDRESS, "ld [$c20f], a"}}},
        // The bank controller decodes stretches: only a neighbour in another register is a change.
        {{0xEA, 0x00, 0x21}, {{PK_STORE, "nop; nop; nop"}}},
        {{0xEA, 0x00, 0x20}, {{PK_STORE, "nop; nop; nop"}, {PK_ADDRESS, "ld [$1fff], a"}}},
        // The bank shadow: its store dropped or moved is a kind of its own.
        {{0xEA, 0x4E, 0xA2},
         {{PK_SHADOW, "nop; nop; nop"}, {PK_SHADOW, "ld [$a24f], a"}, {PK_SHADOW, "ld [$a24d], a"}}},
        {{0xFA, 0x4E, 0xA2}, {{PK_ADDRESS, "ld a, [$a24f]"}, {PK_ADDRESS, "ld a, [$a24d]"}}},
        {{0xF0, 0x00}, {{PK_ADDRESS, "ldh a, [$ff01]"}}},
        {{0xE0, 0xFF}, {{PK_STORE, "nop; nop"}, {PK_ADDRESS, "ldh [$fffe], a"}}},
        {{0x21, 0x00, 0xC1}, {{PK_ADDRESS, "ld hl, $c101"}, {PK_ADDRESS, "ld hl, $c0ff"}}},
        {{0x21, 0x00, 0x41}, {{PK_CONSTANT, "ld hl, $4101"}, {PK_CONSTANT, "ld hl, $40ff"}}},
        {{0x78}, {{PK_REGISTER, "ld a, c"}}},
        {{0x4B}, {{PK_REGISTER, "ld c, d"}, {PK_REGISTER, "ld b, e"}}},
        {{0x2C}, {{PK_REGISTER, "inc h"}}},
        // A call: dropped, or sent to the entries on either side of its callee in the callee's bank.
        {{0xCD, 0x00, 0x51}, {{PK_CALL, "nop; nop; nop"}, {PK_REDIRECT, "call $5000"}, {PK_REDIRECT, "call $5200"}}},
        {{0xCD, 0x00, 0x50}, {{PK_CALL, "nop; nop; nop"}, {PK_REDIRECT, "call $5100"}}}, // the bank's first entry
        {{0xCC, 0x00, 0x03},
         {{PK_CONDITION, "call nz, $0300"}, {PK_CALL, "nop; nop; nop"}, {PK_REDIRECT, "call z, $0200"}}},
        {{0xCD, 0x50, 0x51}, {{PK_CALL, "nop; nop; nop"}, {PK_REDIRECT, "call $5100"}, {PK_REDIRECT, "call $5200"}}},
        // From bank 0 a call into 0x4000-0x7FFF reaches whatever bank is mapped: no sibling to choose.
        {{0xCD, 0x00, 0x51}, {{PK_CALL, "nop; nop; nop"}}, 0},
        {{0xEF}, {{PK_CALL, "nop"}}},
        {{0xEF}, {}, 1, false}, // table words follow: not a call that returns here
        {{0xC9}, {{PK_RETURN, "nop"}}},
        {{0xD9}, {{PK_RETURN, "nop"}, {PK_RETURN, "ret"}}},
        {{0x00}, {}},
        {{0xC3, 0x00, 0x50}, {}},
    };
    int n = 0;
    for (const Row& r : rows) {
        n++;
        // Bank 0 is seen below 0x4000 and the other banks at 0x4000 to 0x7FFF, so the address has
        // to suit the bank.
        const u16 addr = r.bank ? 0x5000 : 0x1000;
        PlantSite s = site(r.bank, addr, r.bytes, r.falls_into_code);
        std::vector<std::pair<PlantKind, std::string>> got;
        for (const Plant& p : plant_candidates(s, kEntries))
            got.push_back({p.kind, plant_to_text(p)});
        EXPECT_EQ(got, r.changes) << "row " << n << ": " << sm83_disasm(s.bytes, addr);
    }
}

// Only the cycles tell these apart: the report says so beside them, and of no other change.
TEST(Plant, ChangesThatEndAsTheOriginalDoesAreMarked)
{
    // Lists the kinds of the changes in the order made, with " (same)" after those whose
    // equivalent text is not empty. next_op is the opcode right after the site.
    auto marked = [](std::vector<u8> bytes, u8 next_op, bool falls_into_code = true) {
        PlantSite s = site(1, 0x5000, bytes, falls_into_code);
        s.next_op = next_op;
        std::vector<std::string> out;
        for (const Plant& p : plant_candidates(s, kEntries))
            out.push_back(std::string(plant_kind_name(p.kind)) + (p.equivalent.empty() ? "" : " (same)"));
        return out;
    };
    using V = std::vector<std::string>;
    // Without the first RET, execution falls into the second one and returns all the same.
    EXPECT_EQ(marked({0xC9}, 0xC9), V{"return (same)"});
    EXPECT_EQ(marked({0xC9}, 0xC9, false), V{"return"}) << "what follows is not this body's code";
    EXPECT_EQ(marked({0xC9}, 0xC8), V{"return"});
    // RET C before a RET: taken, inverted or dropped, the routine returns either way.
    EXPECT_EQ(marked({0xD8}, 0xC9), (V{"condition (same)", "gate (same)"}));
    EXPECT_EQ(marked({0xD9}, 0xC9), (V{"return", "return"})) << "RET does not enable interrupts as RETI does";
    // An offset of 0 leads to 0x5002, the instruction after the jump, so the condition decides
    // nothing. With offset 1 the target is 0x5003, and one byte is skipped or not.
    EXPECT_EQ(marked({0x20, 0x00}, 0x00), (V{"condition (same)", "gate (same)"}));
    EXPECT_EQ(marked({0x20, 0x01}, 0x00), (V{"condition", "gate"}));
    // The same for an absolute jump: three bytes at 0x5000 end before 0x5003, so a jump to 0x5003
    // goes where falling through goes, and one to 0x5004 does not.
    EXPECT_EQ(marked({0xC2, 0x03, 0x50}, 0x00), (V{"condition (same)", "gate (same)"}));
    EXPECT_EQ(marked({0xC2, 0x04, 0x50}, 0x00), (V{"condition", "gate"}));
}

TEST(Plant, ARoutinesSampleHoldsEveryKindItHasAndIsTheSameOnEveryRun)
{
    // A made-up routine of 40 pairs, four bytes apart: a compare with i, then a conditional jump.
    // Each compare offers two constants and each jump a condition and a gate, so there are 80, 40
    // and 40 candidates of these kinds.
    std::vector<Plant> candidates;
    for (u16 i = 0; i < 40; i++) {
        for (const Plant& p : plant_candidates(site(1, (u16)(0x5000 + 4 * i), {0xFE, (u8)i}), kEntries))
            candidates.push_back(p);
        for (const Plant& p : plant_candidates(site(1, (u16)(0x5002 + 4 * i), {0x20, 0x10}), kEntries))
            candidates.push_back(p);
    }
    // The single return candidate. A sample that drew from all candidates alike would mostly miss
    // it.
    candidates.push_back(plant_candidates(site(1, 0x50F0, {0xC9}), kEntries)[0]);
    auto count = [](const std::vector<Plant>& v, PlantKind k) {
        return std::count_if(v.begin(), v.end(), [k](const Plant& p) { return p.kind == k; });
    };
    const std::vector<Plant> one = plant_sample(candidates, 1, "func_01_5000", 1);
    // The limit counts per kind, not per routine: four kinds with one pick each make four.
    EXPECT_EQ(one.size(), 4u);
    for (PlantKind k : {PK_CONSTANT, PK_CONDITION, PK_GATE, PK_RETURN})
        EXPECT_EQ(count(one, k), 1) << plant_kind_name(k);
    // With a limit of three, the constants fill it, while the return kind gives the one candidate
    // it has.
    const std::vector<Plant> three = plant_sample(candidates, 3, "func_01_5000", 1);
    EXPECT_EQ(count(three, PK_CONSTANT), 3);
    EXPECT_EQ(count(three, PK_RETURN), 1);
    // Spread over the routine: one pick in each third of its constants.
    std::vector<u16> at;
    for (const Plant& p : three)
        if (p.kind == PK_CONSTANT)
            at.push_back(p.addr);
    // An ASSERT, because the checks below index all three picks.
    ASSERT_EQ(at.size(), 3u);
    // A third of 40 compares is 13.3, so the boundaries fall inside a compare's two changes:
    // compare 13 may serve the first or the second third, compare 26 the second or the last. The
    // bounds therefore overlap by one compare. The picks must also come in address order.
    EXPECT_LT(at[0], 0x5000 + 4 * 14);
    EXPECT_GE(at[1], 0x5000 + 4 * 13);
    EXPECT_LT(at[1], 0x5000 + 4 * 27);
    EXPECT_GE(at[2], 0x5000 + 4 * 26);
    // Two samples count as equal if address, kind and note agree at each position, so the order
    // matters too.
    auto same = [](const std::vector<Plant>& a, const std::vector<Plant>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); i++)
            if (a[i].addr != b[i].addr || a[i].kind != b[i].kind || a[i].note != b[i].note)
                return false;
        return true;
    };
    EXPECT_TRUE(same(one, plant_sample(candidates, 1, "func_01_5000", 1)));
    bool moved = false;
    // One other seed could happen to pick the same changes, so up to eight (2 to 9) are tried and
    // the first different sample is enough.
    for (u32 seed = 2; seed < 10 && !moved; seed++)
        moved = !same(one, plant_sample(candidates, 1, "func_01_5000", seed));
    EXPECT_TRUE(moved) << "another seed picks other changes";
    // A limit of 0 means no sampling: all candidates come back.
    EXPECT_EQ(plant_sample(candidates, 0, "func_01_5000", 1).size(), candidates.size());
}

} // namespace
