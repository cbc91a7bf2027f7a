// The sound driver's tests on the rig: its entries, the effect tables as the cartridge holds
// them, the writes to the sound registers that a call makes (in order), the sound unit's
// registers compared between machines, and runs of driver frames in the three modes.
#pragma once
#include <string>
#include <vector>

#include "runtime/devices/audio.h"
#include "tests/game/rig_cases.h"

constexpr u8 kSoundBank = 0x04;

// Entries of the driver.
constexpr u16 kInit = 0x4000, kInitFrom = 0x4003, kSoftReset = 0x402D, kTick = 0x4030;
constexpr u16 kEngine1 = 0x40DE, kEngine2 = 0x46D3, kEngine3 = 0x4E90;
constexpr u16 kStopAll = 0x7F5E, kClearState = 0x7F6B, kSilence = 0x7FE7;
constexpr u16 kSongRequest = 0x52E0, kSongStart = 0x545A, kPanningCycle = 0x5421;
constexpr u16 kSequencer = 0x5638, kNoteEffects = 0x5817, kRelease = 0x5899;

// The start and continue tables of the three engines (04:407E/40AE, 46FA/472A, 4E64/4E7A),
// holding the routines that the effects' descriptions give.
void place_effect_tables(RigCart* cart);

// One write to a sound register or wave RAM.
struct SoundWrite {
    u16 reg;
    u8 value;
    bool operator==(const SoundWrite& o) const { return reg == o.reg && value == o.value; }
};
std::string to_string(const std::vector<SoundWrite>& writes);
std::ostream& operator<<(std::ostream& os, const SoundWrite& w);

// Calls `entry` one instruction at a time and notes every store into 0xFF10-0xFF3F (LD [C],A,
// LDH [n],A, LD [nn],A), in order; the machine ends where the call returned.
std::vector<SoundWrite> sound_writes_of_call(GBContext* ctx, u16 entry);

// The sound unit's registers as written, the channels' on flags and wave RAM of two machines:
// the first difference, or "".
std::string sound_registers_differ(const GBContext* a, const GBContext* b);
inline GBAudio* sound_unit(const GBContext* ctx) { return ctx->apu; }

// Driver frames on three machines of one cartridge: translated through the run loop, in the
// interpreter, and translated one instruction per step (whose writes are noted). After each
// call the three must end alike, the sound registers included.
class SoundRun {
public:
    explicit SoundRun(const RigCart& cart, const RigSetup& setup = nullptr);
    ~SoundRun();
    SoundRun(const SoundRun&) = delete;
    SoundRun& operator=(const SoundRun&) = delete;

    // Calls `entry` (with bank 4 mapped) on the three; the writes of the single-stepped one.
    std::vector<SoundWrite> call(u16 entry);
    // One driver frame (04:4030).
    std::vector<SoundWrite> frame() { return call(kTick); }
    void poke(u16 addr, u8 value);
    void poke16(u16 addr, u16 value);
    u8 peek(u16 addr) const { return rig_peek(m[0], addr); }
    u16 peek16(u16 addr) const { return rig_peek16(m[0], addr); }
    GBContext* translated() const { return m[0]; }

private:
    GBContext* m[3] = {};
};

// rig_run_cases with bank 4 mapped before each case's own settings.
void sound_cases(const RigCart& cart, std::vector<RigCase> cases);

// The writes of `w` to one register, in order.
std::vector<u8> writes_to(const std::vector<SoundWrite>& w, u16 reg);
