/*
 * Writes and reads two text formats for executed instruction starts, and merges the per-process
 * one into a report. Starts travel as cov_key values, so bank and address stay together and sort
 * by bank first. Parsed CovFile records go to cov_report, which keeps those whose fingerprint
 * equals that of the image it is given and checks both the image's starts and the routines from
 * cov_routines against the union of their hits. The reach functions are a separate pair, one line
 * per test.
 */
#include "tests/game/coverage/coverage_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

u64 cov_fingerprint(const std::vector<CovStart>& starts)
{
    std::vector<u32> keys;
    keys.reserve(starts.size());
    for (const CovStart& s : starts)
        keys.push_back(cov_key(s.bank, s.addr));
    // Sorting makes the result independent of input order. Duplicates stay in, so a start listed
    // twice gives another fingerprint.
    std::sort(keys.begin(), keys.end());
    u64 h = 0xCBF29CE484222325ull;
    for (u32 k : keys) {
        for (int i = 0; i < 4; i++) {
            // FNV-1a over each key's four bytes, lowest first. Shifting keeps the value the same
            // on any host byte order: key 0x014000 feeds 00, 40, 01, 00.
            h ^= (u8)(k >> (8 * i));
            h *= 0x100000001B3ull;
        }
    }
    return h;
}

std::string cov_format_file(const CovFile& f)
{
    std::string out = "tambro-coverage 1\n";
    char buf[64];
    snprintf(buf, sizeof buf, "image %016llx\n", (unsigned long long)f.image);
    out += buf;
    out += "source " + f.source + "\n";
    int bank = -1;
    // The set iterates in ascending order, so each bank forms one run and gets one line. Hits
    // 0x014000, 0x014003 and 0x024100 become "01 4000 4003" and "02 4100".
    for (u32 k : f.hits) {
        if ((int)(k >> 16) != bank) {
            bank = (int)(k >> 16);
            snprintf(buf, sizeof buf, "%s%02x", out.back() == '\n' ? "" : "\n", bank);
            out += buf;
        }
        snprintf(buf, sizeof buf, " %04x", k & 0xFFFF);
        out += buf;
    }
    // A bank line is still open after the last hit; with no hits the source line has already ended
    // the text.
    if (out.back() != '\n')
        out += "\n";
    return out;
}

// Clears `out` first and fills it as lines are read, so after a false return it may hold part of
// the file.
bool cov_parse_file(const std::string& text, CovFile* out, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    *out = CovFile();
    if (!std::getline(in, line) || line != "tambro-coverage 1") {
        *error = "not a coverage file";
        return false;
    }
    bool have_image = false;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "image") {
            std::string hex;
            words >> hex;
            out->image = std::stoull(hex, nullptr, 16);
            have_image = true;
        } else if (first == "source") {
            // Takes one word, so a source has to be free of spaces to survive writing and reading
            // back.
            words >> out->source;
        } else {
            unsigned bank = 0, addr = 0;
            if (sscanf(first.c_str(), "%x", &bank) != 1 || bank > 0xFF) {
                *error = "bad line: " + line;
                return false;
            }
            std::string a;
            while (words >> a) {
                if (sscanf(a.c_str(), "%x", &addr) != 1 || addr > 0xFFFF) {
                    *error = "bad address: " + a;
                    return false;
                }
                out->hits.insert(cov_key((u16)bank, (u16)addr));
            }
        }
    }
    if (!have_image) {
        *error = "no image line";
        return false;
    }
    return true;
}

std::vector<CovRoutine> cov_routines(const std::string& manifest)
{
    struct Start {
        u16 addr;
        std::string entry;
    };
    // Keyed by bank as well as body, so equal body names in two banks stay apart.
    std::map<std::pair<u16, std::string>, std::vector<Start>> bodies;
    std::istringstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        // "BB:AAAA len body given|derived [entries] ; source"; comments and data stretches
        // ("BB:AAAA-AAAA data ; source") are left out.
        std::istringstream words(line.substr(0, line.find(';')));
        std::string where, len, body, kind, entry;
        // Only the first entry name is kept; `entry` stays empty when the line has none.
        words >> where >> len >> body >> kind >> entry;
        unsigned bank = 0, addr = 0;
        int used = 0;
        // The length and `used` checks demand exactly "BB:AAAA", which rejects a data range by its
        // longer first word.
        if (where.size() != 7 || sscanf(where.c_str(), "%2x:%4x%n", &bank, &addr, &used) != 2 || used != 7 ||
            (kind != "given" && kind != "derived"))
            continue;
        bodies[{(u16)bank, body}].push_back({(u16)addr, entry});
    }
    std::vector<CovRoutine> routines;
    for (auto& [key, list] : bodies) {
        std::sort(list.begin(), list.end(), [](const Start& a, const Start& b) { return a.addr < b.addr; });
        for (const Start& s : list) {
            // A new routine begins at a new bank or body, or at a named entry. Body Foo with
            // starts 4000, 4003 (entry Bar) and 4005 yields Foo with 4000 and Bar with 4003 and
            // 4005. This relies on the address sort above.
            if (routines.empty() || routines.back().bank != key.first || routines.back().body != key.second ||
                !s.entry.empty()) {
                CovRoutine r;
                r.bank = key.first;
                r.body = key.second;
                r.name = s.entry.empty() ? key.second : s.entry;
                routines.push_back(r);
            }
            routines.back().starts.push_back(s.addr);
        }
    }
    // front() is valid here because each routine receives its first start in the same pass that
    // creates it.
    std::sort(routines.begin(), routines.end(), [](const CovRoutine& a, const CovRoutine& b) {
        return a.bank != b.bank ? a.bank < b.bank : a.starts.front() < b.starts.front();
    });
    return routines;
}

std::string cov_report(const std::vector<CovStart>& image, const std::vector<CovFile>& files,
                       const std::vector<CovRoutine>& routines)
{
    const u64 fp = cov_fingerprint(image);
    std::set<u32> hits;
    std::set<std::string> sources;
    size_t used = 0, other = 0;
    for (const CovFile& f : files) {
        if (f.image != fp) {
            other++;
            continue;
        }
        used++;
        sources.insert(f.source);
        // A set union, so a start that ran in several processes counts once.
        hits.insert(f.hits.begin(), f.hits.end());
    }
    std::map<u16, std::pair<u32, u32>> banks; // starts, executed
    for (const CovStart& s : image) {
        auto& b = banks[s.bank];
        b.first++;
        // Counting goes through the image's list, so a hit that is not one of its starts adds
        // nothing.
        b.second += hits.count(cov_key(s.bank, s.addr)) ? 1 : 0;
    }
    std::string out;
    char buf[160];
    std::string how;
    for (const std::string& s : sources)
        how += (how.empty() ? "" : " and ") +
               std::string(s == "translated" ? "run by the translated code" : "handed to the translated code");
    snprintf(buf, sizeof buf, "Instruction-start coverage of the game code: %zu test processes", used);
    out += buf;
    if (other) {
        snprintf(buf, sizeof buf, " (%zu of other images left out)", other);
        out += buf;
    }
    // With no matching file there are no sources, and the header ends without the "starts" clause.
    out += how.empty() ? "\n" : "; starts " + how + "\n";
    out += "bank  starts  executed   share\n";
    for (const auto& [bank, b] : banks) {
        snprintf(buf, sizeof buf, "  %02X  %6u  %8u  %5.1f%%\n", bank, b.first, b.second,
                 b.first ? 100.0 * b.second / b.first : 0.0);
        out += buf;
    }
    std::string never;
    size_t count = 0;
    for (const CovRoutine& r : routines) {
        bool reached = false;
        for (u16 a : r.starts)
            reached |= hits.count(cov_key(r.bank, a)) != 0;
        // One executed start anywhere in the routine is enough to keep it off the list.
        if (reached)
            continue;
        count++;
        snprintf(buf, sizeof buf, "  %02X:%04X %s (%s, %zu starts)\n", r.bank, r.starts.front(), r.name.c_str(),
                 r.body.c_str(), r.starts.size());
        never += buf;
    }
    snprintf(buf, sizeof buf, "Routines never reached: %zu\n", count);
    out += buf + never;
    return out;
}

std::string cov_format_reach(const CovReach& r)
{
    std::string out = r.test + " " + r.outcome + " " + std::to_string(r.ms);
    char buf[16];
    for (u32 k : r.starts) {
        // Six digits, two for the bank and four for the address, the width cov_parse_reach insists
        // on.
        snprintf(buf, sizeof buf, " %06x", k & 0xFFFFFF);
        out += buf;
    }
    return out + "\n";
}

bool cov_parse_reach(const std::string& line, CovReach* out)
{
    std::istringstream words(line);
    *out = CovReach();
    std::string ms;
    if (!(words >> out->test >> out->outcome >> ms) ||
        (out->outcome != "pass" && out->outcome != "fail" && out->outcome != "skip"))
        return false;
    char* end = nullptr;
    unsigned long v = strtoul(ms.c_str(), &end, 10);
    // `*end` rejects trailing characters such as "12x"; the range check matters where unsigned
    // long is wider than 32 bits.
    if (ms.empty() || *end || v > 0xFFFFFFFFul)
        return false;
    out->ms = (u32)v;
    std::string key;
    while (words >> key) {
        v = strtoul(key.c_str(), &end, 16);
        if (key.size() != 6 || *end || (v >> 16) > 0xFF)
            return false;
        // Keys must strictly ascend, so a repeated key fails like a misplaced one. A line with no
        // keys at all is accepted.
        if (!out->starts.empty() && v <= out->starts.back())
            return false;
        out->starts.push_back((u32)v);
    }
    return true;
}
