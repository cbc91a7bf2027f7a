// Temporary data and asset folders, injected dialog answers and captured output for the
// ROM provisioning tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bps_encoder.h"
#include "frontend/gb_dialogs.h"

// What the injected dialogs were asked and will answer.
struct FakeDialogs {
    std::vector<std::string> answers; // file dialog answers in order; "" or running out cancels
    size_t next_answer = 0;
    int dialog_calls = 0;
    std::string dialog_title;
    std::vector<std::string> box_titles;
    std::vector<std::string> box_texts;
};
extern FakeDialogs g_fake;
const GBDialogs* fake_dialogs(void);

struct Output {
    const char* result; // what the call returned
    std::string out;
    std::string err;
};

class ProvisionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs launcher_get_rom_path with standard output and error captured.
    Output find_rom();
    // Expected digest, patch name and folders as the game program sets them.
    void init(bool with_digest = true);

    std::string state_path(const std::string& name) const { return state_dir + name; }
    std::string asset_path(const std::string& name) const { return asset_dir + name; }
    std::string other_path(const std::string& name) const { return other_dir + name; }

    std::string root, state_dir, asset_dir, other_dir; // folders end in "/"
    Bytes good;   // the image the build expects
    Bytes stock;  // the image the patch turns into `good`
    Bytes wrong;  // neither
    Bytes patch;  // stock -> good
    std::string good_sha;
};

void write_bytes(const std::string& path, const Bytes& data);
void write_text(const std::string& path, const std::string& text);
Bytes read_bytes(const std::string& path);
std::string read_text(const std::string& path);
bool exists(const std::string& path);
std::string sha_hex(const Bytes& data);
