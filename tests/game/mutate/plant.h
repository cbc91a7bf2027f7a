// The changes the fault-planting tool plants in the game's assembled image: for one instruction,
// every same-size, one-instruction change of the kinds below, as bytes that decode to the
// instruction the report names. The changes keep every address of the image where it was, so
// the image's instruction starts, and every address the tests assert, still hold.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;

enum PlantKind : u8 {
    PK_CONSTANT,  // an immediate one unit up or down (a threshold, a count, a copy's length)
    PK_MASK,      // a mask one bit wider or narrower, a bit number one off
    PK_CONDITION, // a branch's condition inverted
    PK_GATE,      // a conditional jump or return dropped: never taken
    PK_STORE,     // a store dropped (the pointer of LD [HL+],A still steps)
    PK_CALL,      // a call dropped
    PK_REDIRECT,  // a call sent to the next or previous entry of the callee's bank
    PK_RETURN,    // a return dropped (or RETI made RET)
    PK_CARRY,     // the carry left out: ADC made ADD, SBC made SUB, RL made SLA, and the like
    PK_ADDRESS,   // a memory operand one byte off (a field's neighbour, the other byte of a word)
    PK_REGISTER,  // the other register of a pair read or written (B for C, D for E, H for L)
    PK_SHADOW,    // the bank shadow's store dropped or moved one byte: seen only by an interrupt
                  // taken while the banked code runs, whose exit maps the bank the shadow names
    PK_KIND_COUNT
};

// The kind's short name ("constant", "mask", ...) and the kind of fault it stands for.
const char* plant_kind_name(PlantKind kind);
const char* plant_kind_category(PlantKind kind);
// The kind of a short name; false when there is none.
bool plant_kind_from_name(const std::string& name, PlantKind* out);

// The address where the game keeps the ROM bank it has mapped (the bank shadow).
constexpr u16 kPlantBankShadow = 0xA24E;

// One instruction of the assembled image.
struct PlantSite {
    u16 bank = 0;
    u16 addr = 0;
    u8 len = 0;
    u8 bytes[3] = {};
    bool falls_into_code = false; // the byte after it starts an instruction of the same body
    u8 next_op = 0;               // that instruction's first byte
};

// A named entry, for the calls that go elsewhere.
struct PlantEntry {
    u16 bank = 0;
    u16 addr = 0;
    std::string name;
};

struct Plant {
    PlantKind kind = PK_CONSTANT;
    u16 bank = 0;
    u16 addr = 0;
    u8 len = 0;
    u8 from[3] = {};
    u8 to[3] = {};
    std::string note; // what changed, in words ("+1", "bit 3 set", "to func_0f_4a2b")
    // Why no state of the machine but the cycle count can tell the change apart, when the
    // instruction and the one after it show that ("" otherwise).
    std::string equivalent;
};

// Every change of the site's instruction. `entries`: the named entries of every bank, sorted by
// bank, then address (for PK_REDIRECT; a call from bank 0 into 0x4000-0x7FFF has no bank to
// choose from and gets none).
std::vector<Plant> plant_candidates(const PlantSite& site, const std::vector<PlantEntry>& entries);

// The instruction before and after the change, as the assembler writes it.
std::string plant_from_text(const Plant& p);
std::string plant_to_text(const Plant& p);

// A sample of one routine's candidates: at most `per_kind` of each kind (all when 0), picked
// the same way on every run for the same routine, candidates and seed, spread over the routine.
std::vector<Plant> plant_sample(const std::vector<Plant>& candidates, u32 per_kind, const std::string& routine,
                                u32 seed);
