// The assembled program as the translator sees it: banks of bytes, the bodies that own
// instruction starts, named entries, declared data stretches, and the diagnostics.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef int64_t i64;

struct SrcLoc {
    std::string file;
    int line = 0;
};

struct Diagnostic {
    SrcLoc loc;
    std::string message;
};

// Collected errors; the build fails when there is at least one.
struct Diagnostics {
    std::vector<Diagnostic> errors;
};

void diag_error(Diagnostics* d, const SrcLoc& loc, const std::string& message);
// "file:line: error: message"
std::string diag_format(const Diagnostic& d);

// A GB address space: bank 0 is 0x0000-0x3FFF, a bank N >= 1 appears at 0x4000-0x7FFF; code
// that the game copies to HRAM is translated at its HRAM addresses (0xFF80-0xFFFE), tagged with
// the bank whose bytes it came from.
enum : u32 { kHramFirst = 0xFF80, kHramLast = 0xFFFE };

static inline bool addr_is_hram(u32 a) { return a >= kHramFirst && a <= kHramLast; }
// True when the address belongs to the bank's ROM window.
static inline bool addr_in_bank(u32 bank, u32 a) { return bank == 0 ? a < 0x4000 : (a >= 0x4000 && a < 0x8000); }

struct Instr {
    u16 bank = 0;
    u16 addr = 0;
    u8 len = 0;
    u8 bytes[3] = {};
    SrcLoc loc;
    std::string text; // the statement as the source writes it (names included), without comment
    int body = -1;
    bool given = false; // the address was asserted or named
    // A decoding entered inside an instruction of the main decoding: its bytes are other
    // instructions' (or data) bytes, read from another start. `holder` is the main-decoding
    // instruction that holds its first byte (-1 for data bytes).
    bool inside = false;
    int holder = -1;
};

struct Stretch {
    u32 first = 0, last = 0; // inclusive
};

struct Body {
    u16 bank = 0;
    std::vector<Stretch> stretches;
    SrcLoc loc;
    int source = -1;            // the source (Program::sources) whose reading declared it
    bool gaps_allowed = false;  // declared after .allow_gaps: its stretches may hold empty bytes
    std::string name;           // body_BB_AAAA or body_AAAA, from its first instruction
    std::vector<int> instrs;    // indices into Program::instrs, by address
    // The instructions of an entry inside another instruction, up to the instruction start of the
    // main decoding that they run on into (it owns no stretch).
    bool inside = false;
};

struct Entry {
    std::string name;
    u16 bank = 0;
    u16 addr = 0;
    SrcLoc loc;
    int body = -1; // the body whose instruction starts at the entry's address
    bool inside = false; // declared with .entry_inside: it starts inside another instruction
};

// Bytes of the cartridge that hold no code of ours: tables the code reads (.data), or bytes that
// no path of the game reaches and whose content nobody knows (.unreached; the image holds 0xFF).
struct DataStretch {
    u16 bank = 0;
    Stretch range;
    SrcLoc loc;
    bool unreached = false;
};

struct Symbol {
    std::string name;
    u16 bank = 0;
    u16 addr = 0;
    bool is_label = false; // labels carry a bank; equates are plain numbers
    i64 value = 0;
    SrcLoc loc;
};

struct BankImage {
    std::vector<u8> bytes;   // 16 KiB
    std::vector<u8> owner;   // 0 free, 1 instruction, 2 data bytes
    std::vector<int> origin; // statement index that placed the byte, -1 when free
};

struct Program {
    std::vector<std::string> sources; // the names of the sources assembled, in order
    std::map<u16, BankImage> banks;
    std::map<u16, BankImage> hram; // per bank tag, indexed by address - 0xFF80
    std::vector<Instr> instrs;
    std::vector<Body> bodies;
    std::vector<Entry> entries;
    std::vector<DataStretch> data;
    std::vector<Symbol> symbols; // global labels, for the symbol table of the tests
    std::map<u32, int> instr_at; // (bank << 16 | address) -> index into instrs, both decodings
};

struct SourceText {
    std::string name; // shown in diagnostics
    std::string text;
};

// Reads one source file (and the files it includes relative to itself) into memory.
bool asm_read_file(const std::string& path, SourceText* out);

// Assembles the sources (in order) into the program; false with diagnostics on failure.
// `read_include` loads an included file named relative to the including one; null forbids
// includes.
typedef bool (*IncludeReader)(const std::string& including_file, const std::string& name, SourceText* out);
bool asm_assemble(const std::vector<SourceText>& sources, IncludeReader read_include, Program* prog, Diagnostics* diags);
bool asm_read_include(const std::string& including_file, const std::string& name, SourceText* out);

// Name helpers shared by the checks and the emitters.
std::string hex2(unsigned v);
std::string hex4(unsigned v);
std::string routine_name(const char* prefix, u16 bank, u16 addr); // prefix_BB_AAAA / prefix_AAAA
// A source file's name as the outputs show it: relative to `root` when one is given.
std::string shown_path(const std::string& file, const std::string& root);
