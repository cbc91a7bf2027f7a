// Cheat codes read from ".cht" files (key = value lines): GameShark codes write a RAM byte
// every frame, Game Genie codes patch a byte of the ROM image while their cheat is enabled.
// The table is process-wide and used from the main thread only.
#pragma once
#include "runtime/gb_context.h"

constexpr int GB_CHEAT_MAX = 2048;
constexpr int GB_CHEAT_MAX_OPS = 32;

enum GBCheatKind {
    GB_CHEAT_INERT = 0,     // a GameShark code of another type: read, never applied
    GB_CHEAT_RAM_WRITE = 1, // GameShark 01VVLLHH: writes VV to HHLL every frame
    GB_CHEAT_ROM_PATCH = 2, // Game Genie: patches the ROM image while enabled
};

struct GBCheatOp {
    i32 kind;
    u8 value;
    u8 reserved;
    u16 address;
    i32 compare; // Game Genie compare byte, or -1
};

struct GBCheat {
    char desc[128];
    i32 op_count;
    GBCheatOp ops[GB_CHEAT_MAX_OPS];
    u8 enabled;
    u8 has_condition;
    u16 condition_address;
    u8 condition_value;
    u8 saved_bytes[GB_CHEAT_MAX_OPS]; // the ROM byte under each applied Game Genie code
    u8 applied[GB_CHEAT_MAX_OPS];
    i64 rom_offsets[GB_CHEAT_MAX_OPS];
};

extern GBCheat g_cheats[GB_CHEAT_MAX];
extern int g_cheat_count;

// Loads every "*.cht" file (any letter case) of the folder "<state_dir>/cheats/<game_id>" in
// name order. Clears the table first. Answers the number of entries, -1 when the folder cannot
// be opened, 0 for a null identifier.
int gb_cheats_load(const char* state_dir, const char* game_id);
// Loads the ".cht" files of one folder (the work of gb_cheats_load once the path is known).
int gb_cheats_load_folder(const char* folder);

int gb_cheats_count(void);
const GBCheat* gb_cheats_get(int index);
void gb_cheats_set_enabled(GBContext* ctx, int index, bool enabled);
void gb_cheats_set_op_value(GBContext* ctx, int index, int op_index, u8 value);
void gb_cheats_disable_all(GBContext* ctx);
// Applies the enabled RAM codes; called once per frame.
void gb_cheats_tick(GBContext* ctx);

// The RAM byte a code at this address writes, straight in the memory blocks (work RAM banks 0
// and 1, cartridge RAM bank 0, HRAM), or null.
u8* wram_byte_for(GBContext* ctx, u16 address);

// One code as written in a file ("01FF34C1", "00A-17F-E62"); false when it is neither kind.
bool gb_cheats_parse_code(const char* text, GBCheatOp* out);
