// Files of the data folder that the program must not trust: paths that a local tool names are
// walked from the data folder and never through a link, a folder swapped for a link between the
// walk and the use cannot move a read or a write out, and the settings reader refuses what is
// no plain file with one line.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/data_files.h"
#include "host_fixture.h"
#include "runtime/gb_atomic_file.h"

namespace {

namespace fs = std::filesystem;

std::string real(const std::string& path) { return fs::canonical(path).string(); }

// Where an opened folder really is.
std::string folder_of(int fd) { return fs::read_symlink("/proc/self/fd/" + std::to_string(fd)).string(); }

class DataFiles : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        fs::create_directories(path("sub/inner"));
        ASSERT_TRUE(write_file(path("file"), "x"));
        ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
        ASSERT_TRUE(write_file(outside_.file("secret"), "secret"));
        fs::create_directory_symlink(outside_.path, path("way-out"));
        fs::create_symlink(outside_.file("secret"), path("link-out"));
        fs::create_symlink("file", path("link-in"));
        fs::create_symlink(path("nowhere"), path("dangling"));
        fs::create_directory_symlink(".", path("self"));
    }
    std::vector<std::string> outside_names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(outside_.path))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir outside_{"outside"};
};

TEST_F(DataFiles, PathsAreWalkedInsideTheDataFolderOnly)
{
    const std::string out_name = fs::path(outside_.path).filename().string();
    const std::string data_name = fs::path(dir_.path).filename().string();
    const struct {
        std::string requested;
        HostDataPath result;
    } refused[] = {
        {outside_.file("x"), HOST_DATA_PATH_OUTSIDE},
        {"../" + out_name + "/x", HOST_DATA_PATH_OUTSIDE},
        {"sub/../../x", HOST_DATA_PATH_OUTSIDE},
        {"..", HOST_DATA_PATH_OUTSIDE},
        {"way-out/x", HOST_DATA_PATH_OUTSIDE},
        {"way-out/secret", HOST_DATA_PATH_OUTSIDE},
        {"link-out", HOST_DATA_PATH_OUTSIDE},
        {"/etc/passwd", HOST_DATA_PATH_OUTSIDE},
        {dir_.path + "/../" + data_name + "/file", HOST_DATA_PATH_OUTSIDE},
        {"", HOST_DATA_PATH_NOT_A_FILE},
        {dir_.path, HOST_DATA_PATH_NOT_A_FILE},
        {"sub", HOST_DATA_PATH_NOT_A_FILE},
        {"sub/", HOST_DATA_PATH_NOT_A_FILE},
        {"sub/.", HOST_DATA_PATH_NOT_A_FILE},
        {"sub/inner/..", HOST_DATA_PATH_NOT_A_FILE},
        {"fifo", HOST_DATA_PATH_NOT_A_FILE},
        {"link-in", HOST_DATA_PATH_NOT_A_FILE},
        {"dangling", HOST_DATA_PATH_NOT_A_FILE},
        {"self/file", HOST_DATA_PATH_NOT_A_FILE},
        {"missing/x", HOST_DATA_PATH_NOT_A_FILE},
        {"file/x", HOST_DATA_PATH_NOT_A_FILE},
    };
    for (const auto& c : refused) {
        for (bool writing : {false, true}) {
            SCOPED_TRACE(c.requested + (writing ? " (write)" : " (read)"));
            HostDataFile file;
            EXPECT_EQ(host_data_file_open(c.requested.c_str(), writing, &file), c.result);
            EXPECT_EQ(file.folder, -1);
            EXPECT_STREQ(file.path, "");
        }
    }
    EXPECT_STREQ(host_data_path_refusal(HOST_DATA_PATH_OUTSIDE), "path outside the data folder");
    EXPECT_EQ(host_data_path_refusal(HOST_DATA_PATH_NOT_A_FILE), nullptr);

    const struct {
        std::string requested, folder, name, shown;
    } accepted[] = {
        {"new", dir_.path, "new", path("new")},
        {"file", dir_.path, "file", path("file")},
        {"sub/new", path("sub"), "new", path("sub/new")},
        {"sub/../new", dir_.path, "new", path("sub/../new")},
        {"./sub//inner/new", path("sub/inner"), "new", path("./sub//inner/new")},
        {path("sub/new"), path("sub"), "new", path("sub/new")},
        {real(dir_.path) + "/sub/new", path("sub"), "new", real(dir_.path) + "/sub/new"},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.requested);
        HostDataFile file;
        ASSERT_EQ(host_data_file_open(c.requested.c_str(), true, &file), HOST_DATA_PATH_OK);
        EXPECT_EQ(folder_of(file.folder), real(c.folder));
        EXPECT_EQ(std::string(file.name), c.name);
        EXPECT_EQ(std::string(file.path), c.shown);
        host_data_file_close(&file);
        EXPECT_EQ(file.folder, -1);
    }
    EXPECT_EQ(outside_names(), std::vector<std::string>{"secret"});
}

// A name that fits the folder but leaves no room for its temporary file's name can be read, but
// is refused for writing with its own answer.
TEST_F(DataFiles, NamesTooLongForTheirTemporaryFileAreRefusedForWriting)
{
    const int folder = gb_open_folder(dir_.path.c_str());
    const size_t most = gb_atomic_name_max(folder);
    close(folder);
    const std::string longest(most, 'a'), too_long(most + 1, 'b');
    HostDataFile file;
    EXPECT_EQ(host_data_file_open(longest.c_str(), true, &file), HOST_DATA_PATH_OK);
    host_data_file_close(&file);
    EXPECT_EQ(host_data_file_open(too_long.c_str(), true, &file), HOST_DATA_PATH_NAME_TOO_LONG);
    EXPECT_EQ(file.folder, -1);
    EXPECT_STREQ(host_data_path_refusal(HOST_DATA_PATH_NAME_TOO_LONG),
                 "file name too long (its temporary file's name would not fit)");
    EXPECT_EQ(host_data_file_open(too_long.c_str(), false, &file), HOST_DATA_PATH_OK);
    host_data_file_close(&file);
}

// Between the walk and the use, the folder is swapped for a link out of the data folder: the
// write goes into the folder that was walked to (under its new name), and the read reads the
// file that was there; nothing outside is read or written.
TEST_F(DataFiles, AFolderSwappedForALinkAfterTheWalkCannotMoveAReadOrAWriteOut)
{
    ASSERT_TRUE(write_file(path("sub/state"), "inside"));
    ASSERT_TRUE(write_file(outside_.file("state"), "outside"));
    HostDataFile reading, writing;
    ASSERT_EQ(host_data_file_open("sub/state", false, &reading), HOST_DATA_PATH_OK);
    ASSERT_EQ(host_data_file_open("sub/written", true, &writing), HOST_DATA_PATH_OK);
    fs::rename(path("sub"), path("sub-moved"));
    fs::create_directory_symlink(outside_.path, path("sub"));

    EXPECT_TRUE(gb_write_file_atomic_at(writing.folder, writing.name, "new", 3));
    u8* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(gb_read_regular_file_at(reading.folder, reading.name, 0, 100, &data, &size), GB_FILE_READ_OK);
    EXPECT_EQ(std::string((const char*)data, size), "inside");
    free(data);
    host_data_file_close(&reading);
    host_data_file_close(&writing);
    EXPECT_EQ(read_file(path("sub-moved/written")), "new");
    EXPECT_EQ(outside_names(), (std::vector<std::string>{"secret", "state"}));
    EXPECT_EQ(read_file(outside_.file("state")), "outside");
    // Walked again now, the path is refused.
    EXPECT_EQ(host_data_file_open("sub/state", false, &reading), HOST_DATA_PATH_OUTSIDE);
}

// The settings reader: a plain file is read; what else may sit at the name is refused at once
// with one line and counts as absent; leftovers of killed writes of that name go first.
TEST_F(DataFiles, SettingsReaderRefusesWhatIsNoPlainFile)
{
    const std::string ini = path("some.ini");
    const struct {
        const char* what;
        std::function<void()> make;
        GBFileRead result;
        const char* why;
    } cases[] = {
        {"plain file", [&] { ASSERT_TRUE(write_file(ini, "a=1\n")); }, GB_FILE_READ_OK, nullptr},
        {"missing", [] {}, GB_FILE_READ_MISSING, nullptr},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0); }, GB_FILE_READ_NOT_REGULAR, "not a regular file"},
        {"folder", [&] { fs::create_directory(ini); }, GB_FILE_READ_NOT_REGULAR, "not a regular file"},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", ini); }, GB_FILE_READ_LINK, "a link"},
        {"link out of the data folder", [&] { fs::create_symlink(outside_.file("secret"), ini); }, GB_FILE_READ_LINK,
         "a link"},
        {"larger than any settings file",
         [&] {
             ASSERT_TRUE(write_file(ini, "a=1\n"));
             ASSERT_EQ(truncate(ini.c_str(), (off_t)HOST_SETTINGS_MAX + 1), 0);
         },
         GB_FILE_READ_SIZE, "of a size outside its bounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ini);
        ASSERT_TRUE(write_file(ini + ".tmp.Ab12Cd", "left by a kill"));
        c.make();
        std::string text = "stale";
        testing::internal::CaptureStderr();
        {
            HangWatchdog watchdog;
            EXPECT_EQ(host_read_settings_file("[TEST]", ini.c_str(), &text), c.result);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(text, c.result == GB_FILE_READ_OK ? "a=1\n" : "");
        EXPECT_EQ(err, c.why ? "[TEST] Ignoring " + ini + ": " + c.why + "\n" : "");
        EXPECT_FALSE(file_exists(ini + ".tmp.Ab12Cd"));
    }
    EXPECT_EQ(read_file(outside_.file("secret")), "secret");
}

} // namespace
