// tambro_coverage_report DIR MANIFEST [--out FILE]: merges the coverage files that the game's
// test programs left in DIR and prints, per bank, the instruction starts, how many ran and the
// share, then the routines of which nothing ran (named after the manifest's entries). The image
// it is linked with is the one the files must come from.
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/support/game_image.h"
#include "tests/game/coverage/coverage_data.h"

namespace {

bool read_text(const std::string& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s DIR MANIFEST [--out FILE]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::string out_path;
    for (int i = 3; i + 1 < argc; i++)
        if (!strcmp(argv[i], "--out"))
            out_path = argv[i + 1];
    std::string manifest;
    if (!read_text(argv[2], &manifest)) {
        fprintf(stderr, "[COVERAGE] cannot read the manifest %s\n", argv[2]);
        return 1;
    }
    std::vector<CovFile> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.rfind("coverage-", 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".txt")
                continue;
            std::string text, error;
            CovFile f;
            if (!read_text(dir + "/" + name, &text) || !cov_parse_file(text, &f, &error)) {
                fprintf(stderr, "[COVERAGE] %s left out: %s\n", name.c_str(), error.empty() ? "unreadable" : error.c_str());
                continue;
            }
            files.push_back(std::move(f));
        }
        closedir(d);
    }
    std::vector<CovStart> image;
    for (u32 i = 0; i < tambro_code_start_count; i++)
        image.push_back({tambro_code_starts[i].bank, tambro_code_starts[i].addr});
    for (u32 i = 0; i < tambro_inside_start_count; i++)
        image.push_back({tambro_inside_starts[i].bank, tambro_inside_starts[i].addr});
    const std::string report = cov_report(image, files, cov_routines(manifest));
    fputs(report.c_str(), stdout);
    if (!out_path.empty()) {
        std::ofstream out(out_path, std::ios::binary);
        out << report;
        if (!out) {
            fprintf(stderr, "[COVERAGE] cannot write %s\n", out_path.c_str());
            return 1;
        }
    }
    return 0;
}
