// The assembler: reads the sources line by line into statements (pass 1 fixes every address:
// asm_pass1.cpp, with the lexer of asm_lexer.cpp and the directives of asm_directives.cpp), then
// evaluates operands and places the bytes (pass 2: asm_pass2.cpp), exports the symbols
// (asm_symbols.cpp) and finally checks the layout (layout.cpp). This file holds the driver and
// the helpers that every part of the translator shares.
//
// Syntax, one statement per line, ";" starts a comment:
//   name:               a global label; ".name:" is local to the last global label
//   NAME equ EXPR       a constant (also "NAME = EXPR" and ".equ NAME, EXPR")
//   .bank N             the ROM bank of what follows (bank 0: 0x0000-0x3FFF, others 0x4000-0x7FFF)
//   .org ADDR           the location; HRAM addresses (0xFF80-0xFFFE) hold code the game copies there
//   .body FIRST, LAST   a routine body owning the stretch FIRST-LAST (inclusive); sets the location
//   .also FIRST, LAST   a further stretch of the current body
//   .endbody            ends the current body
//   .entry NAME         a named entry (stub) at the location, also a label
//   .entry_inside NAME, ADDR  a named entry at ADDR, inside an instruction of the bank: its own
//                       decoding runs until it meets an instruction start, then goes on there
//   .require NAME, ...  entries that must exist somewhere with a stub
//   .data FIRST, LAST   a data stretch of the cartridge (no bytes emitted; no code may cover it)
//   .unreached FIRST, LAST  bytes no path reaches and nobody knows (no code; 0xFF in the image)
//   .allow_gaps         the bodies that follow in this file may leave bytes of their stretches empty
//   .assert ADDR        the location must be ADDR here; ".assert NAME, ADDR" checks a symbol
//   db / dw / ds        data bytes, words, a run of bytes (also with a leading ".")
//   .insn B[, B, B]     one instruction given by its bytes
//   .include "FILE"     the lines of another file, relative to this one, at every inclusion
//   .once               (before every other statement of a file) the file is read at its first
//                       inclusion only
//   mnemonic operands   SM83 instructions; memory operands in [ ], [hl+] / [hl-], [c], sp+e
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/translator/asm_state.h"
#include "game/translator/layout.h"

void diag_error(Diagnostics* d, const SrcLoc& loc, const std::string& message) { d->errors.push_back({loc, message}); }

std::string diag_format(const Diagnostic& d) { return d.loc.file + ":" + std::to_string(d.loc.line) + ": error: " + d.message; }

std::string hex2(unsigned v)
{
    char b[8];
    snprintf(b, sizeof b, "%02x", v & 0xFF);
    return b;
}

std::string hex4(unsigned v)
{
    char b[8];
    snprintf(b, sizeof b, "%04x", v & 0xFFFF);
    return b;
}

std::string shown_path(const std::string& file, const std::string& root)
{
    if (root.empty())
        return file;
    return std::filesystem::path(file).lexically_relative(root).generic_string();
}

std::string routine_name(const char* prefix, u16 bank, u16 addr)
{
    if (bank == 0)
        return std::string(prefix) + "_" + hex4(addr);
    return std::string(prefix) + "_" + hex2(bank) + "_" + hex4(addr);
}

bool asm_read_file(const std::string& path, SourceText* out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out->name = path;
    out->text = ss.str();
    return !f.bad();
}

bool asm_read_include(const std::string& including_file, const std::string& name, SourceText* out)
{
    std::string dir;
    size_t slash = including_file.find_last_of('/');
    if (slash != std::string::npos)
        dir = including_file.substr(0, slash + 1);
    // One name per file in diagnostics and the manifest, however the inclusion reached it.
    const std::string path = name.size() && name[0] == '/' ? name : dir + name;
    return asm_read_file(std::filesystem::path(path).lexically_normal().string(), out);
}

bool asm_assemble(const std::vector<SourceText>& sources, IncludeReader read_include, Program* prog, Diagnostics* diags)
{
    Assembler as;
    as.prog = prog;
    as.diags = diags;
    as.read_include = read_include;
    for (const auto& src : sources) {
        as.source = (int)prog->sources.size();
        prog->sources.push_back(src.name);
        as.bank = -1;
        as.loc = -1;
        as.body = -1;
        as.last_global.clear();
        as.allow_gaps = false;
        asm_pass1_file(&as, src);
    }
    asm_pass2(&as);
    asm_export_symbols(&as);
    std::vector<LayoutEntry> entries;
    for (const auto& e : as.entries)
        entries.push_back({e.name, e.bank, e.addr, e.loc, e.source});
    std::vector<LayoutEntry> inside;
    for (const auto& e : as.inside_entries)
        inside.push_back({e.name, e.bank, e.addr, e.loc, e.source});
    std::vector<LayoutRequire> reqs;
    for (const auto& r : as.requires_)
        reqs.push_back({r.first, r.second});
    std::vector<u32> given;
    for (const auto& g : as.given_addrs)
        given.push_back(g.first);
    layout_check(prog, entries, inside, reqs, given, diags);
    return diags->errors.empty();
}
