/*
 * Builds a throwaway folder tree with matching ROM images and a patch, and puts scripted dialogs
 * in place of real ones, so that ROM lookup can run without a user. SetUp clears the environment
 * and launcher globals before it creates the images; init then gives the launcher its digest and
 * patch name, and find_rom runs the lookup with its output captured. The dialog callbacks share
 * g_fake, which holds the queued answers and records what was asked.
 */
#include "provision_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "runtime/gb_sha256.h"
#include "frontend/rom_provision.h"

FakeDialogs g_fake;

static void fake_message_box(GBMessageKind, const char* title, const char* text)
{
    g_fake.box_titles.push_back(title);
    g_fake.box_texts.push_back(text);
}

static bool fake_question_box(const char*, const char*) { return false; }

static bool fake_open_file(const GBFileDialogRequest* request, char* path, size_t path_size)
{
    // Counted before an answer is looked for, so cancelled requests count too.
    g_fake.dialog_calls++;
    g_fake.dialog_title = request->title;
    if (g_fake.next_answer >= g_fake.answers.size())
        return false;
    const std::string& answer = g_fake.answers[g_fake.next_answer++];
    // An answer needs room for its terminator: with path_size 8, seven characters fit and eight
    // cancel. The index has already moved on, so the next request gets the next answer.
    if (answer.empty() || answer.size() >= path_size)
        return false;
    snprintf(path, path_size, "%s", answer.c_str());
    return true;
}

const GBDialogs* fake_dialogs(void)
{
    static const GBDialogs table = {fake_message_box, fake_question_box, fake_open_file};
    return &table;
}

void write_bytes(const std::string& path, const Bytes& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    // A fatal assertion here leaves just this function; the calling test goes on.
    ASSERT_NE(f, nullptr) << path;
    if (!data.empty())
        fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

void write_text(const std::string& path, const std::string& text) { write_bytes(path, Bytes(text.begin(), text.end())); }

Bytes read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string& path)
{
    Bytes data = read_bytes(path);
    return std::string(data.begin(), data.end());
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string sha_hex(const Bytes& data)
{
    char text[65];
    gb_sha256_hex(data.data(), data.size(), text);
    return text;
}

// The product's low byte repeats after 256 bytes, so the i >> 8 term makes the blocks differ. Two
// seeds give images that differ at every offset.
static Bytes image(size_t size, uint8_t seed)
{
    Bytes data(size);
    for (size_t i = 0; i < size; i++)
        data[i] = (uint8_t)(seed ^ (i * 13) ^ (i >> 8));
    return data;
}

void ProvisionTest::SetUp()
{
    char pattern[] = "/tmp/tambro_provision_XXXXXX";
    // mkdtemp fills in the X characters in place, so the pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = std::string(pattern) + "/";
    state_dir = root + "data/";
    asset_dir = root + "install/";
    other_dir = root + "elsewhere/";
    for (const std::string& dir : {state_dir, asset_dir, other_dir})
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    for (const char* name : {"TRAVOK_ROM_PATH", "TRAVOK_HEADLESS", "TRAVOK_NO_LAUNCHER", "TRAVOK_BENCHMARK", "APPIMAGE"})
        unsetenv(name);
    setenv("TRAVOK_STATE_DIR", state_dir.c_str(), 1);
    setenv("TRAVOK_ASSET_DIR", asset_dir.c_str(), 1);
    launcher_set_folder_source(nullptr, nullptr);
    g_launcher_valid_crcs = nullptr;
    g_launcher_expected_crc32 = nullptr;
    g_fake = FakeDialogs();
    gb_dialogs_set(fake_dialogs());

    stock = image(32 * 1024, 0x11);
    good = stock;
    for (size_t i = 0x100; i < 0x180; i++)
        good[i] ^= 0x5A;
    wrong = image(32 * 1024, 0x77);
    good_sha = sha_hex(good);
    // stock -> good: keep the stock bytes around a changed stretch.
    patch = bps_header(stock.size(), good.size(), "test patch");
    // SourceRead reads at the current output offset. After 0x100 kept and 0x80 literal bytes, the
    // last action resumes at 0x180 in the stock image.
    bps_source_read(&patch, 0x100);
    bps_target_read(&patch, Bytes(good.begin() + 0x100, good.begin() + 0x180));
    bps_source_read(&patch, good.size() - 0x180);
    bps_footer(&patch, stock, good);
}

void ProvisionTest::TearDown()
{
    gb_dialogs_set(nullptr);
    unsetenv("TRAVOK_STATE_DIR");
    unsetenv("TRAVOK_ASSET_DIR");
    unsetenv("TRAVOK_ROM_PATH");
    std::string command = "rm -rf '" + root + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

void ProvisionTest::init(bool with_digest)
{
    launcher_init();
    // The digest text belongs to the fixture, so the pointer stays valid through the test body.
    launcher_set_expected_sha256(with_digest ? good_sha.c_str() : "");
    launcher_set_patch_file("TAMBRO.bps");
}

Output ProvisionTest::find_rom()
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Output o;
    o.result = launcher_get_rom_path();
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}
