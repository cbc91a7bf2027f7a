// Save-state files: atomic replacement, size limits, and the rewind ring cleared by a load.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/gb_atomic_file.h"
#include "runtime/gb_rewind.h"
#include "runtime/gb_snapshot.h"
#include "snapshot_support.h"

namespace {

struct StateFile : ::testing::Test {
    GBContext* ctx = nullptr;
    TempDir dir;
    void SetUp() override { ctx = snap_machine(true); }
    void TearDown() override { gb_context_destroy(ctx); }
};

TEST_F(StateFile, SaveThenLoadRestoresTheMachine)
{
    std::string path = dir.file("TAMBRO.state1");
    ASSERT_TRUE(gb_context_save_state_file(ctx, path.c_str()));
    Bytes saved_body = body_of(ctx);
    EXPECT_NE(0, access((path + ".tmp").c_str(), F_OK));
    run_frames(ctx, 4);
    ASSERT_TRUE(gb_context_load_state_file(ctx, path.c_str()));
    EXPECT_TRUE(saved_body == body_of(ctx));
}

TEST_F(StateFile, SavingReplacesAnOlderFile)
{
    std::string path = dir.file("slot");
    ASSERT_TRUE(write_bytes(path, Bytes(100, 0xEE)));
    ASSERT_TRUE(gb_context_save_state_file(ctx, path.c_str()));
    Bytes written;
    ASSERT_TRUE(read_bytes(path, &written));
    EXPECT_TRUE(written == serialize(ctx));
}

TEST_F(StateFile, AFailedSaveKeepsTheOldFile)
{
    std::string path = dir.file("slot");
    Bytes old(300, 0xAB);
    ASSERT_TRUE(write_bytes(path, old));
    // The temporary file cannot be created: a folder holds its name.
    ASSERT_EQ(0, mkdir((path + ".tmp").c_str(), 0700));
    EXPECT_FALSE(gb_context_save_state_file(ctx, path.c_str()));
    Bytes kept;
    ASSERT_TRUE(read_bytes(path, &kept));
    EXPECT_TRUE(kept == old);
    rmdir((path + ".tmp").c_str());

    // A target that cannot be replaced (a folder): the temporary file is removed again.
    std::string folder = dir.file("folder");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    ASSERT_TRUE(write_bytes(folder + "/inside", Bytes(1, 1)));
    EXPECT_FALSE(gb_context_save_state_file(ctx, folder.c_str()));
    EXPECT_NE(0, access((folder + ".tmp").c_str(), F_OK));
}

TEST_F(StateFile, PathsAndMachinesThatCannotBeUsed)
{
    EXPECT_FALSE(gb_context_save_state_file(ctx, ""));
    EXPECT_FALSE(gb_context_save_state_file(ctx, nullptr));
    EXPECT_FALSE(gb_context_load_state_file(ctx, ""));
    EXPECT_FALSE(gb_context_load_state_file(ctx, dir.file("missing").c_str()));
    GBContext* empty = gb_context_create(nullptr);
    std::string path = dir.file("never");
    EXPECT_FALSE(gb_context_save_state_file(empty, path.c_str()));
    EXPECT_NE(0, access(path.c_str(), F_OK));
    gb_context_destroy(empty);
}

TEST_F(StateFile, SizesOutsideTheLimitsAreRefused)
{
    MachineImage before = take_image(ctx);
    Bytes blob = serialize(ctx);
    std::string small = dir.file("small");
    ASSERT_TRUE(write_bytes(small, Bytes(blob.begin(), blob.begin() + 215)));
    EXPECT_FALSE(gb_context_load_state_file(ctx, small.c_str()));
    // Exactly a header: read, then refused by the blob checks.
    std::string header_only = dir.file("header");
    ASSERT_TRUE(write_bytes(header_only, Bytes(blob.begin(), blob.begin() + 216)));
    EXPECT_FALSE(gb_context_load_state_file(ctx, header_only.c_str()));
    // 64 MiB + 1 byte (a sparse file): not read at all.
    std::string huge = dir.file("huge");
    FILE* f = fopen(huge.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(0, ftruncate(fileno(f), 67108864 + 1));
    fclose(f);
    EXPECT_FALSE(gb_context_load_state_file(ctx, huge.c_str()));
    EXPECT_TRUE(before == take_image(ctx));
}

TEST_F(StateFile, ALoadClearsTheRewindRingARefusalDoesNot)
{
    std::string path = dir.file("slot");
    ASSERT_TRUE(gb_context_save_state_file(ctx, path.c_str()));
    ASSERT_TRUE(gb_rewind_enable(ctx, 10, 1 << 24));
    ASSERT_TRUE(gb_rewind_capture(ctx));
    ASSERT_TRUE(gb_rewind_capture(ctx));
    std::string bad = dir.file("bad");
    Bytes blob = serialize(ctx);
    blob.back() ^= 0xFF;
    ASSERT_TRUE(write_bytes(bad, blob));
    EXPECT_FALSE(gb_context_load_state_file(ctx, bad.c_str()));
    EXPECT_EQ(2u, gb_rewind_info(ctx).count);
    ASSERT_TRUE(gb_context_load_state_file(ctx, path.c_str()));
    GBRewindInfo info = gb_rewind_info(ctx);
    EXPECT_EQ(0u, info.count);
    EXPECT_EQ(0u, info.bytes_used);
    EXPECT_EQ(2u, info.captures);
}

// The one atomic writer of the program (save states, checkpoints, preferences, battery files):
// a failure keeps the old file, leaves no temporary file behind and says why in errno.
TEST(AtomicFile, FailureKeepsTheOldFileAndTellsWhy)
{
    TempDir dir;
    const std::string kept = dir.file("kept");
    ASSERT_TRUE(gb_write_file_atomic(kept.c_str(), "old", 3));
    ASSERT_TRUE(gb_write_file_atomic(kept.c_str(), "new!", 4));
    Bytes now;
    ASSERT_TRUE(read_bytes(kept, &now));
    EXPECT_EQ(now, Bytes({'n', 'e', 'w', '!'}));
    EXPECT_NE(0, access((kept + ".tmp").c_str(), F_OK));

    const std::string folder = dir.file("a-folder");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    struct Case {
        std::string path;
        int reason;
    } cases[] = {
        {dir.file("missing/file"), ENOENT}, // the temporary file cannot be made
        {folder, EISDIR},                   // the rename over a folder fails
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_FALSE(gb_write_file_atomic(c.path.c_str(), "x", 1)) << c.path;
        EXPECT_EQ(errno, c.reason) << c.path;
        EXPECT_NE(0, access((c.path + ".tmp").c_str(), F_OK)) << c.path;
    }
    struct stat st = {};
    ASSERT_EQ(0, stat(folder.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

} // namespace
