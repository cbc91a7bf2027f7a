/*
 * Joins the manifest text with the ROM image into a list of instruction sites, and gathers
 * per-program test notes into an index from instruction start to tests. mut_load_game parses the
 * lines, sorts them by bank and address, then walks them once, judging each site by its sorted
 * neighbours. The entries it emits inherit that order, which the binary searches in plant.cpp
 * need. mut_load_game resets its output, while mut_add_reach appends, so one MutReach can take the
 * notes of several programs in turn.
 */
#include "tests/game/mutate/mutate_model.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "tests/game/coverage/coverage_data.h"

namespace {

struct Line {
    u16 bank = 0, addr = 0;
    u8 len = 0;
    std::string body, source;
    std::vector<std::string> entries;
    bool inside = false; // an entry's own decoding inside an instruction of the main one
};

// "BB:AAAA len body given|derived [entries] ; file:line text"; false for other lines.
bool parse_line(const std::string& text, Line* out)
{
    const size_t semi = text.find(" ; ");
    if (semi == std::string::npos)
        return false;
    std::istringstream words(text.substr(0, semi));
    std::string where, len, kind, entry;
    if (!(words >> where >> len >> out->body >> kind) || (kind != "given" && kind != "derived"))
        return false;
    unsigned bank = 0, addr = 0, n = 0;
    int used = 0;
    // Both tests on 7 are needed: "F:4A2BC" has seven characters, but the scan stops after six of
    // them, so it is rejected.
    if (where.size() != 7 || sscanf(where.c_str(), "%2x:%4x%n", &bank, &addr, &used) != 2 || used != 7 ||
        sscanf(len.c_str(), "%u", &n) != 1 || n < 1 || n > 3)
        return false;
    out->bank = (u16)bank;
    out->addr = (u16)addr;
    out->len = (u8)n;
    while (words >> entry)
        out->entries.push_back(entry);
    std::istringstream rest(text.substr(semi + 3));
    rest >> out->source;
    // The search starts at the separator, so only the part after it can set the mark.
    out->inside = text.find(" (inside ", semi) != std::string::npos;
    return !out->source.empty();
}

} // namespace

bool mut_load_game(const std::string& manifest, const std::vector<u8>& rom, MutGame* game, std::string* error)
{
    *game = MutGame();
    std::map<u32, std::string> routine_of;
    for (const CovRoutine& r : cov_routines(manifest))
        for (u16 a : r.starts)
            routine_of[cov_key(r.bank, a)] = r.name;
    std::vector<Line> lines;
    std::istringstream in(manifest);
    std::string text;
    while (std::getline(in, text)) {
        // A fresh Line each time, because parse_line may have filled some fields before it returns
        // false, and it appends to entries.
        Line l;
        if (parse_line(text, &l))
            lines.push_back(l);
    }
    // The overlap scan, the next-instruction test and the order of game->entries below all rest on
    // this sort.
    std::sort(lines.begin(), lines.end(),
              [](const Line& a, const Line& b) { return a.bank != b.bank ? a.bank < b.bank : a.addr < b.addr; });
    std::set<u32> starts;
    for (const Line& l : lines)
        starts.insert(cov_key(l.bank, l.addr));
    for (size_t i = 0; i < lines.size(); i++) {
        const Line& l = lines[i];
        MutSite s;
        s.site.bank = l.bank;
        s.site.addr = l.addr;
        s.site.len = l.len;
        s.source = l.source;
        s.inside = l.inside;
        // A start that no routine claims goes under the name of its body.
        s.routine = routine_of.count(cov_key(l.bank, l.addr)) ? routine_of[cov_key(l.bank, l.addr)] : l.body;
        // Bank 0 goes with addresses below 0x4000 and the other banks with 0x4000-0x7FFF. Bank 3,
        // address 0x4010 then gives offset 3 * 0x4000 + 0x10 = 0xC010.
        const bool in_rom = l.addr < 0x8000 && (l.bank == 0) == (l.addr < 0x4000);
        if (in_rom) {
            const size_t at = (size_t)l.bank * 0x4000 + (l.addr & 0x3FFF);
            if (at + l.len > rom.size()) {
                *error = "the manifest's " + l.source + " lies past the end of the image";
                return false;
            }
            for (int k = 0; k < l.len; k++)
                s.site.bytes[k] = rom[at + k];
            // The bytes must stay within one 16 KiB bank: three bytes at 0x7FFE give 0x3FFE + 3 =
            // 0x4001 and fail.
            bool clear = (l.addr & 0x3FFF) + l.len <= 0x4000;
            for (int k = 1; k < l.len && clear; k++)
                clear = !starts.count(cov_key(l.bank, (u16)(l.addr + k)));
            // Nothing before it reaches into its bytes (an entry decoded inside another instruction).
            for (size_t j = i; j > 0 && clear; j--) {
                const Line& p = lines[j - 1];
                // An instruction has at most three bytes, so one that starts further back than
                // that cannot reach this address, and neither can those before it.
                if (p.bank != l.bank || p.addr + 3 < l.addr)
                    break;
                clear = p.addr + p.len <= l.addr;
            }
            s.plantable = clear && !l.inside;
        }
        // Three things must hold: same bank, no gap, same body. Data after an instruction, or the
        // start of another body, therefore does not count as code it falls into.
        const bool next_in_body = i + 1 < lines.size() && lines[i + 1].bank == l.bank &&
                                  lines[i + 1].addr == l.addr + l.len && lines[i + 1].body == l.body;
        s.site.falls_into_code = next_in_body;
        const size_t next_at = (size_t)l.bank * 0x4000 + ((l.addr + l.len) & 0x3FFF);
        if (next_in_body && in_rom && next_at < rom.size())
            s.site.next_op = rom[next_at];
        game->sites.push_back(s);
        for (const std::string& e : l.entries)
            game->entries.push_back({l.bank, l.addr, e});
    }
    if (game->sites.empty()) {
        *error = "the manifest lists no instruction";
        return false;
    }
    return true;
}

void mut_add_reach(MutReach* reach, const std::string& program, const std::string& notes)
{
    const int p = (int)reach->programs.size();
    reach->programs.push_back(program);
    std::istringstream in(notes);
    std::string line;
    while (std::getline(in, line)) {
        CovReach r;
        if (!cov_parse_reach(line, &r))
            continue;
        // Starts reached by a test that did not pass are left out of the index; the test is only
        // named in failing.
        if (r.outcome != "pass") {
            reach->failing.push_back(program + ": " + r.test + " (" + r.outcome + ")");
            continue;
        }
        // Taken before the push, so it is the index the new test gets.
        const int t = (int)reach->tests.size();
        reach->tests.push_back({p, r.test, r.ms});
        if (r.starts.empty())
            reach->no_code.push_back(t);
        for (u32 k : r.starts)
            reach->reached_by[k].push_back(t);
    }
}
