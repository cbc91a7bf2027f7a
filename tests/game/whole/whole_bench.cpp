// whole_bench: the whole game on its synthetic cartridge, timed part by part of its road. It
// measures; it never judges.
//
// Two roads, each from power-on: the frames of the cartridge with no button pressed, run
// translated, interpreted and (with --peer) by the peer emulator program that
// scripts/peer_compare.sh builds; and the input script's road through the screens, run
// translated and interpreted. The parts of a road are the screens the game's state byte shows
// after each frame. Our sides take each part's processor time around its frames alone (the
// cartridge is generated and each machine set up before the clock runs), from an untimed run
// that learnt where the parts begin (see RunClock); the peer program times each of its frames
// and the figures book them to the parts alike (a clock read there costs about a microsecond of
// its frames' hundred and more). The runs of the sides alternate, so all of them see the same
// load; each figure is the median over the runs.
//
//   whole_bench [--runs N] [--frames N] [--peer PROGRAM] [--cpu N] [--trace]
//   whole_bench --write-cart FILE.gbc [--write-ram FILE.sav]
//
// --frames is the length of the road without buttons (default 3000); --cpu pins the process,
// and the peer with it, to one processor; --trace prints each run's state changes. The second
// form only writes the benchmark's cartridge (and its battery RAM) for running it elsewhere.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/input_script.h"
#include "game/support/game_hooks.h"
#include "runtime/gb_context.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "tests/game/whole/whole_cart.h"
#include "tests/game/whole/whole_script.h"
#include "tests/support/rom_run.h"

extern char** environ;

namespace {

constexpr uint16_t kStateAddr = 0xFF9B; // the game's state byte (hFF9B)
constexpr size_t kRamSize = 0x8000;

// ---- the benchmark's cartridge

// The logo every released cartridge carries at 0x0104; the peer recognises a cartridge by it.
const uint8_t kHeaderLogo[48] = {
    0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83, 0x00, 0x0C, 0x00, 0x0D,
    0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E, 0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99,
    0xBB, 0xBB, 0x67, 0x63, 0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E,
};

// The tests' cartridge with the header a released cartridge has: the logo and the header
// check byte over it. The game's code reads neither, so it runs the same road.
WholeRom bench_cart()
{
    WholeRom rom = whole_cart_rom();
    whole_put(&rom, 0x00, 0x0104, std::vector<uint8_t>(kHeaderLogo, kHeaderLogo + sizeof kHeaderLogo));
    uint8_t sum = 0;
    for (int i = 0x134; i <= 0x14C; i++)
        sum = (uint8_t)(sum - rom[i] - 1);
    rom[0x14D] = sum;
    return rom;
}

std::vector<uint8_t> bench_ram()
{
    std::vector<uint8_t> ram(kRamSize, 0x00);
    whole_cart_saves(ram.data());
    return ram;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// ---- one run

// What one frame of a run cost and where the game was after it.
struct Frame {
    uint64_t cpu_ns;
    uint8_t state;
    bool lit;           // the LCD completed the frame
    uint64_t fallbacks; // dispatches handed to the interpreter in the frame
};
using Trace = std::vector<Frame>;

uint64_t thread_cpu_ns()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

// The machine's set-up prints its own lines (RAM allocated, the boot hand-over); a benchmark
// run keeps them out of the figures.
struct Quiet {
    int out = -1, err = -1;
    Quiet()
    {
        fflush(stdout);
        fflush(stderr);
        int null = open("/dev/null", O_WRONLY);
        if (null < 0)
            return;
        out = dup(1);
        err = dup(2);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    ~Quiet()
    {
        fflush(stdout);
        fflush(stderr);
        if (out >= 0) {
            dup2(out, 1);
            close(out);
        }
        if (err >= 0) {
            dup2(err, 2);
            close(err);
        }
    }
};

// A machine at power-on as the game program makes it, with the battery RAM in place.
GBContext* power_on(const WholeRom& rom, const std::vector<uint8_t>& ram)
{
    Quiet quiet;
    GBConfig c = {};
    c.model = 1;
    c.cgb_supported = 1;
    c.cgb_only = 1;
    c.reserved1 = 1;
    c.serial_enabled = 1;
    c.reserved_value = 100;
    GBContext* ctx = gb_context_create(&c);
    if (!ctx)
        return nullptr;
    ctx->hardware_kind = 3;
    if (!gb_context_load_rom(ctx, rom.data(), rom.size()) || !gb_boot_start(ctx) || ctx->eram_size < ram.size()) {
        gb_context_destroy(ctx);
        return nullptr;
    }
    memcpy(ctx->eram, ram.data(), ram.size());
    return ctx;
}

// The clock of a run: read where a part of the road begins and where the run ends, never around
// each frame. A read of the thread's processor time is a system call of about a microsecond, a
// tenth of a translated frame of the file select: read around every frame, it would weigh on
// both sides alike and hide the difference between them. So a run learns its road first (the
// same machine takes the same road every time) and books each part's time to the part's last
// frame; `edges` holds the frames where a part begins.
struct RunClock {
    const std::vector<size_t>* edges;
    size_t next = 0;
    uint64_t opened = 0;
};

void clock_frame(RunClock* clock, size_t frame, Trace* trace)
{
    if (!clock->edges || clock->next >= clock->edges->size() || (*clock->edges)[clock->next] != frame)
        return;
    const uint64_t now = thread_cpu_ns();
    if (frame > 0)
        trace->back().cpu_ns = now - clock->opened;
    clock->opened = now;
    clock->next++;
}

// Our machine, translated or interpreted. Without a script it runs `frames` frames, lit or
// dark (as the peer counts them); with one, until the LCD has completed `frames` frames, which
// is how the script counts. Without `edges` the run only learns its road: no frame is timed.
bool run_ours(const WholeRom& rom, const std::vector<uint8_t>& ram, bool translated, const char* script,
              uint32_t frames, const std::vector<size_t>* edges, Trace* trace)
{
    g_gbrt_dispatch = translated ? nullptr : tambro_interp_only_dispatch;
    gbrt_interp_fallback_logging = 0;
    GBContext* ctx = power_on(rom, ram);
    if (!ctx)
        return false;
    GBDiffInputScript input = {};
    char message[256] = "";
    if (script && !gb_diff_parse_input_script(script, &input, message)) {
        fprintf(stderr, "whole_bench: the input script: %s\n", message);
        gb_context_destroy(ctx);
        return false;
    }
    u8 joypad[2] = {0xFF, 0xFF};
    ctx->joypad = joypad;
    trace->clear();
    trace->reserve(frames * 2 + 16);
    uint32_t lit = 0;
    RunClock clock = {edges};
    // The LCD is never kept off for long, so twice the frames bound a scripted run.
    for (uint32_t slice = 0; script ? lit < frames && slice < 2 * frames + 16 : slice < frames; slice++) {
        clock_frame(&clock, slice, trace);
        const uint64_t fallbacks = ctx->total_fallbacks;
        if (script) {
            input.frame = lit;
            gb_diff_apply_input_state(&input, ctx, joypad);
        }
        tambro_run_frame(ctx);
        const bool done = ctx->frame_done;
        lit += done;
        trace->push_back({0, ctx->hram[kStateAddr - 0xFF80], done, ctx->total_fallbacks - fallbacks});
    }
    if (edges && !trace->empty())
        trace->back().cpu_ns = thread_cpu_ns() - clock.opened;
    gb_context_destroy(ctx);
    g_gbrt_dispatch = nullptr;
    return true;
}

// The peer program: "f CPU_NS STATE LIT" for every frame, then its summary line.
bool run_peer(const std::string& peer, const std::string& cart, const std::string& ram, uint32_t frames, Trace* trace)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    char watch[16];
    snprintf(watch, sizeof watch, "0x%04X", kStateAddr);
    const std::string count = std::to_string(frames);
    const char* argv[] = {peer.c_str(), "--model", "cgb", "--frames",    count.c_str(), "--sram",
                          ram.c_str(),  "--watch", watch, "--frame-log", cart.c_str(),  nullptr};
    pid_t pid;
    fflush(stdout);
    int spawned = posix_spawn(&pid, peer.c_str(), &actions, nullptr, (char* const*)argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        fprintf(stderr, "whole_bench: cannot start the peer '%s': %s\n", peer.c_str(), strerror(spawned));
        return false;
    }
    trace->clear();
    FILE* in = fdopen(fds[0], "r");
    if (!in)
        close(fds[0]);
    char line[256];
    while (in && fgets(line, sizeof line, in)) {
        unsigned long long ns;
        unsigned state, lit;
        if (sscanf(line, "f %llu %u %u", &ns, &state, &lit) == 3)
            trace->push_back({ns, (uint8_t)state, lit != 0, 0});
    }
    if (in)
        fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || trace->size() != frames) {
        fprintf(stderr, "whole_bench: the peer ended with status %d after %zu frames\n",
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), trace->size());
        return false;
    }
    return true;
}

// ---- the parts of a road

// A part of the road: the frames from the one where the game entered the part's screen (its
// set-up states included) to the next part's first frame.
struct Part {
    std::string name;
    size_t first = 0, frames = 0;
    uint64_t cpu_ns = 0, fallbacks = 0;
};

enum Screen { NONE, RESET, START, FILES, MAP, LEVEL };

// The screen a state of the game belongs to, its set-up states with it; NONE for a state that
// keeps the part it falls in.
Screen screen_of(uint8_t state)
{
    switch (state) {
    case 0x00: return RESET;
    case 0x01: return START;
    case 0x19:
    case 0x1A: return FILES;
    case 0x15:
    case 0x14:
    case 0x0C: return MAP;
    case 0x16:
    case 0x0B:
    case 0x02:
    case 0x03:
    case 0x04: return LEVEL;
    default: return NONE;
    }
}

// The name of a part by its screen and the screen before it; a name the road has shown before
// gets its count.
std::string part_name(Screen screen, Screen before, std::vector<std::string>* seen)
{
    std::string name;
    switch (screen) {
    case RESET:
        name = before == NONE ? "power-on, colour start-up" : before == FILES ? "soft reset" : "reset after the demo";
        break;
    case START: name = "start screen"; break;
    case FILES: name = "file select"; break;
    case MAP: name = "map screen"; break;
    default: name = before == START ? "attract demo" : "level 2"; break;
    }
    size_t count = (size_t)std::count(seen->begin(), seen->end(), name);
    seen->push_back(name);
    return count ? name + " (" + std::to_string(count + 1) + ")" : name;
}

std::vector<Part> split(const Trace& trace)
{
    std::vector<Part> parts;
    std::vector<std::string> seen;
    Screen current = NONE, before = NONE;
    for (const Frame& f : trace) {
        const Screen screen = screen_of(f.state);
        if (parts.empty() || (screen != NONE && screen != current)) {
            before = current;
            current = screen == NONE ? RESET : screen;
            parts.push_back({part_name(current, before, &seen), (size_t)(&f - trace.data())});
        }
        parts.back().frames++;
        parts.back().cpu_ns += f.cpu_ns;
        parts.back().fallbacks += f.fallbacks;
    }
    return parts;
}

// The road one of our sides takes, learnt by a run that times nothing: its frames, and those
// where its parts begin, where the timed runs read the clock.
struct Road {
    Trace frames;
    std::vector<size_t> edges;
};

bool learn_road(const WholeRom& rom, const std::vector<uint8_t>& ram, bool translated, const char* script,
                uint32_t frames, Road* road)
{
    if (!run_ours(rom, ram, translated, script, frames, nullptr, &road->frames))
        return false;
    road->edges.clear();
    for (const Part& p : split(road->frames))
        road->edges.push_back(p.first);
    return true;
}

// A timed run's parts are the road's only if it took the road frame by frame.
bool took_road(const Trace& run, const Road& road, const char* side)
{
    bool same = run.size() == road.frames.size();
    for (size_t i = 0; same && i < run.size(); i++)
        same = run[i].state == road.frames[i].state && run[i].lit == road.frames[i].lit;
    if (!same)
        fprintf(stderr, "whole_bench: a run of the %s side left the road its first run took\n", side);
    return same;
}

void print_trace(const char* side, const Trace& trace)
{
    printf("  %s:", side);
    for (size_t i = 0; i < trace.size(); i++)
        if (i == 0 || trace[i].state != trace[i - 1].state)
            printf(" %zu:%02X%s", i, trace[i].state, trace[i].lit ? "" : "(dark)");
    printf("\n");
}

// ---- the figures

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double us_per_frame(const Part& p) { return p.frames ? p.cpu_ns / 1000.0 / p.frames : 0.0; }

// One side's runs of a road: the parts of every run.
struct Side {
    const char* name;
    std::vector<std::vector<Part>> runs = {};
};

// The whole road as one part.
Part whole_road(const std::vector<Part>& parts)
{
    Part all{"whole road"};
    for (const Part& p : parts) {
        all.frames += p.frames;
        all.cpu_ns += p.cpu_ns;
        all.fallbacks += p.fallbacks;
    }
    return all;
}

// The median figures of part `i` over a side's runs (the whole road for i == npos).
struct Figures {
    std::string name;
    double frames = 0, us = 0, fallbacks = 0;
    bool present = false;
};

Figures figures(const Side& side, size_t i)
{
    Figures f;
    std::vector<double> frames, us, fallbacks;
    for (const std::vector<Part>& run : side.runs) {
        if (i != std::string::npos && i >= run.size())
            continue;
        const Part p = i == std::string::npos ? whole_road(run) : run[i];
        f.name = p.name;
        frames.push_back((double)p.frames);
        us.push_back(us_per_frame(p));
        fallbacks.push_back((double)p.fallbacks);
    }
    f.present = !us.empty();
    f.frames = median(frames);
    f.us = median(us);
    f.fallbacks = median(fallbacks);
    return f;
}

// The table of a road: per part the frames, each side's median CPU microseconds per frame,
// every other side's figure against the first (how many times the first side's speed it
// is), and the fallbacks of our two sides.
void print_road(const char* title, const std::vector<Side>& sides)
{
    printf("\n%s\n", title);
    printf("  %-28s %7s", "part", "frames");
    for (const Side& s : sides)
        printf(" %12s", s.name);
    for (size_t k = 1; k < sides.size(); k++)
        printf(" %9s", (std::string(sides[k].name).substr(0, 6) + "/tr.").c_str());
    printf("   fallbacks (translated, interpreted)\n");
    size_t parts = 0;
    for (const std::vector<Part>& run : sides[0].runs)
        parts = std::max(parts, run.size());
    for (size_t i = 0; i <= parts; i++) {
        const size_t at = i == parts ? std::string::npos : i;
        std::vector<Figures> f;
        for (const Side& s : sides)
            f.push_back(figures(s, at));
        printf("  %-28s %7.0f", f[0].name.c_str(), f[0].frames);
        for (const Figures& x : f) {
            if (x.present)
                printf(" %12.1f", x.us);
            else
                printf(" %12s", "-");
        }
        for (size_t k = 1; k < f.size(); k++) {
            if (f[k].present && f[0].us > 0)
                printf(" %9.2f", f[k].us / f[0].us);
            else
                printf(" %9s", "-");
        }
        printf("   %.0f, %.0f", f[0].fallbacks, f.size() > 1 ? f[1].fallbacks : 0.0);
        // The peer may take a part in other frames than we do; its own count is shown.
        for (size_t k = 2; k < f.size(); k++)
            if (f[k].present && f[k].frames != f[0].frames)
                printf("   (%s: %.0f frames)", sides[k].name, f[k].frames);
        printf("\n");
    }
}

// The runs of every side must take the same road: the same parts in the same order.
bool same_road(const std::vector<Side>& sides)
{
    const std::vector<Part>& first = sides[0].runs[0];
    bool same = true;
    for (const Side& s : sides)
        for (const std::vector<Part>& run : s.runs) {
            bool alike = run.size() == first.size();
            for (size_t i = 0; alike && i < run.size(); i++)
                alike = run[i].name == first[i].name;
            if (!alike && same) {
                printf("note: the %s side took another road (%zu parts against %zu); its parts are compared in order\n",
                       s.name, run.size(), first.size());
                same = false;
            }
        }
    return same;
}

std::string load_average()
{
    char text[128] = "?";
    if (FILE* f = fopen("/proc/loadavg", "r")) {
        if (!fgets(text, sizeof text, f))
            strcpy(text, "?");
        fclose(f);
    }
    std::string s = text;
    return s.substr(0, s.find(' ', s.find(' ', s.find(' ') + 1) + 1));
}

int usage()
{
    fprintf(stderr, "usage: whole_bench [--runs N] [--frames N] [--peer PROGRAM] [--cpu N] [--trace]\n"
                    "       whole_bench --write-cart FILE.gbc [--write-ram FILE.sav]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5, cpu = -1;
    uint32_t frames = 3000;
    std::string peer, write_cart, write_ram;
    bool trace = false;
    for (int i = 1; i < argc; i++) {
        bool more = i + 1 < argc;
        if (!strcmp(argv[i], "--runs") && more) {
            runs = atoi(argv[++i]);
            if (runs <= 0)
                return usage();
        } else if (!strcmp(argv[i], "--frames") && more) {
            int n = atoi(argv[++i]);
            if (n <= 0)
                return usage();
            frames = (uint32_t)n;
        } else if (!strcmp(argv[i], "--peer") && more) {
            peer = argv[++i];
        } else if (!strcmp(argv[i], "--cpu") && more) {
            cpu = atoi(argv[++i]);
            if (cpu < 0)
                return usage();
        } else if (!strcmp(argv[i], "--trace")) {
            trace = true;
        } else if (!strcmp(argv[i], "--write-cart") && more) {
            write_cart = argv[++i];
        } else if (!strcmp(argv[i], "--write-ram") && more) {
            write_ram = argv[++i];
        } else {
            return usage();
        }
    }
    const WholeRom rom = bench_cart();
    const std::vector<uint8_t> ram = bench_ram();
    if (!write_cart.empty() || !write_ram.empty()) {
        if ((!write_cart.empty() && !write_file(write_cart, rom)) ||
            (!write_ram.empty() && !write_file(write_ram, ram))) {
            fprintf(stderr, "whole_bench: cannot write the cartridge or its RAM\n");
            return 1;
        }
        return 0;
    }
    if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) {
            fprintf(stderr, "whole_bench: cannot pin to processor %d: %s\n", cpu, strerror(errno));
            return 1;
        }
    }
    // The peer reads the cartridge and its battery RAM from files of its own.
    std::string dir, cart_file, ram_file;
    if (!peer.empty()) {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/whole_bench.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        if (!mkdtemp(name.data())) {
            fprintf(stderr, "whole_bench: cannot make a folder for the peer's files: %s\n", strerror(errno));
            return 1;
        }
        dir = name.data();
        cart_file = dir + "/whole.gbc";
        ram_file = dir + "/whole.sav";
        if (!write_file(cart_file, rom) || !write_file(ram_file, ram)) {
            fprintf(stderr, "whole_bench: cannot write the peer's files in %s\n", dir.c_str());
            return 1;
        }
    }
    const std::string load_before = load_average();
    std::vector<Side> quiet = {{"translated"}, {"interpreted"}};
    if (!peer.empty())
        quiet.push_back({"peer"});
    std::vector<Side> scripted = {{"translated"}, {"interpreted"}};
    bool ok = true;
    Road quiet_roads[2], scripted_roads[2];
    for (size_t side = 0; side < 2 && ok; side++)
        ok = learn_road(rom, ram, side == 0, nullptr, frames, &quiet_roads[side]) &&
             learn_road(rom, ram, side == 0, kWholeScript, kWholeScriptFrames, &scripted_roads[side]);
    Trace t;
    for (int r = 0; r < runs && ok; r++) {
        // The order of the sides turns with every run, so that none always follows another.
        for (size_t k = 0; k < quiet.size() && ok; k++) {
            const size_t side = (k + (size_t)r) % quiet.size();
            ok = side == 2 ? run_peer(peer, cart_file, ram_file, frames, &t)
                           : run_ours(rom, ram, side == 0, nullptr, frames, &quiet_roads[side].edges, &t) &&
                                 took_road(t, quiet_roads[side], quiet[side].name);
            if (ok && trace)
                print_trace((std::string(quiet[side].name) + ", no buttons").c_str(), t);
            quiet[side].runs.push_back(split(t));
        }
        for (size_t k = 0; k < scripted.size() && ok; k++) {
            const size_t side = (k + (size_t)r) % scripted.size();
            ok = run_ours(rom, ram, side == 0, kWholeScript, kWholeScriptFrames, &scripted_roads[side].edges, &t) &&
                 took_road(t, scripted_roads[side], scripted[side].name);
            if (ok && trace)
                print_trace((std::string(scripted[side].name) + ", input script").c_str(), t);
            scripted[side].runs.push_back(split(t));
        }
    }
    if (!dir.empty()) {
        unlink(cart_file.c_str());
        unlink(ram_file.c_str());
        rmdir(dir.c_str());
    }
    if (!ok)
        return 1;
    printf("whole game on its synthetic cartridge (with a released cartridge's header): CPU microseconds per frame\n"
           "of the frame loop alone, medians of %d interleaved runs%s; load average %s before, %s after\n",
           runs, cpu >= 0 ? (", pinned to processor " + std::to_string(cpu)).c_str() : "", load_before.c_str(),
           load_average().c_str());
    printf("(interp/tr., peer/tr.: that side's time per frame over the translated game's, which is how many times\n"
           "its speed the translated game runs)\n");
    same_road(quiet);
    print_road(("power-on, no buttons pressed, " + std::to_string(frames) + " frames (lit or dark)").c_str(), quiet);
    same_road(scripted);
    print_road(
        ("the input script, until the LCD has completed " + std::to_string(kWholeScriptFrames) + " frames").c_str(),
        scripted);
    return 0;
}
