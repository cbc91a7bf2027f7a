// The menu library inside the host: Dear ImGui's context with its SDL2 and OpenGL ES backends,
// the menu theme, the ImGui frame of each presentation (settings menu or statistics overlay and
// the frame-rate badge), the per-game preference setters of the menu, and the read-back of the
// texts a drawn frame shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include "host/audio_out.h"
#include "host/host_internal.h"
#include "host/menu_internal.h"
#include "host/menu_key_taps.h"
#include "host/platform_state.h"
#include "host/viewport.h"
#include "runtime/devices/audio_stats.h"
#include "runtime/gb_atomic_file.h"

namespace {

// True only while both the SDL2 and the OpenGL backend are running. Events, drawing and the
// backends' shutdown all depend on it.
bool s_backends = false;
// Shared by event handling, which filters through it, and the end of each drawn frame, which
// collects releases from it.
MenuKeyTaps s_key_taps;

constexpr ImGuiWindowFlags kOverlayFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                           ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

void draw_statistics_overlay(void)
{
    const u32 fill = audio_ring_fill();
    // The fill level is handed over before the summary is requested further down, and the same
    // reading is printed as AudioBuf.
    audio_stats_update_buffer(fill, GB_AUDIO_RING_FRAMES, (u32)g_audio_device_sample_rate);
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowBgAlpha(0.35f);
    if (ImGui::Begin("Overlay", nullptr, kOverlayFlags)) {
        ImGui::Text(ui_text("FPS: %.1f"), ImGui::GetIO().Framerate);
        ImGui::Text("%s", ui_text("Press ESC for Menu"));
        ImGui::Text("%s", ui_text("Use F1 or a shortcut binding for Overlay"));
        ImGui::Text(ui_text("Viewport: %d x %d (%s)"), g_game_viewport[2], g_game_viewport[3],
                    ui_text(viewport_mode_name(g_render_scaling_mode)));
        // Guards the averages against division by zero. Everything below, including the audio and
        // interpreter lines, waits for the first counted frame as well.
        if (g_timing_frame_count != 0) {
            ImGui::Text(ui_text("Render: %.1fms, VSync: %.1fms"), g_timing_render_total / g_timing_frame_count,
                        g_timing_vsync_total / g_timing_frame_count);
            ImGui::Text(ui_text("Upload: %.2f Compose: %.2f Present: %.2f"), g_last_timing.upload_ms,
                        g_last_timing.compose_ms, g_last_timing.present_ms);
            ImGui::Text(ui_text("AudioBuf: %u/%u, Underruns:%u"), fill, (unsigned)GB_AUDIO_RING_FRAMES,
                        (unsigned)g_audio_underruns.load());
            ImGui::Text(ui_text("Smooth Slow Frames: %s"), ui_text(g_smooth_lcd_transitions ? "On" : "Off"));
            ImGui::TextUnformatted(ui_text(audio_stats_get_summary()));
            const GBContext* ctx = g_registered_ctx;
            if (ctx && (ctx->total_fallbacks || ctx->interp_entries || ctx->coverage_gap_seen)) {
                ImGui::Separator();
                ImGui::Text(ui_text("Interp: frame %u total %llu entries %llu"), (unsigned)ctx->frame_fallbacks,
                            (unsigned long long)ctx->total_fallbacks, (unsigned long long)ctx->interp_entries);
                const GBInterpHotspot* top = nullptr;
                for (const GBInterpHotspot& h : ctx->hotspots)
                    if (h.used && h.entries && (!top || h.entries > top->entries))
                        top = &h;
                if (top)
                    ImGui::Text(ui_text("Hotspot: %03X:%04X (%llu hits)"), (unsigned)top->bank,
                                (unsigned)top->addr, (unsigned long long)top->entries);
            }
        }
    }
    // ImGui requires End() even when Begin() returned false, so it stands outside the condition.
    ImGui::End();
}

void draw_fps_badge(void)
{
    const float s = ImGui::GetIO().FontGlobalScale;
    // The pivot (1, 0) makes this the badge's top right corner, so the badge grows to the left.
    // With a width of 1280 and a scale of 1 the corner is at 1272, 8.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x - 8 * s, 8 * s), ImGuiCond_Always, ImVec2(1, 0));
    ImGui::SetNextWindowBgAlpha(0.55f);
    if (ImGui::Begin("##fps_overlay", nullptr, kOverlayFlags | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoInputs))
        ImGui::Text("%.1f FPS", host_present_guest_fps());
    ImGui::End();
}

} // namespace

// Themes 1 and 2 are light and classic, every other value is dark. Without a context the call does
// nothing; host_menu_init() applies g_ui_theme once one exists.
void apply_imgui_theme(int theme)
{
    if (!ImGui::GetCurrentContext())
        return;
    if (theme == 1)
        ImGui::StyleColorsLight();
    else if (theme == 2)
        ImGui::StyleColorsClassic();
    else
        ImGui::StyleColorsDark();
    // This must follow the preset, which sets the whole colour table and would overwrite it.
    ImGui::GetStyle().Colors[ImGuiCol_NavHighlight] = ImVec4(0.45f, 0.65f, 0.95f, 0.65f);
}

void host_menu_init(void)
{
    IMGUI_CHECKVERSION();
    if (!ImGui::GetCurrentContext())
        ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    // A null name stops ImGui from loading or writing its own settings file.
    io.IniFilename = nullptr;
    apply_imgui_theme(g_ui_theme);
    if (g_window && g_gl_context) {
        s_backends = ImGui_ImplSDL2_InitForOpenGL(g_window, g_gl_context);
        // If the renderer fails to start, the SDL2 backend is taken down again, so that s_backends
        // never stands for half a setup. The version string selects the shading language of OpenGL
        // ES 2.
        if (s_backends && !ImGui_ImplOpenGL3_Init("#version 100")) {
            ImGui_ImplSDL2_Shutdown();
            s_backends = false;
        }
    }
}

void host_menu_process_event(const SDL_Event* event)
{
    if (s_backends && event && menu_key_taps_filter(&s_key_taps, event))
        ImGui_ImplSDL2_ProcessEvent(event);
}

void host_menu_shutdown(void)
{
    if (!ImGui::GetCurrentContext())
        return;
    // The backends keep their data in the ImGui context and must be shut down before it is
    // destroyed.
    if (s_backends) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        s_backends = false;
    }
    ImGui::DestroyContext();
    menu_key_taps_reset(&s_key_taps);
}

void host_menu_draw_frame(void)
{
    if (!s_backends || !ImGui::GetCurrentContext())
        return;
    // Both backends go before ImGui::NewFrame(), which needs the display size, time and input the
    // platform backend supplies.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const float m = std::min(size.x, size.y);
    // Text scales with the shorter side: 720 gives 1.0, 1080 would give 1.5 and is held at 1.25,
    // 480 is raised to 0.95. A size of zero falls back to 1.0.
    ImGui::GetIO().FontGlobalScale = m > 0 ? std::clamp(m / 720.0f, 0.95f, 1.25f) : 1.0f;
    // The settings window takes precedence over the statistics overlay; the frame-rate badge can
    // accompany either.
    if (g_show_menu)
        draw_settings_window(g_registered_ctx);
    else if (g_show_overlay)
        draw_statistics_overlay();
    if (g_show_fps)
        draw_fps_badge();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Releases of keys tapped within this frame reach the menu for the next one.
    SDL_Event released[MENU_KEY_TAPS_MAX];
    const int n = menu_key_taps_frame_end(&s_key_taps, released);
    // These go straight to the backend and not through host_menu_process_event(), which would run
    // them through the tap filter again.
    for (int i = 0; i < n; i++)
        ImGui_ImplSDL2_ProcessEvent(&released[i]);
}

namespace {

// One glyph recovered from the draw data, with its offset inside the quad removed, so that
// neighbours can be compared by pen position.
struct DrawnGlyph {
    float x0, x1, y0, scale; // pen position before and after the glyph, its baseline, its size
    ImWchar codepoint;
};

using GlyphsByCorner = std::map<std::pair<float, float>, const ImFontGlyph*>;

// A glyph quad as ImGui's text renderer writes it: two triangles over four fresh vertices
// (top left, top right, bottom right, bottom left) whose texture corners are a glyph's.
bool glyph_quad(const ImDrawIdx* idx, const ImDrawVert* vtx, unsigned base, const GlyphsByCorner& glyphs,
                const ImVec4& clip, DrawnGlyph* out)
{
    // The indices must read 0, 1, 2, 0, 2, 3 from the first vertex. base is added because a
    // command's indices count from its own vertex offset.
    const unsigned i0 = idx[0] + base;
    if (idx[1] + base != i0 + 1 || idx[2] + base != i0 + 2 || idx[3] + base != i0 || idx[4] + base != i0 + 2 ||
        idx[5] + base != i0 + 3)
        return false;
    const ImDrawVert& a = vtx[i0];
    const ImDrawVert& c = vtx[i0 + 2];
    // Exact float comparison works here because the text renderer copies the glyph's texture
    // corners unchanged. Requiring both corners turns away quads that are not glyphs.
    const auto it = glyphs.find({a.uv.x, a.uv.y});
    if (it == glyphs.end() || it->second->U1 != c.uv.x || it->second->V1 != c.uv.y)
        return false;
    // Glyphs wholly outside their clip rectangle are not seen.
    if (c.pos.x <= clip.x || a.pos.x >= clip.z || c.pos.y <= clip.y || a.pos.y >= clip.w)
        return false;
    const ImFontGlyph* g = it->second;
    // Drawn width over the glyph's width in the font: 12 pixels for a width of 8 is 1.5. With X0 =
    // 1 and a left edge of 101.5 the pen was then at 100.
    const float scale = g->X1 > g->X0 ? (c.pos.x - a.pos.x) / (g->X1 - g->X0) : 1.0f;
    const float pen = a.pos.x - g->X0 * scale;
    *out = DrawnGlyph{pen, pen + g->AdvanceX * scale, a.pos.y - g->Y0 * scale, scale, (ImWchar)g->Codepoint};
    return true;
}

// Encodes code points up to 0xFFFF in one to three bytes: 0xB7 becomes C2 B7.
void append_utf8(std::string* text, unsigned c)
{
    if (c < 0x80) {
        *text += (char)c;
    } else if (c < 0x800) {
        *text += (char)(0xC0 | (c >> 6));
        *text += (char)(0x80 | (c & 0x3F));
    } else {
        *text += (char)(0xE0 | (c >> 12));
        *text += (char)(0x80 | ((c >> 6) & 0x3F));
        *text += (char)(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string host_menu_drawn_text(const ImDrawData* data)
{
    std::string text;
    if (!data || !ImGui::GetCurrentContext())
        return text;
    GlyphsByCorner glyphs;
    float space_advance = 0;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
        // Invisible glyphs such as the space leave no quad to find, so they are not keyed; spaces
        // are worked out from pen gaps instead.
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.Visible)
                glyphs[{g.U0, g.V0}] = &g;
        if (const ImFontGlyph* space = font->FindGlyphNoFallback(' '))
            space_advance = space->AdvanceX;
    }
    bool have_last = false;
    DrawnGlyph last = {};
    for (int l = 0; l < data->CmdListsCount; l++) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback)
                continue;
            const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset;
            // A glyph uses up six indices, anything else only one triangle of three, so the scan
            // finds the next glyph after shapes with an odd number of triangles.
            for (unsigned i = 0; i + 3 <= cmd.ElemCount;) {
                DrawnGlyph g;
                if (i + 6 > cmd.ElemCount ||
                    !glyph_quad(idx + i, list->VtxBuffer.Data, cmd.VtxOffset, glyphs, cmd.ClipRect, &g)) {
                    i += 3;
                    continue;
                }
                i += 6;
                // Within one text the pen moves by whole spaces between glyphs; another gap, or
                // another baseline, starts the next text.
                if (have_last) {
                    const float space = space_advance * g.scale;
                    const float gap = g.x0 - last.x1;
                    // With a space of 4 pixels, a gap of 8.3 rounds to 2 spaces and is 0.3 off,
                    // within the limit of 1, so it stays in the text. A gap of 6 is 2 off and
                    // starts a new one, as does anything that rounds to more than three spaces or
                    // below zero.
                    const int spaces = space > 0 ? (int)std::lround(gap / space) : -1;
                    const bool whole = spaces >= 0 && spaces <= 3 && std::fabs(gap - spaces * space) < 0.25f * space;
                    if (std::fabs(g.y0 - last.y0) >= 0.5f || !whole)
                        text += '\n';
                    else
                        text.append((size_t)spaces, ' ');
                }
                append_utf8(&text, g.codepoint);
                last = g;
                have_last = true;
            }
        }
    }
    if (have_last)
        text += '\n';
    return text;
}

// Reads the draw data of the last ImGui::Render(), so it belongs after host_menu_draw_frame() and
// before the next frame begins. Null draw data becomes an empty string, which is still written.
bool host_menu_write_drawn_text(const char* path)
{
    if (!path || !ImGui::GetCurrentContext())
        return false;
    const std::string text = host_menu_drawn_text(ImGui::GetDrawData());
    return gb_write_file_atomic(path, text.data(), text.size());
}

// Changes only the map in memory and does not save it. Without an active game or a key the value
// is dropped; an existing entry is overwritten.
void set_active_game_pref(const char* key, const std::string& value)
{
    if (!key || !*key || !g_active_game_id[0])
        return;
    g_per_game_prefs[g_active_game_id][key] = value;
}

void set_active_game_pref_int(const char* key, int value) { set_active_game_pref(key, std::to_string(value)); }

// Flags are stored as the texts "1" and "0", since the map holds strings only.
void set_active_game_pref_bool(const char* key, bool value) { set_active_game_pref(key, value ? "1" : "0"); }
