// SHA-256 against the FIPS 180-4 examples and at the padding boundaries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/gb_sha256.h"

namespace {

// Hashes fixed and generated messages and compares the digests as lower-case hex text, so that a
// failure prints readable values. Known digests test the one-shot gb_sha256 through digest_of;
// that result is then the reference for the streaming calls and for gb_sha256_hex. A streaming
// state goes through init, any number of updates and one final, and each split starts with a new
// state.
std::string to_hex(const uint8_t digest[32])
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 32; i++) {
        // The high nibble comes first, so 0xE3 is written as "e3".
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

// An empty message passes length 0 with a data pointer that may be null.
std::string digest_of(const std::vector<uint8_t>& message)
{
    uint8_t digest[32];
    gb_sha256(message.data(), message.size(), digest);
    return to_hex(digest);
}

// The text's own length is used, so no terminating NUL is hashed: "abc" gives 3 bytes.
std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Not a repeated byte, so that a mix-up of positions shows.
std::vector<uint8_t> patterned(size_t length)
{
    std::vector<uint8_t> message(length);
    // As 37 is odd, the values repeat only after 256 bytes, so the 64-byte blocks within such a
    // run all differ. The first bytes are 11, 48 and 85.
    for (size_t i = 0; i < length; i++)
        message[i] = (uint8_t)(i * 37 + 11);
    return message;
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique within its suite.
struct Vector {
    const char* name;
    std::vector<uint8_t> message;
    const char* digest;
};

// Holds no state; both suites below feed their vectors to the one test body.
class Sha256Vector : public ::testing::TestWithParam<Vector> {};

TEST_P(Sha256Vector, MatchesTheKnownDigest)
{
    EXPECT_EQ(digest_of(GetParam().message), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha256Vector,
    ::testing::Values(
        Vector{"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Vector{"abc", bytes_of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Vector{"two_blocks_448_bits", bytes_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        Vector{"896_bits",
               bytes_of("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopq"
                        "rsmnopqrstnopqrstu"),
               "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        Vector{"million_a", std::vector<uint8_t>(1000000, 'a'),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const ::testing::TestParamInfo<Vector>& info) { return info.param.name; });

// Around the padding: 55 bytes leave room for the length in the same block, 56-63 need a
// second block, 64 fills a block exactly, 65 starts the next one.
INSTANTIATE_TEST_SUITE_P(
    PaddingBoundaries, Sha256Vector,
    ::testing::Values(Vector{"len55", patterned(55), "2900465fcb533e05a158fd2b3be0e5e3b03740d83060aa3580e0d98a96bf2384"},
                      Vector{"len56", patterned(56), "31454ff48ef36af2f08fd511bdc37d9d5855ac23e992e5ff5445cb6b7674a674"},
                      Vector{"len63", patterned(63), "5f6401b96532c36de4e65beec0409b69b1d181864c8009b7a04f43e5d56350d1"},
                      Vector{"len64", patterned(64), "94eb5de4943613fd048dc93393ab06877405faa39c11f53e9386083339833e7e"},
                      Vector{"len65", patterned(65), "fc518669b6eb4b4dd91827ecacef86689c725bd5bab888fd3b26dbb196eec954"}),
    [](const ::testing::TestParamInfo<Vector>& info) { return info.param.name; });

TEST(Sha256, SplitUpdatesEqualOneUpdate)
{
    // 200 bytes make three full blocks and 8 bytes more, so the cuts fall inside blocks, on their
    // edges and in the tail.
    std::vector<uint8_t> message = patterned(200);
    const std::string whole = digest_of(message);
    // Every two-way split, with an empty update thrown in at the cut.
    for (size_t cut = 0; cut <= message.size(); cut++) {
        GBSha256 state;
        gb_sha256_init(&state);
        // At cut 0 this update is empty, and at cut 200 the last one is.
        gb_sha256_update(&state, message.data(), cut);
        // An update of length 0 must leave the buffered bytes and the running length as they were,
        // wherever in a block the cut falls.
        gb_sha256_update(&state, message.data() + cut, 0);
        gb_sha256_update(&state, message.data() + cut, message.size() - cut);
        uint8_t digest[32];
        gb_sha256_final(&state, digest);
        ASSERT_EQ(to_hex(digest), whole) << "cut at " << cut;
    }
    // Uneven chunks that straddle block edges in different places.
    for (size_t chunk : {1u, 3u, 7u, 63u, 65u, 127u}) {
        GBSha256 state;
        gb_sha256_init(&state);
        // The last chunk is cut to what remains: chunks of 63 give 63, 63, 63 and 11, and chunks
        // of 127 give 127 and 73.
        for (size_t pos = 0; pos < message.size(); pos += chunk)
            gb_sha256_update(&state, message.data() + pos, std::min(chunk, message.size() - pos));
        uint8_t digest[32];
        gb_sha256_final(&state, digest);
        EXPECT_EQ(to_hex(digest), whole) << "chunks of " << chunk;
    }
}

TEST(Sha256, HexIsSixtyFourLowerCaseDigitsAndNul)
{
    // Covers an empty message, one short of a block, one of exactly a block, and one of many
    // blocks.
    for (size_t length : {0u, 3u, 64u, 1000u}) {
        std::vector<uint8_t> message = patterned(length);
        char text[80];
        // The filler is not a hex digit, so a position left unwritten, or one written past the
        // end, can be told from output.
        memset(text, '#', sizeof text);
        gb_sha256_hex(message.data(), message.size(), text);
        EXPECT_EQ(std::string(text), digest_of(message));
        for (int i = 0; i < 64; i++)
            EXPECT_TRUE((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f')) << text;
        EXPECT_EQ(text[64], '\0');
        EXPECT_EQ(text[65], '#'); // nothing written past the 65 bytes
    }
}

} // namespace
