/*
 * Runs sound driver routines and turns what they do to the sound unit into values a test can
 * compare. SoundRun keeps three machines of one cartridge: the first two get whole calls, and the
 * third is stepped through sound_writes_of_call, which looks at each opcode ahead to catch its
 * store. The machines keep their state from call to call, so a poke must reach the three alike or
 * the comparisons after the next call can fail.
 */
#include "sound_rig.h"

#include <cstdio>
#include <sstream>

#include "runtime/gb_bus.h"

namespace {

void place_words(RigCart* cart, u16 addr, const std::vector<u16>& words)
{
    std::vector<u8> bytes;
    for (u16 w : words) {
        bytes.push_back((u8)w);
        bytes.push_back((u8)(w >> 8));
    }
    rig_table(cart, kSoundBank, addr, bytes);
}

} // namespace

// A routine's place in a list is its effect number less 1. The start and continue tables lie back
// to back: 24 words from 0x407E end at 0x40AE, and 11 words from 0x4E64 end at 0x4E7A.
void place_effect_tables(RigCart* cart)
{
    // Channel 1: start and continue routines of effects 1-0x18.
    place_words(cart, 0x407E, {0x4127, 0x413A, 0x415E, 0x4188, 0x41A9, 0x41F3, 0x4217, 0x4238, 0x4271, 0x42B0, 0x42B2,
                               0x42E2, 0x434E, 0x438E, 0x43DC, 0x4408, 0x4465, 0x446B, 0x449C, 0x44D8, 0x4560, 0x459B,
                               0x45F1, 0x462C});
    // Effects 0x11 and 0x13 share the continue routine 0x44AA: after their different starts they
    // play on alike.
    place_words(cart, 0x40AE, {0x412D, 0x4140, 0x416A, 0x4193, 0x41B4, 0x41F9, 0x421D, 0x423E, 0x427F, 0x42B1, 0x42B8,
                               0x42F0, 0x435C, 0x4399, 0x43E5, 0x4419, 0x44AA, 0x4471, 0x44AA, 0x44DE, 0x456E, 0x45A1,
                               0x45FF, 0x463A});
    // The wave channel.
    place_words(cart, 0x46FA, {0x475A, 0x480A, 0x489C, 0x48F7, 0x4932, 0x4994, 0x49F9, 0x4A34, 0x4AAF, 0x4AEA, 0x4AEA,
                               0x4B95, 0x4BC2, 0x4C2F, 0x4B1A, 0x4C48, 0x4C72, 0x4C8F, 0x4E42, 0x4CE1, 0x4D38, 0x4D6C,
                               0x4DAE, 0x4DEB});
    place_words(cart, 0x472A, {0x4768, 0x4813, 0x48AA, 0x4908, 0x4943, 0x49B2, 0x4A0A, 0x4A45, 0x4AC0, 0x4AF6, 0x4AF6,
                               0x4B9D, 0x4BD6, 0x4C3B, 0x4B2B, 0x4C5B, 0x4C78, 0x4C98, 0x4E42, 0x4CF5, 0x4D41, 0x4D7D,
                               0x4DC2, 0x4D41});
    // The noise channel.
    place_words(cart, 0x4E64, {0x4EB3, 0x4EEB, 0x4F4B, 0x4F6A, 0x4F82, 0x4FC5, 0x5008, 0x5030, 0x5086, 0x50DC, 0x511C});
    place_words(cart, 0x4E7A, {0x4EB9, 0x4EF6, 0x4F56, 0x4F76, 0x4F88, 0x4FCB, 0x5014, 0x5036, 0x508C, 0x50E7, 0x5122});
}

std::ostream& operator<<(std::ostream& os, const SoundWrite& w)
{
    char buf[24];
    snprintf(buf, sizeof buf, "%04X=%02X", w.reg, w.value);
    return os << buf;
}

std::string to_string(const std::vector<SoundWrite>& writes)
{
    std::ostringstream os;
    for (const SoundWrite& w : writes)
        os << w << ' ';
    return os.str();
}

std::vector<SoundWrite> sound_writes_of_call(GBContext* ctx, u16 entry)
{
    std::vector<SoundWrite> writes;
    rig_begin_call(ctx, entry);
    for (u32 steps = 0; !rig_returned(ctx); steps++) {
        // A routine that hangs ends as a test failure, with the writes noted so far, instead of
        // blocking the run.
        if (steps > 2'000'000) {
            ADD_FAILURE() << "the call did not return";
            break;
        }
        // The instruction is decoded before it runs, while PC, C and A still hold what the store
        // will use: E0 12 with A = 0x08 is noted as FF12=08.
        const u16 pc = ctx->pc;
        const u8 op = rig_peek(ctx, pc);
        // -1 stands for no store in one of these forms and fails the range test below.
        int reg = -1;
        if (op == 0xE2)
            reg = 0xFF00 | ctx->c;
        else if (op == 0xE0)
            reg = 0xFF00 | rig_peek(ctx, (u16)(pc + 1));
        else if (op == 0xEA)
            reg = rig_peek(ctx, (u16)(pc + 1)) | rig_peek(ctx, (u16)(pc + 2)) << 8;
        if (reg >= 0xFF10 && reg <= 0xFF3F)
            writes.push_back({(u16)reg, ctx->a});
        rig_step(ctx, RIG_SINGLE_STEP, 0);
    }
    return writes;
}

std::string sound_registers_differ(const GBContext* a, const GBContext* b)
{
    const GBAudio* x = a->apu;
    const GBAudio* y = b->apu;
    const struct {
        const char* name;
        u8 GBAudio::*field;
    } regs[] = {
        {"NR10", &GBAudio::nr10}, {"NR11", &GBAudio::nr11}, {"NR12", &GBAudio::nr12}, {"NR13", &GBAudio::nr13},
        {"NR14", &GBAudio::nr14}, {"NR21", &GBAudio::nr21}, {"NR22", &GBAudio::nr22}, {"NR23", &GBAudio::nr23},
        {"NR24", &GBAudio::nr24}, {"NR30", &GBAudio::nr30}, {"NR31", &GBAudio::nr31}, {"NR32", &GBAudio::nr32},
        {"NR33", &GBAudio::nr33}, {"NR34", &GBAudio::nr34}, {"NR41", &GBAudio::nr41}, {"NR42", &GBAudio::nr42},
        {"NR43", &GBAudio::nr43}, {"NR44", &GBAudio::nr44}, {"NR50", &GBAudio::nr50}, {"NR51", &GBAudio::nr51},
        {"NR52", &GBAudio::nr52}, {"ch1 on", &GBAudio::ch1_enabled}, {"ch2 on", &GBAudio::ch2_enabled},
        {"ch3 on", &GBAudio::ch3_enabled}, {"ch4 on", &GBAudio::ch4_enabled},
    };
    char buf[64];
    for (const auto& r : regs) {
        if (x->*r.field != y->*r.field) {
            snprintf(buf, sizeof buf, "%s: %02X vs %02X", r.name, x->*r.field, y->*r.field);
            return buf;
        }
    }
    // Wave RAM comes last, so a register difference hides one here.
    for (int i = 0; i < 16; i++) {
        if (x->wave[i] != y->wave[i]) {
            snprintf(buf, sizeof buf, "wave[%d]: %02X vs %02X", i, x->wave[i], y->wave[i]);
            return buf;
        }
    }
    return "";
}

void sound_cases(const RigCart& cart, std::vector<RigCase> cases)
{
    // At the front, so that a case's own settings come after it; the cases are a copy, so the
    // caller's list stays as it was.
    for (RigCase& c : cases)
        c.set.insert(c.set.begin(), {RIG_ROM_BANK, kSoundBank});
    rig_run_cases(cart, cases);
}

std::vector<u8> writes_to(const std::vector<SoundWrite>& w, u16 reg)
{
    std::vector<u8> out;
    for (const SoundWrite& x : w)
        if (x.reg == reg)
            out.push_back(x.value);
    return out;
}

SoundRun::SoundRun(const RigCart& cart, const RigSetup& setup)
{
    m[0] = rig_game_machine(cart, setup);
    m[1] = rig_reference_machine(cart);
    // This machine is made without the setup, so the stack pointer is set and the setup run by
    // hand, in that order, so that a setup can still move the stack.
    m[1]->sp = sA8FF;
    if (setup)
        setup(m[1]);
    m[2] = rig_game_machine(cart, setup);
    for (GBContext* c : m) {
        // Done after the setup, so that bank 4 is mapped whatever bank the setup selected.
        rig_select_bank(c, kSoundBank);
        gb_write8(c, 0xFF40, 0x00); // the LCD off: long runs keep its timing out of the comparison
    }
}

SoundRun::~SoundRun()
{
    for (GBContext* c : m)
        rig_destroy(c);
}

std::vector<SoundWrite> SoundRun::call(u16 entry)
{
    // Expectations, not assertions: a failed call still goes on to the comparisons, which may tell
    // where the machines parted.
    for (int k = 0; k < 2; k++) {
        RigResult r = rig_call(m[k], entry);
        EXPECT_TRUE(r.returned) << r.failure;
    }
    std::vector<SoundWrite> writes = sound_writes_of_call(m[2], entry);
    // The interpreted machine is left out of this check, since the interpreter is its own mode.
    EXPECT_EQ(rig_unexplained_fallbacks(m[0]), "") << "translated code fell back to the interpreter";
    EXPECT_EQ(rig_unexplained_fallbacks(m[2]), "") << "single-stepped code fell back to the interpreter";
    rig_expect_same_end(m[0], m[1], "the interpreted run differs from the translated run");
    rig_expect_same_end(m[0], m[2], "the single-stepped run differs from the translated run");
    EXPECT_EQ(sound_registers_differ(m[0], m[1]), "") << "interpreted";
    EXPECT_EQ(sound_registers_differ(m[0], m[2]), "") << "single-stepped";
    return writes;
}

void SoundRun::poke(u16 addr, u8 value)
{
    for (GBContext* c : m) {
        // I/O registers and the interrupt enable register take the bus write, so that the device
        // behind the address reacts; 0xFF80-0xFFFE are plain memory.
        if ((addr >= 0xFF00 && addr < 0xFF80) || addr == 0xFFFF)
            gb_write8(c, addr, value);
        else
            rig_poke(c, addr, value);
    }
}

void SoundRun::poke16(u16 addr, u16 value)
{
    for (GBContext* c : m)
        rig_poke16(c, addr, value);
}
