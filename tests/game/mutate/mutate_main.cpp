// tambro_mutate: plants one-instruction faults in the game's assembled image, one at a time, runs
// the game tests that reach the changed instruction on the planted image (interpreted), and
// prints the changes that no test caught. tests/game/README.md tells how to run it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "game/support/game_image.h"
#include "tests/game/image_rom.h"
#include "tests/game/mutate/mutate_model.h"
#include "tests/game/mutate/mutate_run.h"
#include "tests/game/rig.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxJobs = 6; // the machine is shared

// Both ends are inclusive and are CPU addresses, as written on the command line, not offsets into
// the image.
struct Range {
    u16 bank, first, last;
};

// What the command line asks for. An empty set or list filters nothing, so a run without options
// covers every bank, routine and kind.
struct Options {
    std::string build = TAMBRO_MUTATE_BUILD_DIR;
    std::set<u16> banks;
    std::set<std::string> routines;
    std::vector<Range> ranges;
    std::set<int> kinds;
    // 0 stands for no limit, which is what --all sets.
    u32 per_kind = 1;
    u32 seed = 1;
    int jobs = kMaxJobs;
    std::string out;
    bool remap = false;
    bool list = false;
    bool control = false; // plant the original bytes: every change must survive
};

// Returns 2 so that main can pass it on as the exit status, apart from the 1 it uses when a run
// cannot go ahead.
int usage()
{
    fprintf(stderr, "usage: tambro_mutate [--build DIR] [--bank BB[,BB...]] [--routine NAME] [--range BB:AAAA-AAAA]\n"
                    "                     [--kind KIND] [--per-kind N | --all] [--seed N] [--jobs N] [--out DIR]\n"
                    "                     [--remap] [--list] [--control]\n"
                    "kinds:");
    for (int k = 0; k < PK_KIND_COUNT; k++)
        fprintf(stderr, " %s", plant_kind_name((PlantKind)k));
    fprintf(stderr, "\n");
    return 2;
}

// Accepts the text only if strtoul consumes all of it. Empty text needs its own test, because
// there strtoul stops at the terminator and would look complete with value 0. On failure *out
// keeps its old value.
bool parse_hex(const std::string& text, unsigned max, unsigned* out)
{
    char* end = nullptr;
    unsigned long v = strtoul(text.c_str(), &end, 16);
    if (text.empty() || *end || v > max)
        return false;
    *out = (unsigned)v;
    return true;
}

// Options with a value fall through to the i++ at the end of the loop, which steps over that
// value; plain flags leave by continue. An option whose value is missing matches no branch and is
// refused like an unknown one.
bool parse_options(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        const std::string v = more ? argv[i + 1] : "";
        unsigned n = 0;
        if (a == "--build" && more) {
            o->build = v;
        } else if (a == "--bank" && more) {
            size_t p = 0;
            // The <= makes a trailing comma yield one more, empty piece, which parse_hex refuses.
            // For "0F,3E" the pieces start at 0 and 3; then p becomes 6, past the size of 5, and
            // the loop ends.
            while (p <= v.size()) {
                size_t q = v.find(',', p);
                if (q == std::string::npos)
                    q = v.size();
                if (!parse_hex(v.substr(p, q - p), 0xFF, &n))
                    return false;
                o->banks.insert((u16)n);
                p = q + 1;
            }
        } else if (a == "--routine" && more) {
            o->routines.insert(v);
        } else if (a == "--range" && more) {
            // "01:4000-4FFF" has its colon at 2 and its dash at 7, so the pieces are 2 characters
            // from 0, 7 - 2 - 1 = 4 characters from 3, and the rest from 8.
            unsigned b = 0, f = 0, l = 0;
            const size_t colon = v.find(':'), dash = v.find('-');
            if (colon == std::string::npos || dash == std::string::npos || dash < colon ||
                !parse_hex(v.substr(0, colon), 0xFF, &b) ||
                !parse_hex(v.substr(colon + 1, dash - colon - 1), 0xFFFF, &f) ||
                !parse_hex(v.substr(dash + 1), 0xFFFF, &l) || l < f)
                return false;
            o->ranges.push_back({(u16)b, (u16)f, (u16)l});
        } else if (a == "--kind" && more) {
            PlantKind k;
            if (!plant_kind_from_name(v, &k))
                return false;
            o->kinds.insert(k);
        } else if (a == "--per-kind" && more) {
            o->per_kind = (u32)atoi(v.c_str());
            if (o->per_kind < 1)
                return false;
        } else if (a == "--all") {
            // Shares its field with --per-kind, so the later of the two on the command line wins.
            o->per_kind = 0;
            continue;
        } else if (a == "--seed" && more) {
            o->seed = (u32)strtoul(v.c_str(), nullptr, 10);
        } else if (a == "--jobs" && more) {
            o->jobs = atoi(v.c_str());
            if (o->jobs < 1 || o->jobs > kMaxJobs) {
                fprintf(stderr, "tambro_mutate: --jobs takes 1 to %d\n", kMaxJobs);
                return false;
            }
        } else if (a == "--out" && more) {
            o->out = v;
        } else if (a == "--remap") {
            o->remap = true;
            continue;
        } else if (a == "--list") {
            o->list = true;
            continue;
        } else if (a == "--control") {
            o->control = true;
            continue;
        } else {
            return false;
        }
        // Steps over the value just used.
        i++;
    }
    return true;
}

// Writes beside the target and renames at the end, so that a reader finds the old file or the
// complete new one, not half of it. After a failure the target is untouched, though the .part file
// may remain.
bool write_file(const std::string& path, const void* data, size_t size)
{
    const std::string temp = path + ".part";
    FILE* f = fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, size, f) == size;
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts because buffered bytes may reach the disk only here.
    ok = fclose(f) == 0 && ok;
    return ok && rename(temp.c_str(), path.c_str()) == 0;
}

bool write_text(const std::string& path, const std::string& text) { return write_file(path, text.data(), text.size()); }

// Gives the notation of the manifest and of --range: bank 0x0F, address 0x4A2B becomes "0F:4A2B".
std::string hex_addr(u16 bank, u16 addr)
{
    char buf[16];
    snprintf(buf, sizeof buf, "%02X:%04X", bank, addr);
    return buf;
}

// Two units at most: 75 seconds give "1m15s", 3725 give "1h02m" with the odd seconds dropped.
std::string duration(double s)
{
    char buf[32];
    if (s < 60)
        snprintf(buf, sizeof buf, "%.1fs", s);
    else if (s < 3600)
        snprintf(buf, sizeof buf, "%dm%02ds", (int)s / 60, (int)s % 60);
    else
        snprintf(buf, sizeof buf, "%dh%02dm", (int)s / 3600, (int)s / 60 % 60);
    return buf;
}

// The steady clock is not moved by changes to the system time, so a long run still measures
// correctly.
double since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// ---- the test programs and their reach notes -------------------------------------------------------

// Every test program of the banks' test folders (tests/game/bankNN/test_*).
std::vector<std::string> find_programs(const std::string& build)
{
    std::vector<std::string> out;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception; main then reports that there are no programs.
    std::error_code ec;
    for (const auto& dir : fs::directory_iterator(fs::path(build) / "tests" / "game", ec)) {
        const std::string name = dir.path().filename().string();
        if (!dir.is_directory() || name.rfind("bank", 0) != 0)
            continue;
        for (const auto& f : fs::directory_iterator(dir.path(), ec)) {
            const std::string file = f.path().filename().string();
            // The name test leaves out files with an extension, such as logs or sources beside the
            // programs.
            if (f.is_regular_file() && file.rfind("test_", 0) == 0 && file.find('.') == std::string::npos &&
                access(f.path().c_str(), X_OK) == 0)
                out.push_back(f.path().string());
        }
    }
    // Directory order is unspecified; sorting makes repeated runs take the programs in the same
    // order.
    std::sort(out.begin(), out.end());
    return out;
}

// The bank folder is part of the name, so that programs of the same name in two folders keep
// separate notes: bank01/test_x gives reach/bank01_test_x.txt.
std::string reach_path(const std::string& work, const std::string& program)
{
    const fs::path p(program);
    return work + "/reach/" + p.parent_path().filename().string() + "_" + p.filename().string() + ".txt";
}

// True also when either file is missing. For map_reach that means notes still have to be made; for
// main's check of the manifest it means refusing to run. Equal times count as not newer.
bool newer(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0)
        return true;
    // Nanoseconds decide within the same second, which matters when a build writes several files
    // quickly.
    return sa.st_mtim.tv_sec != sb.st_mtim.tv_sec ? sa.st_mtim.tv_sec > sb.st_mtim.tv_sec
                                                  : sa.st_mtim.tv_nsec > sb.st_mtim.tv_nsec;
}

// Runs `count` tasks on at most `jobs` threads.
template <typename Fn>
void parallel(size_t count, int jobs, Fn fn)
{
    // The shared counter hands each index to exactly one thread, so a slow task does not hold up
    // the others. fn also gets the worker number, 0 to jobs - 1, which no two running tasks share;
    // run_mutant names its files by it. The call returns once all the tasks are done. An exception
    // leaving fn would end the program.
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int w = 0; w < jobs; w++)
        pool.emplace_back([&, w] {
            // The index is taken before it is compared, so each thread overshoots count once and
            // then stops.
            for (size_t i; (i = next++) < count;)
                fn(i, w);
        });
    for (auto& t : pool)
        t.join();
}

// The tests the program holds (--gtest_list_tests: "Suite." lines, then an indented line per test).
size_t count_tests(const std::string& program, const std::string& log)
{
    // A failed listing gives 0, and with 0 the caller's comparison of noted and listed tests finds
    // nothing missing.
    if (mut_run({program, "--gtest_list_tests"}, {}, log, 60.0).exit_code != 0)
        return 0;
    size_t n = 0;
    std::istringstream in(mut_read_file(log));
    std::string line;
    // The comparison adds 1 for an indented line and 0 for a suite line.
    while (std::getline(in, line))
        n += line.rfind("  ", 0) == 0;
    return n;
}

// The notes of every program whose notes are missing or older than the program: each program
// once on the unplanted image, interpreted, writing which ROM instruction starts each test ran.
bool map_reach(const Options& o, const std::string& work, const std::string& base,
               const std::vector<std::string>& programs)
{
    // Results are cached in the work folder, one file per program, and reused until the program is
    // rebuilt or --remap is given. A failing program does not stop the others: the remaining ones
    // still run and keep their notes, and the false result comes at the end.
    std::vector<std::string> todo;
    for (const std::string& p : programs)
        if (o.remap || newer(p, reach_path(work, p)))
            todo.push_back(p);
    if (todo.empty())
        return true;
    fprintf(stderr, "tambro_mutate: noting which tests reach which instructions (%zu programs)\n", todo.size());
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> ok{true};
    std::mutex print;
    parallel(todo.size(), o.jobs, [&](size_t i, int) {
        const std::string& p = todo[i];
        // The run writes to a .part file that takes its final name only after the checks below, so
        // notes that were cut short are not mistaken for complete ones next time.
        const std::string notes = reach_path(work, p), part = notes + ".part";
        // A leftover from an interrupted run would otherwise be counted, or renamed into place for
        // a program that wrote nothing.
        unlink(part.c_str());
        MutRunResult r = mut_run({p, "--gtest_brief=1"}, {"TAMBRO_RIG_IMAGE=" + base, "TAMBRO_RIG_REACH=" + part},
                                 notes + ".log", 4 * 3600.0);
        // Taken after the program has finished, so the runs overlap and only the checking and
        // printing are serial.
        std::lock_guard<std::mutex> lock(print);
        // A nonzero exit status is not an error here: some tests may fail on the unplanted image,
        // and the notes still say which.
        if (!r.started || r.timed_out || r.signal) {
            fprintf(stderr, "tambro_mutate: the reach run of %s %s (log %s.log)\n", p.c_str(),
                    !r.started    ? "did not start"
                    : r.timed_out ? "timed out"
                                  : "crashed",
                    notes.c_str());
            ok = false;
            return;
        }
        // A test that ends the program (strict mode meeting the interpreter, say) leaves the
        // tests after it without notes: they would judge no change.
        const size_t listed = count_tests(p, notes + ".list");
        // One line per test, so the newlines count the tests that left a note.
        size_t noted = 0;
        for (char c : mut_read_file(part))
            noted += c == '\n';
        // No notes at all is not this case; it falls through to the rename below.
        if (noted && noted < listed) {
            fprintf(stderr, "tambro_mutate: the reach run of %s ended after %zu of its %zu tests (log %s.log)\n",
                    p.c_str(), noted, listed, notes.c_str());
            ok = false;
            return;
        }
        // A program off the rig writes nothing: its tests cannot see a planted image.
        if (rename(part.c_str(), notes.c_str()) != 0) {
            fprintf(stderr, "tambro_mutate: %s left no notes (not a program of the rig); it is left out\n", p.c_str());
            // The empty file records the answer: it is as new as the program, so the program is
            // not run again until it is rebuilt.
            write_text(notes, "");
            return;
        }
        fprintf(stderr, "  %s: %s%s\n", fs::path(p).filename().c_str(), duration(r.seconds).c_str(),
                r.exit_code ? " (some tests fail on the unplanted image: see below)" : "");
    });
    fprintf(stderr, "tambro_mutate: reach notes written in %s\n", duration(since(start)).c_str());
    return ok;
}

// ---- one planted change ---------------------------------------------------------------------------

enum Outcome { OUT_CAUGHT, OUT_SURVIVED, OUT_UNREACHED };

// One planted change and its verdict. main fills in the plant and the site; run_mutant fills in
// the rest.
struct Mutant {
    Plant plant;
    // Points into MutGame::sites, which must stay alive and unchanged while mutants exist.
    const MutSite* site = nullptr;
    Outcome outcome = OUT_UNREACHED;
    std::string by;   // the test that caught it, or how the run ended
    u32 tests = 0;    // tests run
    u32 reaching = 0; // tests that run the instruction
    double seconds = 0;
};

// What all the workers share. They only read it, so it needs no lock; both pointers refer to
// locals of main, which outlive the threads.
struct Runner {
    const Options* o;
    const MutReach* reach;
    std::string work;
    std::vector<u8> base;
};

// The tests of `list` grouped by program, the cheapest program first and the cheapest tests first
// in each (a caught change usually fails at its first test).
std::vector<std::pair<int, std::vector<int>>> by_program(const MutReach& reach, const std::vector<int>& list)
{
    // Keyed by the program's index in MutReach. One program run can then take all its tests
    // through a single filter, instead of starting once per test.
    std::map<int, std::vector<int>> groups;
    for (int t : list)
        groups[reach.tests[t].program].push_back(t);
    std::vector<std::pair<int, std::vector<int>>> out(groups.begin(), groups.end());
    auto ms = [&](int t) { return reach.tests[t].ms; };
    // The cost is the time noted in the reach run. The stable sort keeps ties in their given
    // order, so a repeated run asks for the tests in the same order.
    for (auto& g : out)
        std::stable_sort(g.second.begin(), g.second.end(), [&](int a, int b) { return ms(a) < ms(b); });
    // A program's cost is the sum over the chosen tests only: two tests of 5 ms and 10 ms go
    // before a program with a single test of 40 ms.
    auto total = [&](const std::vector<int>& v) {
        u64 s = 0;
        for (int t : v)
            s += ms(t);
        return s;
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](const auto& a, const auto& b) { return total(a.second) < total(b.second); });
    return out;
}

// Runs the tests on the planted image; true when one of them failed (`by` tells which, or how).
bool run_tests(const Runner& run, const std::string& image, const std::string& log, const std::vector<int>& tests,
               Mutant* m)
{
    // Stops at the first program that does not end cleanly, since one failure is enough. An empty
    // test list runs nothing and returns false.
    for (const auto& [program, list] : by_program(*run.reach, tests)) {
        std::string filter = "--gtest_filter=";
        // The unplanted time of these tests sets the time limit: 500 ms noted gives 10 + 4 * 0.5 =
        // 12 seconds.
        u64 ms = 0;
        // The test names are joined by colons, the separator of a gtest filter, as in
        // "Suite.A:Suite.B".
        for (size_t i = 0; i < list.size(); i++) {
            filter += (i ? ":" : "") + run.reach->tests[list[i]].name;
            ms += run.reach->tests[list[i]].ms;
        }
        // A planted loop runs to the rig's cycle caps, a few seconds per case interpreted.
        const double timeout = 10.0 + 4.0 * ms / 1000.0;
        MutRunResult r = mut_run({run.reach->programs[program], filter, "--gtest_fail_fast", "--gtest_brief=1"},
                                 {"TAMBRO_RIG_IMAGE=" + image}, log, timeout);
        m->tests += (u32)list.size();
        if (!r.started) {
            m->by = "the program did not start";
            return true;
        }
        // Tested before the signal, so a run that reports both is described as a timeout.
        if (r.timed_out) {
            m->by = "timeout in " + fs::path(run.reach->programs[program]).filename().string();
            return true;
        }
        if (r.signal) {
            m->by = "signal " + std::to_string(r.signal) + " in " +
                    fs::path(run.reach->programs[program]).filename().string();
            return true;
        }
        // The log names the failed test if one can be found in it; otherwise the exit status has
        // to serve.
        if (r.exit_code != 0) {
            const std::string failed = mut_first_failure(mut_read_file(log));
            m->by = failed.empty() ? "exit status " + std::to_string(r.exit_code) : failed;
            return true;
        }
    }
    return false;
}

// Plants one change, runs the tests that could notice it and sets the outcome. Called from several
// threads at once: it writes only to its own Mutant and to the files of its worker number.
void run_mutant(const Runner& run, int worker, Mutant* m)
{
    const auto start = std::chrono::steady_clock::now();
    const Plant& p = m->plant;
    // The key is the bank above a 16-bit address: 0F:4A2B is 0x0F4A2B, the form the reach notes
    // use.
    auto it = run.reach->reached_by.find((u32)p.bank << 16 | p.addr);
    const std::vector<int>* reaching = it != run.reach->reached_by.end() ? &it->second : nullptr;
    m->reaching = reaching ? (u32)reaching->size() : 0;
    // A fresh copy for each change, because the base is shared and must stay unplanted for the
    // other workers.
    std::vector<u8> rom = run.base;
    // The low 14 bits of the address are the offset within the bank: 0F:4A2B lies at 0x3C000 +
    // 0x0A2B = 0x3CA2B.
    const size_t at = (size_t)p.bank * 0x4000 + (p.addr & 0x3FFF);
    // With --control the same bytes go back in, so a test that still fails does so for a reason
    // other than the change.
    for (int i = 0; i < p.len; i++)
        rom[at + i] = run.o->control ? p.from[i] : p.to[i];
    // A worker handles one change at a time, so it can overwrite its own two files; sharing a name
    // between workers would let one program read another's image.
    const std::string image = run.work + "/planted-" + std::to_string(worker) + ".gb";
    const std::string log = run.work + "/planted-" + std::to_string(worker) + ".log";
    if (!write_file(image, rom.data(), rom.size())) {
        m->outcome = OUT_CAUGHT;
        m->by = "cannot write " + image;
        return;
    }
    // The tests that run the instruction, then the ones that run no code at all: they read the
    // image's bytes (a layout test that spells out an instruction), whether code runs there or not.
    const bool caught =
        (reaching && run_tests(run, image, log, *reaching, m)) || run_tests(run, image, log, run.reach->no_code, m);
    // A change no test runs can still be caught by the tests that read bytes. Only when those pass
    // as well does it count as unreached rather than survived.
    m->outcome = caught ? OUT_CAUGHT : reaching ? OUT_SURVIVED : OUT_UNREACHED;
    m->seconds = since(start);
}

// ---- the report ------------------------------------------------------------------------------------

std::string describe(const Mutant& m)
{
    // One line per change, used alike for --list, standard output and the bank files, so the same
    // change can be searched for in each of them.
    return m.site->source + "  " + hex_addr(m.plant.bank, m.plant.addr) + "  " + m.site->routine + "  " +
           plant_from_text(m.plant) + " -> " + plant_to_text(m.plant) + "  [" + plant_kind_name(m.plant.kind) + ": " +
           plant_kind_category(m.plant.kind) + (m.plant.note.empty() ? "" : "; " + m.plant.note) + "]" +
           (m.plant.equivalent.empty() ? "" : "  likely equivalent: " + m.plant.equivalent);
}

std::string reaching(const Mutant& m)
{
    return std::to_string(m.reaching) + (m.reaching == 1 ? " test runs it" : " tests run it");
}

// survived and unreached do not overlap here; the reports add them up for their "survived" figure.
// wall is elapsed time and busy the sum over the changes, so with several jobs busy can exceed
// wall: six changes of 2 seconds on six jobs give a busy of 12 and a wall of about 2.
struct BankTally {
    u32 planted = 0, caught = 0, survived = 0, unreached = 0, routines = 0;
    double wall = 0, busy = 0;
};

std::string bank_report(u16 bank, const std::vector<Mutant>& ms, const BankTally& t, const Options& o)
{
    char head[512];
    // With 5 survived and 2 unreached the heading reads "7 survived (2 of them reached by no
    // test)". The time per change comes from busy, which makes it independent of the number of
    // jobs.
    snprintf(head, sizeof head,
             "# Bank %02X: %u changes planted in %u routines; %u caught, %u survived (%u of them reached by no test)\n"
             "# seed %u, %s; wall time %s, %.2f s per change (one job)\n",
             bank, t.planted, t.routines, t.caught, t.survived + t.unreached, t.unreached, o.seed,
             o.per_kind ? ("at most " + std::to_string(o.per_kind) + " per kind and routine").c_str() : "every change",
             duration(t.wall).c_str(), t.planted ? t.busy / t.planted : 0.0);
    std::string s = head;
    s += "\n## Survived: tests reach the instruction and none fails\n";
    s += "# file:line  address  routine  original -> planted  [kind: category; change]  (tests that run it)\n";
    for (const Mutant& m : ms)
        if (m.outcome == OUT_SURVIVED)
            s += describe(m) + "  (" + reaching(m) + ")\n";
    s += "\n## Survived: no test reaches the instruction\n";
    for (const Mutant& m : ms)
        if (m.outcome == OUT_UNREACHED)
            s += describe(m) + "\n";
    s += "\n## Caught\n";
    for (const Mutant& m : ms)
        if (m.outcome == OUT_CAUGHT)
            s += describe(m) + "  by " + m.by + "\n";
    return s;
}

// The filters combine: a site must pass every one that is set, and within one filter any match
// will do.
bool selected(const Options& o, const MutSite& s)
{
    if (!s.plantable)
        return false;
    if (!o.banks.empty() && !o.banks.count(s.site.bank))
        return false;
    if (!o.routines.empty() && !o.routines.count(s.routine))
        return false;
    if (o.ranges.empty())
        return true;
    // Only the instruction's first address counts; one that begins before the range and reaches
    // into it is not selected.
    for (const Range& r : o.ranges)
        if (r.bank == s.site.bank && s.site.addr >= r.first && s.site.addr <= r.last)
            return true;
    return false;
}

} // namespace

// Works in a fixed order: check that manifest, tool and test programs belong together, choose the
// changes, make sure the reach notes are current, then plant bank by bank and report. Each step
// relies on the one before, as the workers need the reach map and the map needs the unplanted
// image on disk.
int main(int argc, char** argv)
{
    Options o;
    if (!parse_options(argc, argv, &o))
        return usage();
    mut_stop_children_with_this_process();
    const auto start = std::chrono::steady_clock::now();
    const std::string manifest_path = o.build + "/game/tambro_game_gen/manifest.txt";
    const std::string work = o.build + "/mutate";
    // Creates the mutate folder as well, where the unplanted and planted images go.
    fs::create_directories(work + "/reach");

    // The image the rig starts from, as this tree's test programs hold it.
    Runner run;
    run.o = &o;
    run.work = work;
    run.base = game_image_rom(kRigBanks);
    MutGame game;
    std::string error;
    if (!mut_load_game(mut_read_file(manifest_path), run.base, &game, &error)) {
        fprintf(stderr, "tambro_mutate: %s: %s\n", manifest_path.c_str(), error.c_str());
        return 1;
    }
    // Compares the number of instruction starts below 0x8000, the ROM area, in the manifest and in
    // the tables linked into this tool. Sites marked inside are not counted. A difference means
    // the addresses to plant at may not fit the image.
    size_t rom_starts = 0;
    for (const MutSite& s : game.sites)
        rom_starts += s.site.addr < 0x8000 && !s.inside;
    size_t image_starts = 0;
    for (u32 i = 0; i < tambro_code_start_count; i++)
        image_starts += tambro_code_starts[i].addr < 0x8000;
    if (rom_starts != image_starts) {
        fprintf(stderr, "tambro_mutate: %s does not describe the image this tool was built with: build the tree\n",
                manifest_path.c_str());
        return 1;
    }
    const std::vector<std::string> programs = find_programs(o.build);
    if (programs.empty()) {
        fprintf(stderr, "tambro_mutate: no test programs under %s/tests/game/bank*/: build the tree\n",
                o.build.c_str());
        return 1;
    }
    // An older program may hold another image than the one the manifest describes, and its
    // verdicts would then be about different code.
    for (const std::string& p : programs) {
        if (newer(manifest_path, p)) {
            fprintf(stderr, "tambro_mutate: %s is older than the manifest: build the tree\n", p.c_str());
            return 1;
        }
    }

    // The changes, routine by routine (a routine's starts need not be one run of addresses).
    std::vector<Mutant> mutants;
    std::map<u16, std::set<std::string>> routines_of;
    // The bank is part of the key, so routines with the same name in two banks are sampled
    // separately.
    std::map<std::pair<u16, std::string>, std::vector<const MutSite*>> routine_sites;
    for (const MutSite& s : game.sites)
        if (selected(o, s))
            routine_sites[{s.site.bank, s.routine}].push_back(&s);
    for (const auto& [key, sites] : routine_sites) {
        routines_of[key.first].insert(key.second);
        std::vector<Plant> candidates;
        // Leads from a chosen plant back to its site. The address alone is enough, since all sites
        // of this routine lie in one bank.
        std::map<u16, const MutSite*> site_of;
        for (const MutSite* s : sites) {
            site_of[s->site.addr] = s;
            for (const Plant& p : plant_candidates(s->site, game.entries))
                if (o.kinds.empty() || o.kinds.count(p.kind))
                    candidates.push_back(p);
        }
        // Sampling is done per routine because the limit is per kind and routine; a single draw
        // over everything would let long routines crowd out short ones.
        for (const Plant& p : plant_sample(candidates, o.per_kind, key.second, o.seed)) {
            Mutant m;
            m.plant = p;
            m.site = site_of[p.addr];
            mutants.push_back(m);
        }
    }
    // The map delivered them by routine name. The loop below needs each bank as one unbroken run,
    // and stable sorting keeps several changes to one instruction in their sampled order.
    std::stable_sort(mutants.begin(), mutants.end(), [](const Mutant& a, const Mutant& b) {
        return a.plant.bank != b.plant.bank ? a.plant.bank < b.plant.bank : a.plant.addr < b.plant.addr;
    });
    // Leaves before any program runs or any image is written, so a selection can be looked over
    // cheaply.
    if (o.list) {
        for (const Mutant& m : mutants)
            printf("%s\n", describe(m).c_str());
        fprintf(stderr, "tambro_mutate: %zu changes\n", mutants.size());
        return 0;
    }

    const std::string base_image = work + "/unplanted.gb";
    // Must be on disk before map_reach, which hands its path to the test programs.
    if (!write_file(base_image, run.base.data(), run.base.size())) {
        fprintf(stderr, "tambro_mutate: cannot write %s\n", base_image.c_str());
        return 1;
    }
    if (!map_reach(o, work, base_image, programs))
        return 1;
    MutReach reach;
    // Reads every program's notes, both the reused ones and those just written.
    for (const std::string& p : programs)
        mut_add_reach(&reach, p, mut_read_file(reach_path(work, p)));
    // Has to be set before the first run_mutant, which looks up its tests through it.
    run.reach = &reach;
    if (!reach.failing.empty()) {
        fprintf(stderr, "tambro_mutate: %zu tests fail on the unplanted image run interpreted; they judge no change:\n",
                reach.failing.size());
        for (const std::string& f : reach.failing)
            fprintf(stderr, "  %s\n", f.c_str());
    }
    fprintf(stderr, "tambro_mutate: %zu tests in %zu programs (%zu run no code); %zu changes to plant\n",
            reach.tests.size(), reach.programs.size(), reach.no_code.size(), mutants.size());

    // Bank by bank, so that each bank's wall time stands on its own.
    std::map<u16, BankTally> tally;
    // Guards done as well as the output.
    std::mutex print;
    size_t done = 0;
    // There is no increment here: i jumps to end, the first change of the next bank.
    for (size_t i = 0; i < mutants.size();) {
        const u16 bank = mutants[i].plant.bank;
        size_t end = i;
        while (end < mutants.size() && mutants[end].plant.bank == bank)
            end++;
        const auto bank_start = std::chrono::steady_clock::now();
        parallel(end - i, o.jobs, [&](size_t k, int worker) {
            // Needs no lock: each index belongs to one task, and the vector does not grow while
            // the workers run.
            Mutant& m = mutants[i + k];
            run_mutant(run, worker, &m);
            std::lock_guard<std::mutex> lock(print);
            done++;
            if (m.outcome == OUT_SURVIVED)
                printf("%s  (%s)\n", describe(m).c_str(), reaching(m).c_str());
            // Makes survivors appear as they are found even when the output goes to a file or a
            // pipe.
            fflush(stdout);
            if (done % 50 == 0 || done == mutants.size())
                fprintf(stderr, "tambro_mutate: %zu/%zu changes run (%s)\n", done, mutants.size(),
                        duration(since(start)).c_str());
        });
        // parallel has joined its threads by now, so the outcomes can be read without the lock.
        BankTally& t = tally[bank];
        t.wall = since(bank_start);
        t.routines = (u32)routines_of[bank].size();
        for (size_t k = i; k < end; k++) {
            const Mutant& m = mutants[k];
            t.planted++;
            t.busy += m.seconds;
            t.caught += m.outcome == OUT_CAUGHT;
            t.survived += m.outcome == OUT_SURVIVED;
            t.unreached += m.outcome == OUT_UNREACHED;
        }
        // Written as soon as the bank is done, so a run stopped later keeps the reports of the
        // finished banks.
        if (!o.out.empty()) {
            fs::create_directories(o.out);
            char name[32];
            snprintf(name, sizeof name, "/bank%02X.txt", bank);
            const std::vector<Mutant> of_bank(mutants.begin() + (long)i, mutants.begin() + (long)end);
            if (!write_text(o.out + name, bank_report(bank, of_bank, t, o)))
                fprintf(stderr, "tambro_mutate: cannot write %s%s\n", o.out.c_str(), name);
        }
        i = end;
    }
    // Listed after everything else, so that survivors, which show a gap in what the tests check,
    // stay apart from code that no test runs.
    for (const Mutant& m : mutants)
        if (m.outcome == OUT_UNREACHED)
            printf("%s  (reached by no test)\n", describe(m).c_str());

    BankTally all;
    std::string table = "| Bank | Routines | Planted | Caught | Survived | of them reached by no test | Wall time | "
                        "Seconds per change |\n|---|---|---|---|---|---|---|---|\n";
    for (const auto& [bank, t] : tally) {
        char row[256];
        snprintf(row, sizeof row, "| %02X | %u | %u | %u | %u | %u | %s | %.2f |\n", bank, t.routines, t.planted,
                 t.caught, t.survived + t.unreached, t.unreached, duration(t.wall).c_str(),
                 t.planted ? t.busy / t.planted : 0.0);
        table += row;
        all.routines += t.routines;
        all.planted += t.planted;
        all.caught += t.caught;
        all.survived += t.survived;
        all.unreached += t.unreached;
        // The banks ran one after another, so their wall times add up.
        all.wall += t.wall;
        all.busy += t.busy;
    }
    char total[256];
    snprintf(total, sizeof total, "| all | %u | %u | %u | %u | %u | %s | %.2f |\n", all.routines, all.planted,
             all.caught, all.survived + all.unreached, all.unreached, duration(all.wall).c_str(),
             all.planted ? all.busy / all.planted : 0.0);
    table += total;
    // The table goes to standard error like the progress lines; standard output carries only the
    // changes, ready to be saved or filtered.
    fprintf(stderr, "\n%s\ntambro_mutate: %s in all, %d jobs\n", table.c_str(), duration(since(start)).c_str(), o.jobs);
    if (!o.out.empty()) {
        std::string summary = "# Planted changes and the tests that catch them\n\n";
        summary += "Tree " + o.build + "; seed " + std::to_string(o.seed) + ", " +
                   (o.per_kind ? "at most " + std::to_string(o.per_kind) + " change(s) of each kind per routine"
                               : std::string("every change")) +
                   "; " + std::to_string(o.jobs) + " jobs; " + std::to_string(reach.tests.size()) + " tests in " +
                   std::to_string(reach.programs.size()) + " programs; " + duration(since(start)) + " in all.\n";
        if (!reach.failing.empty()) {
            summary += "\nLeft out (they fail or skip on the unplanted image, interpreted):\n";
            for (const std::string& f : reach.failing)
                summary += "- " + f + "\n";
        }
        summary += "\n" + table;
        if (!write_text(o.out + "/summary.md", summary))
            fprintf(stderr, "tambro_mutate: cannot write %s/summary.md\n", o.out.c_str());
    }
    // Survivors do not alter the exit status: 0 says that the run was completed, not that every
    // change was caught.
    return 0;
}
