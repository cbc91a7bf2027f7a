// The translator's assembler: encodings of the standard mnemonics, every opcode through the
// disassembler and back, the layout checks and their errors with file and line, the page
// switches it writes, and the program's exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/translator/asm_model.h"
#include "game/translator/codegen.h"
#include "game/translator/outputs.h"
#include "game/translator/sm83_table.h"

namespace {

// Assembles one source without an include reader. The default name matters: the error tables below
// look for their messages under case.s.
bool assemble(const std::string& text, Program* prog, Diagnostics* diags, const char* name = "case.s")
{
    return asm_assemble({SourceText{name, text}}, nullptr, prog, diags);
}

// Joins the diagnostics, one per line, for use in failure messages.
std::string errors_of(const Diagnostics& d)
{
    std::string s;
    for (const auto& e : d.errors)
        s += diag_format(e) + "\n";
    return s;
}

// The bytes of one instruction assembled at 00:0100.
std::vector<u8> encode(const std::string& line)
{
    Program p;
    Diagnostics d;
    // The gaps are allowed because one instruction leaves nearly all of the stretch empty. The
    // code starts at 0x0100, which the relative jumps in the table below count on.
    if (!assemble(".allow_gaps\n.bank 0\n.body $0100, $3FFF\n" + line + "\n", &p, &d)) {
        ADD_FAILURE() << line << ":\n" << errors_of(d);
        return {};
    }
    // A line that assembles to several instructions, or to none, fails here instead of passing on
    // the bytes of the first.
    if (p.instrs.size() != 1) {
        ADD_FAILURE() << line << ": " << p.instrs.size() << " instructions";
        return {};
    }
    return std::vector<u8>(p.instrs[0].bytes, p.instrs[0].bytes + p.instrs[0].len);
}

TEST(Assembler, StandardMnemonicsEncode)
{
    // Bytes are written out by hand, with words low byte first. Several spellings of one
    // instruction share an encoding, as with [hl+], [hli] and ldi, or add b and add a, b. Relative
    // jumps count from the following instruction at 0x0102: $0110 gives 0x0E, $0100 gives 0xFE
    // (-2), and $0181 gives 0x7F, the furthest a forward jump reaches.
    struct Case {
        const char* line;
        std::vector<u8> bytes;
    } cases[] = {
        {"nop", {0x00}}, {"ld bc, $1234", {0x01, 0x34, 0x12}}, {"ld [bc], a", {0x02}}, {"inc bc", {0x03}},
        {"inc b", {0x04}}, {"dec b", {0x05}}, {"ld b, 7", {0x06, 0x07}}, {"rlca", {0x07}},
        {"ld [$c000], sp", {0x08, 0x00, 0xC0}}, {"add hl, bc", {0x09}}, {"ld a, [bc]", {0x0A}}, {"rrca", {0x0F}},
        {"stop", {0x10, 0x00}}, {"ld de, 1", {0x11, 0x01, 0x00}}, {"ld [de], a", {0x12}}, {"rla", {0x17}},
        {"jr $0102", {0x18, 0x00}}, {"jr $0100", {0x18, 0xFE}}, {"ld a, [de]", {0x1A}}, {"rra", {0x1F}},
        {"jr nz, $0110", {0x20, 0x0E}}, {"jr z, $0100", {0x28, 0xFE}}, {"jr nc, $0102", {0x30, 0x00}},
        {"jr c, $0181", {0x38, 0x7F}}, {"ld hl, $8000", {0x21, 0x00, 0x80}}, {"ld [hl+], a", {0x22}},
        {"ld [hli], a", {0x22}}, {"ldi [hl], a", {0x22}}, {"daa", {0x27}}, {"ld a, [hl+]", {0x2A}},
        {"ldi a, [hl]", {0x2A}}, {"cpl", {0x2F}}, {"ld sp, $fffe", {0x31, 0xFE, 0xFF}}, {"ld [hl-], a", {0x32}},
        {"ldd [hl], a", {0x32}}, {"inc [hl]", {0x34}}, {"dec [hl]", {0x35}}, {"ld [hl], $12", {0x36, 0x12}},
        {"scf", {0x37}}, {"add hl, sp", {0x39}}, {"ld a, [hld]", {0x3A}}, {"dec sp", {0x3B}}, {"ccf", {0x3F}},
        {"ld b, b", {0x40}}, {"ld b, [hl]", {0x46}}, {"ld e, h", {0x5C}}, {"ld [hl], b", {0x70}}, {"halt", {0x76}},
        {"ld a, a", {0x7F}}, {"add a, b", {0x80}}, {"add b", {0x80}}, {"adc a, [hl]", {0x8E}}, {"sub c", {0x91}},
        {"sub a, c", {0x91}}, {"sbc a, a", {0x9F}}, {"and d", {0xA2}}, {"xor a", {0xAF}}, {"or [hl]", {0xB6}},
        {"cp e", {0xBB}}, {"ret nz", {0xC0}}, {"pop bc", {0xC1}}, {"jp nz, $1234", {0xC2, 0x34, 0x12}},
        {"jp $0150", {0xC3, 0x50, 0x01}}, {"call nz, $4000", {0xC4, 0x00, 0x40}}, {"push bc", {0xC5}},
        {"add a, 5", {0xC6, 0x05}}, {"rst $00", {0xC7}}, {"ret z", {0xC8}}, {"ret", {0xC9}},
        {"jp z, 0", {0xCA, 0x00, 0x00}}, {"call z, 0", {0xCC, 0x00, 0x00}}, {"call $1234", {0xCD, 0x34, 0x12}},
        {"adc a, $ff", {0xCE, 0xFF}}, {"rst 8", {0xCF}}, {"ret nc", {0xD0}}, {"pop de", {0xD1}},
        {"jp nc, 0", {0xD2, 0x00, 0x00}}, {"call nc, 0", {0xD4, 0x00, 0x00}}, {"push de", {0xD5}},
        {"sub 1", {0xD6, 0x01}}, {"rst $10", {0xD7}}, {"ret c", {0xD8}}, {"reti", {0xD9}},
        {"jp c, 0", {0xDA, 0x00, 0x00}}, {"call c, 0", {0xDC, 0x00, 0x00}}, {"sbc a, 2", {0xDE, 0x02}},
        {"rst $18", {0xDF}}, {"ldh [$ff40], a", {0xE0, 0x40}}, {"ldh [$40], a", {0xE0, 0x40}}, {"pop hl", {0xE1}},
        {"ld [c], a", {0xE2}}, {"ldh [c], a", {0xE2}}, {"ld [$ff00+c], a", {0xE2}}, {"push hl", {0xE5}},
        {"and $0f", {0xE6, 0x0F}}, {"rst $20", {0xE7}}, {"add sp, -2", {0xE8, 0xFE}}, {"jp hl", {0xE9}},
        {"jp [hl]", {0xE9}}, {"ld [$c000], a", {0xEA, 0x00, 0xC0}}, {"xor $80", {0xEE, 0x80}}, {"rst $28", {0xEF}},
        {"ldh a, [$ff44]", {0xF0, 0x44}}, {"pop af", {0xF1}}, {"ld a, [c]", {0xF2}}, {"di", {0xF3}},
        {"push af", {0xF5}}, {"or 1", {0xF6, 0x01}}, {"rst $30", {0xF7}}, {"ld hl, sp+5", {0xF8, 0x05}},
        {"ld hl, sp-1", {0xF8, 0xFF}}, {"ldhl sp, 3", {0xF8, 0x03}}, {"ld sp, hl", {0xF9}},
        {"ld a, [$1234]", {0xFA, 0x34, 0x12}}, {"ei", {0xFB}}, {"cp $10", {0xFE, 0x10}}, {"rst $38", {0xFF}},
        {"rlc b", {0xCB, 0x00}}, {"rrc [hl]", {0xCB, 0x0E}}, {"rl c", {0xCB, 0x11}}, {"rr a", {0xCB, 0x1F}},
        {"sla d", {0xCB, 0x22}}, {"sra [hl]", {0xCB, 0x2E}}, {"swap a", {0xCB, 0x37}}, {"srl b", {0xCB, 0x38}},
        {"bit 0, b", {0xCB, 0x40}}, {"bit 7, [hl]", {0xCB, 0x7E}}, {"res 3, e", {0xCB, 0x9B}},
        {"set 5, h", {0xCB, 0xEC}}, {"set 7, a", {0xCB, 0xFF}}, {"LD A, B", {0x78}}, {".insn $d3", {0xD3}},
        {".insn $cb, $37", {0xCB, 0x37}},
        // Expressions.
        {"ld a, (1 + 2) * 3", {0x3E, 9}}, {"ld a, low($1234)", {0x3E, 0x34}}, {"ld a, high($1234)", {0x3E, 0x12}},
        {"ld a, %1010", {0x3E, 10}}, {"ld a, 0b11", {0x3E, 3}}, {"ld a, 'A'", {0x3E, 0x41}},
        {"ld bc, 1 << 8 | 2", {0x01, 0x02, 0x01}}, {"ld a, -1", {0x3E, 0xFF}}, {"ld a, ~0 & $f0", {0x3E, 0xF0}},
        {"ld a, 7 % 4 - 10 / 5", {0x3E, 1}}, {"jp @", {0xC3, 0x00, 0x01}}, {"ld a, 0x1f ^ $10", {0x3E, 0x0F}},
    };
    // The checks do not stop the loop, so one run reports each line that encodes wrongly.
    for (const Case& c : cases)
        EXPECT_EQ(encode(c.line), c.bytes) << c.line;
}

// Every opcode, printed by the disassembler and assembled again, gives back its bytes.
TEST(Assembler, EveryOpcodeSurvivesDisassemblyAndAssembly)
{
    // The first pass takes the base opcodes, the second the 0xCB forms. 0xCB alone is only a
    // prefix, so the first pass leaves it out.
    for (int cb = 0; cb < 2; cb++) {
        for (int op = 0; op < 256; op++) {
            if (!cb && op == 0xCB)
                continue;
            // The operand bytes differ from each other, so a swapped word shows up: a 16-bit
            // operand reads as 0x3412. In the 0xCB pass the opcode under test is the second byte.
            u8 bytes[3] = {(u8)(cb ? 0xCB : op), (u8)(cb ? op : 0x12), 0x34};
            // The plain stop mnemonic assembles to 10 00, so only a zero second byte can come back
            // through it.
            if (!cb && op == 0x10)
                bytes[1] = 0x00;
            int len = sm83_length(bytes[0]);
            std::string text = sm83_disasm(bytes, 0x1000);
            Program p;
            Diagnostics d;
            // The .org has to match the address given to the disassembler, because relative jumps
            // are printed as absolute targets. With the operand 0x12 at 0x1000 the target is
            // 0x1014, and only from 0x1000 does that turn back into 0x12.
            ASSERT_TRUE(assemble(".allow_gaps\n.bank 0\n.body $0F00, $1FFF\n.org $1000\n" + text + "\n", &p, &d))
                << text << "\n" << errors_of(d);
            ASSERT_EQ(p.instrs.size(), 1u) << text;
            ASSERT_EQ(p.instrs[0].len, len) << text;
            // Only the bytes the instruction uses are compared; the rest of the array is filler.
            for (int i = 0; i < len; i++)
                EXPECT_EQ(p.instrs[0].bytes[i], bytes[i]) << text << " byte " << i;
        }
    }
    // STOP with a non-zero second byte stays two raw bytes.
    u8 stop[2] = {0x10, 0x55};
    EXPECT_EQ(sm83_disasm(stop, 0), ".insn $10, $55");
}

TEST(Assembler, LabelsEntriesDataAndIncludes)
{
    // One source that exercises the features together: an included constant, a forward and a
    // backward jump, a reference to a label of a later bank, both kinds of .assert, and data bytes
    // outside the body. The far label is known only after bank 0 has been read, so its bank and
    // address must be resolved late.
    const char* src = R"(
        .include "hw.inc"
        .allow_gaps
        .bank 0
        .body $0100, $01FF
        .entry func_0100
        start:
            jr .forward
            nop
        .forward:
            jr start              ; local labels belong to the last global label
            ld a, bank(far)
            ld hl, far + 1
        .data $0180, $018F
        .org $0190
        table: db 1, "AB", -1
               dw start, $1234
               ds 3, $7E
        .assert $019B
        .assert start, $0100
        .bank 3
        .body $4000, $4FFF
        far: ldh [rLCDC], a
    )";
    // Returning false tells the assembler that the name cannot be found, so a wrongly passed
    // include name fails the test.
    auto reader = [](const std::string&, const std::string& name, SourceText* out) {
        if (name != "hw.inc")
            return false;
        *out = SourceText{"hw.inc", "rLCDC equ $ff40\n"};
        return true;
    };
    Program p;
    Diagnostics d;
    ASSERT_TRUE(asm_assemble({SourceText{"main.s", src}}, reader, &p, &d)) << errors_of(d);
    const BankImage& b0 = p.banks.at(0);
    // The first jump ends at 0x0102 and skips the nop to 0x0103, hence 01. The second ends at
    // 0x0105 and goes back to 0x0100, hence 0xFB (-5). bank(far) is 3, and far + 1 is 0x4001,
    // stored as 01 40.
    std::vector<u8> code(b0.bytes.begin() + 0x100, b0.bytes.begin() + 0x10A);
    EXPECT_EQ(code, (std::vector<u8>{0x18, 0x01, 0x00, 0x18, 0xFB, 0x3E, 0x03, 0x21, 0x01, 0x40}));
    // Four bytes from db, four from dw with start as 0x0100, and three of fill make eleven, so the
    // location afterwards is 0x019B, as the source itself asserts.
    std::vector<u8> data(b0.bytes.begin() + 0x190, b0.bytes.begin() + 0x19B);
    EXPECT_EQ(data, (std::vector<u8>{1, 'A', 'B', 0xFF, 0x00, 0x01, 0x34, 0x12, 0x7E, 0x7E, 0x7E}));
    // A bank's image is indexed from the start of its own window, so address 0x4000 of bank 3 is
    // offset 0.
    EXPECT_EQ(p.banks.at(3).bytes[0], 0xE0);
    EXPECT_EQ(p.banks.at(3).bytes[1], 0x40);
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.entries[0].name, "func_0100");
    // A body takes its name from its start address, with the bank number in front of it outside
    // bank 0. The entry refers to its body by index into the list.
    EXPECT_EQ(p.bodies[p.entries[0].body].name, "body_0100");
    EXPECT_EQ(p.bodies[1].name, "body_03_4000");
    // Only the .data line declares a stretch; the bytes placed by db, dw and ds do not add one.
    ASSERT_EQ(p.data.size(), 1u);
}

// The shared name file hw.inc, reached from game/bank00 by two paths, with or without .once
// (comments and blank lines may come before it).
bool names_file(const std::string& from, const std::string& name, SourceText* out, bool once)
{
    // Just the two spellings used by the test are accepted, so any other name reaching the reader
    // fails the inclusion.
    if (name != "../include/hw.inc" && name != "../bank00/../include/hw.inc")
        return false;
    *out = SourceText{from.substr(0, from.rfind('/') + 1) + name,
                      std::string("; the registers\n\n") + (once ? "  .once   ; defined once\n" : "") + "rLCDC equ $FF40\n"};
    return true;
}
// A reader takes three arguments, so these two wrappers fix the fourth.
bool names_once(const std::string& from, const std::string& name, SourceText* out) { return names_file(from, name, out, true); }
bool names_plain(const std::string& from, const std::string& name, SourceText* out) { return names_file(from, name, out, false); }

// The shared name files are included by every bank file; they ask to be read once, and a path
// that reaches the same file another way is the same file. Without .once the second inclusion
// defines the names again.
TEST(Assembler, FilesMarkedOnceAreReadOnce)
{
    for (bool once : {true, false}) {
        SCOPED_TRACE(once ? "with .once" : "without");
        IncludeReader reader = once ? names_once : names_plain;
        Program p;
        Diagnostics d;
        // The first source includes the file twice by the same path, the second once by the other
        // path. That covers repetition within a source and across sources. The bodies are filled
        // exactly, two bytes and then three, so no gap error can get in the way.
        const bool ok = asm_assemble(
            {SourceText{"game/bank00/a.s", ".include \"../include/hw.inc\"\n.bank 0\n.body $100, $101\n"
                                           "  ldh [rLCDC], a\n.include \"../include/hw.inc\"\n"},
             SourceText{"game/bank00/b.s", ".include \"../bank00/../include/hw.inc\"\n.bank 0\n"
                                           ".body $102, $104\n  ld a, [rLCDC]\n"}},
            reader, &p, &d);
        if (once) {
            ASSERT_TRUE(ok) << errors_of(d);
            // The second source's load sits at 0x0102 as FA 40 FF, so 0x0103 holds the low byte of
            // rLCDC. This shows that the name stays defined for a source whose own inclusion was
            // skipped.
            EXPECT_EQ(p.banks.at(0).bytes[0x103], 0x40);
        } else {
            EXPECT_FALSE(ok);
            ASSERT_FALSE(d.errors.empty());
            // Only the first error is checked, since the later inclusion repeats the definition as
            // well.
            EXPECT_NE(d.errors[0].message.find("'rLCDC' already defined"), std::string::npos) << errors_of(d);
        }
    }
    // A name defined twice outside the shared files is still an error.
    Program q;
    // Two separate sources share one set of names, so the same definition in both collides even
    // though neither includes anything.
    Diagnostics d;
    EXPECT_FALSE(asm_assemble({SourceText{"a.s", "x equ 1\n"}, SourceText{"b.s", "x equ 1\n"}}, nullptr, &q, &d));
}

// Any other file is read at every inclusion: one routine held by two banks at the same address
// (its local labels belong to each bank's entry), and a line included twice in one body.
TEST(Assembler, OtherFilesAreReadAtEveryInclusion)
{
    // Both spellings of draw.inc return the same text under a path relative to the includer. The
    // text has no .once, so it must be assembled again each time.
    auto reader = [](const std::string& from, const std::string& name, SourceText* out) {
        const std::string path = from.substr(0, from.rfind('/') + 1) + name;
        if (name == "draw.inc" || name == "../bank01/draw.inc")
            *out = SourceText{path, ".body $4000, $4005\n  ldh a, [$FF40]\n  jr .done\n  nop\n.done:\n  ret\n"};
        else if (name == "step.inc")
            *out = SourceText{path, "  inc a\n"};
        else
            return false;
        return true;
    };
    // The entry is declared before the inclusion, so the included code follows it and .done
    // becomes a local label of that entry. In the second body two inclusions of inc a and a ret
    // fill 0x4100-0x4102 exactly, so a skipped inclusion would also leave a gap.
    const char* bank1 = ".bank 1\n.org $4000\n.entry func_01_4000\n.include \"draw.inc\"\n"
                        ".body $4100, $4102\n.entry func_01_4100\n.include \"step.inc\"\n"
                        ".include \"step.inc\"\n  ret\n";
    const char* bank2 = ".bank 2\n.org $4000\n.entry func_02_4000\n.include \"../bank01/draw.inc\"\n";
    Program p;
    Diagnostics d;
    ASSERT_TRUE(asm_assemble({SourceText{"game/bank01/a.s", bank1}, SourceText{"game/bank02/b.s", bank2}}, reader, &p,
                             &d))
        << errors_of(d);
    // The jump at 0x4002 ends at 0x4004 and skips the one-byte nop, so its displacement is 1 and
    // .done lies at 0x4005.
    const std::vector<u8> drawer = {0xF0, 0x40, 0x18, 0x01, 0x00, 0xC9};
    for (u16 bank : {1, 2}) {
        SCOPED_TRACE(bank);
        const std::vector<u8>& bytes = p.banks.at(bank).bytes;
        EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 6), drawer);
        const std::string label = bank == 1 ? "func_01_4000.done" : "func_02_4000.done";
        bool found = false;
        // Both banks hold a .done at 0x4005, so the name and the bank are compared along with the
        // address.
        for (const Symbol& s : p.symbols)
            found |= s.name == label && s.is_label && s.bank == bank && s.addr == 0x4005;
        EXPECT_TRUE(found) << label;
    }
    const std::vector<u8>& b1 = p.banks.at(1).bytes;
    EXPECT_EQ(std::vector<u8>(b1.begin() + 0x100, b1.begin() + 0x103), (std::vector<u8>{0x3C, 0x3C, 0xC9}));
}

// Each case is a small source, the line its error must name, counted from 1, and a fragment of the
// message. To add a case, count the lines in the string with care, since the line is checked
// exactly and the message only in part.
TEST(Assembler, ErrorsNameFileAndLine)
{
    struct Case {
        const char* what;
        const char* source;
        int line;
        const char* message;
    } cases[] = {
        {"unknown mnemonic", ".bank 0\n.body $100, $1FF\n  frob a\n", 3, "unknown mnemonic 'frob'"},
        {"bad operand form", ".bank 0\n.body $100, $1FF\n  nop\n  ld [hl], [hl]\n", 4, "bad operand: no form"},
        {"bad register", ".bank 0\n.body $100, $1FF\n  inc q\n", 3, "bad operand"},
        {"jr out of range", ".bank 0\n.body $100, $3FF\n  jr $0300\n", 3, "bad operand: jr target"},
        {"byte out of range", ".bank 0\n.body $100, $1FF\n  ld a, 256\n", 3, "bad operand: byte value 256"},
        {"bad rst vector", ".bank 0\n.body $100, $1FF\n  rst $29\n", 3, "bad operand: rst vector"},
        {"bad bit", ".bank 0\n.body $100, $1FF\n  bit 8, a\n", 3, "bad operand: bit number 8"},
        {"unknown symbol", ".bank 0\n.body $100, $1FF\n  jp nowhere\n", 3, "unknown symbol 'nowhere'"},
        {"missed assertion", ".bank 0\n.body $100, $1FF\n  nop\n  .assert $0102\n", 4,
         "missed assertion: the location is 00:0101, expected 00:0102"},
        {"missed symbol assertion", ".bank 0\n.body $100, $1FF\nx: nop\n.assert x, $0101\n", 4, "missed assertion: x is 0100"},
        {"overlapping bytes", ".bank 0\n.body $100, $1FF\n  ld a, 1\n  .org $101\n  nop\n", 5, "overlap: 00:0101 already holds bytes from case.s:3"},
        {"overlapping bodies", ".bank 0\n.body $100, $1FF\n  nop\n.body $180, $2FF\n  nop\n", 4, "overlap: stretch 0180-02ff"},
        {"code over data", ".bank 0\n.data $108, $10F\n.body $100, $1FF\n  ds 7\n  ld bc, 0\n", 5, "code over data: 00:0107"},
        {"code past its stretch", ".bank 0\n.body $100, $101\n  nop\n  ld bc, 0\n", 4, "code past the routine's stretch"},
        {"outside a body", ".bank 0\n.org $100\n  nop\n", 3, "instruction outside a body"},
        {"entry without an instruction", ".bank 0\n.body $100, $1FF\n  nop\n.org $150\n.entry func_0150\n  db 1\n", 5,
         "entry func_0150 at 00:0150 has no instruction to enter, so it has no stub"},
        {"required entry missing", ".bank 0\n.require func_0200\n.body $100, $1FF\n  nop\n", 2, "entry func_0200 has no stub"},
        {"entry name off its address", ".bank 0\n.body $100, $1FF\n.org $150\n.entry func_0151\n  nop\n", 4,
         "entry name func_0151 does not match its address 00:0150"},
        {"vector name off its address", ".bank 0\n.body $0, $FF\n.org $28\n.entry rst_30\n  nop\n", 4, "entry rst_30 belongs at 00:0030"},
        {"org outside the bank", ".bank 1\n.org $0100\n", 2, "outside the bank"},
        {"duplicate label", ".bank 0\n.body $100, $1FF\nx: nop\nx: nop\n", 4, "'x' already defined at case.s:3"},
        {"no bank", ".org $100\n", 1, "no .bank before .org"},
        {"unknown directive", ".bank 0\n.frob 1\n", 2, "unknown directive '.frob'"},
        {"instruction past the bank", ".bank 0\n.body $3FF0, $3FFF\n.org $3FFF\n  ld bc, 0\n", 4, "bytes run past the end of the bank"},
        {"code over unreached bytes", ".bank 0\n.unreached $101, $101\n.body $100, $1FF\n  ld a, 1\n", 4,
         "code over unreached bytes: 00:0100 lies in the unreached stretch 0101-0101 declared at case.s:2"},
        {"data bytes in unreached bytes", ".bank 0\n.unreached $101, $102\n.org $100\n  db 1, 2\n", 2,
         "data bytes at 00:0101 lie in the unreached stretch 0101-0102"},
        {"allow_gaps with an operand", ".allow_gaps 1\n", 1, "bad operand: .allow_gaps takes none"},
        {"once with an operand", ".once 1\n", 1, "bad operand: .once takes none"},
        {"once after a statement", "; names\nx equ 1\n.once\n", 3, ".once must come before every other statement of its file"},
        {"once after a label", "x: .once\n", 1, ".once must come before every other statement of its file"},
        {"entry inside without an address", ".bank 0\n.body $100, $1FF\n  nop\n.entry_inside func_0101\n", 4,
         "bad operand: expected .entry_inside NAME, ADDR"},
        {"entry inside at an instruction start", ".bank 0\n.body $100, $101\n  ld a, 1\n.entry_inside func_0100, $100\n",
         4, "entry func_0100 at 00:0100 is an instruction start: declare it with .entry"},
        {"entry inside no instruction", ".allow_gaps\n.bank 0\n.body $100, $1FF\n  ret\n.entry_inside func_0180, $180\n",
         5, "entry func_0180 at 00:0180 lies inside no instruction"},
        {"entry inside off its address", ".bank 0\n.body $100, $101\n  ld a, 1\n.entry_inside func_0102, $101\n", 4,
         "entry name func_0102 does not match its address 00:0101"},
        {"entry inside reading bytes nobody placed", ".allow_gaps\n.bank 0\n.body $100, $1FF\n  ld a, 1\n"
         ".entry_inside func_0101, $101\n", 5,
         "the decoding of func_0101 from 00:0101 reads 00:0102, which holds no byte of the sources"},
        {"entry inside that never meets a start", ".bank 0\n.body $100, $113\n  ld bc, 0\n  ds 17\n"
         ".entry_inside func_0101, $101\n", 5,
         "the decoding of func_0101 from 00:0101 meets no instruction start within 16 instructions"},
        {"entry inside outside the bank", ".bank 1\n.entry_inside func_01_0100, $100\n", 2, "outside the bank's ROM"},
    };
    // Some cases need their addresses worked out. The jr at 0x0100 would need 0x0300 - 0x0102 =
    // 0x1FE, far over 127. For overlapping bytes, ld a, 1 holds 0x0100-0x0101, so the nop at
    // 0x0101 collides. For the decoding that meets no start, the main code has its only
    // instruction at 0x0100 and data from 0x0103 on, so nothing there can stop it.
    for (const Case& c : cases) {
        Program p;
        Diagnostics d;
        EXPECT_FALSE(assemble(c.source, &p, &d)) << c.what;
        // Further errors are tolerated, because many of these sources also leave part of their
        // body empty. The expected one only has to be among them.
        bool found = false;
        for (const auto& e : d.errors)
            if (e.loc.file == "case.s" && e.loc.line == c.line && e.message.find(c.message) != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << c.what << ": expected case.s:" << c.line << " \"" << c.message << "\", got:\n" << errors_of(d);
    }
    // The error of a second source names that source.
    Program p;
    Diagnostics d;
    EXPECT_FALSE(asm_assemble({SourceText{"a.s", ".bank 0\n.body $100, $100\n  nop\n"},
                               SourceText{"b.s", ".bank 0\n.body $200, $200\n\n  halt 3\n  ret\n"}},
                              nullptr, &p, &d));
    ASSERT_EQ(d.errors.size(), 1u);
    EXPECT_EQ(diag_format(d.errors[0]), "b.s:4: error: bad operand: no form 'halt *'");
}

// Every byte of a body's stretches holds code or data bytes, or is declared: a body that ends
// early or leaves a hole is reported at its .body line with the empty bytes.
TEST(Assembler, EmptyBytesOfABodyAreDeclaredOrReported)
{
    // An empty list of errors means that the source must assemble. Otherwise the number and order
    // of the errors are checked too, which the table of single errors above does not do.
    struct Case {
        const char* what;
        const char* source;
        std::vector<std::string> errors; // at case.s:2, the .body line
    } cases[] = {
        {"ends before its stretch", ".bank 0\n.body $100, $104\n  nop\n  ret\n",
         {"body_0100 leaves 00:0102-0104 of its stretch 0100-0104 empty"}},
        {"a hole and a last byte", ".bank 0\n.body $100, $105\n  jp $0104\n.org $104\n  ret\n",
         {"body_0100 leaves 00:0103 of its stretch", "body_0100 leaves 00:0105 of its stretch"}},
        {"every stretch counts", ".bank 0\n.body $100, $102\n.also $200, $202\n  jp $0200\n.org $200\n  ret\n",
         {"body_0100 leaves 00:0201-0202 of its stretch 0200-0202 empty"}},
        {"code in high RAM", ".bank 0\n.body $FF80, $FF83\n.org $FF80\n  ret\n",
         {"body_ff80 leaves 00:ff81-ff83 of its stretch ff80-ff83 empty"}},
        {"declared and filled", ".bank 0\n.body $100, $107\n  jp $0104\n.unreached $103, $103\n.org $104\n  ret\n"
                                "  db $12\n.data $106, $107\n", {}},
        {"a sandbox", ".allow_gaps\n.bank 0\n.body $100, $1FF\n  ret\n", {}},
    };
    // In the case with a hole, jp holds 0x0100-0x0102 and ret 0x0104, so 0x0103 and 0x0105 are
    // reported separately. In the filled case the jump, the unreached byte, the ret, the db byte
    // and the data stretch cover 0x0100-0x0107 between them.
    for (const Case& c : cases) {
        Program p;
        Diagnostics d;
        EXPECT_EQ(assemble(c.source, &p, &d), c.errors.empty()) << c.what << "\n" << errors_of(d);
        // Stops the test on a wrong count, because the loop below indexes the errors by the
        // expected list.
        ASSERT_EQ(d.errors.size(), c.errors.size()) << c.what << "\n" << errors_of(d);
        for (size_t i = 0; i < c.errors.size(); i++) {
            // The report belongs to the .body line even when the hole lies in a stretch added by
            // .also or after a later .org.
            EXPECT_EQ(d.errors[i].loc.line, 2) << c.what;
            EXPECT_NE(d.errors[i].message.find(c.errors[i]), std::string::npos) << c.what << "\n" << errors_of(d);
        }
    }
    // .allow_gaps holds for the rest of its own file only.
    Program p;
    Diagnostics d;
    // The first source would report 0x0101-0x01FF without its .allow_gaps. Just one error, from
    // the second source, shows that the setting covers the former and does not leak into the
    // latter.
    EXPECT_FALSE(asm_assemble({SourceText{"a.s", ".allow_gaps\n.bank 0\n.body $100, $1FF\n  nop\n"},
                               SourceText{"b.s", ".bank 0\n.body $200, $2FF\n  nop\n"}},
                              nullptr, &p, &d));
    ASSERT_EQ(d.errors.size(), 1u) << errors_of(d);
    EXPECT_EQ(diag_format(d.errors[0]),
              "b.s:2: error: body_0200 leaves 00:0201-02ff of its stretch 0200-02ff empty: end the stretch sooner or "
              "declare the bytes (.data or .unreached)");
}

// Unreached bytes read 0xFF in the image and in the cartridge; data stretches stay the
// cartridge's own (the image leaves them 0 for the tests to fill).
TEST(Assembler, UnreachedBytesReadFF)
{
    Program p;
    Diagnostics d;
    // The jump fills 0x0100-0x0102, two unreached bytes follow, the ret stands at 0x0105 and the
    // data stretch ends the body.
    ASSERT_TRUE(assemble(".bank 0\n.body $100, $105\n  jp $0105\n.unreached $103, $104\n.org $105\n  ret\n"
                         ".data $106, $107\n",
                         &p, &d))
        << errors_of(d);
    const BankImage& b0 = p.banks.at(0);
    EXPECT_EQ(b0.bytes[0x103], 0xFF);
    EXPECT_EQ(b0.bytes[0x104], 0xFF);
    EXPECT_EQ(b0.bytes[0x105], 0xC9);
    EXPECT_EQ(b0.bytes[0x106], 0x00);
    // The 0xFF is filler, so the byte has no owner although it has a value; code that asks who
    // placed a byte must look at the owner, not at the value.
    EXPECT_EQ(b0.owner[0x103], 0) << "no bytes of ours";
    // Bank 0 comes first in the cartridge file, so its addresses are also file offsets.
    EXPECT_EQ((u8)outputs_rom(p)[0x104], 0xFF);
    // Unreached and data stretches share one list in the order they are declared, told apart by
    // the flag.
    ASSERT_EQ(p.data.size(), 2u);
    EXPECT_TRUE(p.data[0].unreached);
    EXPECT_FALSE(p.data[1].unreached);
}

// An entry inside an instruction gets a decoding of its own: from its address up to the first
// instruction start it meets (of the main decoding or of another entry's decoding), or to an
// instruction that does not run on. The main decoding stays as it is.
TEST(Assembler, EntriesInsideAnInstructionDecodeUpToAStart)
{
    // The address and length expected of one instruction in an entry's own decoding.
    struct Start {
        u16 addr;
        u8 len;
    };
    struct Case {
        const char* what;
        const char* code; // assembled in bank 0 from 0x0100, before the .entry_inside lines
        std::vector<u16> entries;
        std::vector<Start> decoded; // by address, every entry's decoding
        const char* entry_body;     // the body of the first entry
    } cases[] = {
        {"one operand byte, then the next start", "  ld a, $3C\n  ret\n", {0x0101}, {{0x0101, 1}}, "body_0101"},
        {"over a start it does not meet", "  ld b, $3E\n  inc a\n  ret\n", {0x0101}, {{0x0101, 2}}, "body_0101"},
        {"a three-byte read across two starts", "  ld a, $FA\n  nop\n  ret nz\n  ret\n", {0x0101}, {{0x0101, 3}},
         "body_0101"},
        {"several instructions", "  ld bc, $0505\n  ret\n", {0x0101}, {{0x0101, 1}, {0x0102, 1}}, "body_0101"},
        {"a jump ends it", "  ld hl, $18C3\n  ret\n", {0x0101}, {{0x0101, 3}}, "body_0101"},
        {"a later entry's start ends an earlier one", "  ld bc, $0505\n  ret\n", {0x0101, 0x0102},
         {{0x0101, 1}, {0x0102, 1}}, "body_0101"},
        {"the same, declared in the other order", "  ld bc, $0505\n  ret\n", {0x0102, 0x0101},
         {{0x0101, 1}, {0x0102, 1}}, "body_0102"},
    };
    // The bytes show why each decoding ends. 06 3E 3C C9 read from 0x0101 is ld a, $3C, which
    // passes over the start at 0x0102 and meets the one at 0x0103. 3E FA 00 C0 C9 gives a
    // three-byte load that ends at 0x0104. 21 C3 18 C9 gives a jp, which does not run on, so the
    // start after it plays no part.
    for (const Case& c : cases) {
        std::string src = std::string(".allow_gaps\n.bank 0\n.body $0100, $01FF\n") + c.code;
        // The entries are declared in the order of the case, since two cases differ only in that
        // order and must decode to the same starts.
        for (u16 e : c.entries)
            src += ".entry_inside func_" + hex4(e) + ", $" + hex4(e) + "\n";
        Program p;
        Diagnostics d;
        ASSERT_TRUE(assemble(src, &p, &d)) << c.what << "\n" << errors_of(d);
        std::vector<u16> main_starts, inside;
        // Main and inside instructions are kept in one list, and the inside flag separates them.
        for (const Instr& in : p.instrs)
            (in.inside ? inside : main_starts).push_back(in.addr);
        std::vector<u16> want;
        for (const Start& s : c.decoded)
            want.push_back(s.addr);
        // Sorted because the list follows the order of decoding, while the expected starts are
        // given by address.
        std::sort(inside.begin(), inside.end());
        EXPECT_EQ(inside, want) << c.what;
        for (const Start& s : c.decoded) {
            // The code is in bank 0, where the address alone serves as the key. Inside
            // instructions are found through the same map as the main ones.
            const Instr& in = p.instrs[p.instr_at.at((u32)s.addr)];
            EXPECT_EQ(in.len, s.len) << c.what << " at " << hex4(s.addr);
            EXPECT_TRUE(p.bodies[in.body].inside) << c.what;
        }
        // Main instructions must still belong to an ordinary body, even where an entry's decoding
        // overlaps their bytes.
        for (u16 a : main_starts)
            EXPECT_FALSE(p.bodies[p.instrs[p.instr_at.at(a)].body].inside) << c.what;
        // Every entry has its stub, into the body that starts at its address or holds it.
        ASSERT_EQ(p.entries.size(), c.entries.size()) << c.what;
        for (const Entry& e : p.entries)
            EXPECT_TRUE(e.inside) << c.what;
        // Finds the entry the case names first without relying on the order of the program's list.
        // With a single entry, front and back are the same one.
        const Entry& first = p.entries.back().addr == c.entries[0] ? p.entries.back() : p.entries.front();
        EXPECT_EQ(p.bodies[first.body].name, c.entry_body) << c.what;
        // The same code is assembled without its entries and the two cartridges are compared
        // whole, since an entry inside an instruction only gives existing bytes a second reading.
        EXPECT_EQ(outputs_rom(p), [&] {
            Program plain;
            Diagnostics pd;
            assemble(std::string(".allow_gaps\n.bank 0\n.body $0100, $01FF\n") + c.code, &plain, &pd);
            return outputs_rom(plain);
        }()) << c.what << ": the entries add no byte";
    }
    // The page switch leads to the decoding; the manifest names the instruction it lies in.
    Program p;
    Diagnostics d;
    ASSERT_TRUE(assemble(".allow_gaps\n.bank 0\n.body $0100, $01FF\n  ld b, $3E\n  inc a\n  ret\n"
                         ".entry_inside func_0101, $0101\n",
                         &p, &d))
        << errors_of(d);
    CodeLayout layout = codegen_layout(p, 256);
    std::string page = outputs_bank_dispatch(p, layout, 0);
    EXPECT_NE(page.find("case 0x0101:\n        return body_0101(ctx);"), std::string::npos) << page;
    std::string manifest = outputs_manifest(p);
    // The manifest points to case.s:4, the ld b, $3E whose operand byte is the entry, and names
    // that instruction's address, 00:0100, in brackets.
    EXPECT_NE(manifest.find("00:0101 2 body_0101 given func_0101 ; case.s:4 ld a, $3c (inside 00:0100)"), std::string::npos)
        << manifest;
    std::string image = outputs_image_source(p, layout);
    EXPECT_NE(image.find("const TambroCodeStart tambro_inside_starts[] = {\n    {0x00, 0x0101, 2},\n};"), std::string::npos)
        << image;
    // The three starts are 0x0100, 0x0102 and 0x0103. The entry at 0x0101 is listed in the inside
    // table alone and must not raise this count.
    EXPECT_NE(image.find("const u32 tambro_code_start_count = 3;"), std::string::npos) << image;
}

// The page switches: by page into each bank's own switch (bank-0 pages ignore the bank), each
// bank's switch by address; the manifest lists every instruction start.
TEST(Assembler, PageSwitchesAndManifest)
{
    // Banks 5 and 6 hold code at the same address, so only the bank can tell them apart. Bank 0 is
    // opened a second time for a routine in high RAM.
    const char* src = ".allow_gaps\n.bank 0\n.body $0150, $01FF\n.entry func_0150\n  nop\n  .assert $0151\n  ret\n"
                      ".bank 5\n.body $4000, $40FF\n  ld a, 5\n  ret\n"
                      ".bank 6\n.body $4000, $40FF\n  ld a, 6\n  ret\n"
                      ".bank 0\n.body $FFA0, $FFA1\n.org $FFA0\n  ret\n";
    Program p;
    Diagnostics d;
    ASSERT_TRUE(assemble(src, &p, &d)) << errors_of(d);
    CodeLayout layout = codegen_layout(p, 256);
    // Cuts one function out of the generated text, from its header to the next function, so that a
    // search cannot match a case of another page. It returns an empty string when the function is
    // absent, and runs to the end of the text for the last one.
    auto section = [&](const std::string& text, const std::string& name) {
        size_t a = text.find("void " + name + "(GBContext* ctx, u16 address, u16 bank)\n{");
        size_t b = text.find("\nvoid ", a + 1);
        return a == std::string::npos ? std::string() : text.substr(a, b - a);
    };
    std::string dispatch = outputs_dispatch(outputs_used_banks(p));
    std::string bank0 = outputs_bank_dispatch(p, layout, 0);
    std::string bank5 = outputs_bank_dispatch(p, layout, 5);
    EXPECT_NE(section(dispatch, "TAMBRO_dispatch_01").find("return tambro_page_00_01(ctx, address, bank);"), std::string::npos);
    std::string p01 = section(bank0, "tambro_page_00_01");
    // The starts of one body share a return, so the two case labels stand directly above each
    // other.
    EXPECT_NE(p01.find("case 0x0150:\n    case 0x0151:\n        return body_0150(ctx);"), std::string::npos) << p01;
    std::string p40 = section(dispatch, "TAMBRO_dispatch_40");
    EXPECT_NE(p40.find("case 0x05: return tambro_page_05_40(ctx, address, bank);"), std::string::npos) << p40;
    EXPECT_NE(p40.find("case 0x06: return tambro_page_06_40(ctx, address, bank);"), std::string::npos) << p40;
    // Bank 0 does hold code in this program, so this checks that it is left out of the switch for
    // the banked window on purpose and not for want of code.
    EXPECT_EQ(p40.find("case 0x00:"), std::string::npos) << "bank 0 is never mapped at 0x4000" << p40;
    // ld a, 5 is two bytes long, so the starts are 0x4000 and 0x4002, and 0x4001 gets no case.
    EXPECT_NE(section(bank5, "tambro_page_05_40").find("case 0x4000:\n    case 0x4002:\n        return body_05_4000(ctx);"),
              std::string::npos)
        << bank5;
    std::string pff = section(dispatch, "TAMBRO_dispatch_ff");
    // Code in high RAM is listed under the bank whose source declares it, here bank 0, so this
    // page selects by bank although it is not ROM.
    EXPECT_NE(pff.find("case 0x00: return tambro_page_00_ff(ctx, address, bank);"), std::string::npos) << pff;
    std::string bank0_ff = section(bank0, "tambro_page_00_ff");
    EXPECT_NE(bank0_ff.find("case 0xffa0:\n        return body_ffa0(ctx);"), std::string::npos) << bank0_ff;
    std::string p02 = section(bank0, "tambro_page_00_02");
    EXPECT_EQ(p02.find("switch"), std::string::npos) << "a page without code only falls back";
    EXPECT_NE(p02.find("gbt_dispatch_fallback(ctx, address, bank);"), std::string::npos);
    std::string manifest = outputs_manifest(p);
    EXPECT_NE(manifest.find("00:0150 1 body_0150 given func_0150"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("00:0151 1 body_0150 given"), std::string::npos) << manifest;
    // The word after the body's name tells whether an .entry gave the body its name or it was
    // derived from the address: bank 5 declares no entry, while 0x0150 does.
    EXPECT_NE(manifest.find("05:4000 2 body_05_4000 derived"), std::string::npos) << manifest;
    std::string rom = outputs_rom(p);
    // Seven banks round up to eight. Banks lie one after another at 0x4000 bytes each, so bank 5's
    // first byte, the 0x3E of its load, is at 5 * 0x4000.
    EXPECT_EQ(rom.size(), 8u * 0x4000) << "banks 0-6, rounded up to a power of two";
    EXPECT_EQ((u8)rom[5 * 0x4000], 0x3E);
    // Offset 0x4000 is the start of bank 1, which no line of the source mentions.
    EXPECT_EQ((u8)rom[0x4000], 0xFF) << "bytes nobody placed";
}

// The program: errors with file and line and status 1; outputs in the folder on success.
TEST(Translator, ExitStatusAndOutputs)
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/tambro_translator_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    // Returns the full path, which serves both as the program's argument and as the file name
    // expected in its error lines.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(d + "/" + name) << text;
        return d + "/" + name;
    };
    auto run = [&](const std::string& args, std::string* out) {
        // Errors go to stderr, which popen does not capture, so the shell joins it to the output.
        std::string cmd = std::string(TAMBRO_TRANSLATOR_PATH) + " " + args + " 2>&1";
        FILE* f = popen(cmd.c_str(), "r");
        char buf[512];
        out->clear();
        // The output is read to its end before pclose waits for the program, so a long message
        // cannot block it on a full pipe.
        while (f && fgets(buf, sizeof buf, f))
            *out += buf;
        int status = f ? pclose(f) : -1;
        // A program that a signal ended has no exit status and gives -1, which matches none of the
        // expected values.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    std::string bad = write("bad.s", ".bank 0\n.body $100, $1FF\n  nop\n  frob\n");
    EXPECT_EQ(run("--out " + d + " " + bad, &out), 1);
    EXPECT_NE(out.find(bad + ":4: error: unknown mnemonic 'frob'"), std::string::npos) << out;
    std::string good = write("good.s", ".allow_gaps\n.bank 0\n.body $100, $1FF\n.entry func_0100\n  nop\n  ret\n");
    // The --units 2 option is why two code files are expected for bank 0 below, code_00_00.cpp and
    // code_00_01.cpp.
    EXPECT_EQ(run("--out " + d + " --units 2 --rom " + d + "/out.gb " + good, &out), 0) << out;
    for (const char* f : {"code_00_00.cpp", "code_00_01.cpp", "dispatch_00.cpp", "names.h", "dispatch.cpp", "image.cpp",
                          "manifest.txt", "bank00.bin", "out.gb"}) {
        std::string path = d + "/" + f;
        EXPECT_EQ(access(path.c_str(), R_OK), 0) << f;
        // rmdir at the end removes only an empty folder, so each output is deleted once it has
        // been checked. An output added to the translator must join this list, or the folder stays
        // behind.
        unlink(path.c_str());
    }
    // A wrong command line gives status 2, which keeps it apart from the 1 that errors in a source
    // give.
    EXPECT_EQ(run("--units 2 " + good, &out), 2) << "no output folder";
    unlink(bad.c_str());
    unlink(good.c_str());
    rmdir(dir);
}

} // namespace
