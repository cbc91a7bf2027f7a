// Save-state files: atomic replacement, size limits, special files in place of a file, and the
// rewind ring cleared by a load; the bounded reader of user files and the atomic writer under
// hostile names, kills and a folder swapped for a link mid-write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/gb_atomic_file.h"
#include "runtime/gb_file_read.h"
#include "runtime/gb_rewind.h"
#include "runtime/gb_snapshot.h"
#include "snapshot_support.h"
#include "tests/support/write_interrupt.h"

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
    // The disk fails once the temporary file exists, and once the data is in it.
    for (GBAtomicStep failing : {GB_ATOMIC_TEMP_MADE, GB_ATOMIC_DATA_WRITTEN}) {
        static GBAtomicStep s_failing;
        s_failing = failing;
        gb_atomic_write_hook = [](GBAtomicStep step) { return step != s_failing; };
        EXPECT_FALSE(gb_context_save_state_file(ctx, path.c_str())) << failing;
        gb_atomic_write_hook = nullptr;
        Bytes kept;
        ASSERT_TRUE(read_bytes(path, &kept));
        EXPECT_TRUE(kept == old);
        EXPECT_EQ(file_names(dir.path), std::vector<std::string>{"slot"}) << "the temporary file is removed again";
    }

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


// What can sit at a path in place of the file: each kind the readers and the writer must meet.
struct Special {
    const char* what;
    bool (*make)(const std::string& path);
};

const Special kSpecials[] = {
    {"FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
    {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
    {"link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
    {"link to /dev/null", [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; }},
};

// Should a call block (a FIFO opened for reading waits for a writer), SIGALRM ends the test
// program instead of leaving the run waiting.
struct HangWatchdog {
    HangWatchdog()
    {
        signal(SIGALRM, SIG_DFL);
        alarm(10);
    }
    ~HangWatchdog() { alarm(0); }
};

TEST(FileRead, OnlyRegularFilesWithinTheBoundsAreRead)
{
    TempDir dir;
    for (const Special& s : kSpecials) {
        SCOPED_TRACE(s.what);
        const std::string path = dir.file(("special-" + std::to_string(&s - kSpecials)).c_str());
        ASSERT_TRUE(s.make(path));
        u8* data = nullptr;
        size_t size = 1;
        HangWatchdog watchdog;
        EXPECT_EQ(gb_read_regular_file(path.c_str(), 0, 1 << 20, &data, &size), GB_FILE_READ_NOT_REGULAR);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_FALSE(gb_regular_file_readable(path.c_str()));
    }
    const std::string file = dir.file("ten");
    ASSERT_TRUE(write_bytes(file, Bytes(10, 7)));
    struct Bounds {
        size_t min, max;
        GBFileRead result;
    };
    for (const Bounds& b : {Bounds{10, 10, GB_FILE_READ_OK}, Bounds{0, 9, GB_FILE_READ_SIZE},
                            Bounds{11, 100, GB_FILE_READ_SIZE}, Bounds{0, 100, GB_FILE_READ_OK}}) {
        u8* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(gb_read_regular_file(file.c_str(), b.min, b.max, &data, &size), b.result) << b.min << ".." << b.max;
        EXPECT_EQ(size, b.result == GB_FILE_READ_OK ? 10u : 0u);
        EXPECT_EQ(data != nullptr, b.result == GB_FILE_READ_OK);
        free(data);
    }
    u8* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(gb_read_regular_file(dir.file("absent").c_str(), 0, 10, &data, &size), GB_FILE_READ_MISSING);
    EXPECT_EQ(gb_read_regular_file((file + "/below-a-file").c_str(), 0, 10, &data, &size), GB_FILE_READ_MISSING);
}

TEST_F(StateFile, SpecialFilesAreRefusedWithoutWaiting)
{
    MachineImage before = take_image(ctx);
    for (const Special& s : kSpecials) {
        SCOPED_TRACE(s.what);
        const std::string path = dir.file(("special-" + std::to_string(&s - kSpecials)).c_str());
        ASSERT_TRUE(s.make(path));
        HangWatchdog watchdog;
        EXPECT_FALSE(gb_context_load_state_file(ctx, path.c_str()));
        EXPECT_TRUE(before == take_image(ctx));
        // Nor is any of them replaced by a save: a device node stays a device node.
        struct stat was = {}, now = {};
        ASSERT_EQ(0, lstat(path.c_str(), &was));
        EXPECT_FALSE(gb_context_save_state_file(ctx, path.c_str()));
        ASSERT_EQ(0, lstat(path.c_str(), &now));
        EXPECT_EQ(was.st_mode, now.st_mode);
        EXPECT_EQ(was.st_ino, now.st_ino);
        EXPECT_NE(0, access((path + ".tmp").c_str(), F_OK));
    }
}

// A link planted where a temporary file could go is never written through and never removed,
// and it blocks nothing: every write makes a temporary file of a name of its own. A regular
// file left by an interrupted write blocks nothing either.
TEST(AtomicFile, TheTemporaryFileIsMadeExclusively)
{
    TempDir dir;
    const std::string target = dir.file("victim");
    ASSERT_TRUE(write_bytes(target, Bytes(5, 0x11)));
    const std::string path = dir.file("TAMBRO.sav");
    struct Plant {
        const char* what;
        bool (*make)(const std::string& tmp, const std::string& target);
    };
    const Plant plants[] = {
        {"link to a file", [](const std::string& tmp, const std::string& t) { return symlink(t.c_str(), tmp.c_str()) == 0; }},
        {"dangling link", [](const std::string& tmp, const std::string& t) {
             return symlink((t + "-new").c_str(), tmp.c_str()) == 0;
         }},
        {"link to a folder", [](const std::string& tmp, const std::string&) { return symlink("/", tmp.c_str()) == 0; }},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.what);
        const std::string tmp = path + ".tmp";
        ASSERT_TRUE(p.make(tmp, target));
        char before[512] = {};
        ASSERT_GT(readlink(tmp.c_str(), before, sizeof before - 1), 0);
        EXPECT_TRUE(gb_write_file_atomic(path.c_str(), "data", 4));
        char after[512] = {};
        ASSERT_GT(readlink(tmp.c_str(), after, sizeof after - 1), 0) << "the link is still there";
        EXPECT_STREQ(before, after);
        Bytes victim;
        ASSERT_TRUE(read_bytes(target, &victim));
        EXPECT_EQ(victim, Bytes(5, 0x11));
        EXPECT_NE(0, access((target + "-new").c_str(), F_OK));
        Bytes written;
        ASSERT_TRUE(read_bytes(path, &written));
        EXPECT_EQ(written, Bytes({'d', 'a', 't', 'a'}));
        ASSERT_EQ(0, unlink(tmp.c_str()));
        ASSERT_EQ(0, unlink(path.c_str()));
    }
    ASSERT_TRUE(write_bytes(path + ".tmp", Bytes(3, 0x22)));
    ASSERT_TRUE(gb_write_file_atomic(path.c_str(), "data", 4));
    Bytes now;
    ASSERT_TRUE(read_bytes(path, &now));
    EXPECT_EQ(now, Bytes({'d', 'a', 't', 'a'}));
    EXPECT_EQ(file_names(dir.path), (std::vector<std::string>{"TAMBRO.sav", "TAMBRO.sav.tmp", "victim"}));
    // A link at NAME itself to a regular file is replaced by the new file, never written through.
    ASSERT_EQ(0, unlink(path.c_str()));
    ASSERT_EQ(0, symlink(target.c_str(), path.c_str()));
    ASSERT_TRUE(gb_write_file_atomic(path.c_str(), "new", 3));
    Bytes victim;
    ASSERT_TRUE(read_bytes(target, &victim));
    EXPECT_EQ(victim, Bytes(5, 0x11));
    struct stat st = {};
    ASSERT_EQ(0, lstat(path.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

// Inside an opened folder the reader takes a regular file only, and never through a link,
// wherever the link leads.
TEST(FileRead, InsideAFolderNothingIsReadThroughALink)
{
    TempDir dir, other;
    ASSERT_TRUE(write_bytes(dir.file("plain"), Bytes(4, 9)));
    ASSERT_TRUE(write_bytes(other.file("outside"), Bytes(4, 7)));
    struct Case {
        const char* name;
        bool (*make)(const std::string& path, const std::string& other);
        GBFileRead result;
    };
    const Case cases[] = {
        {"plain", nullptr, GB_FILE_READ_OK},
        {"absent", nullptr, GB_FILE_READ_MISSING},
        {"to-outside", [](const std::string& p, const std::string& o) { return symlink((o + "/outside").c_str(), p.c_str()) == 0; },
         GB_FILE_READ_LINK},
        {"to-plain", [](const std::string& p, const std::string&) { return symlink("plain", p.c_str()) == 0; },
         GB_FILE_READ_LINK},
        {"to-zero", [](const std::string& p, const std::string&) { return symlink("/dev/zero", p.c_str()) == 0; },
         GB_FILE_READ_LINK},
        {"fifo", [](const std::string& p, const std::string&) { return mkfifo(p.c_str(), 0600) == 0; },
         GB_FILE_READ_NOT_REGULAR},
        {"folder", [](const std::string& p, const std::string&) { return mkdir(p.c_str(), 0700) == 0; },
         GB_FILE_READ_NOT_REGULAR},
        {"plain/below", nullptr, GB_FILE_READ_NOT_REGULAR}, // one name, never a path
    };
    const int folder = gb_open_folder(dir.path.c_str());
    ASSERT_GE(folder, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.make) {
            ASSERT_TRUE(c.make(dir.file(c.name), other.path));
        }
        HangWatchdog watchdog;
        u8* data = nullptr;
        size_t size = 7;
        EXPECT_EQ(gb_read_regular_file_at(folder, c.name, 0, 100, &data, &size), c.result);
        EXPECT_EQ(size, c.result == GB_FILE_READ_OK ? 4u : 0u);
        EXPECT_EQ(data != nullptr, c.result == GB_FILE_READ_OK);
        free(data);
    }
    u8* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(gb_read_regular_file_at(folder, "plain", 0, 3, &data, &size), GB_FILE_READ_SIZE);
    close(folder);
}

// A write killed at any step leaves the old file whole; what it left beside it is removed by
// the start-up clean-up, which knows the temporary files of a name by their exact pattern and
// touches nothing else.
TEST(AtomicFile, AWriteKilledMidwayKeepsTheOldFileAndItsLeftoverIsCleanedUp)
{
    TempDir dir;
    const std::string path = dir.file("TAMBRO.sav");
    const Bytes old(64, 0x5A), fresh(64, 0xC3);
    struct Decoy {
        const char* name;
        bool (*make)(const std::string& path);
    };
    const Decoy decoys[] = {
        {"TAMBRO.sav.tmp.abcde", [](const std::string& p) { return write_bytes(p, Bytes(1, 1)); }},
        {"TAMBRO.sav.tmp.abcdef.x", [](const std::string& p) { return write_bytes(p, Bytes(1, 1)); }},
        {"TAMBRO.sav.tmp.abc-ef", [](const std::string& p) { return write_bytes(p, Bytes(1, 1)); }},
        {"OTHER.sav.tmp.abcdef", [](const std::string& p) { return write_bytes(p, Bytes(1, 1)); }},
        {"TAMBRO.sav.bak", [](const std::string& p) { return write_bytes(p, Bytes(1, 1)); }},
        {"TAMBRO.sav.tmp.QQQQQQ", [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; }},
        {"TAMBRO.sav.tmp.FOLDER", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
    };
    std::vector<std::string> kept = {"TAMBRO.sav"};
    for (const Decoy& d : decoys) {
        ASSERT_TRUE(d.make(dir.file(d.name))) << d.name;
        kept.push_back(d.name);
    }
    std::sort(kept.begin(), kept.end());
    for (GBAtomicStep step : {GB_ATOMIC_TEMP_MADE, GB_ATOMIC_DATA_WRITTEN}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(write_bytes(path, old));
        EXPECT_TRUE(killed_during_write(step, [&] { gb_write_file_atomic(path.c_str(), fresh.data(), fresh.size()); }));
        Bytes now;
        ASSERT_TRUE(read_bytes(path, &now));
        EXPECT_EQ(now, old);
        EXPECT_EQ(file_names(dir.path).size(), kept.size() + 1) << "one temporary file was left";
        const int folder = gb_open_folder(dir.path.c_str());
        ASSERT_GE(folder, 0);
        EXPECT_EQ(gb_remove_stale_temp_files(folder, "TAMBRO.sav"), 1);
        close(folder);
        EXPECT_EQ(file_names(dir.path), kept);
    }
    // The old name of earlier builds counts as one of them.
    ASSERT_TRUE(write_bytes(path + ".tmp", Bytes(2, 2)));
    const int folder = gb_open_folder(dir.path.c_str());
    EXPECT_EQ(gb_remove_stale_temp_files(folder, "TAMBRO.sav"), 1);
    close(folder);
    EXPECT_EQ(file_names(dir.path), kept);
}

// The temporary file's name is the target's name and eleven characters more: a name that would
// not leave room for them is refused before anything is made, and the longest one that does is
// written.
TEST(AtomicFile, NamesWhoseTemporaryNameWouldNotFitAreRefused)
{
    TempDir dir;
    const int folder = gb_open_folder(dir.path.c_str());
    ASSERT_GE(folder, 0);
    const size_t most = gb_atomic_name_max(folder);
    EXPECT_EQ(most, (size_t)NAME_MAX - GB_ATOMIC_TEMP_EXTRA);
    const std::string fits(most, 'f'), too_long(most + 1, 'l');
    EXPECT_TRUE(gb_write_file_atomic_at(folder, fits.c_str(), "ok", 2));
    errno = 0;
    EXPECT_FALSE(gb_write_file_atomic_at(folder, too_long.c_str(), "no", 2));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_FALSE(gb_write_file_atomic(dir.file(too_long.c_str()).c_str(), "no", 2));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(file_names(dir.path), std::vector<std::string>{fits});
    close(folder);
}

// A folder swapped for a link to somewhere else while a write is under way: a write into the
// opened folder stays in that folder (now under its new name); a write by path would follow
// the link, which is why file commands write into the folder they walked to.
TEST(AtomicFile, AFolderSwappedForALinkMidWriteCannotMoveTheWriteOut)
{
    TempDir dir, outside;
    static std::string s_dir, s_outside;
    s_dir = dir.path;
    s_outside = outside.path;
    ASSERT_EQ(0, mkdir(dir.file("sub").c_str(), 0700));
    const int sub = gb_open_folder(dir.file("sub").c_str());
    ASSERT_GE(sub, 0);
    gb_atomic_write_hook = [](GBAtomicStep step) {
        if (step == GB_ATOMIC_BEGIN && access((s_dir + "/sub-moved").c_str(), F_OK) != 0) {
            EXPECT_EQ(0, rename((s_dir + "/sub").c_str(), (s_dir + "/sub-moved").c_str()));
            EXPECT_EQ(0, symlink(s_outside.c_str(), (s_dir + "/sub").c_str()));
        }
        return true;
    };
    EXPECT_TRUE(gb_write_file_atomic_at(sub, "state", "inside", 6));
    gb_atomic_write_hook = nullptr;
    close(sub);
    EXPECT_TRUE(file_names(outside.path).empty());
    Bytes written;
    ASSERT_TRUE(read_bytes(dir.file("sub-moved/state"), &written));
    EXPECT_EQ(written, Bytes({'i', 'n', 's', 'i', 'd', 'e'}));
    // The control: by path, the same swap leads the write out.
    ASSERT_TRUE(gb_write_file_atomic(dir.file("sub/by-path").c_str(), "x", 1));
    EXPECT_EQ(file_names(outside.path), std::vector<std::string>{"by-path"});
}

// A rename that never replaces: the backups of unloadable files rely on it.
TEST(AtomicFile, RenameNeverReplaces)
{
    TempDir dir;
    ASSERT_TRUE(write_bytes(dir.file("a"), Bytes(1, 'a')));
    ASSERT_TRUE(write_bytes(dir.file("b"), Bytes(1, 'b')));
    const int folder = gb_open_folder(dir.path.c_str());
    errno = 0;
    EXPECT_FALSE(gb_rename_no_replace(folder, "a", "b"));
    EXPECT_EQ(errno, EEXIST);
    Bytes b;
    ASSERT_TRUE(read_bytes(dir.file("b"), &b));
    EXPECT_EQ(b, Bytes(1, 'b'));
    EXPECT_TRUE(gb_rename_no_replace(folder, "a", "c"));
    EXPECT_EQ(file_names(dir.path), (std::vector<std::string>{"b", "c"}));
    close(folder);
}

} // namespace
