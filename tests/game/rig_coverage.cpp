/*
 * Gathers the instruction starts of the translated code that ran in this process and writes them
 * to a file of its own at exit. Dispatch notes collect in a set while the tests run, and arming
 * registers the writer that turns them into text. The text builder prefers the image's hit tables
 * and falls back to the noted set only when no table holds a hit, so the two sources are never
 * mixed in one file.
 */
#include "tests/game/rig_coverage.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "tests/game/coverage/coverage_data.h"

namespace {

std::set<u32> s_dispatched;
bool s_armed = false;

bool has_hits(const TambroCoverageBank* banks, u32 count)
{
    for (u32 i = 0; banks && i < count; i++)
        if (banks[i].hits)
            return true;
    return false;
}

std::vector<CovStart> image_starts()
{
    std::vector<CovStart> v;
    for (u32 i = 0; i < tambro_code_start_count; i++)
        v.push_back({tambro_code_starts[i].bank, tambro_code_starts[i].addr});
    for (u32 i = 0; i < tambro_inside_start_count; i++)
        v.push_back({tambro_inside_starts[i].bank, tambro_inside_starts[i].addr});
    return v;
}

void write_at_exit()
{
    std::string path = rig_coverage_path();
    if (path.empty())
        return;
    std::string text = rig_coverage_text();
    // The text gets its final name only by the rename, so a half-written file never carries the
    // .txt ending.
    std::string temp = path + ".part";
    FILE* f = fopen(temp.c_str(), "w");
    if (!f) {
        fprintf(stderr, "[COVERAGE] cannot write %s\n", temp.c_str());
        return;
    }
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that it runs even after a short write, and its result catches errors
    // that appear when the buffer is flushed.
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0)
        fprintf(stderr, "[COVERAGE] cannot write %s\n", path.c_str());
}

} // namespace

void rig_coverage_arm()
{
    if (s_armed)
        return;
    s_armed = true;
    atexit(write_at_exit);
}

void rig_coverage_note_dispatch(u16 bank, u16 addr) { s_dispatched.insert(cov_key(bank, addr)); }

std::string rig_coverage_text()
{
    return rig_coverage_text_for(tambro_coverage_banks, tambro_coverage_bank_count);
}

std::string rig_coverage_text_for(const TambroCoverageBank* banks, u32 count)
{
    CovFile file;
    file.image = cov_fingerprint(image_starts());
    if (has_hits(banks, count)) {
        file.source = "translated";
        for (u32 i = 0; i < count; i++) {
            const TambroCoverageBank& b = banks[i];
            // One bank with hits is enough to come here, so another bank's table may still be
            // null.
            for (u32 k = 0; b.hits && k < b.count; k++)
                if (b.hits[k])
                    file.hits.insert(cov_key(b.bank, b.starts[k]));
        }
    } else {
        file.source = "dispatched";
        file.hits = s_dispatched;
    }
    return cov_format_file(file);
}

std::string rig_coverage_path()
{
    const char* dir = getenv("TAMBRO_COVERAGE_DIR");
    if (!dir || !*dir)
        return "";
    long long stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
    return std::string(dir) + "/coverage-" + std::to_string(getpid()) + "-" + std::to_string(stamp) + ".txt";
}
