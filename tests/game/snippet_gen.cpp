// Writes the assembly of the per-opcode test routines: for every SM83 opcode (and every 0xCB
// form) a routine "op_XX_V" / "cb_XX" that executes the instruction once and returns, with
// operands that keep memory accesses in work RAM, HRAM or harmless registers. Transfers land on
// the routine's own RET, so taken and not-taken forms both come back.
//   tambro_snippet_gen OUT.s
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Operand bytes of each variant of `op`, or none when the opcode has no generic routine (the
// hand-written transfer snippets cover HALT, STOP, RST 0x28 and JP (HL)).
std::vector<std::vector<int>> variants(int op, std::mt19937& rng)
{
    auto r8 = [&] { return (int)(rng() & 0xFF); };
    auto wram = [&] { return 0xC000 + (int)(rng() % 0x1E00); }; // below the stack at 0xDF80-0xDFF0
    auto hram = [&] { return 0x80 + (int)(rng() % 0x7E); };
    switch (op) {
    case 0x10: case 0x76: case 0xCB: case 0xE9: case 0xEF: return {};
    // JR / JP / CALL forms: the generator fills in the target itself.
    case 0x18: case 0x20: case 0x28: case 0x30: case 0x38:
    case 0xC2: case 0xC3: case 0xC4: case 0xCA: case 0xCC: case 0xCD: case 0xD2: case 0xD4: case 0xDA: case 0xDC:
        return {{}};
    case 0x01: case 0x11: case 0x21: { int w = (int)(rng() & 0xFFFF); return {{w & 0xFF, w >> 8}, {0, 0}, {0xFF, 0xFF}}; }
    case 0x31: { int w = wram(); return {{w & 0xFF, w >> 8}}; }
    case 0x08: case 0xEA: case 0xFA: {
        std::vector<std::vector<int>> v;
        for (int i = 0; i < 3; i++) {
            int w = wram();
            v.push_back({w & 0xFF, w >> 8});
        }
        if (op == 0xFA)
            v.push_back({0x44, 0xFF}); // LY through an absolute address
        return v;
    }
    case 0xE0: return {{hram()}, {hram()}, {0x0F}, {0x42}, {0x47}};
    case 0xF0: return {{hram()}, {0x44}, {0x41}, {0x04}, {0x0F}};
    case 0xE8: case 0xF8: return {{0x00}, {0xFF}, {0x80}, {0x7F}, {r8()}, {r8()}};
    default: break;
    }
    bool imm8 = (op & 0xC7) == 0x06 || (op >= 0xC6 && (op & 7) == 6);
    if (imm8)
        return {{0x00}, {0xFF}, {0x0F}, {r8()}, {r8()}};
    return {{}};
}

std::string hex(int v, int digits)
{
    char b[16];
    snprintf(b, sizeof b, "$%0*x", digits, v);
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: tambro_snippet_gen OUT.s\n");
        return 2;
    }
    std::mt19937 rng(0x5EED);
    std::string s = "; Generated per-opcode routines; see snippet_gen.cpp.\n.allow_gaps\n.bank 0\n.body $1000, $2FFF\n";
    for (int op = 0; op < 256; op++) {
        std::vector<std::vector<int>> vs = variants(op, rng);
        for (size_t v = 0; v < vs.size(); v++) {
            std::string name = "op_" + hex(op, 2).substr(1) + "_" + std::to_string(v);
            s += name + ":\n";
            bool jr = op == 0x18 || (op & 0xE7) == 0x20;
            bool jp_call = op == 0xC3 || op == 0xCD || ((op & 0xE7) == 0xC2) || ((op & 0xE7) == 0xC4);
            if (jr) {
                s += "    .insn " + hex(op, 2) + ", $01\n    ret\n    ret\n";
                continue;
            }
            if (jp_call) {
                // JP / CALL to the second RET; a taken CALL returns to the first one.
                s += "    .insn " + hex(op, 2) + ", low(.t), high(.t)\n    ret\n.t: ret\n";
                continue;
            }
            s += "    .insn " + hex(op, 2);
            for (int b : vs[v])
                s += ", " + hex(b, 2);
            // An undefined opcode runs on into the RET like any other.
            s += "\n    ret\n";
        }
    }
    s += "\n.body $3000, $3FFF\n";
    for (int cb = 0; cb < 256; cb++)
        s += "cb_" + hex(cb, 2).substr(1) + ":\n    .insn $cb, " + hex(cb, 2) + "\n    ret\n";
    FILE* f = fopen(argv[1], "wb");
    if (!f) {
        fprintf(stderr, "tambro_snippet_gen: cannot write %s\n", argv[1]);
        return 1;
    }
    bool ok = fwrite(s.data(), 1, s.size(), f) == s.size();
    ok = fclose(f) == 0 && ok;
    return ok ? 0 : 1;
}
