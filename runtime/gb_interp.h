// SM83 interpreter, fallback statistics and strict mode.
#pragma once
#include "runtime/gb_context.h"

void gb_interpret(GBContext* ctx, u16 pc);
// What a dispatcher does at the addresses that an interpreter session jumps to.
struct GBInterpFallbackPath {
    // True where it would send pc (with the bank now mapped) to the interpreter as one more
    // counted fallback and do nothing else there (no translated routine, no override); null:
    // at every address. It must change nothing.
    bool (*interprets)(const GBContext* ctx, u16 pc);
    // It counts each address it dispatches in gbrt_instruction_count.
    bool counts_dispatches;
};
// A dispatcher's fallback: counts it (gbrt_note_dispatch_fallback) and runs the interpreter at
// pc. Given a path, and while nothing reads what each session leaves (no instruction limit,
// trace, entry trace, opcode hook, single step, HALT-bug fetch, fallback log or armed summary),
// the session runs on across jumps, calls and returns for as long as the path interprets their
// targets, up to `stopped` or a HALT, and then adds up the fallbacks, sessions and instruction
// counts that the dispatcher's loop and those sessions would have left; the dispatch history
// and the hotspot table are left out. Otherwise it is gb_interpret.
void gb_interpret_fallback(GBContext* ctx, u16 bank, u16 pc, const GBInterpFallbackPath* path);
u8 read_alu_immediate(GBContext* ctx);
u8 gbrt_imm_override8(GBContext* ctx, u16 bank, u16 address, u8 value);
void gbrt_note_dispatch_fallback(GBContext* ctx, u16 bank, u16 addr);
void gbrt_note_interpreter_session(GBContext* ctx, u16 bank, u16 addr, u64 instructions, u64 cycles);
int gbrt_compare_hotspots_desc(const GBInterpHotspot* a, const GBInterpHotspot* b);
// The fallback log: each interpreter entry while gbrt_interp_fallback_logging is 1. Standard
// error shows the first 200 entries; the file holds each address once (at most 8192, then a
// last line says that further addresses were dropped), so a long run cannot grow it without
// end. The file is written only once a path is set (the game program sets one in its data
// folder); null or empty switches the file off and closes an open one.
void gbrt_set_interp_log_path(const char* path);
void gbrt_log_interp_entry(u16 bank, u16 addr);
void gbrt_register_interp_log(FILE* file);
void gbrt_flush_interp_log(void);
bool gbrt_note_interp_log_site(u16 bank, u16 addr);
void gbrt_flush_interpreter_summary(void);
bool gbrt_strict_mode(void);
// Makes the next strict-mode check read TRAVOK_STRICT_STATIC again.
void gbrt_reload_strict_mode(void);

// Timing tables shared with the translator.
extern const u8 OPCODE_CYCLES[256];
extern const u8 CB_OPCODE_CYCLES[256];
extern const u8 MEM_TICK_BEFORE[256];
extern const u8 GB_OP_TIMING[256][2];
extern const u8 GB_CB_TIMING[256][2];

extern int gbrt_interp_fallback_logging;
extern GBContext* gbrt_interpreter_summary_ctx;
extern bool gbrt_interpreter_summary_enabled;
extern u32 gbrt_interpreter_summary_limit;
extern u8 (*gbrt_imm_override_hook)(GBContext* ctx, u16 bank, u16 address, u8 value);
// Optional observer of every opcode the interpreter executes (test tools watch for markers).
extern void (*gbrt_interp_opcode_hook)(GBContext* ctx, u16 address, u8 opcode);
