// What the assembler's passes share: the statements that pass 1 reads (each with its place
// fixed) and pass 2 encodes, the symbols, the entries for the layout check, and the state of
// the file being read.
#pragma once
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/translator/asm_model.h"
#include "game/translator/expr.h"
#include "game/translator/sm83_table.h"

enum StmtKind { ST_INSN, ST_RAW_INSN, ST_BYTES, ST_WORDS, ST_SPACE, ST_ASSERT_LOC, ST_ASSERT_SYM };

struct Stmt {
    StmtKind kind = ST_INSN;
    SrcLoc loc;
    u16 bank = 0;
    u32 addr = 0;
    u32 size = 0;
    int body = -1;
    OpForm form;
    std::string expr;               // the instruction's operand expression
    std::string text;               // the instruction as written
    std::vector<std::string> items; // db / dw / .insn items, .ds count and fill, assertion operands
    std::string local_prefix;
};

struct Equate {
    std::string expr;
    SrcLoc loc;
    std::string local_prefix;
    bool evaluating = false;
};

struct LabelDef {
    u16 bank;
    u16 addr;
    SrcLoc loc;
};

struct PendingEntry {
    std::string name;
    u16 bank;
    u16 addr;
    SrcLoc loc;
    int source;
};

struct Assembler {
    Program* prog;
    Diagnostics* diags;
    IncludeReader read_include;
    std::vector<Stmt> stmts;
    std::unordered_map<std::string, LabelDef> labels;
    std::unordered_map<std::string, Equate> equates;
    std::vector<PendingEntry> entries;
    std::vector<PendingEntry> inside_entries;
    std::vector<std::pair<std::string, SrcLoc>> requires_;
    std::vector<std::pair<u32, SrcLoc>> given_addrs; // (bank << 16 | addr) asserted by a .assert
    // Pass-1 state of the file being read.
    int bank = -1;
    i64 loc = -1;
    int body = -1;
    std::string last_global;
    int include_depth = 0;
    int source = -1; // the source being read (an index into Program::sources), includes and all
    bool allow_gaps = false;
    bool file_top = true;       // no statement yet in the file being read
    bool statement_at_top = false; // the statement being read is its file's first
    std::set<std::string> once; // files read already that asked to be read once, by normal path
    // Pass 2: the name of the entry at (bank << 16 | address), for the targets written as numbers.
    std::unordered_map<u32, std::string> entry_at;

    void error(const SrcLoc& where, const std::string& msg) { diag_error(diags, where, msg); }
};

// ---- symbols (asm_symbols.cpp) ----

// The scope in which an operand is evaluated: the assembler's symbols, the location, the
// global label that ".local" names belong to.
ExprScope asm_scope(Assembler* as, i64 location, const std::string& local_prefix);
// Evaluates an operand now; reports and returns false when it fails (`what` is added to the
// message of an unknown symbol).
bool asm_eval(Assembler* as, const std::string& text, i64 location, const std::string& prefix, const SrcLoc& where,
              i64* out, const char* what);
// A label at the location; a global one starts the scope of the local labels after it.
void asm_define_label(Assembler* as, const std::string& raw, const SrcLoc& where);
// A global label at bank:addr that leaves the scope of local labels as it is.
bool asm_define_global(Assembler* as, const std::string& name, u16 bank, u16 addr, const SrcLoc& where);
void asm_define_equate(Assembler* as, const std::string& name, const std::string& expr, const SrcLoc& where);
// The global labels into the program's symbol table, by name.
void asm_export_symbols(Assembler* as);

// ---- pass 1 (asm_pass1.cpp) ----

// Reads a source (or an included file) line by line into statements.
void asm_pass1_file(Assembler* as, const SourceText& src);
// True for an address of the bank's ROM window or of HRAM.
bool asm_location_valid(int bank, i64 a);
// "bank 01 covers 0x4000-0x7FFF (HRAM 0xFF80-0xFFFE)", for the messages.
std::string asm_window_text(int bank);
// Reports and returns false unless a bank and a location are set.
bool asm_need_location(Assembler* as, const SrcLoc& where);
// The statement at the location, which then moves on by its size.
void asm_add_stmt(Assembler* as, Stmt st);
// One name for one file, however an inclusion's path reaches it.
std::string asm_normal_path(const std::string& path);

// ---- directives (asm_directives.cpp) ----

// A directive (`name` in lower case, with its leading dot); false when there is no such
// directive.
bool asm_directive(Assembler* as, const std::string& name, const std::string& rest, const SrcLoc& where);

// ---- pass 2 (asm_pass2.cpp) ----

// Evaluates the operands, places every byte in the images and collects the instructions;
// then fills the unreached stretches.
void asm_pass2(Assembler* as);
