// The "Cheats" section of the settings window: the cheats read for the active game, searchable,
// ten a page, each switchable and with an editor for the byte value of its codes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <imgui.h>

#include "host/menu_internal.h"
#include "host/platform_state.h"
#include "runtime/gb_cheats.h"

char g_cheat_filter[64] = "";
// Counts from 0 and is displayed plus one. It may be out of range between frames;
// draw_cheats_panel() brings it back before use.
int g_cheat_page = 0;

namespace {

constexpr int kPerPage = 10;
// Scratch list refilled on every draw of the open panel. It holds cheat indices, not row
// positions.
int s_matches[GB_CHEAT_MAX];

// Copies at most size - 1 bytes and always terminates, so size must be at least 1: "Max HP" into 4
// bytes gives "max". Bytes outside A to Z pass unchanged.
void lower_ascii(const char* in, char* out, size_t size)
{
    size_t i = 0;
    for (; in[i] && i + 1 < size; i++)
        out[i] = in[i] >= 'A' && in[i] <= 'Z' ? (char)(in[i] - 'A' + 'a') : in[i];
    out[i] = 0;
}

// Only hexadecimal digits, shown as capitals.
int hex_filter(ImGuiInputTextCallbackData* data)
{
    // ImGui keeps the character when the callback returns 0 and drops it on 1; writing EventChar
    // replaces it.
    const ImWchar c = data->EventChar;
    if (c >= 'a' && c <= 'f') {
        data->EventChar = (ImWchar)(c - 'a' + 'A');
        return 0;
    }
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ? 0 : 1;
}

void cheat_editor(GBContext* ctx, int index, const GBCheat* cheat)
{
    // The popup is found through the ID stack, so this must run under the same PushID(index) as
    // the OpenPopup() call in draw_cheats_panel().
    if (!ImGui::BeginPopup("cheat_editor"))
        return;
    ImGui::TextDisabled("%s", cheat->desc);
    ImGui::Separator();
    for (int op = 0; op < cheat->op_count && op < GB_CHEAT_MAX_OPS; op++) {
        ImGui::PushID(op);
        char text[8];
        // The text is rebuilt from the stored value each frame. ImGui edits its own copy while the
        // field is active, so this does not disturb typing.
        snprintf(text, sizeof text, "%02X", (unsigned)cheat->ops[op].value);
        ImGui::SetNextItemWidth(60);
        // True after every edit, so values apply while typing: entering 3 and then F stores 03,
        // then 3F. An emptied field fails to parse and leaves the last value in force.
        if (ImGui::InputText(ui_label("Value##op"), text, sizeof text, ImGuiInputTextFlags_CallbackCharFilter,
                             hex_filter)) {
            u8 value = 0;
            if (cheat_value_from_text(text, &value))
                gb_cheats_set_op_value(ctx, index, op, value);
        }
        ImGui::SameLine();
        ImGui::TextDisabled(ui_text("at $%04X (%s)"), (unsigned)cheat->ops[op].address,
                            cheat->ops[op].kind == GB_CHEAT_RAM_WRITE ? "RAM" : "ROM");
        ImGui::PopID();
    }
    ImGui::Separator();
    if (ImGui::Button(ui_label("Close##cheat_editor")))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

} // namespace

bool cheat_value_from_text(const char* text, u8* value)
{
    char* end = nullptr;
    // For null or empty text strtoul() is not run, so end stays null and the next test rejects it.
    const unsigned long parsed = text && *text ? strtoul(text, &end, 16) : 256;
    // The whole text must be consumed and fit a byte: "1FF" is 511 and fails, "7G" stops at the G
    // and fails. On failure *value is untouched.
    if (!end || *end || parsed > 255)
        return false;
    *value = (u8)parsed;
    return true;
}

// Fills out with cheat indices in ascending order and returns how many there are, stopping at
// capacity. An empty or null filter accepts every cheat that has codes and a description.
int cheats_panel_matches(const char* filter, int* out, int capacity)
{
    char needle[64];
    lower_ascii(filter ? filter : "", needle, sizeof needle);
    int found = 0;
    const int count = gb_cheats_count();
    for (int i = 0; i < count && found < capacity; i++) {
        const GBCheat* cheat = gb_cheats_get(i);
        if (!cheat || cheat->op_count <= 0 || !cheat->desc[0])
            continue;
        if (needle[0]) {
            char desc[128];
            lower_ascii(cheat->desc, desc, sizeof desc);
            if (!strstr(desc, needle))
                continue;
        }
        out[found++] = i;
    }
    return found;
}

int cheats_panel_pages(int matches)
{
    // Division rounded up: 20 matches make 2 pages, 21 make 3. No matches still count as one page,
    // which keeps the page clamp and "Page 1 / 1" valid.
    const int pages = (matches + kPerPage - 1) / kPerPage;
    return pages < 1 ? 1 : pages;
}

void draw_cheats_panel(GBContext* ctx)
{
    if (!ImGui::CollapsingHeader(ui_label("Cheats")))
        return;
    const int n = gb_cheats_count();
    if (n == 0) {
        ImGui::TextDisabled(
            ui_text("No .cht files found in cheats/%s/.\nDrop a libretro-database .cht file there and relaunch."),
            g_active_game_id);
        return;
    }
    int active = 0;
    for (int i = 0; i < n; i++) {
        const GBCheat* cheat = gb_cheats_get(i);
        active += cheat && cheat->enabled ? 1 : 0;
    }
    ImGui::TextDisabled(ui_text("Loaded %d cheats from cheats/%s/  (active: %d)"), n, g_active_game_id, active);
    // A changed search starts again at the first page, since the old page number belonged to
    // another list.
    if (ImGui::InputText(ui_label("Search##cheats"), g_cheat_filter, sizeof g_cheat_filter))
        g_cheat_page = 0;
    ImGui::SameLine();
    if (ImGui::Button(ui_label("Disable All##cheats")))
        gb_cheats_disable_all(ctx);
    const int matches = cheats_panel_matches(g_cheat_filter, s_matches, GB_CHEAT_MAX);
    const int pages = cheats_panel_pages(matches);
    // A shorter list can leave the page past the end: page index 4 with 2 pages becomes 1.
    g_cheat_page = g_cheat_page < 0 ? 0 : g_cheat_page >= pages ? pages - 1 : g_cheat_page;
    for (int k = g_cheat_page * kPerPage; k < matches && k < (g_cheat_page + 1) * kPerPage; k++) {
        const int index = s_matches[k];
        const GBCheat* cheat = gb_cheats_get(index);
        if (!cheat)
            continue;
        // The cheat's own index is the ID, so an open editor stays with its cheat when filtering
        // moves the row.
        ImGui::PushID(index);
        bool on = cheat->enabled != 0;
        if (ImGui::Checkbox(cheat->desc, &on))
            gb_cheats_set_enabled(ctx, index, on);
        ImGui::SameLine();
        if (ImGui::Button("...##cheat_edit"))
            ImGui::OpenPopup("cheat_editor");
        cheat_editor(ctx, index, cheat);
        ImGui::PopID();
    }
    if (matches == 0)
        ImGui::TextDisabled("%s", ui_text("(no matches)"));
    ImGui::Spacing();
    // The button comes first in the condition so that it is drawn on the first page too; with the
    // page test first it would vanish there.
    if (ImGui::Button(ui_label("< Prev##cheat_page")) && g_cheat_page > 0)
        g_cheat_page--;
    ImGui::SameLine();
    ImGui::Text(ui_text("Page %d / %d   (%d match%s)"), g_cheat_page + 1, pages, matches,
                matches == 1 ? "" : "es");
    ImGui::SameLine();
    if (ImGui::Button(ui_label("Next >##cheat_page")) && g_cheat_page < pages - 1)
        g_cheat_page++;
}
