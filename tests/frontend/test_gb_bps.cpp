// Applying BPS patches: every action kind, every refusal, and arithmetic on hostile numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "bps_encoder.h"
#include "frontend/gb_bps.h"

namespace {

// The step 7 is odd, so no value repeats within 256 bytes, and a copy taken from a wrong offset
// shows as different data.
Bytes make_source(size_t size, uint8_t seed = 1)
{
    Bytes source(size);
    for (size_t i = 0; i < size; i++)
        source[i] = (uint8_t)(seed + i * 7);
    return source;
}

// An empty output alone is ambiguous: a failure and a patch for an empty target both give one.
// output_null tells them apart.
struct ApplyResult {
    int status;
    Bytes output;
    bool output_null;
    std::string error;
};

// Runs one patch, copies the result into a vector and frees the returned buffer. A null buffer
// must come with size 0, which the starting value 99 makes visible.
ApplyResult apply_patch(const Bytes& patch, const Bytes& source)
{
    uint8_t* out = (uint8_t*)0x1; // must be replaced on every path
    size_t out_size = 99;
    char error[160] = "untouched";
    ApplyResult r;
    r.status = gb_bps_apply(patch.data(), patch.size(), source.data(), source.size(), &out, &out_size,
                            error, sizeof error);
    r.output_null = out == nullptr;
    if (out) {
        r.output.assign(out, out + out_size);
        free(out);
    } else {
        EXPECT_EQ(out_size, 0u);
    }
    // The text is read on failure alone; after success the buffer need not hold a message.
    r.error = r.status ? error : "";
    return r;
}

TEST(BpsCrc32, StandardCheckValue)
{
    const char* text = "123456789";
    EXPECT_EQ(bps_crc32((const uint8_t*)text, 9), 0xCBF43926u);
    // The CRC of no bytes is 0, and the null pointer must not be read.
    EXPECT_EQ(bps_crc32(nullptr, 0), 0u);
}

// Builds the expected target by hand next to the actions. SourceCopy and TargetCopy keep separate
// running offsets: each delta is added to where the last copy of the same kind ended, while
// SourceRead follows the output offset.
TEST(BpsApply, EveryActionKindBuildsTheTarget)
{
    Bytes source = make_source(64);
    Bytes actions, target;
    // SourceRead 8: source[0..8) at output offset 0.
    bps_source_read(&actions, 8);
    target.insert(target.end(), source.begin(), source.begin() + 8);
    // TargetRead of literal bytes.
    Bytes literal = {'h', 'e', 'l', 'l', 'o'};
    bps_target_read(&actions, literal);
    target.insert(target.end(), literal.begin(), literal.end());
    // SourceCopy forward to 40, 6 bytes; then back from 46 to 10, 3 bytes.
    bps_source_copy(&actions, 6, 40);
    target.insert(target.end(), source.begin() + 40, source.begin() + 46);
    bps_source_copy(&actions, 3, -36);
    target.insert(target.end(), source.begin() + 10, source.begin() + 13);
    // TargetCopy from output offset 2, 5 bytes; then from 7 forward to 20, 20 bytes, which
    // runs into the bytes it writes itself (the output offset is 27).
    bps_target_copy(&actions, 5, 2);
    target.insert(target.end(), target.begin() + 2, target.begin() + 7);
    bps_target_copy(&actions, 20, 13);
    // One byte at a time, because from i = 27 on the loop reads bytes that it appended itself.
    for (size_t i = 20; i < 40; i++)
        target.push_back(target[i]);
    // SourceRead continues at the output offset, 47.
    bps_source_read(&actions, 4);
    target.insert(target.end(), source.begin() + 47, source.begin() + 51);

    // The header carries the target size, which is known once the actions are finished; they are
    // therefore collected separately and appended here.
    Bytes patch = bps_header(source.size(), target.size(), "some metadata");
    patch.insert(patch.end(), actions.begin(), actions.end());
    bps_footer(&patch, source, target);
    ApplyResult r = apply_patch(patch, source);
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.output, target);
}

TEST(BpsApply, OverlappingTargetCopyRepeatsTheLastByte)
{
    Bytes source = make_source(16);
    Bytes target = {1, 2, 3, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
    Bytes patch = bps_header(source.size(), target.size());
    bps_target_read(&patch, {1, 2, 3, 0xAB});
    // The copy starts at 3 with four bytes written, so one byte exists and the other three are
    // read after the copy has produced them. Moving the range as one block would miss them.
    bps_target_copy(&patch, 4, 3); // target offset 0 + 3 = current output offset - 1
    bps_footer(&patch, source, target);
    ApplyResult r = apply_patch(patch, source);
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.output, target);
}

TEST(BpsApply, PatchChecksumIsNotExamined)
{
    Bytes source = make_source(32);
    Bytes target = make_source(40, 9);
    Bytes patch = bps_make_literal(source, target);
    // The patch's own CRC takes up the last four bytes, so both changes fall inside it and leave
    // the source and target CRCs intact.
    patch[patch.size() - 1] ^= 0xFF;
    patch[patch.size() - 4] ^= 0x55;
    ApplyResult r = apply_patch(patch, source);
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.output, target);
}

TEST(BpsApply, EmptyTargetGivesAnOwnedEmptyBuffer)
{
    Bytes source = make_source(8);
    ApplyResult r = apply_patch(bps_make_literal(source, {}), source);
    ASSERT_EQ(r.status, 0) << r.error;
    // A null output stands for failure, so even zero bytes need a real buffer for the caller to
    // free.
    EXPECT_FALSE(r.output_null);
    EXPECT_TRUE(r.output.empty());
}

TEST(BpsApply, MissingOutputPointersFailWithoutText)
{
    Bytes source = make_source(8);
    Bytes patch = bps_make_literal(source, make_source(8, 3));
    uint8_t* out = nullptr;
    size_t size = 0;
    char error[32] = "untouched";
    EXPECT_EQ(gb_bps_apply(patch.data(), patch.size(), source.data(), source.size(), nullptr, &size, error,
                           sizeof error),
              1);
    EXPECT_EQ(gb_bps_apply(patch.data(), patch.size(), source.data(), source.size(), &out, nullptr, error,
                           sizeof error),
              1);
    // With either output pointer missing, the call returns 1 before it writes to the error buffer.
    EXPECT_STREQ(error, "untouched");
}

TEST(BpsApply, ErrorTextIsCutToTheBuffer)
{
    Bytes junk(20, 'x');
    uint8_t* out = nullptr;
    size_t size = 0;
    char error[8];
    memset(error, '#', sizeof error);
    EXPECT_EQ(gb_bps_apply(junk.data(), junk.size(), nullptr, 0, &out, &size, error, sizeof error), 1);
    // Eight bytes hold seven characters and the terminator. The '#' filling would make a missing
    // terminator visible.
    EXPECT_STREQ(error, "not a B");
    EXPECT_EQ(gb_bps_apply(junk.data(), junk.size(), nullptr, 0, &out, &size, nullptr, 0), 1);
}

// ---- Broken patches, one per failure text ----

// A source whose CRC-32 has no byte with the high bit set, so that a number read on into the
// footer does not end there: it runs off the end of the patch.
Bytes source_with_open_crc(void)
{
    // The seed wraps from 255 to 0, so the loop relies on at least one seed giving a fitting CRC.
    // A change to make_source or to the size has to keep that true.
    for (uint8_t seed = 0;; seed++) {
        Bytes source = make_source(32, seed);
        uint32_t crc = bps_crc32(source.data(), source.size());
        // The mask picks the top bit of each of the four bytes, the bit that ends a BPS number.
        if ((crc & 0x80808080u) == 0)
            return source;
    }
}

// Footer whose target CRC and patch CRC bytes have the high bit clear as well.
void open_footer(Bytes* patch, const Bytes& source)
{
    bps_put_le32(patch, bps_crc32(source.data(), source.size()));
    // Arbitrary values, not checksums. The patches that use them fail while an action is being
    // read, before the target CRC matters.
    bps_put_le32(patch, 0x01020304);
    bps_put_le32(patch, 0x05060708);
}

// One row of the table. The builder receives the very source that the patch is applied to, so a
// row can match its size and CRC or miss them on purpose.
struct BrokenPatch {
    const char* name;
    Bytes (*build)(const Bytes& source);
    size_t source_size; // 0: the default 32-byte source
    const char* error;
};

Bytes footer_for(Bytes patch, const Bytes& source, const Bytes& target)
{
    bps_footer(&patch, source, target);
    return patch;
}

// A row has to pass the checks that come before the one it aims at, which is why the action rows
// carry the true source size and CRC. The shortest length that gets past the first check is 16:
// four magic bytes and twelve of footer. Fifteen bytes are "not a BPS patch", while sixteen with
// the right magic reach "bad header".
const BrokenPatch kBroken[] = {
    {"fifteen_bytes", [](const Bytes&) { return Bytes(15, 0x80); }, 0, "not a BPS patch"},
    {"wrong_magic", [](const Bytes& s) { Bytes p = bps_make_literal(s, {1, 2}); p[3] = '2'; return p; }, 0,
     "not a BPS patch"},
    {"header_number_runs_off",
     [](const Bytes&) { Bytes p = {'B', 'P', 'S', '1'}; p.resize(16, 0x00); return p; }, 0, "bad header"},
    {"header_number_too_large",
     [](const Bytes&) { Bytes p = {'B', 'P', 'S', '1'}; p.resize(30, 0x7F); p.push_back(0xFF); return p; }, 0,
     "bad header"},
    {"metadata_past_footer",
     [](const Bytes& s) {
         // Written by hand because bps_header derives the length from metadata that is really
         // there.
         Bytes p = {'B', 'P', 'S', '1'};
         bps_put_number(&p, s.size());
         bps_put_number(&p, 2);
         bps_put_number(&p, 3); // three bytes of metadata, none present
         return footer_for(p, s, {});
     },
     0, "truncated patch"},
    {"metadata_length_near_2_64",
     [](const Bytes& s) {
         Bytes p = {'B', 'P', 'S', '1'};
         bps_put_number(&p, s.size());
         bps_put_number(&p, 2);
         // Adding this length to a read position wraps around: position + 2^64 - 3 comes out as
         // position - 3, which would look in range.
         bps_put_number(&p, UINT64_MAX - 2);
         p.push_back(0);
         return footer_for(p, s, {});
     },
     0, "truncated patch"},
    {"source_one_byte_longer", [](const Bytes& s) { return bps_make_literal(Bytes(s.size() - 1), {1}); }, 0,
     "source ROM size mismatch (expected 31, got 32)"},
    {"source_crc", [](const Bytes& s) { Bytes other = s; other[0] ^= 1; return bps_make_literal(other, {1}); },
     0, "source ROM CRC mismatch (wrong ROM for this patch)"},
    {"target_size_too_large",
     [](const Bytes& s) { return footer_for(bps_header(s.size(), GB_BPS_MAX_TARGET_SIZE + 1), s, {}); }, 0,
     "target size too large"},
    {"action_number_runs_off",
     [](const Bytes& s) {
         Bytes p = bps_header(s.size(), 4);
         p.push_back(0x00); // continues into the footer, whose bytes all continue too
         open_footer(&p, s);
         return p;
     },
     0, "bad action"},
    {"action_number_too_large",
     [](const Bytes& s) {
         Bytes p = bps_header(s.size(), 4);
         // Ten bytes with seven value bits make 70 bits, more than a 64-bit number holds.
         p.insert(p.end(), 10, 0x7F);
         p.push_back(0xFF);
         return footer_for(p, s, {});
     },
     0, "bad action"},
    {"output_overflow",
     [](const Bytes& s) { Bytes p = bps_header(s.size(), 4); bps_target_read(&p, {1, 2, 3, 4, 5});
                          return footer_for(p, s, {}); },
     0, "output overflow"},
    {"length_near_2_62_overflows_output",
     [](const Bytes& s) { Bytes p = bps_header(s.size(), 4); bps_put_number(&p, UINT64_MAX & ~3ull);
                          // The low two bits are 0, which selects SourceRead; the rest is 2^62 -
                          // 1, so the length is 2^62 against a target of 4.
                          return footer_for(p, s, {}); },
     0, "output overflow"},
    {"source_read_past_source",
     [](const Bytes& s) { Bytes p = bps_header(s.size(), 40); bps_source_read(&p, 33);
                          // The target has room for 40 bytes, so the output check passes and the
                          // 33rd byte falls outside the 32-byte source.
                          return footer_for(p, s, {}); },
     0, "source read OOB"},
    {"source_read_after_source_end",
     [](const Bytes& s) {
         Bytes p = bps_header(s.size(), 40);
         // Literal bytes move the output offset to 32, the end of the source, so a SourceRead of a
         // single byte is already outside.
         bps_target_read(&p, Bytes(32, 7));
         bps_source_read(&p, 1);
         return footer_for(p, s, {});
     },
     0, "source read OOB"},
    {"target_read_into_footer",
     [](const Bytes& s) {
         Bytes p = bps_header(s.size(), 10);
         bps_action(&p, BPS_TARGET_READ, 10);
         // Three literal bytes and twelve of footer make fifteen, enough for the ten announced.
         // The limit must therefore be the start of the footer, not the end of the patch.
         p.insert(p.end(), {1, 2, 3});
         return footer_for(p, s, {});
     },
     0, "target read OOB"},
    {"source_copy_without_offset",
     [](const Bytes& s) { Bytes p = bps_header(s.size(), 4); bps_action(&p, BPS_SOURCE_COPY, 4);
                          return footer_for(p, s, {}); },
     0, "bad SourceCopy"},
    {"source_copy_offset_runs_off",
     [](const Bytes& s) {
         Bytes p = bps_header(s.size(), 4);
         bps_action(&p, BPS_SOURCE_COPY, 4);
         p.push_back(0x00);
         open_footer(&p, s);
         return p;
     },
     0, "bad SourceCopy"},
    {"source_copy_before_start",
     [](const Bytes& s) { Bytes p = bps_header(s.size(), 4); bps_source_copy(&p, 4, -1);
                          return footer_for(p, s, {}); },
     0, "SourceCopy OOB"},
    {"source_copy_past_end",
     [](const Bytes& s) { Bytes p = bps_header(s.size(), 4); bps_source_copy(&p, 4, 29);
                          // 29 + 4 = 33, one past the source.
                          return footer_for(p, s, {}); },
     0, "SourceCopy OOB"},
    {"source_copy_offset_near_2_63",
     [](const Bytes& s) {
         Bytes p = bps_header(s.size(), 8);
         // Leaves the running source offset at 8 + 4 = 12, so that adding the next delta goes
         // beyond the signed range.
         bps_source_copy(&p, 4, 8);
         bps_source_copy(&p, 4, INT64_MAX); // overflows a signed 64-bit offset
         return footer_for(p, s, {});
     },
     0, "SourceCopy OOB"},
    {"target_copy_without_offset",
     [](const Bytes& s) { Bytes p = bps_header(s.size(), 4); bps_action(&p, BPS_TARGET_COPY, 4);
                          return footer_for(p, s, {}); },
     0, "bad TargetCopy"},
    {"target_copy_offset_runs_off",
     [](const Bytes& s) {
         Bytes p = bps_header(s.size(), 4);
         bps_action(&p, BPS_TARGET_COPY, 4);
         p.push_back(0x00);
         open_footer(&p, s);
         return p;
     },
     0, "bad TargetCopy"},
    {"target_copy_at_output_offset",
     [](const Bytes& s) { Bytes p = bps_header(s.size(), 8); bps_target_read(&p, {1, 2});
                          // Two bytes are written, so offset 2 is the first one not yet written; a
                          // copy has to start below the output offset.
                          bps_target_copy(&p, 2, 2); return footer_for(p, s, {}); },
     0, "TargetCopy OOB"},
    {"target_copy_before_start",
     [](const Bytes& s) { Bytes p = bps_header(s.size(), 8); bps_target_read(&p, {1, 2});
                          bps_target_copy(&p, 2, -1); return footer_for(p, s, {}); },
     0, "TargetCopy OOB"},
    {"target_copy_on_empty_output",
     [](const Bytes& s) { Bytes p = bps_header(s.size(), 8); bps_target_copy(&p, 2, 0);
                          return footer_for(p, s, {}); },
     0, "TargetCopy OOB"},
    {"one_byte_short",
     [](const Bytes& s) {
         Bytes target(s.begin(), s.begin() + 10);
         Bytes p = bps_header(s.size(), 10);
         // Nine of ten bytes are produced, and the bytes match the target so far: what is missing
         // is length, not content.
         bps_source_read(&p, 9);
         return footer_for(p, s, target);
     },
     0, "incomplete patch output"},
    {"target_crc",
     [](const Bytes& s) {
         Bytes p = bps_header(s.size(), 3);
         bps_target_read(&p, {1, 2, 3});
         // The footer describes a target that differs in its last byte, so the size is right and
         // the CRC alone can tell.
         return footer_for(p, s, {1, 2, 4});
     },
     0, "target CRC mismatch after apply"},
};

class BpsBrokenPatch : public ::testing::TestWithParam<BrokenPatch> {};

TEST_P(BpsBrokenPatch, FailsWithItsTextAndNoOutput)
{
    const BrokenPatch& c = GetParam();
    // Must be the source with the open CRC, because the rows whose numbers run off count on
    // reading through the footer without finding an end.
    Bytes source = source_with_open_crc();
    ApplyResult r = apply_patch(c.build(source), source);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.output_null);
    EXPECT_EQ(r.error, c.error);
}

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BpsBrokenPatch, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenPatch>& info) { return info.param.name; });

} // namespace
