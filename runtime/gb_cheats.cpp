// Cheat table: ".cht" loading, code parsing, Game Genie patches of the ROM image and the
// per-frame GameShark RAM writes.
#include "runtime/gb_cheats.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "runtime/gb_file_read.h"

GBCheat g_cheats[GB_CHEAT_MAX];
int g_cheat_count = 0;

// ---------------------------------------------------------------------------------------
// Text helpers

static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Trims spaces, tabs and line ends on both sides, in place.
static char* strip(char* s)
{
    while (is_blank(*s))
        s++;
    size_t n = strlen(s);
    while (n > 0 && is_blank(s[n - 1]))
        s[--n] = '\0';
    return s;
}

static char* strip_quotes(char* s)
{
    size_t n = strlen(s);
    if (n >= 2 && s[0] == '"' && s[n - 1] == '"') {
        s[n - 1] = '\0';
        return s + 1;
    }
    return s;
}

static int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two hexadecimal digits to a byte; false when either is not one.
static bool parse_hex_byte(const char* s, u8* out)
{
    int hi = hex_digit(s[0]);
    int lo = hi < 0 ? -1 : hex_digit(s[1]);
    if (hi < 0 || lo < 0)
        return false;
    *out = (u8)(hi << 4 | lo);
    return true;
}

// The character references the cheat databases use, decoded in one pass.
static void decode_entities(char* s)
{
    static const struct {
        const char* name;
        char c;
    } kRefs[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'},
                 {"&apos;", '\''}, {"&eacute;", 'e'}, {"&Eacute;", 'E'}};
    char* w = s;
    for (const char* r = s; *r;) {
        bool replaced = false;
        if (*r == '&') {
            for (const auto& ref : kRefs) {
                size_t n = strlen(ref.name);
                if (strncmp(r, ref.name, n) == 0) {
                    *w++ = ref.c;
                    r += n;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            *w++ = *r++;
    }
    *w = '\0';
}

// ---------------------------------------------------------------------------------------
// Codes

static bool parse_gameshark(const char* s, GBCheatOp* out)
{
    if (strlen(s) != 8)
        return false;
    u8 type, value, low, high;
    if (!parse_hex_byte(s, &type) || !parse_hex_byte(s + 2, &value) || !parse_hex_byte(s + 4, &low) ||
        !parse_hex_byte(s + 6, &high))
        return false;
    *out = GBCheatOp{type == 0x01 ? GB_CHEAT_RAM_WRITE : GB_CHEAT_INERT, value, 0, (u16)(high << 8 | low), -1};
    return true;
}

// ABC-DEF or ABC-DEF-GHI: value AB, address (F^F)CDE, compare GI rotated right by two, ^BA.
static bool parse_game_genie(const char* s, GBCheatOp* out)
{
    int d[9];
    int n = 0;
    for (int i = 0; i < 15 && s[i]; i++) {
        if (s[i] == '-')
            continue;
        if (n == 9)
            return false;
        d[n] = hex_digit(s[i]);
        if (d[n] < 0)
            return false;
        n++;
    }
    if (n != 6 && n != 9)
        return false;
    i32 compare = -1;
    if (n == 9) {
        u8 b = (u8)(d[6] << 4 | d[8]);
        compare = (u8)((b >> 2 | b << 6) ^ 0xBA);
    }
    u16 address = (u16)((d[5] ^ 0xF) << 12 | d[2] << 8 | d[3] << 4 | d[4]);
    *out = GBCheatOp{GB_CHEAT_ROM_PATCH, (u8)(d[0] << 4 | d[1]), 0, address, compare};
    return true;
}

bool gb_cheats_parse_code(const char* text, GBCheatOp* out)
{
    if (!text || !out)
        return false;
    return strchr(text, '-') ? parse_game_genie(text, out) : parse_gameshark(text, out);
}

// "code" value: up to 32 codes joined by '+'; codes of neither kind take no slot.
static void parse_codes(GBCheat* cheat, char* value)
{
    cheat->op_count = 0;
    char* save = nullptr;
    for (char* piece = strtok_r(value, "+", &save); piece && cheat->op_count < GB_CHEAT_MAX_OPS;
         piece = strtok_r(nullptr, "+", &save)) {
        GBCheatOp op;
        if (gb_cheats_parse_code(strip(piece), &op))
            cheat->ops[cheat->op_count++] = op;
    }
}

static void parse_condition(GBCheat* cheat, const char* value)
{
    unsigned address = 0, byte = 0;
    if (sscanf(value, "%x:%x", &address, &byte) == 2 && address < 0x10000 && byte < 0x100) {
        cheat->has_condition = 1;
        cheat->condition_address = (u16)address;
        cheat->condition_value = (u8)byte;
    }
}

// ---------------------------------------------------------------------------------------
// Files

// "cheat<index>_<suffix>": the index (0-2047) and the suffix, or -1.
static int parse_key(const char* key, const char** suffix)
{
    if (strncmp(key, "cheat", 5) != 0)
        return -1;
    const char* p = key + 5;
    int index = 0, digits = 0;
    for (; isdigit((unsigned char)*p); p++) {
        index = index * 10 + (*p - '0');
        if (++digits > 4)
            return -1;
    }
    if (digits == 0 || *p != '_' || index >= GB_CHEAT_MAX)
        return -1;
    *suffix = p + 1;
    return index;
}

static void apply_line(char* line)
{
    char* eq = strchr(line, '=');
    if (!eq)
        return;
    *eq = '\0';
    const char* suffix = nullptr;
    int index = parse_key(strip(line), &suffix);
    if (index < 0)
        return;
    char* value = strip_quotes(strip(eq + 1));
    GBCheat* cheat = &g_cheats[index];
    if (index + 1 > g_cheat_count)
        g_cheat_count = index + 1;
    if (strcmp(suffix, "desc") == 0) {
        snprintf(cheat->desc, sizeof cheat->desc, "%s", value);
        decode_entities(cheat->desc);
    } else if (strcmp(suffix, "code") == 0) {
        parse_codes(cheat, value);
    } else if (strcmp(suffix, "condition") == 0) {
        parse_condition(cheat, value);
    }
}

// The largest cheat file read; cheat databases hold a few hundred lines per game.
static const size_t kMaxCheatFile = 4u * 1024u * 1024u;

// Reads one file's lines (at most 2047 characters each; the rest of a longer line is dropped)
// until the table is full. Only a regular file of that name is read, never through a link: a
// FIFO, a device or a link in the folder is refused with one line, as if it were not there.
static void load_file(int folder, const char* folder_path, const char* name)
{
    u8* data = nullptr;
    size_t size = 0;
    const GBFileRead result = gb_read_regular_file_at(folder, name, 0, kMaxCheatFile, &data, &size);
    if (result != GB_FILE_READ_OK) {
        if (result != GB_FILE_READ_MISSING)
            fprintf(stderr, "[cheats] Ignoring %s/%s: %s\n", folder_path, name, gb_file_read_reason(result));
        return;
    }
    FILE* f = size ? fmemopen(data, size, "rb") : nullptr;
    if (!f) {
        free(data);
        return;
    }
    char line[2048];
    while (g_cheat_count < GB_CHEAT_MAX && fgets(line, sizeof line, f)) {
        size_t n = strlen(line);
        if (n == sizeof line - 1 && line[n - 1] != '\n') {
            int c;
            while ((c = fgetc(f)) != EOF && c != '\n') {
            }
        }
        apply_line(line);
    }
    fclose(f);
    free(data);
}

static bool has_cht_extension(const char* name)
{
    size_t n = strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".cht") == 0;
}

// Folder order as a case-insensitive name order (the order the platform's own listing gives),
// with exact byte order breaking ties, so every run reads the files alike.
static bool name_before(const std::string& a, const std::string& b)
{
    int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
}

static void clear_table(void)
{
    memset(g_cheats, 0, sizeof g_cheats);
    g_cheat_count = 0;
}

int gb_cheats_load_folder(const char* folder)
{
    clear_table();
    if (!folder)
        return 0;
    const int fd = gb_open_folder(folder);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
        if (has_cht_extension(e->d_name))
            names.push_back(e->d_name);
    std::sort(names.begin(), names.end(), name_before);
    for (const std::string& name : names)
        load_file(dirfd(dir), folder, name.c_str());
    closedir(dir);
    while (g_cheat_count > 0 && g_cheats[g_cheat_count - 1].desc[0] == '\0' &&
           g_cheats[g_cheat_count - 1].op_count == 0)
        g_cheat_count--;
    fprintf(stderr, "[cheats] loaded %d cheats from %s/\n", g_cheat_count, folder);
    return g_cheat_count;
}

int gb_cheats_load(const char* state_dir, const char* game_id)
{
    if (!game_id) {
        clear_table();
        return 0;
    }
    std::string folder = state_dir ? state_dir : "";
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder += "cheats/";
    folder += game_id;
    return gb_cheats_load_folder(folder.c_str());
}

// ---------------------------------------------------------------------------------------
// Table access and the per-frame RAM codes

int gb_cheats_count(void) { return g_cheat_count; }

const GBCheat* gb_cheats_get(int index)
{
    return index >= 0 && index < g_cheat_count ? &g_cheats[index] : nullptr;
}

u8* wram_byte_for(GBContext* ctx, u16 address)
{
    if (!ctx)
        return nullptr;
    if (address >= 0xC000 && address <= 0xDFFF)
        return ctx->wram ? &ctx->wram[address - 0xC000] : nullptr;
    if (address >= 0xA000 && address <= 0xBFFF) {
        u16 off = address & 0x1FFF;
        return ctx->eram && off < ctx->eram_size ? &ctx->eram[off] : nullptr;
    }
    if (address >= 0xFF80 && address <= 0xFFFE)
        return ctx->hram ? &ctx->hram[address - 0xFF80] : nullptr;
    return nullptr;
}

void gb_cheats_tick(GBContext* ctx)
{
    if (!ctx)
        return;
    for (int i = 0; i < g_cheat_count; i++) {
        const GBCheat* c = &g_cheats[i];
        if (!c->enabled)
            continue;
        if (c->has_condition) {
            const u8* probe = wram_byte_for(ctx, c->condition_address);
            if (!probe || *probe != c->condition_value)
                continue;
        }
        for (int k = 0; k < c->op_count; k++) {
            if (c->ops[k].kind != GB_CHEAT_RAM_WRITE)
                continue;
            if (u8* p = wram_byte_for(ctx, c->ops[k].address))
                *p = c->ops[k].value;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Game Genie patches
//
// Two enabled cheats may patch the same ROM byte. The byte remembered under a patch is always
// the cartridge's own byte, and taking a patch away leaves the byte of a patch that is still
// applied there, so that switching every cheat off gives back the image as it was.

// Another applied Game Genie code at this ROM offset, or null.
static const GBCheatOp* other_patch_at(i64 offset, const GBCheat** owner_out, int* op_out)
{
    for (int i = 0; i < g_cheat_count; i++) {
        const GBCheat* c = &g_cheats[i];
        for (int k = 0; k < c->op_count; k++) {
            if (c->applied[k] && c->rom_offsets[k] == offset) {
                *owner_out = c;
                *op_out = k;
                return &c->ops[k];
            }
        }
    }
    return nullptr;
}

static void restore_patches(GBContext* ctx, GBCheat* c)
{
    for (int k = 0; k < c->op_count; k++) {
        if (!c->applied[k])
            continue;
        c->applied[k] = 0;
        i64 off = c->rom_offsets[k];
        if (!ctx->rom || off < 0 || (u64)off >= ctx->rom_size)
            continue;
        const GBCheat* owner = nullptr;
        int op = 0;
        const GBCheatOp* other = other_patch_at(off, &owner, &op);
        ctx->rom[off] = other ? other->value : c->saved_bytes[k];
    }
}

// The bank whose bytes match every compare byte of the cheat's codes at 0x4000-0x7FFF, tried
// from the highest bank down to 1; -1 when there is none or no code has a compare byte.
static int choose_bank(const GBContext* ctx, const GBCheat* c)
{
    u64 banks = ctx->rom_size / 0x4000;
    bool any_compare = false;
    for (int k = 0; k < c->op_count; k++)
        if (c->ops[k].kind == GB_CHEAT_ROM_PATCH && c->ops[k].address >= 0x4000 && c->ops[k].compare >= 0)
            any_compare = true;
    if (banks <= 1 || !any_compare)
        return -1;
    for (u64 bank = banks - 1; bank >= 1; bank--) {
        bool all = true;
        for (int k = 0; k < c->op_count && all; k++) {
            const GBCheatOp* op = &c->ops[k];
            if (op->kind != GB_CHEAT_ROM_PATCH || op->address < 0x4000 || op->compare < 0)
                continue;
            u64 off = bank * 0x4000 + (op->address - 0x4000);
            all = off < ctx->rom_size && ctx->rom[off] == (u8)op->compare;
        }
        if (all)
            return (int)bank;
    }
    return -1;
}

static void apply_patches(GBContext* ctx, GBCheat* c)
{
    int bank = choose_bank(ctx, c);
    u64 base = bank < 0 ? 1 : (u64)bank;
    for (int k = 0; k < c->op_count; k++) {
        const GBCheatOp* op = &c->ops[k];
        if (op->kind != GB_CHEAT_ROM_PATCH)
            continue;
        u64 off = op->address < 0x4000 ? op->address : base * 0x4000 + (op->address - 0x4000);
        if (!ctx->rom || off >= ctx->rom_size) {
            fprintf(stderr, "[cheats] GG addr $%04X out of ROM range\n", op->address);
            continue;
        }
        const GBCheat* owner = nullptr;
        int other_op = 0;
        const GBCheatOp* other = other_patch_at((i64)off, &owner, &other_op);
        c->saved_bytes[k] = other ? owner->saved_bytes[other_op] : ctx->rom[off];
        c->rom_offsets[k] = (i64)off;
        c->applied[k] = 1;
        ctx->rom[off] = op->value;
    }
    if (bank >= 0)
        fprintf(stderr, "[cheats] GG \"%s\": resolved to bank %d\n", c->desc, bank);
    else
        fprintf(stderr, "[cheats] GG \"%s\": no bank satisfies all compares; patching bank 1 as fallback (may "
                        "corrupt code/data)\n",
                c->desc);
}

static bool has_game_genie(const GBCheat* c)
{
    for (int k = 0; k < c->op_count; k++)
        if (c->ops[k].kind == GB_CHEAT_ROM_PATCH)
            return true;
    return false;
}

void gb_cheats_set_enabled(GBContext* ctx, int index, bool enabled)
{
    if (index < 0 || index >= g_cheat_count)
        return;
    GBCheat* c = &g_cheats[index];
    if ((c->enabled != 0) == enabled)
        return;
    c->enabled = enabled ? 1 : 0;
    if (!ctx)
        return;
    if (!enabled)
        restore_patches(ctx, c);
    else if (has_game_genie(c))
        apply_patches(ctx, c);
}

void gb_cheats_set_op_value(GBContext* ctx, int index, int op_index, u8 value)
{
    if (index < 0 || index >= g_cheat_count)
        return;
    GBCheat* c = &g_cheats[index];
    if (op_index < 0 || op_index >= c->op_count)
        return;
    c->ops[op_index].value = value;
    i64 off = c->rom_offsets[op_index];
    if (ctx && ctx->rom && c->enabled && c->ops[op_index].kind == GB_CHEAT_ROM_PATCH && c->applied[op_index] &&
        off >= 0 && (u64)off < ctx->rom_size)
        ctx->rom[off] = value;
}

void gb_cheats_disable_all(GBContext* ctx)
{
    for (int i = 0; i < g_cheat_count; i++)
        if (g_cheats[i].enabled)
            gb_cheats_set_enabled(ctx, i, false);
}
