// What the fault-planting tool knows of the game: the instructions of the translator's manifest
// (with their source lines and routines) on the assembled image, and which tests reach each
// instruction start (the rig's reach notes).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tests/game/mutate/plant.h"

// An instruction start of the manifest.
struct MutSite {
    PlantSite site;
    std::string source; // file:line
    std::string routine;
    bool inside = false;    // an entry decoded inside an instruction of the main decoding
    bool plantable = false; // in ROM, and no other start lies inside its bytes or covers it
};

struct MutGame {
    std::vector<MutSite> sites;      // by bank, then address
    std::vector<PlantEntry> entries; // by bank, then address
};

// Reads the manifest's instruction lines ("BB:AAAA len body given|derived [entries] ; file:line
// text"), the bytes from `rom` (the cartridge image, bank N at N * 16 KiB) and the routines as
// the coverage report names them. False with `error` set when the manifest does not describe
// the image (an instruction past its end, or no instruction at all).
bool mut_load_game(const std::string& manifest, const std::vector<u8>& rom, MutGame* game, std::string* error);

// One test of a test program.
struct MutTest {
    int program = 0;  // index into MutReach::programs
    std::string name; // Suite.Name
    u32 ms = 0;       // its time in the reach run
};

struct MutReach {
    std::vector<std::string> programs;          // paths
    std::vector<MutTest> tests;                 // those that passed in the reach run
    std::vector<std::string> failing;           // "program: test" that failed or were skipped there
    std::map<u32, std::vector<int>> reached_by; // bank << 16 | address -> indices into tests
    std::vector<int> no_code;                   // the tests that ran no instruction of the ROM
};

// Adds one program's reach notes (the text of its file).
void mut_add_reach(MutReach* reach, const std::string& program, const std::string& notes);
