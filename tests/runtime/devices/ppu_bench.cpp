// ppubench: the LCD controller's drawing alone, line after line of fixed scenes, and the
// processor time one line takes in each (steadier than the wall clock on a loaded machine). It
// measures; it never judges.
//   ppubench [--frames N] [--scene K]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "test_ppu_fixture.h"

namespace {

struct SceneSpec {
    const char* name;
    int kind;
    int attributes; // native CGB: percent of map cells with random attributes (palette, bank, flips, priority)
    u8 lcdc;
    u8 scx, wx, wy;
    int sprites;  // OAM entries placed over every line (up to 40, ten per line at most)
    int segments; // the line drawn in this many pieces (mid-line register writes)
};

void fill_scene(PpuMachine& m, const SceneSpec& s)
{
    std::mt19937 rng(77);
    for (u32 i = 0; i < GB_VRAM_SIZE; ++i) m.ctx->vram[i] = (u8)rng();
    // Runs of cells share their attributes, as the maps of real screens do.
    if (s.kind == KIND_CGB)
        for (int cell = 0; cell < 0x800; ++cell)
            if ((int)(rng() % 100) >= s.attributes)
                m.ctx->vram[0x2000 + 0x1800 + cell] = cell ? m.ctx->vram[0x2000 + 0x1800 + cell - 1] : 0;
    for (int i = 0; i < 64; ++i) {
        m.ppu->bg_palette_ram[i] = (u8)rng();
        m.ppu->obj_palette_ram[i] = (u8)rng();
    }
    m.hide_all_sprites();
    for (int i = 0; i < s.sprites; ++i)
        m.set_sprite(i, 16 + (int)(rng() % 144), 8 + (int)(rng() % 160), (int)(rng() & 0xFF), (int)(rng() & 0xFF));
    m.ppu->lcdc = s.lcdc;
    m.ppu->latched_lcdc = s.lcdc;
    m.ppu->scx = s.scx;
    m.ppu->scy = 3;
    m.ppu->wx = s.wx;
    m.ppu->wy = s.wy;
    m.ppu->bgp = 0xE4;
    m.ppu->obp0 = 0xD2;
    m.ppu->obp1 = 0x1B;
    m.ppu->mode = 3;
}

// One frame's 144 lines, drawn as the timing does it: segments as the drawing period goes on,
// then the end of the line.
void draw_frame(PpuMachine& m, const SceneSpec& s)
{
    GBPpu* p = m.ppu;
    p->window_line = 0;
    p->window_triggered = 0;
    for (int ly = 0; ly < 144; ++ly) {
        p->ly = (u8)ly;
        p->render_x = 0;
        p->win_rendered_line = 0;
        p->sprite_list_built = 0;
        // The scroll moves on every few lines, so some lines start in the middle of a tile.
        p->scx = (u8)(s.scx + (ly / 3) % 8);
        for (int k = 1; k < s.segments; ++k) {
            render_segment(p, m.ctx, 160 * k / s.segments);
            p->scx = (u8)(p->scx + 1);
        }
        ppu_render_scanline(p, m.ctx);
    }
}

double cpu_seconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 2000, only = -1;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = atoi(argv[++i]);
        } else if (!strcmp(argv[i], "--scene") && i + 1 < argc) {
            only = atoi(argv[++i]);
        } else {
            fprintf(stderr, "usage: ppubench [--frames N] [--scene K]\n");
            return 2;
        }
    }
    const SceneSpec scenes[] = {
        {"cgb, few attribute changes, 6 sprites", KIND_CGB, 3, 0x93, 0, 167, 0, 6, 1},
        {"cgb, attributes, window, 40 sprites", KIND_CGB, 100, 0xE3, 0, 87, 72, 40, 1},
        {"cgb, attributes, 4 segments a line", KIND_CGB, 100, 0xE3, 0, 87, 72, 40, 4},
        {"cgb, attributes, no sprites", KIND_CGB, 100, 0x91, 0, 167, 0, 0, 1},
        {"compat, window, 40 sprites", KIND_COMPAT, 0, 0xE3, 0, 47, 40, 40, 1},
        {"dmg, 20 sprites", KIND_DMG, 0, 0x93, 0, 167, 0, 20, 1},
    };
    double total = 0;
    for (int k = 0; k < (int)(sizeof scenes / sizeof scenes[0]); ++k) {
        if (only >= 0 && k != only)
            continue;
        const SceneSpec& s = scenes[k];
        // Drawn every time, then the same frames again through the line cache (a screen that
        // does not change).
        double per_line[2];
        for (int cached = 0; cached < 2; ++cached) {
            g_ppu_line_cache = cached != 0;
            PpuMachine m(s.kind);
            fill_scene(m, s);
            draw_frame(m, s);
            const double t0 = cpu_seconds();
            for (int f = 0; f < frames; ++f) draw_frame(m, s);
            const double seconds = cpu_seconds() - t0;
            total += seconds;
            per_line[cached] = seconds * 1e9 / (frames * 144.0);
        }
        printf("%-44s ns_per_line=%.1f unchanged_ns_per_line=%.1f\n", s.name, per_line[0], per_line[1]);
    }
    printf("frames=%d seconds=%.3f\n", frames, total);
    return 0;
}
