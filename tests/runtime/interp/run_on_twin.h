// Two machines on one cartridge: the sessions of one run on where nothing watches them, those
// of the other are watched (and so end at every control transfer). Run frame by frame and
// compared after every frame: state hash, sound samples, serial bytes, every fallback and
// interpreter count and each machine's share of the instruction counter.
#pragma once
#include <string>
#include <vector>

#include "runtime/gb_context.h"

// The share of their frames the twins' tests run: a quarter under the sanitizers (their targets
// define TAMBRO_RUN_ON_FRAME_SHARE), all of them otherwise.
#ifdef TAMBRO_RUN_ON_FRAME_SHARE
constexpr int kRunOnFrameShare = TAMBRO_RUN_ON_FRAME_SHARE;
#else
constexpr int kRunOnFrameShare = 1;
#endif

// What watches the second machine's sessions: the armed summary (the hotspot table) or the
// entry trace (the dispatch history's lines).
enum class RunOnWatcher { Summary, EntryTrace };

struct RunOnMachine {
    GBContext* ctx = nullptr;
    u64 instruction_count = 0; // this machine's share of gbrt_instruction_count
    u64 sample_hash = 0;
    u64 samples = 0;
    std::string serial;
};

class RunOnTwin {
public:
    // model 1 = CGB, 0 = DMG; `dispatcher` (may be null) is installed as the replacement
    // dispatcher while the machines run.
    RunOnTwin(const std::vector<u8>& rom, int model, RunOnWatcher watcher,
              void (*dispatcher)(GBContext*, u16) = nullptr);
    ~RunOnTwin();
    RunOnTwin(const RunOnTwin&) = delete;
    RunOnTwin& operator=(const RunOnTwin&) = delete;

    bool loaded() const { return loaded_; }
    const RunOnMachine& free_machine() const { return free_; }
    const RunOnMachine& watched_machine() const { return watched_; }
    // One frame on each machine as the game program's frame loop runs it, in slices of `cap`
    // cycles (0: open-ended).
    void frame(u32 cap);
    // The first difference, or "".
    std::string difference() const;
    // Runs `frames` frames, comparing after every one (a test failure at the first difference),
    // then checks that the free machine ran on: its hotspot table saw only the sessions that
    // always stand alone (the instruction after a HALT bug), the watched one (summary) all.
    void expect_alike(int frames, u32 cap, const std::string& what);

private:
    void run_frame(RunOnMachine* m, u32 cap, bool watched);

    RunOnWatcher watcher_;
    void (*dispatcher_)(GBContext*, u16);
    RunOnMachine free_, watched_;
    bool loaded_ = false;
    int saved_logging_ = 0;
};
