// LCD controller drawing against a plain column-by-column reference drawing: random VRAM, OAM,
// palettes and registers, lines drawn in random segments with register and VRAM changes between
// them, margins and the extended-view sprite positions; every byte of the record must match.
// Also the OAM line search, the per-line sprite count and the frame conversion to ARGB against
// their one-line definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/gb_snapshot.h"
#include "test_ppu_fixture.h"

namespace {

// The lane widths of the frame conversion and the OAM search of a stretch of lines, each to be
// proved where the processor has it.
struct LaneForm {
    const char* name;
    bool wide;
    bool lanes_512;
};
const LaneForm kLaneForms[] = {
    {"128-bit lanes", false, false},
    {"256-bit lanes", true, false},
    {"512-bit lanes", true, true},
};

// Switches the lanes to `form` for its lifetime; `available` is false where the processor lacks it.
struct LaneFormScope {
    const bool saved_wide = g_ppu_wide_lanes;
    const bool saved_512 = g_ppu_512_lanes;
    bool available = false;
    explicit LaneFormScope(const LaneForm& form)
    {
        available = (!form.wide || saved_wide) && (!form.lanes_512 || saved_512);
        g_ppu_wide_lanes = form.wide;
        g_ppu_512_lanes = form.lanes_512;
    }
    ~LaneFormScope()
    {
        g_ppu_wide_lanes = saved_wide;
        g_ppu_512_lanes = saved_512;
    }
};

// ---------------------------------------------------------------------------------------------
// The reference drawing: one column at a time, straight from the rules.

const u16 kDmgColors[4] = {0x67DC, 0x32EE, 0x2A66, 0x0841};

struct Ref {
    GBPpu* p;
    GBContext* ctx;

    int kind() const { return ppu_render_kind(ctx); }
    bool native() const { return kind() == PPU_KIND_CGB; }
    u8 vram(int bank, int offset) const { return ctx->vram ? ctx->vram[bank * 0x2000 + offset] : 0xFF; }
    static u16 word(const u8* ram, int palette, int entry)
    {
        return (u16)(ram[palette * 8 + entry * 2] | (ram[palette * 8 + entry * 2 + 1] << 8));
    }
    bool drawable() const
    {
        return p->ly < 144 && p->margin_left >= 0 && p->margin_left <= 48 && p->margin_right >= 0 &&
               p->margin_right <= 48 && p->view_width == 160 + p->margin_left + p->margin_right;
    }
    int at(int x) const { return p->ly * p->view_width + p->margin_left + x; }
    void put(int x, u8 shade, u16 color, u8 number, u8 priority)
    {
        p->framebuffer[at(x)] = shade;
        p->color_framebuffer[at(x)] = color;
        p->line_bg_color[p->margin_left + x] = number;
        p->line_bg_priority[p->margin_left + x] = priority;
    }

    void build_sprite_list()
    {
        p->sprite_list_built = 1;
        p->scanline_sprite_list_count = 0;
        if (!ctx->oam) return;
        const int height = (p->latched_lcdc & 0x04) ? 16 : 8;
        int count = 0;
        for (int i = 0; i < 40 && count < 10; ++i) {
            const u8* o = ctx->oam + i * 4;
            const int y = o[0] - 16;
            if (!(y <= p->ly && p->ly < y + height)) continue;
            u8 tile = o[2];
            if (height == 16) tile &= 0xFE;
            int row = p->ly - y;
            if (o[3] & 0x40) row = height - 1 - row;
            const int bank = native() && (o[3] & 0x08) ? 1 : 0;
            const i32 left = g_gbws_oam_sidecar ? (i16)g_gbws_oam_x16[i] - 8 : o[1] - 8;
            u8* e = p->scanline_sprite_list[count++].bytes;
            memset(e, 0, 16);
            for (int b = 0; b < 4; ++b) {
                e[b] = (u8)((u32)i >> (8 * b));
                e[4 + b] = (u8)((u32)left >> (8 * b));
            }
            e[8] = o[1];
            e[9] = o[3];
            e[10] = native() ? (o[3] & 7) : ((o[3] >> 4) & 1);
            e[11] = o[3] >> 7;
            e[12] = vram(bank, tile * 16 + row * 2);
            e[13] = vram(bank, tile * 16 + row * 2 + 1);
        }
        if (!native() || p->opri) {
            for (int i = 1; i < count; ++i)
                for (int j = i; j > 0 && p->scanline_sprite_list[j - 1].bytes[8] > p->scanline_sprite_list[j].bytes[8];
                     --j)
                    std::swap(p->scanline_sprite_list[j - 1], p->scanline_sprite_list[j]);
        }
        p->scanline_sprite_list_count = count;
    }

    // Colour number of dot (fx, fy) of a tile, with the attribute's bank and flips.
    int tile_dot(u8 tile, u8 attr, int fx, int fy) const
    {
        if (attr & 0x40) fy = 7 - fy;
        const int base = (p->lcdc & 0x10) ? tile * 16 : 0x1000 + (i8)tile * 16;
        const int bank = (attr & 0x08) ? 1 : 0;
        const u8 lo = vram(bank, base + fy * 2), hi = vram(bank, base + fy * 2 + 1);
        const int b = (attr & 0x20) ? fx : 7 - fx;
        return ((lo >> b) & 1) | (((hi >> b) & 1) << 1);
    }

    void bg_segment(int x0, int x1)
    {
        if (!drawable()) return;
        x0 = std::max(x0, -p->margin_left);
        x1 = std::min(x1, 160 + p->margin_right);
        if (x0 >= x1) return;
        bool window = (p->lcdc & 0x20) && p->wx < 167 && ((p->lcdc & 0x01) || native());
        if (window && !p->window_triggered && p->wy == p->ly) p->window_triggered = 1;
        window = window && p->window_triggered;
        for (int x = x0; x < x1; ++x) {
            if (!(p->lcdc & 0x80)) {
                put(x, 0, 0x67DC, 0, 0);
                continue;
            }
            const bool margin = x < 0 || x >= 160;
            const u8 bgp = margin ? p->margin_bgp : p->bgp;
            const u8* ram = margin ? p->margin_palette_ram : p->bg_palette_ram;
            int map, col, fx, row, fy;
            u8 tile, attr = 0;
            if (window && !margin && x >= p->wx - 7) {
                p->win_rendered_line = 1;
                const int px = x - p->wx + 7;
                map = (p->lcdc & 0x40) ? 0x1C00 : 0x1800;
                col = px / 8, fx = px % 8, row = p->window_line / 8, fy = p->window_line % 8;
                tile = vram(0, map + row * 32 + col);
                if (native()) attr = vram(1, map + row * 32 + col);
            } else {
                if (!(p->lcdc & 0x01) && !native()) {
                    put(x, 0, 0x67DC, 0, 0);
                    continue;
                }
                map = (p->lcdc & 0x08) ? 0x1C00 : 0x1800;
                const int px = (p->scx + x) & 255, py = (p->scy + p->ly) & 255;
                col = px / 8, fx = px % 8, row = py / 8, fy = py % 8;
                tile = vram(0, map + row * 32 + col);
                if (native()) attr = vram(1, map + row * 32 + col);
            }
            const int n = tile_dot(tile, attr, fx, fy);
            u8 shade;
            u16 color;
            if (native()) {
                shade = (u8)n;
                color = word(ram, attr & 7, n);
            } else {
                shade = (bgp >> (2 * n)) & 3;
                color = kind() == PPU_KIND_DMG ? kDmgColors[shade] : word(ram, 0, shade);
            }
            put(x, shade, color, (u8)n, attr >> 7);
        }
    }

    void sprites_segment(int x0, int x1)
    {
        if (!drawable()) return;
        x0 = std::max(x0, g_gbws_oam_sidecar ? -p->margin_left : 0);
        x1 = std::min(x1, g_gbws_oam_sidecar ? 160 + p->margin_right : 160);
        if (x0 >= x1 || !(p->lcdc & 0x02)) return;
        const int count = std::min(p->scanline_sprite_list_count, 10);
        for (int x = x0; x < x1; ++x) {
            for (int i = 0; i < count; ++i) {
                const u8* e = p->scanline_sprite_list[i].bytes;
                const i64 left = (i32)((u32)e[4] | ((u32)e[5] << 8) | ((u32)e[6] << 16) | ((u32)e[7] << 24));
                if (x < left || x > left + 7) continue;
                const int b = (e[9] & 0x20) ? (int)(x - left) : 7 - (int)(x - left);
                const int c = ((e[12] >> b) & 1) | (((e[13] >> b) & 1) << 1);
                if (c == 0) continue;
                const int column = p->margin_left + x;
                const bool bg = p->line_bg_color[column] != 0;
                const bool bg_wins = native() ? bg && (p->latched_lcdc & 1) && (p->line_bg_priority[column] || e[11])
                                              : bg && e[11];
                if (!bg_wins) {
                    const bool margin = x < 0 || x >= 160;
                    const u8 obp = e[10] == 1 ? (margin ? p->margin_obp1 : p->obp1) : (margin ? p->margin_obp0 : p->obp0);
                    const u8* ram = margin ? p->margin_palette_ram + 64 : p->obj_palette_ram;
                    const int shade = (obp >> (2 * c)) & 3;
                    p->framebuffer[at(x)] = native() ? (u8)c : (u8)shade;
                    p->color_framebuffer[at(x)] = native()                     ? word(ram, e[10] & 7, c)
                                                  : kind() == PPU_KIND_COMPAT ? word(ram, e[10] & 7, shade)
                                                                               : kDmgColors[shade];
                }
                break;
            }
        }
    }

    void segment(int target)
    {
        const int end = std::min(target, 160);
        if (end <= p->render_x) return;
        if (!p->sprite_list_built) build_sprite_list();
        bg_segment(p->render_x, end);
        sprites_segment(p->render_x, end);
        p->render_x = end;
    }

    void blank(int x0, int x1)
    {
        if (!drawable()) return;
        for (int x = std::max(x0, -p->margin_left); x < std::min(x1, 160 + p->margin_right); ++x) put(x, 0, 0, 0, 0);
    }

    void scanline()
    {
        if (p->render_x < 160) segment(160);
        if (p->margin_left || p->margin_right) {
            if (p->ly == 0) {
                memcpy(p->margin_palette_ram, p->bg_palette_ram, 64);
                memcpy(p->margin_palette_ram + 64, p->obj_palette_ram, 64);
                p->margin_bgp = p->bgp;
                p->margin_obp0 = p->obp0;
                p->margin_obp1 = p->obp1;
            }
            const bool covered = (p->lcdc & 0x20) && p->wx <= 7 && p->wy <= p->ly;
            if ((p->lcdc & 0x80) && !covered && !g_gbws_pillarbox) {
                if (g_gbws_pillarbox_left) {
                    blank(-p->margin_left, 0);
                } else {
                    bg_segment(-p->margin_left, 0);
                    sprites_segment(-p->margin_left, 0);
                }
                if (g_gbws_pillarbox_right) {
                    blank(160, 160 + p->margin_right);
                } else {
                    bg_segment(160, 160 + p->margin_right);
                    sprites_segment(160, 160 + p->margin_right);
                }
            } else {
                blank(-p->margin_left, 0);
                blank(160, 160 + p->margin_right);
            }
        }
        if (p->win_rendered_line) p->window_line = (u8)(p->window_line + 1);
    }
};

// ---------------------------------------------------------------------------------------------
// Random scenes

struct Scene {
    std::mt19937 rng;
    explicit Scene(u32 seed) : rng(seed) {}
    int below(int n) { return (int)(rng() % (u32)n); }
    bool chance(int percent) { return below(100) < percent; }
    u8 byte() { return (u8)rng(); }
};

// Extended-view switches are process-wide: every test leaves them off.
struct ExtendedViewOff {
    ~ExtendedViewOff()
    {
        g_gbws_oam_sidecar = 0;
        g_gbws_pillarbox = g_gbws_pillarbox_left = g_gbws_pillarbox_right = 0;
    }
};

void randomize_memory(Scene& s, GBContext* ctx, GBPpu* p)
{
    for (u32 i = 0; i < GB_VRAM_SIZE; ++i) ctx->vram[i] = s.byte();
    // Some blank and some solid tile rows, as real tile sets have.
    for (int t = 0; t < 768; t += 1 + s.below(6)) {
        const u8 fill = s.chance(50) ? 0x00 : 0xFF;
        memset(ctx->vram + (t % 384) * 16 + (t >= 384 ? 0x2000 : 0), fill, 16);
    }
    for (u32 i = 0; i < GB_OAM_SIZE; ++i) ctx->oam[i] = s.byte();
    for (int i = 0; i < 64; ++i) {
        p->bg_palette_ram[i] = s.byte();
        p->obj_palette_ram[i] = s.byte();
        p->margin_palette_ram[i] = s.byte();
        p->margin_palette_ram[64 + i] = s.byte();
    }
    for (int i = 0; i < 40; ++i) g_gbws_oam_x16[i] = (u16)(s.below(300) - 70);
}

// Registers for one line; OAM entries are moved near the line so that sprites take part.
void randomize_line(Scene& s, GBContext* ctx, GBPpu* p, int ly)
{
    p->ly = (u8)ly;
    p->lcdc = s.byte();
    if (s.chance(92)) p->lcdc |= 0x80;
    p->latched_lcdc = s.chance(80) ? p->lcdc : s.byte();
    p->scx = s.byte();
    p->scy = s.byte();
    p->wx = s.chance(20) ? s.byte() : (u8)s.below(175);
    p->wy = s.chance(50) ? (u8)ly : s.byte();
    p->bgp = s.byte();
    p->obp0 = s.byte();
    p->obp1 = s.byte();
    p->margin_bgp = s.byte();
    p->margin_obp0 = s.byte();
    p->margin_obp1 = s.byte();
    p->opri = s.chance(50) ? 0 : 1;
    p->window_line = s.byte();
    p->window_triggered = s.chance(50);
    p->win_rendered_line = 0;
    p->render_x = 0;
    p->sprite_list_built = 0;
    p->scanline_sprite_list_count = 0;
    p->mode = 3;
    for (int i = 0; i < 40; ++i) {
        u8* o = ctx->oam + i * 4;
        if (s.chance(60)) o[0] = (u8)(ly + 16 - s.below(16) + (s.chance(10) ? s.below(5) : 0));
        if (s.chance(50)) o[1] = (u8)s.below(176);
    }
    g_gbws_oam_sidecar = s.chance(20);
    g_gbws_pillarbox = s.chance(10);
    g_gbws_pillarbox_left = s.chance(20);
    g_gbws_pillarbox_right = s.chance(20);
}

// A register, palette byte or VRAM byte changed between two segments of a line.
void change_between_segments(Scene& s, GBContext* ctx, GBPpu* real, GBPpu* ref)
{
    const int what = s.below(12);
    const u8 v = s.byte();
    auto both = [&](auto field) {
        real->*field = v;
        ref->*field = v;
    };
    switch (what) {
    case 0: both(&GBPpu::scx); break;
    case 1: both(&GBPpu::scy); break;
    case 2: both(&GBPpu::wx); break;
    case 3: both(&GBPpu::wy); break;
    case 4: both(&GBPpu::bgp); break;
    case 5: both(&GBPpu::obp0); break;
    case 6: both(&GBPpu::obp1); break;
    case 7: both(&GBPpu::lcdc); break;
    case 8: {
        const int i = s.below(64);
        real->bg_palette_ram[i] = ref->bg_palette_ram[i] = v;
        break;
    }
    case 9: {
        const int i = s.below(64);
        real->obj_palette_ram[i] = ref->obj_palette_ram[i] = v;
        break;
    }
    default: ctx->vram[s.below(GB_VRAM_SIZE)] = v; break;
    }
}

// First differing byte of two records, named by the field it falls in.
std::string first_difference(const GBPpu* a, const GBPpu* b)
{
    const u8* x = reinterpret_cast<const u8*>(a);
    const u8* y = reinterpret_cast<const u8*>(b);
    for (size_t i = 0; i < sizeof(GBPpu); ++i) {
        if (x[i] == y[i]) continue;
        struct Field {
            size_t offset;
            const char* name;
        };
        static const Field fields[] = {
            {offsetof(GBPpu, framebuffer), "framebuffer"},
            {offsetof(GBPpu, color_framebuffer), "color_framebuffer"},
            {offsetof(GBPpu, rgb_framebuffer), "rgb_framebuffer"},
            {offsetof(GBPpu, bg_palette_ram), "palette memory and beyond"},
        };
        std::string name = "registers, line buffers or sprite list";
        size_t base = 0;
        for (const Field& f : fields)
            if (i >= f.offset) name = f.name, base = f.offset;
        return name + " +" + std::to_string(i - base) + ": " + std::to_string(x[i]) + " vs " + std::to_string(y[i]);
    }
    return "";
}

struct KindCase {
    const char* name;
    int kind;
    bool shuffles; // the background drawn with byte shuffles (where the processor has them)
    bool wide;     // and their whole tiles in 256-bit lanes (where it has them)
};

// Each mode with each form of the background drawing.
class ReferenceDrawing : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override
    {
        g_ppu_byte_shuffles = GetParam().shuffles && saved_;
        g_ppu_wide_lanes = GetParam().wide && saved_wide_;
    }
    void TearDown() override
    {
        g_ppu_byte_shuffles = saved_;
        g_ppu_wide_lanes = saved_wide_;
    }
    const bool saved_ = g_ppu_byte_shuffles;
    const bool saved_wide_ = g_ppu_wide_lanes;
};

// A machine and the reference drawing over its context, with the random source of a test.
struct BothDrawings {
    ExtendedViewOff off;
    PpuMachine m;
    std::unique_ptr<GBPpu> ref_record;
    Ref ref;
    Scene s;
    BothDrawings(int kind, u32 seed)
        : m(kind), ref_record(std::make_unique<GBPpu>()), ref{ref_record.get(), m.ctx}, s(seed)
    {
    }
};

struct Margins {
    int left, right;
};

// A new scene: view margins (each side none at `plain` percent) and random memory.
Margins begin_scene(BothDrawings& d, int plain)
{
    const int left = d.s.chance(plain) ? 0 : d.s.below(49);
    const int right = d.s.chance(plain) ? 0 : d.s.below(49);
    ppu_set_view_margins(d.m.ppu, left, right);
    randomize_memory(d.s, d.m.ctx, d.m.ppu);
    return {left, right};
}

// The current line drawn by both up to column x, then a register, palette or VRAM byte changed in
// both.
void segment_both(PpuMachine& m, Ref& ref, Scene& s, int x)
{
    render_segment(m.ppu, m.ctx, x);
    ref.segment(x);
    change_between_segments(s, m.ctx, m.ppu, ref.p);
}

// The rest of the current line with its margins drawn by both; whether their records agree.
::testing::AssertionResult line_ends_alike(PpuMachine& m, Ref& ref)
{
    ppu_render_scanline(m.ppu, m.ctx);
    ref.scanline();
    if (memcmp(m.ppu, ref.p, sizeof(GBPpu)) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << first_difference(m.ppu, ref.p);
}

// Whole lines in random segments (a register, palette or VRAM byte changing between them),
// then the end of the line with its margins.
TEST_P(ReferenceDrawing, LinesInSegmentsMatchColumnByColumnDrawing)
{
    BothDrawings d(GetParam().kind, 1234u + (u32)GetParam().kind);
    PpuMachine& m = d.m;
    Ref& ref = d.ref;
    Scene& s = d.s;
    for (int scene = 0; scene < 40; ++scene) {
        const Margins margins = begin_scene(d, 50);
        for (int line = 0; line < 60; ++line) {
            const int ly = s.chance(10) ? 0 : s.below(144);
            randomize_line(s, m.ctx, m.ppu, ly);
            memcpy(ref.p, m.ppu, sizeof(GBPpu));
            int x = 0;
            while (x < 160 && s.chance(70)) {
                x += 1 + s.below(s.chance(50) ? 12 : 60);
                segment_both(m, ref, s, x);
            }
            ASSERT_TRUE(line_ends_alike(m, ref))
                << "scene " << scene << " line " << line << " (LY " << ly << ", margins " << margins.left << "/" << margins.right << ")";
        }
    }
}

// The drawing pieces called on their own, over ranges that mix margin and screen columns.
TEST_P(ReferenceDrawing, PiecesOverAnyColumnRange)
{
    ExtendedViewOff off;
    PpuMachine m(GetParam().kind);
    auto ref_record = std::make_unique<GBPpu>();
    Ref ref{ref_record.get(), m.ctx};
    Scene s(99u + (u32)GetParam().kind);
    for (int scene = 0; scene < 20; ++scene) {
        ppu_set_view_margins(m.ppu, s.below(49), s.below(49));
        randomize_memory(s, m.ctx, m.ppu);
        for (int line = 0; line < 50; ++line) {
            randomize_line(s, m.ctx, m.ppu, s.below(144));
            ppu_build_sprite_list(m.ppu, m.ctx);
            memcpy(ref.p, m.ppu, sizeof(GBPpu));
            for (int piece = 0; piece < 4; ++piece) {
                const int x0 = s.below(280) - 60, x1 = x0 + s.below(120);
                if (s.chance(50)) {
                    render_bg_segment(m.ppu, m.ctx, x0, x1);
                    ref.bg_segment(x0, x1);
                } else {
                    render_sprites_segment(m.ppu, m.ctx, x0, x1);
                    ref.sprites_segment(x0, x1);
                }
            }
            ASSERT_EQ(memcmp(m.ppu, ref.p, sizeof(GBPpu)), 0)
                << "scene " << scene << " line " << line << ": " << first_difference(m.ppu, ref.p);
        }
    }
}

// The line's sprite list, for every line number a record can hold and both sprite heights.
TEST_P(ReferenceDrawing, SpriteListForEveryLineNumber)
{
    ExtendedViewOff off;
    PpuMachine m(GetParam().kind);
    auto ref_record = std::make_unique<GBPpu>();
    Ref ref{ref_record.get(), m.ctx};
    Scene s(7u + (u32)GetParam().kind);
    randomize_memory(s, m.ctx, m.ppu);
    for (int ly = 0; ly < 256; ++ly) {
        for (int round = 0; round < 4; ++round) {
            for (u32 i = 0; i < GB_OAM_SIZE; i += 4) m.ctx->oam[i] = (u8)(ly + 16 - s.below(40));
            m.ppu->ly = (u8)ly;
            m.ppu->latched_lcdc = (round & 1) ? 0x04 : 0x00;
            m.ppu->opri = (u8)(round >> 1);
            memcpy(ref.p, m.ppu, sizeof(GBPpu));
            ppu_build_sprite_list(m.ppu, m.ctx);
            ref.build_sprite_list();
            ASSERT_EQ(memcmp(m.ppu, ref.p, sizeof(GBPpu)), 0) << "LY " << ly << " round " << round;
        }
    }
}

// Hand-made sprite lists, as a loaded record may hold them: the colours worked out for one
// palette must not leak into another sprite's dots (another palette, the same palette in the
// margins, or a palette byte above 7 that shares its low bits with another), nor a sprite across
// an edge of the screen take the screen's colours beyond it.
TEST_P(ReferenceDrawing, SpritePalettesWithinOneLine)
{
    struct Sprite {
        int left;
        u8 palette, attr, lo, hi, behind;
    };
    struct Row {
        const char* name;
        std::vector<Sprite> sprites;
    };
    const Row rows[] = {
        {"palettes in turns",
         {{4, 0, 0x00, 0xF0, 0x3C, 0}, {8, 1, 0x20, 0xFF, 0x0F, 0}, {30, 0, 0x00, 0x5A, 0xA5, 1},
          {34, 1, 0x20, 0xC3, 0x3C, 0}}},
        {"one palette on the screen and in both margins",
         {{-12, 1, 0x00, 0xFF, 0x00, 0}, {-4, 1, 0x20, 0x0F, 0xF0, 0}, {40, 1, 0x00, 0xAA, 0x55, 0},
          {156, 1, 0x20, 0xFF, 0xFF, 0}, {165, 1, 0x00, 0x3C, 0xC3, 0}}},
        {"palette bytes that share their low bits",
         {{0, 1, 0x00, 0xFF, 0x00, 0}, {10, 9, 0x00, 0x00, 0xFF, 0}, {20, 1, 0x20, 0xFF, 0xFF, 0},
          {30, 17, 0x00, 0xF0, 0x0F, 0}, {40, 0, 0x00, 0xFF, 0xFF, 0}, {50, 8, 0x00, 0x0F, 0xFF, 0},
          {-6, 255, 0x20, 0xFF, 0xFF, 0}, {-14, 7, 0x00, 0xFF, 0xFF, 0}, {150, 9, 0x00, 0xFF, 0x0F, 0},
          {160, 1, 0x20, 0x0F, 0xFF, 0}}},
        {"every palette number, each in both areas",
         {{-10, 0, 0x00, 0xFF, 0xFF, 0}, {-2, 1, 0x00, 0xFF, 0x0F, 0}, {6, 2, 0x20, 0xF0, 0xFF, 0},
          {20, 3, 0x00, 0xFF, 0xFF, 1}, {158, 4, 0x00, 0xFF, 0xFF, 0}, {-3, 5, 0x00, 0xFF, 0x00, 0},
          {161, 6, 0x20, 0x00, 0xFF, 0}, {2, 7, 0x00, 0xFF, 0xFF, 0}, {154, 5, 0x00, 0xFF, 0xFF, 0},
          {100, 6, 0x00, 0xFF, 0xFF, 0}}},
        {"sprites on each side of the screen's edges",
         {{153, 2, 0x00, 0xFF, 0xFF, 0}, {152, 3, 0x20, 0xFF, 0x0F, 0}, {-1, 4, 0x00, 0xFF, 0xFF, 0},
          {0, 5, 0x20, 0x0F, 0xFF, 0}, {159, 6, 0x00, 0xFF, 0xFF, 0}, {-7, 1, 0x20, 0xFF, 0xFF, 0},
          {145, 0, 0x00, 0xFF, 0x00, 1}, {8, 9, 0x00, 0xFF, 0xFF, 0}, {-8, 7, 0x00, 0xFF, 0xFF, 0},
          {1, 1, 0x20, 0xFF, 0xFF, 0}}},
    };
    struct Range {
        int x0, x1;
    };
    const Range ranges[] = {{-16, 176}, {-16, 0}, {0, 160}, {160, 176}, {-5, 3}, {157, 170}};
    ExtendedViewOff off;
    PpuMachine m(GetParam().kind);
    auto ref_record = std::make_unique<GBPpu>();
    Ref ref{ref_record.get(), m.ctx};
    Scene s(31u + (u32)GetParam().kind);
    g_gbws_oam_sidecar = 1;
    ppu_set_view_margins(m.ppu, 16, 16);
    for (const Row& row : rows) {
        for (const Range& range : ranges) {
            randomize_memory(s, m.ctx, m.ppu);
            randomize_line(s, m.ctx, m.ppu, s.below(144));
            g_gbws_oam_sidecar = 1;
            m.ppu->lcdc |= 0x02;
            for (int x = 0; x < 256; ++x) {
                m.ppu->line_bg_color[x] = (u8)s.below(4);
                m.ppu->line_bg_priority[x] = (u8)s.below(2);
            }
            int count = 0;
            for (const Sprite& sprite : row.sprites) {
                u8* e = m.ppu->scanline_sprite_list[count++].bytes;
                memset(e, 0, 16);
                e[0] = (u8)count;
                const u32 left = (u32)sprite.left;
                for (int b = 0; b < 4; ++b) e[4 + b] = (u8)(left >> (8 * b));
                e[8] = (u8)(sprite.left + 8);
                e[9] = sprite.attr;
                e[10] = sprite.palette;
                e[11] = sprite.behind;
                e[12] = sprite.lo;
                e[13] = sprite.hi;
            }
            m.ppu->scanline_sprite_list_count = count;
            m.ppu->sprite_list_built = 1;
            memcpy(ref.p, m.ppu, sizeof(GBPpu));
            render_sprites_segment(m.ppu, m.ctx, range.x0, range.x1);
            ref.sprites_segment(range.x0, range.x1);
            ASSERT_EQ(memcmp(m.ppu, ref.p, sizeof(GBPpu)), 0)
                << row.name << ", columns " << range.x0 << "-" << range.x1 << ": " << first_difference(m.ppu, ref.p);
        }
    }
}

// Lines crowded with sprites, as busy screens have them: forty entries on the line (ten drawn),
// bunched so that they overlap, most wholly on the screen and some across its edges or (with the
// extended-view positions) in the margins; flipped or not, behind the background or not, with any
// palette, both heights, the background's master priority on or off. Each line is drawn whole or
// in pieces (a register, palette or VRAM byte changing between them).
TEST_P(ReferenceDrawing, CrowdedLinesWholeAndInPieces)
{
    BothDrawings d(GetParam().kind, 555u + (u32)GetParam().kind);
    PpuMachine& m = d.m;
    Ref& ref = d.ref;
    Scene& s = d.s;
    for (int scene = 0; scene < 30; ++scene) {
        const Margins margins = begin_scene(d, 60);
        for (int line = 0; line < 60; ++line) {
            const int ly = s.chance(20) ? 143 : s.below(144);
            randomize_line(s, m.ctx, m.ppu, ly);
            m.ppu->lcdc |= 0x82;
            const u8 master = s.chance(70) ? 0x01 : 0x00, tall = s.chance(30) ? 0x04 : 0x00;
            m.ppu->latched_lcdc = (u8)((m.ppu->lcdc & ~0x05) | master | tall);
            g_gbws_oam_sidecar = s.chance(15);
            const int height = (m.ppu->latched_lcdc & 0x04) ? 16 : 8;
            const int bunch = 8 + s.below(153);
            for (int i = 0; i < 40; ++i) {
                u8* o = m.ctx->oam + i * 4;
                o[0] = (u8)(ly + 16 - s.below(height));
                const int x = s.chance(85) ? bunch + s.below(25) - 12 : s.below(176);
                o[1] = (u8)std::min(std::max(x, 0), 175);
                o[3] = s.byte();
                g_gbws_oam_x16[i] = (u16)(s.chance(80) ? o[1] : s.below(280) - 60);
            }
            memcpy(ref.p, m.ppu, sizeof(GBPpu));
            int x = 0;
            if (s.chance(50)) {
                while (x < 160) {
                    x += 1 + s.below(s.chance(50) ? 9 : 40);
                    segment_both(m, ref, s, x);
                }
            }
            ASSERT_TRUE(line_ends_alike(m, ref))
                << "scene " << scene << " line " << line << " (LY " << ly << ", margins " << margins.left << "/" << margins.right << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReferenceDrawing,
                         ::testing::Values(KindCase{"dmg", KIND_DMG, true, true},
                                           KindCase{"compat", KIND_COMPAT, true, true},
                                           KindCase{"cgb", KIND_CGB, true, true},
                                           KindCase{"dmg_narrow", KIND_DMG, true, false},
                                           KindCase{"compat_narrow", KIND_COMPAT, true, false},
                                           KindCase{"cgb_narrow", KIND_CGB, true, false},
                                           KindCase{"dmg_portable", KIND_DMG, false, false},
                                           KindCase{"compat_portable", KIND_COMPAT, false, false},
                                           KindCase{"cgb_portable", KIND_CGB, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// OAM line search and the per-line sprite count

// In 256-bit lanes (where the processor has them) and in 128-bit ones.
TEST(OamLineMask, EveryLineAndLimitAgainstTheDefinition)
{
    const bool saved = g_ppu_wide_lanes;
    for (const bool wide : {true, false}) {
        g_ppu_wide_lanes = wide && saved;
        Scene s(5);
        u8 oam[GB_OAM_SIZE];
        for (int round = 0; round < 8; ++round) {
            for (u8& b : oam) b = s.byte();
            if (round & 1) oam[0] = 0, oam[4] = 255, oam[8] = 16, oam[156] = 15;
            for (int ly = 0; ly < 256; ++ly) {
                for (int limit = 1; limit <= 16; ++limit) {
                    u64 expected = 0;
                    for (int i = 0; i < 40; ++i)
                        if ((u8)(ly + 16 - oam[i * 4]) < limit) expected |= 1ull << i;
                    ASSERT_EQ(ppu_oam_line_mask(oam, ly, limit), expected)
                        << (wide ? "wide" : "narrow") << " LY " << ly << " limit " << limit;
                }
            }
        }
    }
    g_ppu_wide_lanes = saved;
}

// The masks of a stretch of lines at once (in 512-bit and 256-bit lanes where the processor has
// them, and in 128-bit ones), against the definition line by line: spans at the screen's edges and
// inside it, tops wrapping past 255 (Y below 16) and limits up to the whole 256 lines.
TEST(OamLineMask, AStretchOfLinesAtOnceAgainstTheDefinition)
{
    struct Span {
        int ly, count;
    };
    const Span spans[] = {{0, 144}, {0, 1}, {37, 50}, {100, 44}, {143, 1}};
    const int limits[] = {1, 2, 7, 8, 9, 15, 16, 255, 256};
    for (const LaneForm& form : kLaneForms) {
        const LaneFormScope scope(form);
        if (!scope.available) continue;
        Scene s(9);
        u8 oam[GB_OAM_SIZE];
        for (int round = 0; round < 8; ++round) {
            for (u8& b : oam) b = s.byte();
            if (round & 1)
                for (int i = 0; i < 40; i += 3) oam[i * 4] = (u8)(4 + i / 3); // tops 244-255, 0 and 1
            for (const Span& span : spans) {
                for (const int limit : limits) {
                    u64 masks[PPU_HEIGHT];
                    ppu_oam_line_masks(oam, span.ly, span.count, limit, masks);
                    for (int n = 0; n < span.count; ++n) {
                        const int ly = span.ly + n;
                        u64 expected = 0;
                        for (int i = 0; i < 40; ++i)
                            if ((u8)(ly + 16 - oam[i * 4]) < limit) expected |= 1ull << i;
                        ASSERT_EQ(masks[n], expected)
                            << form.name << " LY " << ly << " from " << span.ly << " limit " << limit;
                    }
                }
            }
        }
    }
}

// The drawing period's length counts the sprites whose top row (OAM Y - 16, taken modulo 256)
// is at most LY with LY inside their height: sprites cut by the top edge do not count.
TEST(SpriteCount, DrawingLengthCountsTheLineSprites)
{
    PpuMachine m(KIND_CGB);
    Scene s(11);
    for (int ly = 0; ly < 256; ++ly) {
        for (int tall = 0; tall < 2; ++tall) {
            for (u32 i = 0; i < GB_OAM_SIZE; i += 4) m.ctx->oam[i] = (u8)(ly + 16 - s.below(40) + 8);
            m.ppu->lcdc = (u8)(0x80 | (tall ? 0x04 : 0x00));
            m.ppu->ly = (u8)ly;
            m.ppu->mode = 2;
            m.ppu->mode_cycles = 0;
            m.ppu->lcd_first_line = 0;
            m.ppu->scx = (u8)s.below(8);
            ppu_tick(m.ppu, m.ctx, 80);
            ASSERT_EQ(m.ppu->mode, 3u);
            const int height = tall ? 16 : 8;
            int count = 0;
            for (int i = 0; i < 40 && count < 10; ++i) {
                const int top = (m.ctx->oam[i * 4] - 16) & 0xFF;
                if (top <= ly && ly < top + height) ++count;
            }
            ASSERT_EQ(m.ppu->scanline_sprite_count, count) << "LY " << ly << " height " << height;
            ASSERT_EQ(m.ppu->scanline_draw_cycles, 172u + (m.ppu->scx & 7) + 6u * (u32)count);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Frame conversion

// A 15-bit colour as the frame shows it: 0xFF, then each 5-bit channel c as floor(c x 255 / 31);
// bit 15 is ignored.
u32 argb_expected(u16 c)
{
    return 0xFF000000u | ((c & 31) * 255 / 31) << 16 | (((c >> 5) & 31) * 255 / 31) << 8 | ((c >> 10) & 31) * 255 / 31;
}

// The frame conversion of every pixel of every view width (the test below says what it checks),
// of the record at `ppu`.
void check_every_view_width(GBPpu* ppu, GBContext* ctx)
{
    Scene s(3);
    for (int width : {160, 161, 163, 167, 208, 256}) {
        const int left = (width - 160) / 2;
        ppu_set_view_margins(ppu, left, width - 160 - left);
        ASSERT_EQ(ppu->view_width, width);
        const int pixels = width * PPU_HEIGHT;
        for (int i = 0; i < PPU_MAX_WIDTH * PPU_HEIGHT; ++i) {
            ppu->color_framebuffer[i] = i < 65536 ? (u16)i : (u16)s.rng();
            ppu->rgb_framebuffer[i] = 0x12345678u;
        }
        // End of line 143's HBlank: VBlank begins and the frame is converted.
        ppu->lcdc = 0x80;
        ppu->ly = 143;
        ppu->mode = 0;
        ppu->mode_cycles = 0;
        ppu->lcd_first_line = 0;
        ppu->frame_ready = 0;
        ppu_tick(ppu, ctx, 204);
        ASSERT_EQ(ppu->mode, 1u);
        ASSERT_EQ(ppu->frame_ready, 1);
        for (int i = 0; i < PPU_MAX_WIDTH * PPU_HEIGHT; ++i) {
            const u16 c = ppu->color_framebuffer[i];
            const u32 expected = i >= pixels ? 0x12345678u : argb_expected(c);
            ASSERT_EQ(ppu->rgb_framebuffer[i], expected) << "width " << width << " pixel " << i;
        }
    }
}

// Every pixel of the view, whatever its width, becomes 0xFF, then each 5-bit channel c as
// floor(c x 255 / 31); bit 15 of a colour is ignored and nothing beyond the view is written.
// Every form of the conversion (512-bit and 256-bit lanes where the processor has them, and
// 128-bit ones), with the record at every 4-byte step of a 64-byte boundary (the lanes' stores
// are placed by where the frame buffer lies).
TEST(FrameConversion, EveryPixelOfEveryViewWidth)
{
    PpuMachine m(KIND_CGB);
    GBPpu* const own = m.ppu;
    std::vector<u8> space(64 + 64 + sizeof(GBPpu)); // a 64-byte boundary, then up to 60 bytes past it
    u8* const line_start = space.data() + ((64 - (reinterpret_cast<uintptr_t>(space.data()) & 63)) & 63);
    for (const LaneForm& form : kLaneForms) {
        const LaneFormScope scope(form);
        if (!scope.available) continue;
        for (int shift = 0; shift < 64; shift += 4) {
            SCOPED_TRACE(std::string(form.name) + ", record at " + std::to_string(shift) +
                         " past a 64-byte boundary");
            GBPpu* const placed = reinterpret_cast<GBPpu*>(line_start + shift);
            memcpy(static_cast<void*>(placed), own, sizeof(GBPpu));
            m.ctx->ppu = placed;
            check_every_view_width(placed, m.ctx);
            m.ctx->ppu = own;
            if (HasFatalFailure()) return;
        }
    }
}

// Any run of colours, not only a frame's: every 16-bit value (each 15-bit colour with bit 15 clear
// and set), odd counts and runs shorter than one turn of any lane width, with the destination at
// every 4-byte step of a 64-byte boundary. Exactly `count` pixels are written.
TEST(FrameConversion, AnyRunAtEveryDestinationPlace)
{
    struct Run {
        u32 first; // colour of the first pixel; the run counts up from it, wrapping at 16 bits
        u32 count;
    };
    const Run runs[] = {
        {0, 65536}, {1, 65535}, {0x7FFF, 1}, {0x8003, 15}, {5, 17}, {0xFFF0, 31}, {9, 33}, {11, 63}, {13, 65}, {0, 0},
    };
    std::vector<u16> colours(65536 + 16);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = (u16)i;
    std::vector<u8> space(64 + 64 + 4 * (65536 + 17));
    u8* const line_start = space.data() + ((64 - (reinterpret_cast<uintptr_t>(space.data()) & 63)) & 63);
    for (const LaneForm& form : kLaneForms) {
        const LaneFormScope scope(form);
        if (!scope.available) continue;
        for (int shift = 0; shift < 64; shift += 4) {
            u32* const out = reinterpret_cast<u32*>(line_start + shift);
            for (const Run& run : runs) {
                SCOPED_TRACE(std::string(form.name) + ", destination at " + std::to_string(shift) +
                             " past a 64-byte boundary, " + std::to_string(run.count) + " pixels from colour " +
                             std::to_string(run.first));
                const u32 total = run.count + 17; // a word before the run, a widest lane's worth after it
                for (u32 i = 0; i < total; ++i) out[i] = 0x12345678u;
                ppu_convert_pixels(colours.data() + run.first, out + 1, run.count);
                ASSERT_EQ(out[0], 0x12345678u);
                for (u32 i = 0; i < run.count; ++i)
                    ASSERT_EQ(out[1 + i], argb_expected(colours[run.first + i])) << "pixel " << i;
                for (u32 i = 1 + run.count; i < total; ++i) ASSERT_EQ(out[i], 0x12345678u) << "past the run at " << i;
            }
        }
    }
}

// The ARGB frame is the whole colour frame converted, and nothing past the view is written.
void expect_frame_converted(const GBPpu* ppu, const std::vector<u32>& before)
{
    const u32 width = (u32)ppu->view_width, pixels = width * PPU_HEIGHT;
    for (u32 i = 0; i < (u32)PPU_MAX_WIDTH * PPU_HEIGHT; ++i) {
        const u32 expected = i < pixels ? argb_expected(ppu->color_framebuffer[i]) : before[i];
        ASSERT_EQ(ppu->rgb_framebuffer[i], expected) << "row " << i / width << " column " << i % width;
    }
}

// A machine that draws frame after frame, for the frame's conversion as the machine runs it.
// Random tiles, maps, palettes and a few sprites; `seed` picks the scene.
struct RunningScene {
    PpuMachine m{KIND_CGB};
    int frames = 0;

    explicit RunningScene(u32 seed) { build(seed); }
    void build(u32 seed)
    {
        std::mt19937 rng(seed);
        m.write(0xFF40, 0x00);
        m.fill_vram_and_palettes(rng);
        m.hide_all_sprites();
        for (int i = 0; i < 6; ++i) m.set_sprite(i, 16 + 30 + i * 9, 8 + i * 23, (int)(rng() & 0xFF), 0);
        m.write(0xFF42, 0);
        m.write(0xFF43, 0);
        m.write(0xFF40, 0x93); // on: tiles at 0x8000, sprites, background
    }
    // On to the start of the next VBlank, in catch-ups of a line, and the frame converted there.
    void run_frame()
    {
        const u32* const argb = m.ppu->rgb_framebuffer;
        const std::vector<u32> before(argb, argb + PPU_MAX_WIDTH * PPU_HEIGHT);
        ppu_clear_frame_ready(m.ppu); // as the host does once it has taken the frame
        while (m.ppu->mode == 1) m.run(4);
        while (m.ppu->mode != 1) m.run(456);
        SCOPED_TRACE("frame " + std::to_string(frames++));
        expect_frame_converted(m.ppu, before);
    }
};

// On to line 143's HBlank: every line of the frame is drawn, and the conversion comes next.
void run_to_last_hblank(PpuMachine& m)
{
    while (!(m.ppu->ly == 143 && m.ppu->mode == 0)) m.run(4);
}

// The machine's state saved now and loaded back after `meanwhile`.
void load_back_after(RunningScene& s, void (*meanwhile)(RunningScene& s))
{
    u8* blob = nullptr;
    size_t size = 0;
    ASSERT_TRUE(gb_snapshot_serialize(s.m.ctx, &blob, &size));
    meanwhile(s);
    const bool loaded = gb_snapshot_deserialize(s.m.ctx, blob, size);
    free(blob);
    ASSERT_TRUE(loaded);
}

// Two rows of the tile map changed: some rows of the frame change, the others stay as they were.
void change_map_rows(PpuMachine& m, u8 bits)
{
    for (int i = 32 * 5; i < 32 * 7; ++i) m.ctx->vram[0x1800 + i] ^= bits;
}

struct ConversionEdge {
    const char* name;
    // Made between two frames; may run frames of its own (each checked as well).
    void (*between)(RunningScene& s);
};

const ConversionEdge kConversionEdges[] = {
    {"still", [](RunningScene&) {}},
    {"rows_redrawn", [](RunningScene& s) { change_map_rows(s.m, 0x11); }},
    {"sprite_moved", [](RunningScene& s) { s.m.ctx->oam[4 * 2 + 1] = (u8)(s.m.ctx->oam[4 * 2 + 1] + 3); }},
    {"frame_not_taken_as_rows_and_a_sprite_changed",
     // A frame the host does not take (not converted) in which two map rows change and a sprite
     // below them moves: their lines are drawn anew (the sprite's over the stored background), and
     // the frame after takes them as stored.
     [](RunningScene& s) {
         change_map_rows(s.m, 0x33);
         s.m.ctx->oam[4 * 3 + 1] = (u8)(s.m.ctx->oam[4 * 3 + 1] + 2);
         while (s.m.ppu->mode == 1) s.m.run(4);
         while (s.m.ppu->mode != 1) s.m.run(456);
     }},
    {"scrolled_for_frames",
     // Every row changes for a few frames, then the frames stand still again.
     [](RunningScene& s) {
         for (int f = 0; f < 4; ++f) {
             s.m.write(0xFF43, (u8)(s.m.ppu->scx + 5));
             s.run_frame();
         }
     }},
    {"colour_rows_changed_after_drawing",
     // Between the last line's drawing and the conversion, one pixel of a row at either end of it,
     // by a writer from outside (which tells the LCD): the next frame draws them back.
     [](RunningScene& s) {
         run_to_last_hblank(s.m);
         s.m.ppu->color_framebuffer[s.m.index(0, 0)] ^= 0x0421;
         s.m.ppu->color_framebuffer[s.m.index(159, 20)] ^= 0x1084;
         s.m.ppu->color_framebuffer[s.m.index(159, 143)] ^= 0x2108;
         ppu_frame_rewritten();
     }},
    {"screen_row_blanked_after_drawing",
     // The margins' blanking asked for a span of the screen, which it has no machine to mark in.
     [](RunningScene& s) {
         run_to_last_hblank(s.m);
         blank_margin_span(s.m.ppu, 0, 160);
     }},
    {"line_drawn_in_pieces",
     // A scroll written in mid-line and back at its end: line 60 alone is drawn otherwise, in two
     // pieces, and the next frame draws it whole from the stored line again.
     [](RunningScene& s) {
         s.m.run_to_drawing(60);
         s.m.run(60);
         s.m.write(0xFF43, 3);
         while (s.m.ppu->mode != 0) s.m.run(4);
         s.m.write(0xFF43, 0);
     }},
    {"sgb_colouring_for_frames",
     // Two frames coloured from their shades by the Super Game Boy's palettes, then drawn as the
     // LCD draws them again.
     [](RunningScene& s) {
         s.m.colour_by_sgb(0x1111, 1);
         s.run_frame();
         s.run_frame();
         s.m.ctx->sgb->palettes_active = 0;
     }},
    {"state_loaded_mid_frame",
     // Saved at line 30 of one picture, loaded at line 30 of another, and the other drawn again
     // from there: the rows above come from the state, those below from the drawing.
     [](RunningScene& s) {
         s.m.run_to_line(30);
         load_back_after(s, [](RunningScene& s) {
             s.run_frame();
             change_map_rows(s.m, 0x22);
             s.run_frame();
             s.run_frame();
             s.m.run_to_line(30);
         });
         change_map_rows(s.m, 0x22);
     }},
    {"state_loaded",
     // Saved on one picture at VBlank, loaded at VBlank while another is on the screen (every row
     // known to be converted), and the other drawn again.
     [](RunningScene& s) {
         load_back_after(s, [](RunningScene& s) {
             change_map_rows(s.m, 0x22);
             s.run_frame();
             s.run_frame();
         });
         change_map_rows(s.m, 0x22);
     }},
    {"reset",
     // The same scene again after a reset, which leaves a frame of white.
     [](RunningScene& s) {
         gb_context_reset(s.m.ctx, true);
         s.build(77);
     }},
    {"lcd_off_and_on", [](RunningScene& s) { s.m.restart_lcd(0x93); }},
    {"view_margins_set_as_they_were", [](RunningScene& s) { ppu_set_view_margins(s.m.ppu, 0, 0); }},
    {"view_widened_and_narrowed",
     [](RunningScene& s) {
         ppu_set_view_margins(s.m.ppu, 8, 24);
         s.run_frame();
         s.run_frame();
         ppu_set_view_margins(s.m.ppu, 0, 0);
     }},
    {"another_machine_drawn",
     // The same scene on another machine, whose frame was never converted, then this one again.
     [](RunningScene&) {
         RunningScene other(77);
         SCOPED_TRACE("the other machine");
         for (int f = 0; f < 3 && !::testing::Test::HasFatalFailure(); ++f) other.run_frame();
     }},
    {"record_moved_and_back",
     // The machine's record copied to another place and drawn there for frames of another
     // picture, then the record left behind drawn again, with that picture.
     [](RunningScene& s) {
         struct PutBack { // the machine frees its own record, whatever fails in between
             PpuMachine& m;
             GBPpu* own;
             ~PutBack() { m.ctx->ppu = m.ppu = own; }
         } back{s.m, s.m.ppu};
         std::vector<u8> space(sizeof(GBPpu));
         GBPpu* const moved = reinterpret_cast<GBPpu*>(space.data());
         memcpy(static_cast<void*>(moved), back.own, sizeof(GBPpu));
         s.m.ctx->ppu = s.m.ppu = moved;
         change_map_rows(s.m, 0x44);
         s.run_frame();
         s.run_frame();
     }},
    {"two_machines_taking_turns",
     // Frame by frame with another machine on this thread whose picture differs in two map rows:
     // the lines the two share are taken from the same stored lines, and the others are drawn anew
     // each frame, until this machine's picture becomes the other's (and takes its stored lines).
     [](RunningScene& s) {
         RunningScene other(77);
         change_map_rows(other.m, 0x11);
         for (int f = 0; f < 5 && !::testing::Test::HasFatalFailure(); ++f) {
             {
                 SCOPED_TRACE("the other machine");
                 other.run_frame();
             }
             if (f == 2) change_map_rows(s.m, 0x11);
             s.run_frame();
         }
     }},
};

// The frame's conversion as the machine runs it, over frames that stand still, frames of which some
// rows change, and each writer of the frame buffers or of the whole record between frames (the
// scene's machines are made one after another, and may take the place a freed one had): every
// frame's ARGB pixels are the whole colour frame converted, in every lane width.
TEST(FrameConversion, EveryFrameAtEachEdge)
{
    for (const LaneForm& form : kLaneForms) {
        const LaneFormScope scope(form);
        if (!scope.available) continue;
        for (const ConversionEdge& edge : kConversionEdges) {
            SCOPED_TRACE(std::string(form.name) + ", " + edge.name);
            RunningScene s(77);
            std::vector<u8> rom(0x8000, 0x00);
            ASSERT_TRUE(gb_context_load_rom(s.m.ctx, rom.data(), rom.size()));
            s.build(77);
            for (int frame = 0; frame < 6; ++frame) {
                if (frame == 3) {
                    edge.between(s);
                    ASSERT_FALSE(HasFatalFailure());
                }
                s.run_frame();
                ASSERT_FALSE(HasFatalFailure());
            }
        }
    }
}

} // namespace
