// Emits the translated form of each instruction. Every instruction stores the next pc, charges
// its cycles and performs its operation, in the order its kind demands:
//   register-only operations: operation, cycles; the pc store and the stop test only where the
//   cycles end the batch (GBT_REG_TICK), and pc brought up to date before the next instruction
//   that may read it ahead of its own store (a call, a return, a restart, a push or pop) or
//   leaves the part;
//   stack operations: operation, pc store, cycles (a push's or pop's join the batch while the
//   stack's bytes are in place, and then the pc store and the stop test are left out and the pair
//   is taken where the test found it);
//   memory accesses: pc store, cycles, access, retest and stop test (the cycles join the batch
//   when the access is one that no counter can tell at another cycle, and then, as after a
//   register-only operation, the pc store and what follows the access are left out, and the
//   access takes the byte where the test found it: GBT_MTICK_PLACE);
//   LD A,[HL+] and its siblings: pc at the instruction itself, cycles, access and HL change,
//   then pc at the next instruction (both left out alike);
//   read-modify-write on [HL]: pc store, cycles up to the read, read, operation, the trailing
//   cycles, write (all of them joined to the batch, with the pc store and the stop test left out,
//   where the byte is in place: gbt_modify_place);
//   a DEC of a register with a JR NZ or JP NZ back to it: the loop's whole turns at once while
//   they join the batch (GBT_LOOP_TURNS), then the two as above;
// and then makes the stop test. The kind and the cycle amounts are read from the tables that
// the interpreter's timing follows.
#include "game/translator/codegen.h"

#include <algorithm>

#include "game/translator/layout.h"
#include "game/translator/sm83_table.h"
#include "runtime/gb_interp.h"

namespace {

const char* const REG[8] = {"ctx->b", "ctx->c", "ctx->d", "ctx->e", "ctx->h", "ctx->l", nullptr, "ctx->a"};
const char* const ALU_FN[8] = {"gb_add8", "gb_adc8", "gb_sub8", "gb_sbc8", "gb_and8", "gb_xor8", "gb_or8", "gb_cp8"};
const char* const ROT_FN[8] = {"gb_rlc", "gb_rrc", "gb_rl", "gb_rr", "gb_sla", "gb_sra", "gb_swap", "gb_srl"};
const char* const COND[4] = {"!ctx->f_z", "ctx->f_z", "!ctx->f_c", "ctx->f_c"};
const char* const PAIR_GET[4] = {"gb_bc(ctx)", "gb_de(ctx)", "gb_hl(ctx)", "ctx->sp"};

std::string set_pair(int p, const std::string& v)
{
    static const char* const setters[3] = {"gb_set_bc", "gb_set_de", "gb_set_hl"};
    if (p == 3)
        return "ctx->sp = " + v + ";";
    return std::string(setters[p]) + "(ctx, " + v + ");";
}

std::string label(u16 addr) { return "L_" + hex4(addr); }

struct Gen {
    const Program& prog;
    const CodeLayout& layout;
    int part_index;
    bool retest = false; // the current instruction may change what the tick's common path relies on
    // ctx->pc may still hold an earlier instruction's address: the register-only instructions since
    // the last pc store have left it alone (GBT_REG_TICK).
    bool pc_behind = false;
    std::string out;

    void line(const std::string& s) { out += "    " + s + "\n"; }
    // After the step of an instruction that writes memory, changes the interrupt enable or
    // switches the speed (the instruction table says which do): the routine tests the tick's
    // common path again.
    void changed(const char* indent = "")
    {
        if (retest)
            line(std::string(indent) + "GBT_RETEST();");
    }
    void pc(unsigned a)
    {
        line("ctx->pc = 0x" + hex4(a) + ";");
        pc_behind = false;
    }
    // Before a step that may read pc ahead of the instruction's own store (a bus access, a call's
    // or return's slow path): pc at `a` as the instructions before left it, if they have not.
    void catch_up_pc(unsigned a, const char* indent = "")
    {
        if (pc_behind)
            line(std::string(indent) + "ctx->pc = 0x" + hex4(a) + ";");
    }
    // The tick of an instruction that accesses memory, calls out or leaves the body (after the
    // batch of earlier register-only instructions has been charged by flush()).
    void tick(unsigned n) { line("GBT_TICK(" + std::to_string(n) + ");"); }
    // The tick and stop test of a register-only instruction (or transfer within the part) that
    // goes on at `next`, charged in a batch.
    void reg_tick(unsigned n, unsigned next)
    {
        line("GBT_REG_TICK(" + std::to_string(n) + ", 0x" + hex4(next) + ");");
        pc_behind = true;
    }
    // A transfer out of the routine, after its pc store: the batch and the transfer's cycles
    // charged, the slack left handed on to the dispatcher's next routine.
    void jump_out(unsigned n) { line("gbt_jump_out(ctx, pending, " + std::to_string(n) + ", slack, common);"); }
    void flush() { line("GBT_FLUSH();"); }
    // The tick of an instruction whose cycles all come before its one access, at the address
    // that the variable `at` holds (inside the instruction's block), with pc at `pc_at` for the
    // access unless the batch goes on through it at the byte it found (then pc stays behind).
    // `joypad`: the address is the joypad register's constant one, whose place has its own form.
    void mtick(unsigned n, const char* at, bool write, unsigned pc_at, bool joypad = false)
    {
        const char* place = joypad ? (write ? "gbt_joypad_write_place" : "gbt_joypad_read_place")
                                   : (write ? "gbt_write_place" : "gbt_read_place");
        line(std::string("    GBT_MTICK_PLACE(") + std::to_string(n) + ", " + at + ", " + place + ", 0x" +
             hex4(pc_at) + ");");
        pc_behind = true;
    }
    void stop_test() { line("GBT_STOP_TEST();"); }

    const Part& part() const { return layout.parts[part_index]; }
    // The part whose instruction starts at `target` as this part's bank sees the address space.
    int part_at(u16 target) const
    {
        u16 bank = target < 0x4000 ? 0 : prog.bodies[part().body].bank;
        int i = layout_find_instr(prog, bank, target);
        return i < 0 ? -1 : layout.part_of_instr[i];
    }
    bool own(u16 target) const { return part_at(target) == part_index; }
};

// True for the instructions whose form may read pc before it stores its own: calls and returns
// (their slow paths push or pop through the bus and tick with the traces), restarts, and pushes
// and pops through the bus. Every other form stores pc first or reads it nowhere.
bool reads_pc_first(u8 op)
{
    switch (op) {
    case 0xCD: case 0xC4: case 0xCC: case 0xD4: case 0xDC:
    case 0xC9: case 0xD9: case 0xC0: case 0xC8: case 0xD0: case 0xD8:
    case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF:
    case 0xC5: case 0xD5: case 0xE5: case 0xF5: case 0xC1: case 0xD1: case 0xE1: case 0xF1:
        return true;
    default:
        return false;
    }
}

// The address of the one data access of an instruction that has one (not a stack access), as
// the C++ expression that computes it.
std::string access_address(u8 op, u8 b1, u16 w)
{
    switch (op) {
    case 0x02: case 0x0A: return "gb_bc(ctx)";
    case 0x12: case 0x1A: return "gb_de(ctx)";
    case 0xE0: case 0xF0: return std::string("0x") + hex4(0xFF00 | b1);
    case 0xE2: case 0xF2: return "(u16)(0xFF00 | ctx->c)";
    case 0xEA: case 0xFA: return std::string("0x") + hex4(w);
    default: return "gb_hl(ctx)";
    }
}

// True for a read of an LCD register (0xFF40-0xFF4B) at a constant address: the game's waits on
// LY and STAT (GBT_MTICK_LCD_READ).
bool reads_lcd_register(u8 op, u8 b1, u16 w)
{
    const u16 at = op == 0xF0 ? (u16)(0xFF00 | b1) : op == 0xFA ? w : 0;
    return (u16)(at - 0xFF40) < 0x0C;
}

// True for an access of the joypad register (0xFF00) at a constant address.
bool accesses_joypad(u8 op, u8 b1, u16 w)
{
    return ((op == 0xE0 || op == 0xF0) && b1 == 0x00) || ((op == 0xEA || op == 0xFA) && w == 0xFF00);
}

// The read and the write of a data access at `at`: through the bus's inline forms, or `in_place`
// at the byte that the batch's test found (place_, see GBT_MTICK_PLACE).
std::string read_at(const std::string& at, bool in_place)
{
    return in_place ? std::string("*place_") : "gb_read8_fast(ctx, " + at + ")";
}

std::string write_at(const std::string& at, const std::string& v, bool in_place)
{
    return (in_place ? "gbt_write_in_place(ctx, place_, " : "gb_write8_fast(ctx, ") + at + ", " + v + ");";
}

// The operation of a register-only, stack or memory instruction, without timing; `at` is the
// expression of its data access's address (access_address, or a variable that holds it), taken
// `in_place` as read_at and write_at say.
std::string operation(u8 op, u8 b1, u16 w, const std::string& at, bool in_place = false)
{
    int r = op & 7, d = (op >> 3) & 7, p = (op >> 4) & 3;
    if (op >= 0x40 && op < 0x80) {
        if (r == 6)
            return std::string(REG[d]) + " = " + read_at(at, in_place) + ";";
        if (d == 6)
            return write_at(at, REG[r], in_place);
        return std::string(REG[d]) + " = " + REG[r] + ";";
    }
    if (op >= 0x80 && op < 0xC0) {
        std::string v = r == 6 ? read_at(at, in_place) : REG[r];
        return std::string(ALU_FN[d]) + "(ctx, " + v + ");";
    }
    switch (op) {
    case 0x00: return "";
    case 0x01: case 0x11: case 0x21: case 0x31: return set_pair(p, std::string("0x") + hex4(w));
    case 0x02: case 0x12: return write_at(at, "ctx->a", in_place);
    case 0x0A: case 0x1A: return "ctx->a = " + read_at(at, in_place) + ";";
    case 0x03: case 0x13: case 0x23: case 0x33: return set_pair(p, std::string("(u16)(") + PAIR_GET[p] + " + 1)");
    case 0x0B: case 0x1B: case 0x2B: case 0x3B: return set_pair(p, std::string("(u16)(") + PAIR_GET[p] + " - 1)");
    case 0x09: case 0x19: case 0x29: case 0x39: return std::string("gb_add16(ctx, ") + PAIR_GET[p] + ");";
    case 0x04: case 0x0C: case 0x14: case 0x1C: case 0x24: case 0x2C: case 0x3C:
        return std::string(REG[d]) + " = gb_inc8(ctx, " + REG[d] + ");";
    case 0x05: case 0x0D: case 0x15: case 0x1D: case 0x25: case 0x2D: case 0x3D:
        return std::string(REG[d]) + " = gb_dec8(ctx, " + REG[d] + ");";
    case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E: case 0x3E:
        return std::string(REG[d]) + " = 0x" + hex2(b1) + ";";
    case 0x36: return write_at(at, "0x" + hex2(b1), in_place);
    case 0x07: return "gb_rlca(ctx);";
    case 0x0F: return "gb_rrca(ctx);";
    case 0x17: return "gb_rla(ctx);";
    case 0x1F: return "gb_rra(ctx);";
    case 0x27: return "gb_daa(ctx);";
    case 0x2F: return "ctx->a = (u8)~ctx->a; ctx->f_n = 1; ctx->f_h = 1;";
    case 0x37: return "ctx->f_n = 0; ctx->f_h = 0; ctx->f_c = 1;";
    case 0x3F: return "ctx->f_n = 0; ctx->f_h = 0; ctx->f_c ^= 1;";
    case 0x08: return "gb_write16(ctx, 0x" + hex4(w) + ", ctx->sp);";
    case 0xC1: case 0xD1: case 0xE1: return set_pair(p, "gbt_pop16(ctx)");
    case 0xF1: return "{ u16 v = gbt_pop16(ctx); ctx->a = (u8)(v >> 8); gb_unpack_flags(ctx, (u8)v); }";
    case 0xC5: case 0xD5: case 0xE5: return std::string("gbt_push16(ctx, ") + PAIR_GET[p] + ");";
    case 0xF5: return "gb_pack_flags(ctx); gbt_push16(ctx, (u16)(ctx->a << 8 | ctx->f));";
    case 0xC6: case 0xCE: case 0xD6: case 0xDE: case 0xE6: case 0xEE: case 0xF6: case 0xFE:
        return std::string(ALU_FN[d]) + "(ctx, 0x" + hex2(b1) + ");";
    case 0xE0: case 0xE2: case 0xEA: return write_at(at, "ctx->a", in_place);
    case 0xF0: case 0xF2: case 0xFA: return "ctx->a = " + read_at(at, in_place) + ";";
    case 0xE8: return "gb_add_sp(ctx, 0x" + hex2(b1) + ");";
    case 0xF8: return "gb_ld_hl_sp_n(ctx, 0x" + hex2(b1) + ");";
    case 0xF9: return "ctx->sp = gb_hl(ctx);";
    default: return "";
    }
}

// A push or pop that the batch goes on through, at the stack's pair that its test found (pair_).
std::string stack_in_place(u8 op)
{
    int p = (op >> 4) & 3;
    switch (op) {
    case 0xC1: case 0xD1: case 0xE1: return set_pair(p, "gbt_pop_in_place(ctx, pair_)");
    case 0xF1: return "{ u16 v = gbt_pop_in_place(ctx, pair_); ctx->a = (u8)(v >> 8); gb_unpack_flags(ctx, (u8)v); }";
    case 0xF5: return "gb_pack_flags(ctx); gbt_push_in_place(ctx, pair_, (u16)(ctx->a << 8 | ctx->f));";
    default: return std::string("gbt_push_in_place(ctx, pair_, ") + PAIR_GET[p] + ");";
    }
}

// The value an 0xCB operation gives for `v` (a C++ expression), or the BIT test.
std::string cb_value(u8 cb, const std::string& v)
{
    int k = (cb >> 3) & 7;
    if (cb < 0x40)
        return std::string(ROT_FN[k]) + "(ctx, " + v + ")";
    if (cb < 0xC0 && cb >= 0x80)
        return "(u8)(" + v + " & 0x" + hex2((u8) ~(1 << k)) + ")";
    return "(u8)(" + v + " | 0x" + hex2((u8)(1 << k)) + ")";
}

void indent_into(Gen* g, const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        size_t e = text.find('\n', i);
        g->out += "    " + text.substr(i, e - i + 1);
        i = e + 1;
    }
}

// A read-modify-write of [HL] of `n` cycles, the last `trailing` of them between its read and its
// write, whose value for the byte read `v` is value(v). Where the byte is in place and no event is
// due, the batch goes on through both accesses (gbt_modify_place), and as after an access it goes
// on through, the pc store, the retest and the stop test are left out. Otherwise: the batch
// charged, pc, the cycles up to the read, the read, the trailing cycles and the write.
void emit_modify(Gen* g, unsigned n, unsigned trailing, std::string (*value)(u8, const std::string&), u8 code,
                 u16 next)
{
    g->line("{");
    g->line("    u16 hl = gb_hl(ctx);");
    g->line("    u8* const place_ = gbt_modify_place(ctx, hl);");
    g->line("    if (GBT_GOES_ON_AT(" + std::to_string(n) + ", place_)) {");
    g->line("        gbt_write_in_place(ctx, place_, hl, " + value(code, "*place_") + ");");
    g->line("        pending += " + std::to_string(n) + ";");
    g->line("    } else {");
    g->line("        GBT_FLUSH();");
    g->line("        ctx->pc = 0x" + hex4(next) + ";");
    g->line("        GBT_TICK(" + std::to_string(n - trailing) + ");");
    g->line("        const u8 v = " + value(code, "gb_read8_fast(ctx, hl)") + ";");
    g->line("        GBT_TICK(" + std::to_string(trailing) + ");");
    g->line("        gb_write8_fast(ctx, hl, v);");
    g->changed("        ");
    g->line("        GBT_STOP_TEST();");
    g->line("    }");
    g->line("}");
    g->pc_behind = true;
}

// INC [HL] and DEC [HL]'s value.
std::string inc_dec_value(u8 op, const std::string& v)
{
    return std::string(op == 0x34 ? "gb_inc8" : "gb_dec8") + "(ctx, " + v + ")";
}

void emit_cb(Gen* g, const Instr& in, u16 next)
{
    u8 cb = in.bytes[1];
    int r = cb & 7, k = (cb >> 3) & 7;
    unsigned n = CB_OPCODE_CYCLES[cb];
    unsigned kind = GB_CB_TIMING[cb][0], trailing = GB_CB_TIMING[cb][1];
    bool is_bit = cb >= 0x40 && cb < 0x80;
    if (r != 6) {
        std::string reg = REG[r];
        if (is_bit)
            g->line("gb_bit(ctx, " + std::to_string(k) + ", " + reg + ");");
        else
            g->line(reg + " = " + cb_value(cb, reg) + ";");
        g->reg_tick(n, next);
        return;
    }
    if (kind == 3) {
        emit_modify(g, n, trailing, cb_value, cb, next);
    } else {
        g->line("{");
        g->line("    u16 addr = gb_hl(ctx);");
        g->mtick(n, "addr", false, next);
        g->line("    if (through_) {");
        g->line("        gb_bit(ctx, " + std::to_string(k) + ", *place_);");
        g->line("    } else {");
        g->line("        gb_bit(ctx, " + std::to_string(k) + ", gb_read8_fast(ctx, addr));");
        g->line("        GBT_AFTER_ACCESS(addr);");
        g->line("        GBT_STOP_TEST();");
        g->line("    }");
        g->line("}");
    }
}

// Conditional and unconditional JP / JR: taken cycles are the not-taken ones plus 4.
void emit_jump(Gen* g, const Instr& in, u16 next, u16 target, int cc)
{
    u8 op = in.bytes[0];
    unsigned not_taken = OPCODE_CYCLES[op];
    bool conditional = cc >= 0;
    unsigned taken = conditional ? not_taken + 4 : not_taken;
    // A jump within the body is register-only, with pc stored ahead only for a target that may
    // read it before its own store (labels are entered with pc up to date); one out of it charges
    // the batch and leaves.
    Gen taken_path{g->prog, g->layout, g->part_index, g->retest, false, ""};
    if (g->own(target)) {
        const int at = layout_find_instr(g->prog, target < 0x4000 ? 0 : g->prog.bodies[g->part().body].bank, target);
        if (reads_pc_first(g->prog.instrs[at].bytes[0]))
            taken_path.pc(target);
        taken_path.reg_tick(taken, target);
        taken_path.line("goto " + label(target) + ";");
    } else {
        taken_path.pc(target);
        // A jump to a routine of the cartridge enters it without the dispatcher as a call taken
        // at once does (gbt_jump_enter), and leaves when it returns.
        const int callee = target < 0x8000 ? g->part_at(target) : -1;
        if (callee >= 0) {
            const std::string& name = g->layout.parts[callee].name;
            const u8 bank = (u8)g->prog.bodies[g->part().body].bank;
            taken_path.line("{");
            taken_path.line("    const GbtCallState jump_ = gbt_jump_enter(ctx, pending, " + std::to_string(taken) +
                            ", slack, common, 0x" + hex2(bank) + ");");
            taken_path.line("    if (jump_.how == GBT_CALL_IN_PLACE) {");
            taken_path.line("        void " + name + "_with(GBContext*, GbtBatchState);");
            taken_path.line("        gbt_run_in_place(ctx, " + name + "_with, jump_);");
            taken_path.line("    }");
            taken_path.line("}");
        } else {
            taken_path.jump_out(taken);
        }
        taken_path.line("return;");
    }
    if (!conditional) {
        g->out += taken_path.out;
        return;
    }
    g->line(std::string("if (") + COND[cc] + ") {");
    indent_into(g, taken_path.out);
    g->line("}");
    g->reg_tick(not_taken, next);
}

// Returns true when the instruction can run on into the next address.
bool emit_instruction(Gen* g, const Instr& in)
{
    g->retest = sm83_changes_tick_mode(in.bytes);
    u8 op = in.bytes[0];
    u8 b1 = in.len > 1 ? in.bytes[1] : 0;
    u16 w = in.len > 2 ? (u16)(in.bytes[1] | in.bytes[2] << 8) : 0;
    u16 next = (u16)(in.addr + in.len);
    if (op == 0xCB) {
        emit_cb(g, in, next);
        return true;
    }
    if (sm83_undefined(op)) {
        g->flush();
        g->line("gbt_unused_opcode(ctx, 0x" + hex4(in.addr) + ", 0x" + hex2(op) + ");");
        g->pc(next);
        g->tick(OPCODE_CYCLES[op]);
        g->stop_test();
        return true;
    }
    switch (op) {
    case 0x18: emit_jump(g, in, next, (u16)(next + (int8_t)b1), -1); return false;
    case 0x20: case 0x28: case 0x30: case 0x38: emit_jump(g, in, next, (u16)(next + (int8_t)b1), (op >> 3) & 3); return true;
    case 0xC3: emit_jump(g, in, next, w, -1); return false;
    case 0xC2: case 0xCA: case 0xD2: case 0xDA: emit_jump(g, in, next, w, (op >> 3) & 3); return true;
    case 0xCD: case 0xC4: case 0xCC: case 0xD4: case 0xDC: {
        // A call always goes back to the dispatcher, also into its own body. Not taken, it only
        // charges its cycles, like any register-only instruction.
        // Taken, every call takes 24 cycles. gbt_call charges them with the batch when it can;
        // else it has charged the batch and pushed, and the rest follows as for any write.
        bool conditional = op != 0xCD;
        Gen call{g->prog, g->layout, g->part_index, g->retest, g->pc_behind, ""};
        call.catch_up_pc(in.addr);
        // Taken at once, a call to a routine of the cartridge enters it without the dispatcher
        // when its next pass would do only that (a routine of this bank in the switchable area
        // only while this bank is mapped), handing it the batch's state (gbt_call_enter).
        // Where the return address leads back into this part, the routine is entered as a call,
        // and a return to that address goes on at its label when the dispatcher's next pass would
        // again do only that.
        const int callee = w < 0x8000 ? g->part_at(w) : -1;
        if (callee >= 0) {
            const std::string& name = g->layout.parts[callee].name;
            const u8 bank = (u8)g->prog.bodies[g->part().body].bank;
            call.line("{");
            call.line("    const GbtCallState call_ = gbt_call_enter(ctx, pending, 0x" + hex4(next) + ", 0x" +
                      hex4(w) + ", slack, 0x" + hex2(bank) + ");");
            call.line("    if (call_.how == GBT_CALL_PUSHED) {");
            call.line("        slack -= pending;");
            call.changed("        ");
            call.line("        ctx->pc = 0x" + hex4(w) + ";");
            call.line("        gbt_jump_out(ctx, 0, 24, slack, common);");
            call.line("    } else if (call_.how == GBT_CALL_IN_PLACE) {");
            call.line("        void " + name + "_with(GBContext*, GbtBatchState);");
            if (next < 0x8000 && g->own(next)) {
                call.line("        gbt_run_in_place(ctx, " + name + "_with, call_);");
                call.line("        const GbtResume back_ = gbt_resume_in_place(ctx, 0x" + hex4(next) + ", 0x" +
                          hex2(bank) + ");");
                call.line("        if (back_.resumed) {");
                call.line("            slack = back_.look.slack;");
                call.line("            common = back_.look.common != 0;");
                call.line("            pending = 0;");
                call.line("            goto " + label(next) + ";");
                call.line("        }");
            } else {
                call.line("        return " + name + "_with(ctx, call_.entry);");
            }
            call.line("    }");
            call.line("}");
        } else {
            call.line("if (!gbt_call(ctx, pending, 0x" + hex4(next) + ", 0x" + hex4(w) + ", slack)) {");
            call.line("    slack -= pending;");
            call.changed("    ");
            call.line("    ctx->pc = 0x" + hex4(w) + ";");
            call.line("    gbt_jump_out(ctx, 0, 24, slack, common);");
            call.line("}");
        }
        call.line("return;");
        if (!conditional) {
            g->out += call.out;
            return false;
        }
        g->line(std::string("if (") + COND[(op >> 3) & 3] + ") {");
        indent_into(g, call.out);
        g->line("}");
        g->reg_tick(OPCODE_CYCLES[op], next);
        return true;
    }
    case 0xC9: case 0xD9:
        g->catch_up_pc(in.addr);
        g->line(std::string("gb_ret_timed_within(ctx, pending, 0, ") + (op == 0xD9 ? "true" : "false") + ", slack);");
        g->line("return;");
        return false;
    case 0xC0: case 0xC8: case 0xD0: case 0xD8:
        // Not taken, a conditional return is register-only.
        g->line(std::string("if (") + COND[(op >> 3) & 3] + ") {");
        g->catch_up_pc(in.addr, "    ");
        g->line("    gb_ret_timed_within(ctx, pending, 1, false, slack);");
        g->line("    return;");
        g->line("}");
        g->reg_tick(OPCODE_CYCLES[op], next);
        return true;
    case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF: {
        u16 vector = op & 0x38;
        g->catch_up_pc(in.addr);
        g->flush();
        g->line("gbt_push16(ctx, 0x" + hex4(next) + ");");
        g->changed();
        g->pc(vector);
        g->tick(OPCODE_CYCLES[op]);
        int target = layout_find_instr(g->prog, 0, vector);
        if (target >= 0 && g->layout.part_of_instr[target] == g->part_index) {
            g->stop_test();
            g->line("goto " + label(vector) + ";");
        } else if (target >= 0) {
            // The restart vector's routine is entered directly.
            g->stop_test();
            g->line("return " + g->layout.parts[g->layout.part_of_instr[target]].name + "(ctx);");
        } else {
            g->line("return;");
        }
        return false;
    }
    case 0xE9:
        g->line("gbrt_jump_hl(ctx);");
        g->jump_out(OPCODE_CYCLES[op]);
        g->line("return;");
        return false;
    case 0x76:
        // With IME off and an enabled interrupt already pending the CPU does not halt, and the
        // next instruction's fetch repeats (it runs in the interpreter).
        g->flush();
        g->pc(next);
        g->line("{");
        g->line("    u8 ie = gb_read8(ctx, 0xFFFF);");
        g->line("    u8 iflags = gb_read8(ctx, 0xFF0F);");
        g->line("    if (!ctx->ime && (ie & iflags & 0x1F))");
        g->line("        ctx->halt_bug = 1;");
        g->line("    else");
        g->line("        gb_halt(ctx);");
        g->line("}");
        g->tick(OPCODE_CYCLES[op]);
        g->line("return;");
        return false;
    case 0x10:
        g->flush();
        g->pc((u16)(in.addr + 2));
        g->line("gb_stop(ctx);");
        g->changed();
        g->tick(OPCODE_CYCLES[op]);
        g->line("return;");
        return false;
    case 0xF3:
        g->flush();
        g->line("ctx->ime = 0;");
        g->line("ctx->ime_pending = 0;");
        g->changed();
        g->pc(next);
        g->tick(OPCODE_CYCLES[op]);
        g->stop_test();
        return true;
    case 0xFB:
        g->flush();
        g->line("ctx->ime_pending = 2;");
        g->changed();
        g->pc(next);
        g->tick(OPCODE_CYCLES[op]);
        g->stop_test();
        return true;
    default:
        break;
    }
    unsigned n = OPCODE_CYCLES[op];
    unsigned kind = GB_OP_TIMING[op][0], trailing = GB_OP_TIMING[op][1];
    const std::string addr = access_address(op, b1, w);
    std::string text = operation(op, b1, w, addr);
    bool touches_memory = kind != 0 || sm83_accesses_memory(in.bytes);
    bool single_access = (kind == 1 || kind == 2);
    const bool push = op == 0xC5 || op == 0xD5 || op == 0xE5 || op == 0xF5;
    const bool pop = op == 0xC1 || op == 0xD1 || op == 0xE1 || op == 0xF1;
    if (kind == 3) {
        emit_modify(g, n, trailing, inc_dec_value, op, next);
        return true;
    }
    if (touches_memory && !single_access && !push && !pop)
        g->flush();
    if (op == 0x22 || op == 0x2A || op == 0x32 || op == 0x3A) {
        const char* step = (op == 0x22 || op == 0x2A) ? " + 1" : " - 1";
        g->line("{");
        g->line("    u16 hl = gb_hl(ctx);");
        const bool write = op == 0x22 || op == 0x32;
        const std::string set_hl = std::string("gb_set_hl(ctx, (u16)(hl") + step + "));";
        g->mtick(n, "hl", write, in.addr);
        g->line("    if (through_) {");
        g->line(write ? "        gbt_write_in_place(ctx, place_, hl, ctx->a);" : "        ctx->a = *place_;");
        g->line("        " + set_hl);
        g->line("    } else {");
        g->line(write ? "        gb_write8_fast(ctx, hl, ctx->a);" : "        ctx->a = gb_read8_fast(ctx, hl);");
        g->changed("        ");
        g->line("        " + set_hl);
        g->line("        GBT_AFTER_ACCESS(hl);");
        g->line("        ctx->pc = 0x" + hex4(next) + ";");
        g->line("        GBT_STOP_TEST();");
        g->line("    }");
        g->line("}");
        return true;
    } else if (single_access && reads_lcd_register(op, b1, w)) {
        g->line("{");
        g->line("    u16 addr = " + addr + ";");
        g->line("    GBT_MTICK_LCD_READ(" + std::to_string(n) + ", addr, 0x" + hex4(next) + ");");
        g->line("    " + operation(op, b1, w, "addr", true));
        g->line("    GBT_AFTER_ACCESS(addr);");
        g->line("    GBT_STOP_TEST();");
        g->line("}");
        return true;
    } else if (single_access) {
        g->line("{");
        g->line("    u16 addr = " + addr + ";");
        // Of the single accesses, exactly the writes retest.
        g->mtick(n, "addr", g->retest, next, accesses_joypad(op, b1, w));
        g->line("    if (through_) {");
        g->line("        " + operation(op, b1, w, "addr", true));
        g->line("    } else {");
        g->line("        " + operation(op, b1, w, "addr"));
        g->changed("        ");
        g->line("        GBT_AFTER_ACCESS(addr);");
        g->line("        GBT_STOP_TEST();");
        g->line("    }");
        g->line("}");
        return true;
    } else if (op == 0x08) {
        // LD [nn],SP: like every other store, its cycles come before its write.
        g->pc(next);
        g->tick(n);
        g->line(text);
        g->changed();
    } else if (push || pop) {
        // The stack's two bytes in place: the batch goes on through them (GBT_GOES_ON_AT), and
        // as after an access that it goes on through (GBT_MTICK_PLACE) the retest, the pc store
        // and the stop test are left out.
        g->line("{");
        g->line(push ? "    u8* const pair_ = gbt_push_place(ctx, (u16)(ctx->sp - 2));"
                     : "    const u8* const pair_ = gbt_pop_place(ctx, ctx->sp);");
        g->line("    if (GBT_GOES_ON_AT(" + std::to_string(n) + ", pair_)) {");
        g->line("        " + stack_in_place(op));
        g->line("        pending += " + std::to_string(n) + ";");
        g->line("    } else {");
        if (g->pc_behind)
            g->line("        ctx->pc = 0x" + hex4(in.addr) + ";");
        g->line("        GBT_FLUSH();");
        g->line("        " + text);
        g->changed("        ");
        g->line("        ctx->pc = 0x" + hex4(next) + ";");
        g->line("        GBT_TICK(" + std::to_string(n) + ");");
        g->line("        GBT_STOP_TEST();");
        g->line("    }");
        g->line("}");
        g->pc_behind = true;
        return true;
    } else if (!touches_memory) {
        if (!text.empty())
            g->line(text);
        g->reg_tick(n, next);
        return true;
    } else {
        g->catch_up_pc(in.addr);
        if (!text.empty())
            g->line(text);
        g->changed();
        g->pc(next);
        g->tick(n);
    }
    g->stop_test();
    return true;
}

// The cycles of one turn of a loop that is a DEC of a register and a conditional jump on NZ back
// to it, for the DEC `dec` followed by `jump` in the same part (0 for any other pair): the loop
// takes whole turns at once while they join the batch (GBT_LOOP_TURNS).
unsigned loop_turn(const Gen& g, const Instr& dec, const Instr& jump)
{
    const u8 op = dec.bytes[0];
    const bool dec_reg = (op & 0xC7) == 0x05 && op != 0x35;
    if (!dec_reg || jump.addr != (u16)(dec.addr + dec.len))
        return 0;
    const u8 j = jump.bytes[0];
    const u16 next = (u16)(jump.addr + jump.len);
    u16 target;
    if (j == 0x20)
        target = (u16)(next + (int8_t)jump.bytes[1]);
    else if (j == 0xC2)
        target = (u16)(jump.bytes[1] | jump.bytes[2] << 8);
    else
        return 0;
    if (target != dec.addr || !g.own(target))
        return 0;
    return OPCODE_CYCLES[op] + OPCODE_CYCLES[j] + 4;
}

} // namespace

namespace {

// Where a part may end: after an instruction that does not run on (a jump, return or restart),
// so that loops and fall-throughs rarely cross into the next part.
bool ends_flow(const Instr& in)
{
    switch (in.bytes[0]) {
    case 0x18: case 0xC3: case 0xC9: case 0xD9: case 0xE9:
    case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF:
        return true;
    default:
        return false;
    }
}

// The instructions of every bank in address order, numbered from 0 within each bank.
void number_for_coverage(const Program& prog, CodeLayout* layout)
{
    std::vector<int> order(prog.instrs.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = (int)i;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Instr& x = prog.instrs[a];
        const Instr& y = prog.instrs[b];
        return x.bank != y.bank ? x.bank < y.bank : x.addr < y.addr;
    });
    layout->cover_index.assign(prog.instrs.size(), 0);
    for (int i : order) {
        std::vector<int>& bank = layout->cover_order[prog.instrs[i].bank];
        layout->cover_index[i] = (u32)bank.size();
        bank.push_back(i);
    }
}

// The target of a call or jump with a fixed target (not a restart or JP HL), or -1.
int transfer_target(const Instr& in)
{
    const u8 op = in.bytes[0];
    const u16 next = (u16)(in.addr + in.len);
    switch (op) {
    case 0x18: case 0x20: case 0x28: case 0x30: case 0x38:
        return (u16)(next + (int8_t)in.bytes[1]);
    case 0xC3: case 0xC2: case 0xCA: case 0xD2: case 0xDA:
    case 0xCD: case 0xC4: case 0xCC: case 0xD4: case 0xDC:
        return (u16)(in.bytes[1] | in.bytes[2] << 8);
    default:
        return -1;
    }
}

bool is_call(u8 op) { return op == 0xCD || op == 0xC4 || op == 0xCC || op == 0xD4 || op == 0xDC; }

// Where the routines' transfers known at translation time enter each part past its first
// instruction: the targets of calls (entered in place or by the dispatcher) and of jumps from
// other parts, and the return addresses of the part's own calls (where a return that went by the
// dispatcher resumes).
void note_known_entries(const Program& prog, CodeLayout* layout)
{
    std::vector<std::vector<u16>>& known = layout->known_entries;
    known.assign(layout->parts.size(), {});
    auto note = [&](u16 bank, u16 addr, int from_part) {
        const int at = layout_find_instr(prog, addr < 0x4000 ? 0 : bank, addr);
        const int part = at < 0 ? -1 : layout->part_of_instr[at];
        if (part < 0 || part == from_part)
            return;
        const Part& p = layout->parts[part];
        if (prog.instrs[prog.bodies[p.body].instrs[p.first]].addr != addr)
            known[part].push_back(addr);
    };
    for (size_t i = 0; i < prog.instrs.size(); i++) {
        const Instr& in = prog.instrs[i];
        const int part = layout->part_of_instr[i];
        if (part < 0)
            continue;
        const u16 bank = prog.bodies[layout->parts[part].body].bank;
        const int target = transfer_target(in);
        if (target >= 0 && target < 0x8000)
            note(bank, (u16)target, is_call(in.bytes[0]) ? -1 : part);
        if (is_call(in.bytes[0]))
            note(bank, (u16)(in.addr + in.len), -1);
    }
    for (std::vector<u16>& k : known) {
        std::sort(k.begin(), k.end());
        k.erase(std::unique(k.begin(), k.end()), k.end());
    }
}

} // namespace

CodeLayout codegen_layout(const Program& prog, size_t max_part)
{
    CodeLayout layout;
    max_part = std::max<size_t>(max_part, 4);
    layout.part_of_instr.assign(prog.instrs.size(), -1);
    for (size_t b = 0; b < prog.bodies.size(); b++) {
        const Body& body = prog.bodies[b];
        layout.first_part_of_body.push_back((int)layout.parts.size());
        size_t n = body.instrs.size();
        for (size_t first = 0; first < n;) {
            size_t last = n;
            if (n - first > max_part) {
                last = first + max_part;
                for (size_t cut = last; cut > first + max_part * 3 / 4; cut--)
                    if (ends_flow(prog.instrs[body.instrs[cut - 1]])) {
                        last = cut;
                        break;
                    }
            }
            Part part;
            part.body = (int)b;
            part.first = first;
            part.last = last;
            const Instr& head = prog.instrs[body.instrs[first]];
            part.name = first == 0 ? body.name : routine_name("part", head.bank, head.addr);
            for (size_t i = first; i < last; i++)
                layout.part_of_instr[body.instrs[i]] = (int)layout.parts.size();
            layout.parts.push_back(part);
            first = last;
        }
    }
    number_for_coverage(prog, &layout);
    note_known_entries(prog, &layout);
    return layout;
}

namespace {

// A line comment's text: a trailing backslash would splice the next line into the comment.
std::string comment_text(std::string s)
{
    while (!s.empty() && (s.back() == '\\' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string where(const SrcLoc& loc, const std::string& source_root)
{
    return shown_path(loc.file, source_root) + ":" + std::to_string(loc.line);
}

// The source of one instruction block: its file and line and the instruction as written; a
// decoding inside another instruction names the one whose bytes it reads.
std::string block_comment(const Program& prog, const Instr& in, const std::string& source_root)
{
    if (!in.inside)
        return where(in.loc, source_root) + ": " + comment_text(in.text);
    std::string s = where(in.loc, source_root) + ": " + sm83_disasm(in.bytes, in.addr);
    if (in.holder >= 0)
        return s + " (inside " + comment_text(prog.instrs[in.holder].text) + ")";
    return s + " (inside data bytes)";
}

// What a part's function is, for the reader of the generated code: where its body is declared,
// which entries lead into it, and for a decoding inside another instruction, which one.
std::string part_comment(const Program& prog, const CodeLayout& layout, int part_index, const std::string& source_root)
{
    const Part& part = layout.parts[part_index];
    const Body& body = prog.bodies[part.body];
    const Instr& first = prog.instrs[body.instrs[part.first]];
    std::string names;
    for (const Entry& e : prog.entries)
        if (e.body == part.body && codegen_part_at(prog, layout, e.bank, e.addr) == part_index)
            names += (names.empty() ? "" : ", ") + e.name;
    std::string s;
    if (body.inside)
        s = "// A decoding from " + hex2(first.bank) + ":" + hex4(first.addr) + " inside the instruction at " +
            (first.holder >= 0 ? hex2(first.bank) + ":" + hex4(prog.instrs[first.holder].addr) : std::string("data bytes")) +
            ", declared at " + where(body.loc, source_root);
    else if (part.first == 0)
        s = "// The body declared at " + where(body.loc, source_root);
    else
        s = "// The body declared at " + where(body.loc, source_root) + ", from " + hex2(first.bank) + ":" + hex4(first.addr);
    return s + (names.empty() ? "" : "; entries " + names) + "\n";
}

} // namespace

// The entries tested one by one ahead of a part's entry switch (see codegen_part), at most.
constexpr size_t KNOWN_ENTRY_TESTS = 32;

std::string codegen_part(const Program& prog, const CodeLayout& layout, int part_index, const std::string& source_root)
{
    const Part& part = layout.parts[part_index];
    const Body& body = prog.bodies[part.body];
    Gen g{prog, layout, part_index, false, false, ""};
    const Instr& first = prog.instrs[body.instrs[part.first]];
    g.out += part_comment(prog, layout, part_index, source_root);
    // The body takes its first batch's state from its caller: the dispatcher's entry (the
    // function of the part's name) looks at the machine, a call entered in place hands its own on.
    g.out += "void " + part.name + "_with(GBContext* ctx, GbtBatchState entry_)\n{\n";
    g.out += "    bool common = entry_.common != 0;\n    u32 pending = 0, slack = entry_.slack;\n";
    g.out += "    (void)common;\n    (void)pending;\n    (void)slack;\n";
    // The body's first part resumes at every instruction of the body: the others' addresses
    // lead into their parts.
    bool forwards = part.first == 0 && part.last < body.instrs.size();
    {
        // The entries known to be taken are tested ahead of the switch, each a branch of its own:
        // through the switch's table they shared one indirect jump, which the processor
        // predicted badly as they came in turn.
        const std::vector<u16>& known = layout.known_entries[part_index];
        const size_t tests = std::min<size_t>(known.size(), KNOWN_ENTRY_TESTS);
        if (tests) {
            g.line("if (ctx->pc == 0x" + hex4(first.addr) + ") goto " + label(first.addr) + ";");
            for (size_t i = 0; i < tests; i++)
                g.line("if (ctx->pc == 0x" + hex4(known[i]) + ") goto " + label(known[i]) + ";");
        }
        g.line("switch (ctx->pc) {");
        for (size_t i = part.first + 1; i < part.last; i++) {
            u16 a = prog.instrs[body.instrs[i]].addr;
            g.line("case 0x" + hex4(a) + ": goto " + label(a) + ";");
        }
        if (forwards) {
            for (size_t i = part.last; i < body.instrs.size(); i++) {
                int at = body.instrs[i];
                g.line("case 0x" + hex4(prog.instrs[at].addr) + ":");
                if (i + 1 == body.instrs.size() || layout.part_of_instr[body.instrs[i + 1]] != layout.part_of_instr[at])
                    g.line("    return " + layout.parts[layout.part_of_instr[at]].name + "(ctx);");
            }
        }
        g.line("default: goto " + label(first.addr) + ";");
        g.line("}");
    }
    bool ran_on = false;
    for (size_t i = part.first; i < part.last; i++) {
        int at = body.instrs[i];
        const Instr& in = prog.instrs[at];
        // Every goto leaves pc up to date (emit_jump); only a run on from the instruction before
        // may leave it behind.
        if (i == part.first || !ran_on)
            g.pc_behind = false;
        g.out += label(in.addr) + ": GBT_COVER(" + std::to_string(layout.cover_index[at]) + "); // " +
                 block_comment(prog, in, source_root) + "\n";
        if (i + 1 < part.last) {
            if (const unsigned turn = loop_turn(g, in, prog.instrs[body.instrs[i + 1]]))
                g.line(std::string("GBT_LOOP_TURNS(") + REG[(in.bytes[0] >> 3) & 7] + ", " + std::to_string(turn) + ");");
        }
        bool runs_on = emit_instruction(&g, in);
        ran_on = false;
        if (!runs_on)
            continue;
        u16 next = (u16)(in.addr + in.len);
        bool next_emitted = i + 1 < part.last && prog.instrs[body.instrs[i + 1]].addr == next;
        if (next_emitted) {
            ran_on = true;
            continue;
        }
        // Running on past the part's own code leaves it with pc at the next address.
        g.catch_up_pc(next);
        if (g.own(next))
            g.line("goto " + label(next) + ";");
        else
            g.line("GBT_LEAVE();");
    }
    g.out += "}\n";
    g.out += "void " + part.name + "(GBContext* ctx) { " + part.name + "_with(ctx, gbt_enter(ctx)); }\n";
    return g.out;
}

int codegen_part_at(const Program& prog, const CodeLayout& layout, u16 bank, u16 addr)
{
    int i = layout_find_instr(prog, bank, addr);
    return i < 0 ? -1 : layout.part_of_instr[i];
}

std::string codegen_stub(const Program& prog, const CodeLayout& layout, const Entry& entry)
{
    int part = codegen_part_at(prog, layout, entry.bank, entry.addr);
    return "void " + entry.name + "(GBContext* ctx) { " + layout.parts[part].name + "(ctx); }\n";
}
