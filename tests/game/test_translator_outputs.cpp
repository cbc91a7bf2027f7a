// The translator's outputs at scale: code units by source or by bank and address window, the
// split of long bodies into parts, the re-test of the tick's common path after the instructions
// that the table names, the coverage marks, the way back from the generated code to the source,
// source paths in the manifest, and second runs over changed sources that rewrite only the
// changed files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "game/translator/asm_model.h"
#include "game/translator/codegen.h"
#include "game/translator/outputs.h"
#include "game/translator/sm83_table.h"

namespace {

// The cases give their bodies roomy stretches, so they opt out of the check for empty bytes.
Program assemble_ok(const std::string& text, const char* name = "case.s")
{
    Program p;
    Diagnostics d;
    bool ok = asm_assemble({SourceText{name, ".allow_gaps\n" + text}}, nullptr, &p, &d);
    std::string errors;
    for (const auto& e : d.errors)
        errors += diag_format(e) + "\n";
    EXPECT_TRUE(ok) << errors;
    return p;
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// The text of one generated function, from its signature to the next one.
std::string function_text(const std::string& unit, const std::string& name)
{
    size_t a = unit.find("void " + name + "_with(GBContext* ctx, GbtBatchState entry_)\n{");
    if (a == std::string::npos)
        return "";
    size_t b = unit.find("\n}\n", a);
    return unit.substr(a, b - a + 3);
}

TEST(TranslatorOutputs, RoutinesGoToTheUnitOfTheirBankAndAddressWindow)
{
    Program p = assemble_ok(".bank 1\n.body $4000, $40FF\n  ret\n"
                            ".bank 1\n.body $7F00, $7FFF\n.entry func_01_7f00\n  ret\n"
                            ".bank 2\n.body $4400, $44FF\n  ret\n");
    CodeLayout layout = codegen_layout(p, 256);
    struct Case {
        u16 bank;
        int unit;
        const char* holds; // "" for an empty unit
    } cases[] = {
        {1, 0, "void body_01_4000(GBContext* ctx)"},
        {1, 15, "void body_01_7f00(GBContext* ctx)"},
        {1, 1, ""},
        {2, 1, "void body_02_4400(GBContext* ctx)"},
        {2, 0, ""},
    };
    for (const Case& c : cases) {
        std::string unit = outputs_code_unit(p, layout, c.bank, c.unit, 16);
        if (*c.holds) {
            EXPECT_NE(unit.find(c.holds), std::string::npos) << c.bank << "/" << c.unit << "\n" << unit;
            EXPECT_EQ(count(unit, "(GBContext* ctx, GbtBatchState entry_)\n{"), 1u) << unit;
        } else {
            EXPECT_EQ(unit.find("GBContext"), std::string::npos) << c.bank << "/" << c.unit << "\n" << unit;
        }
    }
    // The stub goes with its routine; the unit includes no shared declarations header.
    std::string last = outputs_code_unit(p, layout, 1, 15, 16);
    EXPECT_NE(last.find("void func_01_7f00(GBContext* ctx) { body_01_7f00(ctx); }"), std::string::npos) << last;
    EXPECT_EQ(last.find("names.h"), std::string::npos);
}

TEST(TranslatorOutputs, OneBanksUnitsDependOnlyOnThatBanksCode)
{
    const std::string bank1 = ".bank 1\n.body $4000, $40FF\n  rst $08\n  ld a, 1\n  ret\n";
    const std::string bank0 = ".bank 0\n.body $0008, $000F\n.entry rst_08\n  ret\n";
    Program before = assemble_ok(bank0 + bank1 + ".bank 2\n.body $4000, $40FF\n  ret\n");
    Program after = assemble_ok(bank0 + bank1 + ".bank 2\n.body $4000, $40FF\n  nop\n  nop\n  ret\n");
    CodeLayout lb = codegen_layout(before, 256), la = codegen_layout(after, 256);
    for (int u = 0; u < 16; u++)
        EXPECT_EQ(outputs_code_unit(before, lb, 1, u, 16), outputs_code_unit(after, la, 1, u, 16)) << u;
    EXPECT_EQ(outputs_bank_dispatch(before, lb, 1), outputs_bank_dispatch(after, la, 1));
    EXPECT_NE(outputs_bank_dispatch(before, lb, 2), outputs_bank_dispatch(after, la, 2));
    // The restart vector's routine is declared by the unit that enters it.
    std::string unit = outputs_code_unit(before, lb, 1, 0, 16);
    EXPECT_NE(unit.find("void body_0008(GBContext* ctx);"), std::string::npos) << unit;
    EXPECT_NE(unit.find("return body_0008(ctx);"), std::string::npos) << unit;
}

// A body of 12 instructions in parts of at most 5: every instruction start resumes through the
// body's own function, jumps between parts return to the dispatcher, jumps inside a part stay,
// the dispatch and the stubs go straight to the part that holds the address.
TEST(TranslatorOutputs, LongBodiesSplitIntoPartsThatResumeEverywhere)
{
    Program p = assemble_ok(".bank 0\n.body $0100, $01FF\nt:\n"
                            "  ld a, 1\n"   // 0100  part 0
                            ".l1:\n"
                            "  dec a\n"     // 0102
                            "  jr nz, .l1\n" // 0103: within the part
                            "  ret\n"       // 0105: a part may end after it
                            "  nop\n"       // 0106  part 1
                            "  nop\n"       // 0107
                            ".entry func_0108\n"
                            "  nop\n"       // 0108
                            "  nop\n"       // 0109
                            "  nop\n"       // 010a
                            "  nop\n"       // 010b  part 2
                            "  jp $0102\n"  // 010c: into part 0
                            "  ret\n");     // 010f
    CodeLayout layout = codegen_layout(p, 5);
    ASSERT_EQ(layout.parts.size(), 3u);
    EXPECT_EQ(layout.parts[0].name, "body_0100");
    EXPECT_EQ(layout.parts[1].name, "part_0106");
    EXPECT_EQ(layout.parts[2].name, "part_010b");
    EXPECT_EQ(layout.parts[0].last - layout.parts[0].first, 4u) << "cut after the RET";
    std::string unit = outputs_code_unit(p, layout, 0, 0, 1);
    std::string first = function_text(unit, "body_0100");
    for (const char* forward : {"case 0x0106:\n    case 0x0107:\n    case 0x0108:\n    case 0x0109:\n    case 0x010a:\n"
                                "        return part_0106(ctx);",
                                "case 0x010b:\n    case 0x010c:\n    case 0x010f:\n        return part_010b(ctx);"})
        EXPECT_NE(first.find(forward), std::string::npos) << forward << "\n" << first;
    EXPECT_NE(first.find("goto L_0102;"), std::string::npos) << "the loop stays in its part";
    std::string second = function_text(unit, "part_0106");
    EXPECT_NE(second.find("L_010a"), std::string::npos);
    EXPECT_NE(second.find("GBT_LEAVE();\n}"), std::string::npos) << "running on into the next part leaves\n" << second;
    std::string third = function_text(unit, "part_010b");
    size_t jp = third.find("ctx->pc = 0x0102;");
    ASSERT_NE(jp, std::string::npos) << third;
    EXPECT_EQ(third.find("goto L_0102"), std::string::npos);
    EXPECT_NE(third.find("return;", jp), std::string::npos) << third;
    EXPECT_NE(unit.find("void func_0108(GBContext* ctx) { part_0106(ctx); }"), std::string::npos) << unit;
    EXPECT_NE(unit.find("void part_010b(GBContext* ctx);"), std::string::npos) << "declared before the forwarding";
    std::string pages = outputs_bank_dispatch(p, layout, 0);
    EXPECT_NE(pages.find("case 0x010a:\n        return part_0106(ctx);"), std::string::npos) << pages;
}

// Exactly the instructions that write memory, switch the interrupt enable or the speed test the
// tick's common path again, right after that step.
TEST(TranslatorOutputs, CommonPathRetestFollowsTheInstructionTable)
{
    struct Case {
        const char* line;
        bool retest;
    } cases[] = {
        {"ld [hl], a", true},       {"ld a, [hl]", false},     {"ld [hl], $12", true},  {"ld [bc], a", true},
        {"ld a, [de]", false},      {"ld [hl+], a", true},     {"ld a, [hl-]", false},  {"ldh [$40], a", true},
        {"ldh a, [$44]", false},    {"ld [c], a", true},       {"ld [$c000], a", true}, {"ld [$c000], sp", true},
        {"inc [hl]", true},         {"dec [hl]", true},        {"set 1, [hl]", true},   {"rl [hl]", true},
        {"bit 1, [hl]", false},     {"push bc", true},         {"push af", true},       {"pop bc", false},
        {"call $0150", true},       {"call nz, $0150", true},  {"rst $38", true},       {"ei", true},
        {"di", true},               {"stop", true},            {"halt", false},         {"inc a", false},
        {"ret", false},             {"jp $0150", false},       {"add a, [hl]", false},  {"ld sp, hl", false},
    };
    for (const Case& c : cases) {
        Program p = assemble_ok(std::string(".bank 0\n.body $0100, $01FF\n  ") + c.line + "\n  ret\n");
        ASSERT_FALSE(p.instrs.empty()) << c.line;
        EXPECT_EQ(sm83_changes_tick_mode(p.instrs[0].bytes), c.retest) << c.line;
        CodeLayout layout = codegen_layout(p, 256);
        std::string text = codegen_part(p, layout, 0);
        EXPECT_EQ(text.find("GBT_RETEST();") != std::string::npos, c.retest) << c.line << "\n" << text;
    }
}

TEST(TranslatorOutputs, CoverageMarksNumberEachBanksStartsInAddressOrder)
{
    Program p = assemble_ok(".bank 1\n.body $4100, $41FF\n  nop\n  ret\n"
                            ".bank 1\n.body $4000, $40FF\n  nop\n  ret\n"
                            ".bank 2\n.body $4000, $40FF\n  ret\n");
    CodeLayout layout = codegen_layout(p, 256);
    std::string unit = outputs_code_unit(p, layout, 1, 0, 1);
    for (const char* mark : {"L_4000: GBT_COVER(0);", "L_4001: GBT_COVER(1);", "L_4100: GBT_COVER(2);", "L_4101: GBT_COVER(3);"})
        EXPECT_NE(unit.find(mark), std::string::npos) << mark << "\n" << unit;
    EXPECT_NE(unit.find("#define GBT_COVERAGE_HITS tambro_coverage_01"), std::string::npos);
    EXPECT_NE(outputs_code_unit(p, layout, 2, 0, 1).find("L_4000: GBT_COVER(0);"), std::string::npos);
    EXPECT_NE(outputs_bank_dispatch(p, layout, 1).find("u8 tambro_coverage_01[4];"), std::string::npos);
    std::string image = outputs_image_source(p, layout);
    EXPECT_NE(image.find("static const u16 COVER_STARTS_01[] = {\n    0x4000, 0x4001, 0x4100, 0x4101,\n};"), std::string::npos)
        << image;
    EXPECT_NE(image.find("{0x02, 1, COVER_STARTS_02, COVER_HITS_02},"), std::string::npos) << image;
}

// Each block of generated code leads back to the source: the file (relative to the source tree)
// and line and the instruction as written, names included; each function says where its body is
// declared and which entries lead into it; a decoding inside another instruction names it.
TEST(TranslatorOutputs, BlocksNameTheirSourceLineAndInstruction)
{
    Program p = assemble_ok(".bank 0\nvalue equ $C123\n.body $0100, $01FF\n.entry func_0100\n"
                            "  ld a, [value]    ; a comment stays out\n"
                            ".loop:\n"
                            "  dec a\n"
                            "  jr nz, .loop\n"
                            "  ld b, $3E\n"
                            "  inc a\n"
                            "  ret\n"
                            ".entry_inside func_0107, $0107\n",
                            "/src/tree/game/bank00/a.s");
    CodeLayout layout = codegen_layout(p, 256);
    std::string body = codegen_part(p, layout, 0, "/src/tree");
    // (assemble_ok puts a line in front)
    for (const char* line : {"// The body declared at game/bank00/a.s:4; entries func_0100\n"
                             "void body_0100_with(GBContext* ctx, GbtBatchState entry_)",
                             "L_0100: GBT_COVER(0); // game/bank00/a.s:6: ld a, [value]\n",
                             "L_0103: GBT_COVER(1); // game/bank00/a.s:8: dec a\n",
                             "L_0104: GBT_COVER(2); // game/bank00/a.s:9: jr nz, .loop\n",
                             "L_0108: GBT_COVER(5); // game/bank00/a.s:11: inc a\n"})
        EXPECT_NE(body.find(line), std::string::npos) << line << "\n" << body;
    EXPECT_EQ(body.find("a comment"), std::string::npos) << body;
    EXPECT_EQ(body.find("/src/tree"), std::string::npos) << body;
    std::string inside = codegen_part(p, layout, 1, "/src/tree");
    for (const char* line : {"// A decoding from 00:0107 inside the instruction at 00:0106, declared at game/bank00/a.s:13; "
                             "entries func_0107\nvoid body_0107_with(GBContext* ctx, GbtBatchState entry_)",
                             "L_0107: GBT_COVER(4); // game/bank00/a.s:10: ld a, $3c (inside ld b, $3E)\n"})
        EXPECT_NE(inside.find(line), std::string::npos) << line << "\n" << inside;
    // A later part of a long body says from where it goes on.
    Program long_body = assemble_ok(".bank 0\n.body $0100, $01FF\n  nop\n  nop\n  nop\n  nop\n  nop\n  ret\n", "b.s");
    CodeLayout parts = codegen_layout(long_body, 4);
    ASSERT_EQ(parts.parts.size(), 2u);
    EXPECT_NE(codegen_part(long_body, parts, 1).find("// The body declared at b.s:3, from 00:0104\nvoid part_0104"),
              std::string::npos);
}

// With units by source: one unit for each source that holds code, named after its folder and its
// name, holding the routines of every bank the source declares; the sources of data only have
// none, and the outputs refuse a build list that does not match the sources.
TEST(TranslatorOutputs, OneUnitForEachSourceThatHoldsCode)
{
    Program p;
    Diagnostics d;
    ASSERT_TRUE(asm_assemble({SourceText{"game/bank01/two_banks.s", ".allow_gaps\n.bank 1\n.body $4000, $40FF\n  ret\n"
                                                                   ".bank 2\n.body $4000, $40FF\n.entry func_02_4000\n  ret\n"},
                              SourceText{"game/bank01/tables.s", ".bank 1\n.data $5000, $50FF\n"},
                              SourceText{"game/bank02/more.s", ".allow_gaps\n.bank 2\n.body $5000, $50FF\n  ret\n"}},
                             nullptr, &p, &d));
    CodeLayout layout = codegen_layout(p, 256);
    EXPECT_EQ(outputs_source_unit_name("game/bank01/two_banks.s"), "code_bank01_two_banks.cpp");
    EXPECT_EQ(outputs_source_unit_name("/abs/tests/game/opcodes.s"), "code_game_opcodes.cpp");
    std::string unit = outputs_source_unit(p, layout, 0);
    EXPECT_NE(unit.find("from game/bank01/two_banks.s"), std::string::npos) << unit;
    for (const char* part : {"void body_01_4000_with(GBContext* ctx, GbtBatchState entry_)\n{",
                             "void body_02_4000_with(GBContext* ctx, GbtBatchState entry_)\n{",
                             "}\nvoid body_02_4000(GBContext* ctx) { body_02_4000_with(ctx, gbt_enter(ctx)); }\n",
                             "void func_02_4000(GBContext* ctx) { body_02_4000(ctx); }",
                             "#define GBT_COVERAGE_HITS tambro_coverage_01\n",
                             "#undef GBT_COVERAGE_HITS\n#define GBT_COVERAGE_HITS tambro_coverage_02\n"})
        EXPECT_NE(unit.find(part), std::string::npos) << part << "\n" << unit;
    EXPECT_EQ(unit.find("body_02_5000"), std::string::npos) << "another source's routine";
    EXPECT_EQ(outputs_source_unit(p, layout, 1), "") << "data only";
    EXPECT_NE(outputs_source_unit(p, layout, 2).find("void body_02_5000_with(GBContext* ctx, GbtBatchState entry_)\n{"),
              std::string::npos);

    OutputOptions opt;
    opt.source_units = true;
    opt.data_sources = {"game/bank01/tables.s"};
    Diagnostics ok;
    EXPECT_TRUE(outputs_check_sources(p, opt, &ok)) << (ok.errors.empty() ? "" : diag_format(ok.errors[0]));
    struct Case {
        const char* what;
        std::vector<std::string> data;
        std::string error;
    } cases[] = {
        {"a source of data only given as code", {},
         "game/bank01/tables.s:1: error: no code in this source, so its unit would be empty"},
        {"a source of code given as data only", {"game/bank01/tables.s", "game/bank02/more.s"},
         "game/bank02/more.s:4: error: code in a source that the build holds for data only"},
    };
    for (const Case& c : cases) {
        opt.data_sources = c.data;
        Diagnostics diags;
        EXPECT_FALSE(outputs_check_sources(p, opt, &diags)) << c.what;
        ASSERT_EQ(diags.errors.size(), 1u) << c.what;
        EXPECT_EQ(diag_format(diags.errors[0]).compare(0, c.error.size(), c.error), 0) << c.what << "\n"
                                                                                       << diag_format(diags.errors[0]);
    }
    Program twins;
    Diagnostics td;
    ASSERT_TRUE(asm_assemble({SourceText{"game/bank01/x.s", ".allow_gaps\n.bank 1\n.body $4000, $40FF\n  ret\n"},
                              SourceText{"game/bank01/x.more.s", ".allow_gaps\n.bank 1\n.body $4100, $41FF\n  ret\n"}},
                             nullptr, &twins, &td));
    opt.data_sources.clear();
    Diagnostics clash;
    EXPECT_FALSE(outputs_check_sources(twins, opt, &clash));
    ASSERT_EQ(clash.errors.size(), 1u);
    EXPECT_NE(clash.errors[0].message.find("its unit code_bank01_x.cpp is also the unit of game/bank01/x.s"),
              std::string::npos)
        << clash.errors[0].message;
}

TEST(TranslatorOutputs, ManifestNamesSourcesRelativeToTheSourceTree)
{
    Program p = assemble_ok(".bank 0\n.body $0100, $01FF\n  ret\n.data $0110, $011F\n", "/src/tree/game/bank00/a.s");
    std::string m = outputs_manifest(p, "/src/tree");
    EXPECT_NE(m.find("00:0100 1 body_0100 derived ; game/bank00/a.s:4 ret"), std::string::npos) << m;
    EXPECT_NE(m.find("00:0110-011f data ; game/bank00/a.s:5"), std::string::npos) << m;
    EXPECT_EQ(m.find("/src/tree"), std::string::npos) << m;
}

TEST(TranslatorOutputs, CodeInABankWithoutFilesFailsTheWrite)
{
    Program p = assemble_ok(".bank 3\n.body $4000, $40FF\n  ret\n");
    OutputOptions opt;
    opt.dir = "/nonexistent-folder";
    opt.banks = {0, 1};
    std::string error;
    EXPECT_FALSE(outputs_write(p, opt, &error));
    EXPECT_NE(error.find("bank 03"), std::string::npos) << error;
}

// The program over sources of two banks, then again after one bank's source changed: the other
// bank's units and page switches keep their content and their modification time, so the build
// does not compile them again.
TEST(TranslatorOutputs, SecondRunRewritesOnlyTheChangedBanksFiles)
{
    char dir[] = "/tmp/tambro_outputs_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(d + "/" + name) << text;
        return d + "/" + name;
    };
    std::string one = write("one.s", ".allow_gaps\n.bank 1\n.body $4000, $40FF\n.entry func_01_4000\n  ld a, 1\n  ret\n");
    std::string two = write("two.s", ".allow_gaps\n.bank 2\n.body $4000, $40FF\n  ld a, 2\n  ret\n");
    std::string cmd = std::string(TAMBRO_TRANSLATOR_PATH) + " --out " + d + " --banks 01,02 --units 2 --source-root " + d + " " +
                      one + " " + two + " 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0);
    auto mtime = [&](const std::string& name) {
        struct stat st {};
        EXPECT_EQ(stat((d + "/" + name).c_str(), &st), 0) << name;
        return std::make_pair((long long)st.st_mtim.tv_sec, (long long)st.st_mtim.tv_nsec);
    };
    auto content = [&](const std::string& name) {
        std::ifstream in(d + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::vector<std::string> bank1 = {"code_01_00.cpp", "code_01_01.cpp", "dispatch_01.cpp", "dispatch.cpp"};
    std::map<std::string, std::pair<long long, long long>> times;
    std::map<std::string, std::string> texts;
    for (const auto& f : bank1) {
        times[f] = mtime(f);
        texts[f] = content(f);
    }
    std::string old_two = content("code_02_00.cpp");
    usleep(20000); // past the file system's time stamp granularity
    write("two.s", ".allow_gaps\n.bank 2\n.body $4000, $40FF\n  ld a, 3\n  ret\n");
    ASSERT_EQ(system(cmd.c_str()), 0);
    for (const auto& f : bank1) {
        EXPECT_EQ(mtime(f), times[f]) << f << " was rewritten";
        EXPECT_EQ(content(f), texts[f]) << f;
    }
    EXPECT_NE(content("code_02_00.cpp"), old_two);
    EXPECT_EQ(content("manifest.txt").find(d), std::string::npos) << "no absolute paths";
    std::string ls = "rm -rf " + d;
    ASSERT_EQ(system(ls.c_str()), 0);
}

// The program with units by source, twice: the unit of the source that did not change keeps its
// content and time, a unit that no source makes any more is removed, and a build list that takes
// a source of data only for code fails with the source named.
TEST(TranslatorOutputs, SourceUnitsFollowTheSources)
{
    char dir[] = "/tmp/tambro_units_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(d + "/" + name) << text;
        return d + "/" + name;
    };
    auto exists = [&](const std::string& name) { return access((d + "/" + name).c_str(), R_OK) == 0; };
    std::string one = write("one.s", ".allow_gaps\n.bank 1\n.body $4000, $40FF\n.entry func_01_4000\n  ld a, 1\n  ret\n");
    std::string two = write("two.s", ".allow_gaps\n.bank 2\n.body $4000, $40FF\n  ld a, 2\n  ret\n");
    std::string data = write("data.s", ".bank 2\n.data $5000, $50FF\n");
    auto run = [&](const std::string& sources) {
        std::string cmd = std::string(TAMBRO_TRANSLATOR_PATH) + " --out " + d + " --banks 01,02 --source-units --source-root " +
                          d + " " + sources + " > " + d + "/log.txt 2>&1";
        int status = system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    auto content = [&](const std::string& name) {
        std::ifstream in(d + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::string sources = one + " " + two + " --data-source " + data;
    ASSERT_EQ(run(sources), 0) << content("log.txt");
    const std::string unit_one = outputs_source_unit_name(one), unit_two = outputs_source_unit_name(two);
    EXPECT_TRUE(exists(unit_one) && exists(unit_two)) << unit_one << " " << unit_two;
    EXPECT_FALSE(exists(outputs_source_unit_name(data)));
    EXPECT_NE(content(unit_one).find("void func_01_4000(GBContext* ctx)"), std::string::npos);
    struct stat before {};
    ASSERT_EQ(stat((d + "/" + unit_one).c_str(), &before), 0);
    write("code_gone_source.cpp", "// from a source that is no more\n");
    usleep(20000); // past the file system's time stamp granularity
    write("two.s", ".allow_gaps\n.bank 2\n.body $4000, $40FF\n  ld a, 3\n  ret\n");
    ASSERT_EQ(run(sources), 0) << content("log.txt");
    struct stat after {};
    ASSERT_EQ(stat((d + "/" + unit_one).c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << unit_one << " was rewritten";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_NE(content(unit_two).find("ctx->a = 0x03;"), std::string::npos);
    EXPECT_FALSE(exists("code_gone_source.cpp"));
    EXPECT_EQ(run(one + " " + two + " " + data), 1);
    EXPECT_NE(content("log.txt").find(data + ":1: error: no code in this source"), std::string::npos) << content("log.txt");
    std::string rm = "rm -rf " + d;
    ASSERT_EQ(system(rm.c_str()), 0);
}

} // namespace
