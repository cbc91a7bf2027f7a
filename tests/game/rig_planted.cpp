/*
 * Supplies the rig with a planted cartridge image and records which ROM instruction starts each
 * test interprets. The image is loaded on first request and kept for the life of the process. The
 * notes are armed during static initialisation: a test listener clears them and sets the
 * interpreter's opcode hook at each test's start, the hook fills them, and the listener writes one
 * line at the test's end.
 */
#include "tests/game/rig_planted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/gb_file_read.h"
#include "runtime/gb_interp.h"
#include "tests/game/coverage/coverage_data.h"
#include "tests/game/rig.h"

namespace {

const char* env(const char* name)
{
    const char* v = getenv(name);
    return v && *v ? v : nullptr;
}

struct Planted {
    bool on = false;
    std::vector<u8> rom;
    std::string error;
};

Planted load_planted()
{
    Planted p;
    const char* path = env("TAMBRO_RIG_IMAGE");
    if (!path)
        return p;
    // Set before the file is read, so an unreadable image still counts as planted and yields its
    // error instead of a silent run of the assembled one.
    p.on = true;
    const size_t size = (size_t)kRigBanks * 0x4000;
    u8* data = nullptr;
    size_t got = 0;
    if (gb_read_regular_file(path, size, size, &data, &got) != GB_FILE_READ_OK) {
        p.error =
            std::string("TAMBRO_RIG_IMAGE=") + path + " is not a cartridge image of " + std::to_string(size) + " bytes";
        return p;
    }
    p.rom.assign(data, data + got);
    free(data);
    return p;
}

const Planted& planted()
{
    static const Planted p = load_planted();
    return p;
}

// ---- reach notes ---------------------------------------------------------------------------------

// The ROM instruction starts the interpreter ran during the current test, one bit per address of
// each bank, and the list of those set (so a test's end costs what it ran, not the map's size).
struct Reach {
    FILE* out = nullptr;
    std::vector<u8> bits = std::vector<u8>((size_t)kRigBanks * 0x4000 / 8);
    std::vector<u32> ran;
};

Reach* s_reach = nullptr;

void note_opcode(GBContext* ctx, u16 addr, u8)
{
    // Addresses from 0x8000 up are not ROM, and a bank past the map would index outside the bits.
    if (addr >= 0x8000 || (addr >= 0x4000 && ctx->rom_bank >= kRigBanks))
        return;
    const u32 bank = addr < 0x4000 ? 0 : ctx->rom_bank;
    // For example 01:4123 gives bit 0x4123, which is bit 3 of byte 0x824.
    const size_t at = (size_t)bank * 0x4000 + (addr & 0x3FFF);
    if (s_reach->bits[at / 8] >> (at % 8) & 1)
        return;
    s_reach->bits[at / 8] |= (u8)(1 << (at % 8));
    s_reach->ran.push_back(bank << 16 | addr);
}

class ReachWriter : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        for (u32 k : s_reach->ran) {
            const size_t at = (size_t)(k >> 16) * 0x4000 + (k & 0x3FFF);
            // Clearing the whole byte is enough, since any other bit set in it belongs to an
            // address in the same list.
            s_reach->bits[at / 8] = 0;
        }
        s_reach->ran.clear();
        gbrt_interp_opcode_hook = note_opcode;
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        CovReach r;
        r.test = std::string(info.test_suite_name()) + "." + info.name();
        const ::testing::TestResult* result = info.result();
        r.outcome = result->Skipped() ? "skip" : result->Passed() ? "pass" : "fail";
        r.ms = (u32)result->elapsed_time();
        r.starts = s_reach->ran;
        std::sort(r.starts.begin(), r.starts.end());
        std::string line = cov_format_reach(r);
        // Flushed after each test, so the lines of finished tests survive a later crash of the
        // process.
        if (fwrite(line.data(), 1, line.size(), s_reach->out) != line.size() || fflush(s_reach->out) != 0)
            fprintf(stderr, "[REACH] cannot write the notes\n");
    }
};

// Armed before main: a test that runs no code gets its (empty) line too.
bool arm_reach()
{
    const char* path = env("TAMBRO_RIG_REACH");
    if (!path || !env("TAMBRO_RIG_IMAGE"))
        return false;
    FILE* f = fopen(path, "a");
    if (!f) {
        fprintf(stderr, "[REACH] cannot open %s\n", path);
        return false;
    }
    s_reach = new Reach;
    s_reach->out = f;
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReachWriter);
    return true;
}

// The variable exists for its initializer, which has to run before the tests start.
[[maybe_unused]] const bool s_reach_armed = arm_reach();

} // namespace

bool rig_interpreted_only() { return planted().on; }

bool rig_planted_rom(std::vector<u8>* rom, std::string* error)
{
    const Planted& p = planted();
    if (!p.on)
        return false;
    if (!p.error.empty()) {
        *error = p.error;
        return false;
    }
    *rom = p.rom;
    return true;
}
