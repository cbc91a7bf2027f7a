// The coverage files and their report: the file format both ways, the merge of several
// processes' files with the files of another image left out, the share per bank, the routines
// never reached; and the rig's notes of the starts it hands to the translated code.
#include <gtest/gtest.h>

#include "tests/game/coverage/coverage_data.h"
#include "tests/game/rig_cases.h"
#include "tests/game/rig_coverage.h"

namespace {

const char kManifest[] =
    "# bank:address length body given|derived [entries] ; source\n"
    "00:0000 3 body_0000 given rst_00 ; a.s:1 jp $0010\n"
    "00:0003 1 body_0000 derived ; a.s:2 nop\n"
    "00:0004 1 body_0000 given func_0004 ; a.s:3 ret\n"
    "00:0005-0007 data ; a.s:4\n"
    "00:0010 1 body_0010 given func_0010 ; a.s:5 ret\n"
    "00:0011 1 body_0000 given func_0011 ; a.s:6 ret\n"
    "01:4000 2 body_01_4000 given func_01_4000 ; b.s:1 ld a, 1\n"
    "01:4002 1 body_01_4000 derived ; b.s:2 ret\n";

std::vector<CovStart> image()
{
    return {{0, 0x0000}, {0, 0x0003}, {0, 0x0004}, {0, 0x0010}, {0, 0x0011}, {1, 0x4000}, {1, 0x4002}};
}

TEST(Coverage, FileFormatRoundTrip)
{
    CovFile f;
    f.image = 0x0123456789ABCDEFull;
    f.source = "translated";
    f.hits = {cov_key(0, 0x0000), cov_key(0, 0x0011), cov_key(1, 0x4002)};
    std::string text = cov_format_file(f);
    EXPECT_EQ(text, "tambro-coverage 1\nimage 0123456789abcdef\nsource translated\n00 0000 0011\n01 4002\n");
    CovFile back;
    std::string error;
    ASSERT_TRUE(cov_parse_file(text, &back, &error)) << error;
    EXPECT_EQ(back.image, f.image);
    EXPECT_EQ(back.source, f.source);
    EXPECT_EQ(back.hits, f.hits);
    EXPECT_FALSE(cov_parse_file("something else\n", &back, &error));
    EXPECT_FALSE(cov_parse_file("tambro-coverage 1\nsource translated\n", &back, &error)) << "no image";
    EXPECT_FALSE(cov_parse_file("tambro-coverage 1\nimage 1\n00 zz\n", &back, &error));
}

// The reach notes of the fault-planting tool: a test's line both ways; lines that are not notes
// (output of a test, a line cut short, keys out of order) are refused.
TEST(Coverage, ReachNotesRoundTrip)
{
    CovReach r;
    r.test = "Suite/Param.Name/3";
    r.outcome = "pass";
    r.ms = 12;
    r.starts = {cov_key(0, 0x0038), cov_key(0x0F, 0x4A2B), cov_key(0x3E, 0x7FFF)};
    const std::string line = cov_format_reach(r);
    EXPECT_EQ(line, "Suite/Param.Name/3 pass 12 000038 0f4a2b 3e7fff\n");
    CovReach back;
    ASSERT_TRUE(cov_parse_reach(line, &back));
    EXPECT_EQ(back.test, r.test);
    EXPECT_EQ(back.outcome, r.outcome);
    EXPECT_EQ(back.ms, r.ms);
    EXPECT_EQ(back.starts, r.starts);
    EXPECT_TRUE(cov_parse_reach("Layout.Bytes skip 0", &back));
    EXPECT_TRUE(back.starts.empty());
    for (const char* bad : {"[ RUN      ] Suite.Name", "Suite.Name pass", "Suite.Name ok 3 000038",
                            "Suite.Name pass 3 0f4a2b 000038", "Suite.Name pass 3 0f4a2", "Suite.Name pass x"})
        EXPECT_FALSE(cov_parse_reach(bad, &back)) << bad;
}

TEST(Coverage, FingerprintIgnoresOrderButNotContent)
{
    std::vector<CovStart> a = image(), b = image();
    std::swap(b[0], b[5]);
    EXPECT_EQ(cov_fingerprint(a), cov_fingerprint(b));
    b.pop_back();
    EXPECT_NE(cov_fingerprint(a), cov_fingerprint(b));
}

TEST(Coverage, RoutinesFromTheManifest)
{
    std::vector<CovRoutine> r = cov_routines(kManifest);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].name, "rst_00");
    EXPECT_EQ(r[0].starts, (std::vector<u16>{0x0000, 0x0003}));
    EXPECT_EQ(r[1].name, "func_0004");
    EXPECT_EQ(r[2].name, "func_0010");
    EXPECT_EQ(r[2].body, "body_0010");
    EXPECT_EQ(r[3].name, "func_0011") << "a later stretch of body_0000 is a routine of its own entry";
    EXPECT_EQ(r[4].bank, 1);
    EXPECT_EQ(r[4].starts, (std::vector<u16>{0x4000, 0x4002}));
}

TEST(Coverage, ReportMergesTheProcessesOfThisImage)
{
    const u64 fp = cov_fingerprint(image());
    std::vector<CovFile> files(3);
    files[0].image = fp;
    files[0].source = "dispatched";
    files[0].hits = {cov_key(0, 0x0000), cov_key(0, 0x0003)};
    files[1].image = fp;
    files[1].source = "dispatched";
    files[1].hits = {cov_key(0, 0x0003), cov_key(1, 0x4002)};
    files[2].image = fp + 1; // another image: its hits count nowhere
    files[2].source = "dispatched";
    files[2].hits = {cov_key(0, 0x0010)};
    std::string report = cov_report(image(), files, cov_routines(kManifest));
    EXPECT_NE(report.find("2 test processes (1 of other images left out)"), std::string::npos) << report;
    EXPECT_NE(report.find("handed to the translated code"), std::string::npos) << report;
    EXPECT_NE(report.find("  00       5         2   40.0%\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  01       2         1   50.0%\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Routines never reached: 3\n"
                          "  00:0004 func_0004 (body_0000, 1 starts)\n"
                          "  00:0010 func_0010 (body_0010, 1 starts)\n"
                          "  00:0011 func_0011 (body_0000, 1 starts)\n"),
              std::string::npos)
        << report;
}

// Without coverage tables in the image, the rig notes each start its dispatcher hands to the
// translated code: single-stepped, every instruction of the routine.
TEST(Coverage, TheRigNotesTheStartsItDispatches)
{
    RigCart cart = rig_game_cart();
    GBContext* ctx = rig_game_machine(cart);
    RigCallOptions opt;
    opt.mode = RIG_SINGLE_STEP;
    ASSERT_TRUE(rig_call(ctx, 0x02F8, opt).returned); // the next-state routine
    gb_context_destroy(ctx);
    CovFile f;
    std::string error;
    ASSERT_TRUE(cov_parse_file(rig_coverage_text(), &f, &error)) << error;
    if (f.source == "dispatched") {
        EXPECT_TRUE(f.hits.count(cov_key(0, 0x02F8)));
        EXPECT_TRUE(f.hits.count(cov_key(0, 0x02FA)));
    }
    EXPECT_TRUE(f.hits.count(cov_key(0, 0x02F8)) || f.source == "translated");
    EXPECT_FALSE(f.hits.count(cov_key(0, 0x0154))) << "the VBlank handler never ran";
}

// Built with coverage, the image's tables hold what ran: the writer lists the starts whose byte
// is set, bank by bank; tables without hits leave it to the dispatcher's notes.
TEST(Coverage, TheWriterTakesTheImagesHitsWhenThereAreAny)
{
    const u16 starts0[] = {0x0000, 0x0003, 0x0028};
    u8 hits0[] = {1, 0, 2};
    const u16 starts1[] = {0x4000, 0x4002};
    u8 hits1[] = {0, 1};
    const TambroCoverageBank banks[] = {{0, 3, starts0, hits0}, {1, 2, starts1, hits1}};
    CovFile f;
    std::string error;
    ASSERT_TRUE(cov_parse_file(rig_coverage_text_for(banks, 2), &f, &error)) << error;
    EXPECT_EQ(f.source, "translated");
    EXPECT_EQ(f.hits, (std::set<u32>{cov_key(0, 0x0000), cov_key(0, 0x0028), cov_key(1, 0x4002)}));
    const TambroCoverageBank off[] = {{0, 3, starts0, nullptr}};
    ASSERT_TRUE(cov_parse_file(rig_coverage_text_for(off, 1), &f, &error)) << error;
    EXPECT_EQ(f.source, "dispatched");
}

} // namespace
