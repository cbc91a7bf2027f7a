// tambro_projection_sources: writes SM83 sources for a build-cost projection of the whole game.
//   tambro_projection_sources --out DIR --banks N FILE.s ...
// The sources (the home bank's) are assembled, and their bank-0 code is copied into banks 1 to N
// at 0x4000 higher, as proj_BB.s: the same instructions, bodies, entries and data bytes, with
// absolute jumps and calls into the copied code moved along, so every bank has the home bank's
// instruction mix and body sizes. Nothing of it is shipped or run; it is compiled to measure.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/translator/asm_model.h"

namespace {

bool absolute_transfer(u8 op)
{
    switch (op) {
    case 0xC2: case 0xC3: case 0xCA: case 0xD2: case 0xDA:
    case 0xC4: case 0xCC: case 0xCD: case 0xD4: case 0xDC:
        return true;
    default:
        return false;
    }
}

std::string byte_list(const u8* b, int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += (i ? ", $" : "$") + hex2(b[i]);
    return s;
}

// One bank's copy of the bank-0 code.
std::string copy_bank(const Program& prog, u16 bank)
{
    const BankImage& home = prog.banks.at(0);
    std::string s = "; Generated from the home bank's code for a build-cost projection; never shipped.\n";
    s += ".bank " + std::to_string(bank) + "\n";
    for (const Body& body : prog.bodies) {
        if (body.bank != 0 || addr_is_hram(body.stretches[0].first))
            continue;
        for (size_t k = 0; k < body.stretches.size(); k++) {
            const Stretch& st = body.stretches[k];
            s += std::string(k == 0 ? ".body $" : ".also $") + hex4(st.first + 0x4000) + ", $" + hex4(st.last + 0x4000) + "\n";
            s += ".org $" + hex4(st.first + 0x4000) + "\n";
            u32 free_from = 0x10000;
            for (u32 a = st.first; a <= st.last + 1; a++) {
                bool is_free = a <= st.last && home.owner[a] == 0;
                if (is_free && free_from == 0x10000)
                    free_from = a;
                if (!is_free && free_from != 0x10000) {
                    // Bytes that the home bank leaves open stay open (declared, not placed).
                    s += ".data $" + hex4(free_from + 0x4000) + ", $" + hex4(a - 1 + 0x4000) + "\n";
                    s += ".org $" + hex4(a + 0x4000) + "\n";
                    free_from = 0x10000;
                }
                if (a > st.last || is_free)
                    continue;
                auto at = prog.instr_at.find((u32)a);
                if (home.owner[a] == 1 && at != prog.instr_at.end()) {
                    const Instr& in = prog.instrs[at->second];
                    for (const Entry& e : prog.entries)
                        if (e.bank == 0 && e.addr == a)
                            s += ".entry " + routine_name("func", bank, (u16)(a + 0x4000)) + "\n";
                    u8 bytes[3] = {in.bytes[0], in.bytes[1], in.bytes[2]};
                    u16 target = (u16)(bytes[1] | bytes[2] << 8);
                    if (in.len == 3 && absolute_transfer(bytes[0]) && target < 0x4000 && prog.instr_at.count(target)) {
                        target = (u16)(target + 0x4000);
                        bytes[1] = (u8)target;
                        bytes[2] = (u8)(target >> 8);
                    }
                    s += "  .insn " + byte_list(bytes, in.len) + "\n";
                    a += in.len - 1;
                } else if (home.owner[a] == 2) {
                    s += "  db $" + hex2(home.bytes[a]) + "\n";
                }
            }
        }
        s += ".endbody\n";
    }
    return s;
}

int usage()
{
    fprintf(stderr, "usage: tambro_projection_sources --out DIR --banks N FILE.s ...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir;
    int banks = 0;
    std::vector<SourceText> sources;
    for (int i = 1; i < argc; i++) {
        bool more = i + 1 < argc;
        if (!strcmp(argv[i], "--out") && more) {
            dir = argv[++i];
        } else if (!strcmp(argv[i], "--banks") && more) {
            banks = atoi(argv[++i]);
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            SourceText src;
            if (!asm_read_file(argv[i], &src)) {
                fprintf(stderr, "%s:0: error: cannot read the file\n", argv[i]);
                return 1;
            }
            sources.push_back(src);
        }
    }
    if (dir.empty() || banks < 1 || banks > 0x3F)
        return usage();
    Program prog;
    Diagnostics diags;
    if (!asm_assemble(sources, asm_read_include, &prog, &diags) || !prog.banks.count(0)) {
        for (const auto& d : diags.errors)
            fprintf(stderr, "%s\n", diag_format(d).c_str());
        fprintf(stderr, "tambro_projection_sources: the sources do not assemble to a home bank\n");
        return 1;
    }
    for (int b = 1; b <= banks; b++) {
        std::string path = dir + "/proj_" + hex2((unsigned)b) + ".s";
        std::string text = copy_bank(prog, (u16)b);
        std::ifstream old(path, std::ios::binary);
        std::string previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        if (previous == text)
            continue;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            fprintf(stderr, "tambro_projection_sources: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
