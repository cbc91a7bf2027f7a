// Fallback and interpreter statistics, interpreter hotspots, strict mode, the fallback log and
// the summary.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/gb_env.h"
#include "runtime/gb_interp.h"

int gbrt_interp_fallback_logging = 1;
GBContext* gbrt_interpreter_summary_ctx = nullptr;
bool gbrt_interpreter_summary_enabled = false;
u32 gbrt_interpreter_summary_limit = 8;

extern void (*gbrt_instruction_limit_callback)(void);

// Read once: the launcher sets the variable before the program starts, and the check sits on
// the interpreter's entry path.
static int s_strict = -1;

void gbrt_reload_strict_mode(void) { s_strict = -1; }

bool gbrt_strict_mode(void)
{
    if (s_strict < 0) {
        const char* s = gb_env(GB_ENV_TRAVOK_STRICT_STATIC);
        s_strict = s && *s && strcmp(s, "0") != 0;
    }
    return s_strict == 1;
}

static void print_dispatch_history(const GBContext* ctx)
{
    u64 count = ctx->dispatch_count;
    u64 shown = count < 16 ? count : 16;
    for (u64 i = count - shown; i < count; i++) {
        const GBDispatchTraceEntry* e = &ctx->dispatch_history[i % GB_DISPATCH_HISTORY];
        fprintf(stderr, "[DISPATCH] cycle=%u %03X:%04X sp=%04X bios=%u dma=%u\n", e->cycles, e->bank, e->pc, e->sp,
                e->boot_rom_mapped, e->dma_active);
    }
}

void gbrt_note_dispatch_fallback(GBContext* ctx, u16 bank, u16 addr)
{
    u8 b = (u8)bank;
    if (ctx->frame_fallbacks == 0) {
        ctx->frame_first_fallback_bank = b;
        ctx->frame_first_fallback_addr = addr;
    }
    ctx->fallback_seen = 1;
    ctx->last_fallback_bank = b;
    ctx->last_fallback_addr = addr;
    ctx->frame_last_fallback_bank = b;
    ctx->frame_last_fallback_addr = addr;
    ctx->frame_fallbacks++;
    ctx->total_fallbacks++;
    if (gbrt_strict_mode()) {
        print_dispatch_history(ctx);
        fprintf(stderr, "[STATIC] dispatch fallback at %03X:%04X\n", bank, addr);
        gbrt_exit_saving(ctx, 1);
    }
}

int gbrt_compare_hotspots_desc(const GBInterpHotspot* a, const GBInterpHotspot* b)
{
    if (a->used != b->used)
        return a->used ? -1 : 1;
    if (a->cycles != b->cycles)
        return a->cycles > b->cycles ? -1 : 1;
    if (a->entries != b->entries)
        return a->entries > b->entries ? -1 : 1;
    if (a->instructions != b->instructions)
        return a->instructions > b->instructions ? -1 : 1;
    if (a->bank != b->bank)
        return a->bank < b->bank ? -1 : 1;
    if (a->addr != b->addr)
        return a->addr < b->addr ? -1 : 1;
    return 0;
}

// The table is kept sorted, so when all 16 records are in use the one that sorts last is the
// final one. Used records come first, so the scan stops at the first unused one.
// The first four bytes of a record (used, bank, address) identify a used site.
static inline u32 site_key(const GBInterpHotspot* h)
{
    u32 key;
    memcpy(&key, h, sizeof key);
    return key;
}

// Where the last session's record was: a loop in interpreted code enters at the same site
// session after session, and its record rarely moves.
static int s_last_hotspot = 0;

static GBInterpHotspot* find_hotspot(GBContext* ctx, u8 bank, u16 addr)
{
    GBInterpHotspot* table = ctx->hotspots;
    GBInterpHotspot probe = {};
    probe.used = 1;
    probe.bank = bank;
    probe.addr = addr;
    u32 want = site_key(&probe);
    if (site_key(&table[s_last_hotspot]) == want)
        return &table[s_last_hotspot];
    int i = 0;
    for (; i < GB_HOTSPOTS && table[i].used; i++)
        if (site_key(&table[i]) == want)
            return &table[i];
    GBInterpHotspot* h = i < GB_HOTSPOTS ? &table[i] : &table[GB_HOTSPOTS - 1];
    *h = probe;
    return h;
}

// The records stay sorted between sessions and a session changes one record, so moving that
// record to its place gives the same order as sorting the whole table again.
// A session only adds to its record (entries grow by one every time), so a record that sorted
// before the next one still does; only a move towards the front needs a look. Returns the
// record's new index.
static int reposition_hotspot(GBInterpHotspot* table, GBInterpHotspot* changed)
{
    int i = (int)(changed - table);
    if (i == 0 || gbrt_compare_hotspots_desc(&table[i - 1], changed) <= 0)
        return i;
    GBInterpHotspot key = *changed;
    while (i > 0 && gbrt_compare_hotspots_desc(&table[i - 1], &key) > 0) {
        table[i] = table[i - 1];
        i--;
    }
    table[i] = key;
    return i;
}

void gbrt_note_interpreter_session(GBContext* ctx, u16 bank, u16 addr, u64 instructions, u64 cycles)
{
    ctx->interp_entries++;
    ctx->interp_instructions += instructions;
    ctx->frame_interp_instructions += instructions;
    ctx->interp_cycles += cycles;
    ctx->frame_interp_cycles += cycles;
    GBInterpHotspot* h = find_hotspot(ctx, (u8)bank, addr);
    h->entries++;
    h->instructions += instructions;
    h->cycles += cycles;
    h->last_frame = ctx->frame_count + 1;
    s_last_hotspot = reposition_hotspot(ctx->hotspots, h);
    // Strict mode ends the program at a dispatcher fallback, before its session starts. The
    // other sessions (the instruction after a HALT whose fetch repeats a byte, a mapped boot ROM,
    // the test modes' interpreter side) are part of the design and are not fatal.
}

enum { INTERP_SITE_SLOTS = 8192 };
static u32 gbrt_interp_sites[INTERP_SITE_SLOTS];

enum SiteState { SITE_NEW, SITE_SEEN, SITE_TABLE_FULL };

static SiteState note_site(u16 bank, u16 addr)
{
    u32 key = ((u32)bank << 16 | addr) + 0x80000000u;
    for (u32 i = 0; i < INTERP_SITE_SLOTS; i++) {
        u32* slot = &gbrt_interp_sites[(addr * 6577u + i) % INTERP_SITE_SLOTS];
        if (*slot == key)
            return SITE_SEEN;
        if (*slot == 0) {
            *slot = key;
            return SITE_NEW;
        }
    }
    return SITE_TABLE_FULL;
}

bool gbrt_note_interp_log_site(u16 bank, u16 addr) { return note_site(bank, addr) == SITE_NEW; }

// ---- The fallback log ----

static int s_interp_entry_count = 0;
static FILE* s_interp_log = nullptr;
static bool s_interp_log_atexit_registered = false;
static bool s_interp_log_open_failed = false;
static bool s_interp_log_full_noted = false;
static std::string s_interp_log_path;

void gbrt_register_interp_log(FILE* file)
{
    s_interp_log = file;
    if (!s_interp_log_atexit_registered) {
        s_interp_log_atexit_registered = true;
        atexit(gbrt_flush_interp_log);
    }
}

void gbrt_flush_interp_log(void)
{
    if (s_interp_log)
        fflush(s_interp_log);
}

void gbrt_set_interp_log_path(const char* path)
{
    if (s_interp_log) {
        fclose(s_interp_log);
        s_interp_log = nullptr;
    }
    s_interp_log_path = path ? path : "";
    s_interp_log_open_failed = false;
    s_interp_log_full_noted = false;
}

// A new log replaces the last run's, but only when that is a regular file: the open neither
// follows a link nor waits on a FIFO, and anything else of that name is left alone.
static FILE* open_interp_log(const char* path)
{
    struct stat st;
    if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode))
        return nullptr;
    const int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "w");
    if (!f)
        close(fd);
    return f;
}

// The file is opened when the first line is due; one that cannot be opened is not tried again.
static bool interp_log_ready(void)
{
    if (s_interp_log)
        return true;
    if (s_interp_log_path.empty() || s_interp_log_open_failed)
        return false;
    FILE* f = open_interp_log(s_interp_log_path.c_str());
    if (!f) {
        s_interp_log_open_failed = true;
        return false;
    }
    fprintf(f, "# Interpreter fallback log\n# bank addr count\n");
    gbrt_register_interp_log(f);
    return true;
}

void gbrt_log_interp_entry(u16 bank, u16 addr)
{
    int n = ++s_interp_entry_count;
    if (n <= 200)
        fprintf(stderr, "[INTERP] bank:%d addr:0x%04X (entry #%d)\n", bank, addr, n);
    else if (n == 201)
        fprintf(stderr, "[INTERP] (further entries suppressed on stderr, see interp_fallbacks.log)\n");
    const SiteState site = note_site(bank, addr);
    if (site == SITE_SEEN || (site == SITE_TABLE_FULL && s_interp_log_full_noted) || !interp_log_ready())
        return;
    if (site == SITE_NEW) {
        fprintf(s_interp_log, "%d 0x%04X %d\n", bank, addr, n);
    } else {
        fprintf(s_interp_log, "# further addresses dropped: the log holds at most %d\n", INTERP_SITE_SLOTS);
        s_interp_log_full_noted = true;
    }
    fflush(s_interp_log);
}

void gbrt_flush_interpreter_summary(void)
{
    GBContext* ctx = gbrt_interpreter_summary_ctx;
    if (!ctx || !gbrt_interpreter_summary_enabled)
        return;
    if (ctx->total_fallbacks || ctx->interp_entries || ctx->coverage_gap_seen) {
        fprintf(stderr,
                "[INTERP] Summary: fallbacks=%llu interpreter_entries=%llu interpreter_instructions=%llu "
                "interpreter_cycles=%llu\n",
                (unsigned long long)ctx->total_fallbacks, (unsigned long long)ctx->interp_entries,
                (unsigned long long)ctx->interp_instructions, (unsigned long long)ctx->interp_cycles);
        unsigned printed = 0;
        for (int i = 0; i < GB_HOTSPOTS && printed < gbrt_interpreter_summary_limit; i++) {
            const GBInterpHotspot* h = &ctx->hotspots[i];
            if (!h->used || !h->entries)
                continue;
            printed++;
            fprintf(stderr,
                    "[INTERP] Hotspot #%u %03X:%04X entries=%llu instructions=%llu cycles=%llu last_frame=%llu\n",
                    printed, h->bank, h->addr, (unsigned long long)h->entries, (unsigned long long)h->instructions,
                    (unsigned long long)h->cycles, (unsigned long long)h->last_frame);
        }
        if (ctx->coverage_gap_seen)
            fprintf(stderr, "[INTERP] Coverage gap: opcode=%02X at %03X:%04X\n", ctx->coverage_gap_opcode,
                    ctx->coverage_gap_bank, ctx->coverage_gap_addr);
    } else {
        fprintf(stderr, "[INTERP] No interpreter fallback recorded.\n");
    }
    gbrt_interpreter_summary_ctx = nullptr;
    gbrt_interpreter_summary_enabled = false;
    if (gbrt_instruction_limit_callback == gbrt_flush_interpreter_summary)
        gbrt_instruction_limit_callback = nullptr;
}
