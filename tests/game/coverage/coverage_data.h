// The instruction-start coverage files that the game-code test programs leave in
// $TAMBRO_COVERAGE_DIR (one per process) and the report that merges them: per bank the
// instruction starts, how many ran and the share, and the routines of which nothing ran.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "runtime/gb_context.h"

struct CovStart {
    u16 bank;
    u16 addr;
};

// A start as one key: bank << 16 | address.
inline u32 cov_key(u16 bank, u16 addr) { return (u32)bank << 16 | addr; }

// Identifies an image by its instruction starts (in any order): files that programs of another
// image wrote (the translator's own test snippets) do not match the game's.
u64 cov_fingerprint(const std::vector<CovStart>& starts);

// One process's file.
struct CovFile {
    u64 image = 0;
    std::string source;  // "translated": run by the generated code; "dispatched": handed to it
    std::set<u32> hits;  // the starts that ran, cov_key each
};

std::string cov_format_file(const CovFile& file);
// False (and `error` set) when the text is not a coverage file.
bool cov_parse_file(const std::string& text, CovFile* out, std::string* error);

// A routine of the translation as the manifest shows it: a named entry and the starts of its
// body up to the next named entry (a body's starts before its first entry form a routine named
// after the body).
struct CovRoutine {
    u16 bank = 0;
    std::string name, body;
    std::vector<u16> starts; // ascending
};

// From the translator's manifest ("BB:AAAA len body given|derived [entries] ; source" lines).
std::vector<CovRoutine> cov_routines(const std::string& manifest);

// The report: a header line, one line per bank (starts, executed, share), then the routines of
// which no start ran. Files of another image are left out (and counted).
std::string cov_report(const std::vector<CovStart>& image, const std::vector<CovFile>& files,
                       const std::vector<CovRoutine>& routines);

// One test's line of the reach notes that the rig writes for the fault-planting tool
// (tests/game/rig_planted.h): "NAME pass|fail|skip MS BBAAAA BBAAAA ...", the instruction starts
// of the ROM that the test ran, in the interpreter, on the unplanted image.
struct CovReach {
    std::string test;         // Suite.Name, as --gtest_filter takes it
    std::string outcome;      // "pass", "fail" or "skip"
    u32 ms = 0;               // the test's own time
    std::vector<u32> starts;  // cov_key each, ascending
};
std::string cov_format_reach(const CovReach& r);
// False when the line is not one of the notes.
bool cov_parse_reach(const std::string& line, CovReach* out);
