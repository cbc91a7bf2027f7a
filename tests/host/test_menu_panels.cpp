// The settings menu's panels in a bare menu-library context (no renderer: display size, time
// step and a built font atlas are enough for frames): the theme table, the slot deletion status
// lines, the latency and binding-editor rules, the cheats panel's matching and paging, the
// rendezvous room names, and the whole window drawn with every section open in both languages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include <imgui.h>

#include "frontend/gb_ui_i18n.h"
#include "host/host_internal.h"
#include "host/menu_internal.h"
#include "host/platform_state.h"
#include "host/savefiles.h"
#include "host_fixture.h"
#include "runtime/gb_cheats.h"

namespace {

class MenuPanels : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        gb_ui_forget_language();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 720);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        g_cheat_filter[0] = 0;
        g_cheat_page = 0;
    }
    void TearDown() override
    {
        ImGui::DestroyContext();
        gb_cheats_load_folder(path("no-cheats").c_str());
        gb_ui_forget_language();
        HostTest::TearDown();
    }
    // One frame with the settings window; `open` opens the collapsible sections first.
    void frame(GBContext* ctx)
    {
        ImGui::NewFrame();
        draw_settings_window(ctx);
        ImGui::Render();
    }
    // One frame with one section forced open inside a plain window.
    template <typename F> void section(F draw)
    {
        ImGui::NewFrame();
        ImGui::Begin("test");
        ImGui::SetNextItemOpen(true);
        draw();
        ImGui::End();
        ImGui::Render();
    }
    // Cheats "<prefix> N" with one RAM code each, plus one without codes and one without a name.
    void load_cheats(int n, const char* prefix)
    {
        std::string text = "cheats = " + std::to_string(n + 2) + "\n";
        for (int i = 0; i < n; i++)
            text += "cheat" + std::to_string(i) + "_desc = \"" + prefix + " " + std::to_string(i) + "\"\n" +
                    "cheat" + std::to_string(i) + "_code = \"01FF34C1\"\n";
        text += "cheat" + std::to_string(n) + "_desc = \"" + prefix + " without codes\"\n";
        text += "cheat" + std::to_string(n + 1) + "_code = \"01FF34C1\"\n";
        mkdir(path("cheats").c_str(), 0755);
        ASSERT_TRUE(write_file(path("cheats/list.cht"), text));
        ASSERT_EQ(gb_cheats_load_folder(path("cheats").c_str()), n + 2);
    }
};

bool same_colours(const ImVec4* a, const ImVec4* b)
{
    for (int i = 0; i < ImGuiCol_COUNT; i++)
        if (i != ImGuiCol_NavHighlight && memcmp(&a[i], &b[i], sizeof(ImVec4)) != 0)
            return false;
    return true;
}

TEST_F(MenuPanels, ThemeTable)
{
    ImGuiStyle dark, light, classic;
    ImGui::StyleColorsDark(&dark);
    ImGui::StyleColorsLight(&light);
    ImGui::StyleColorsClassic(&classic);
    struct Case {
        int theme;
        const ImGuiStyle* colours;
    } const cases[] = {{0, &dark}, {1, &light}, {2, &classic}, {3, &dark}, {-1, &dark}};
    for (const Case& c : cases) {
        apply_imgui_theme(c.theme);
        const ImVec4* now = ImGui::GetStyle().Colors;
        EXPECT_TRUE(same_colours(now, c.colours->Colors)) << c.theme;
        EXPECT_FLOAT_EQ(now[ImGuiCol_NavHighlight].x, 0.45f);
        EXPECT_FLOAT_EQ(now[ImGuiCol_NavHighlight].y, 0.65f);
        EXPECT_FLOAT_EQ(now[ImGuiCol_NavHighlight].z, 0.95f);
        EXPECT_FLOAT_EQ(now[ImGuiCol_NavHighlight].w, 0.65f);
    }
}

TEST_F(MenuPanels, SlotButtonsStatusLines)
{
    save_savestate_slot(nullptr, 0);
    EXPECT_STREQ(g_savestate_status, "Save slot 1 failed: No active game context");
    menu_delete_slot(nullptr, 4);
    EXPECT_STREQ(g_savestate_status, "Delete slot 5 failed: No active game context");
    GBContext* ctx = make_context();
    menu_delete_slot(ctx, 2);
    EXPECT_STREQ(g_savestate_status, "Delete slot 3 failed: Slot file does not exist");
    ASSERT_TRUE(save_savestate_slot(ctx, 2));
    char slot_path[512];
    sdl_get_savestate_path(slot_path, ctx, 2);
    ASSERT_TRUE(file_exists(slot_path));
    menu_delete_slot(ctx, 2);
    EXPECT_EQ(std::string(g_savestate_status), std::string("Delete slot 3 succeeded: ") + slot_path);
    EXPECT_FALSE(file_exists(slot_path));
}

TEST_F(MenuPanels, LatencyRule)
{
    struct Case {
        int ms, rate, buffer;
        u32 start, low;
    } const cases[] = {
        {20, 44100, 512, 882, 441},  {250, 48000, 512, 8192, 4096}, {20, 0, 0, 882, 441},
        {20, 44100, 2048, 2048, 1024}, {80, 44100, 512, 3528, 1764},
    };
    for (const Case& c : cases) {
        const MenuLatency l = menu_latency_for(c.ms, c.rate, c.buffer);
        EXPECT_EQ(l.start_threshold, c.start) << c.ms << " " << c.rate << " " << c.buffer;
        EXPECT_EQ(l.low_watermark, c.low) << c.ms << " " << c.rate << " " << c.buffer;
    }
}

TEST_F(MenuPanels, BindingEditorLayout)
{
    EXPECT_FALSE(binding_editor_wide(719.0f));
    EXPECT_TRUE(binding_editor_wide(720.0f));
    EXPECT_FLOAT_EQ(binding_slot_width(719.0f, 60.0f, 10.0f), 649.0f);
    EXPECT_FLOAT_EQ(binding_slot_width(1000.0f, 60.0f, 10.0f), (740.0f - 120.0f - 40.0f) / 2);
    EXPECT_FLOAT_EQ(binding_slot_width(100.0f, 60.0f, 10.0f), 120.0f);
    EXPECT_FLOAT_EQ(binding_slot_width(720.0f, 300.0f, 10.0f), 120.0f);
}

TEST_F(MenuPanels, CheatsMatchingAndPaging)
{
    load_cheats(25, "Infinite Coins");
    int matches[GB_CHEAT_MAX];
    EXPECT_EQ(cheats_panel_matches("", matches, GB_CHEAT_MAX), 25);
    EXPECT_EQ(cheats_panel_pages(25), 3);
    EXPECT_EQ(cheats_panel_pages(0), 1);
    EXPECT_EQ(cheats_panel_pages(10), 1);
    EXPECT_EQ(cheats_panel_matches("COINS 2", matches, GB_CHEAT_MAX), 6); // 2 and 20-24
    EXPECT_EQ(matches[0], 2);
    EXPECT_EQ(cheats_panel_matches("infinite coins 1", matches, GB_CHEAT_MAX), 11);
    EXPECT_EQ(cheats_panel_matches("without", matches, GB_CHEAT_MAX), 0);
    // The page is clamped when the panel is drawn; editing the search text goes back to page 1.
    g_cheat_page = 7;
    section([&] { draw_cheats_panel(ctx_); });
    EXPECT_EQ(g_cheat_page, 2);
}

TEST_F(MenuPanels, TypedValuesAndPorts)
{
    struct Hex {
        const char* text;
        bool ok;
        int value;
    } const hex[] = {{"7F", true, 0x7F}, {"00", true, 0}, {"FF", true, 255}, {"1FF", false, 0}, {"", false, 0}};
    for (const Hex& c : hex) {
        u8 value = 0;
        EXPECT_EQ(cheat_value_from_text(c.text, &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    struct Port {
        const char* text;
        bool ok;
        int port;
    } const ports[] = {{"1989", true, 1989}, {"1", true, 1},     {"65535", true, 65535}, {"0", false, 0},
                       {"70000", false, 0},  {"", false, 0},     {"12ab", false, 0},     {"-5", false, 0}};
    for (const Port& c : ports) {
        int port = -1;
        EXPECT_EQ(network_port_text(c.text, &port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

// This program has no rendezvous client: a refresh reports the failure and leaves no rooms.
// Hosting needs a room name and a listener; the port here is held on 127.0.0.1 by the test (the
// panel's listener would take every interface), so hosting stops at the listener.
TEST_F(MenuPanels, RendezvousButtonsWithoutAClient)
{
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, (sockaddr*)&addr, sizeof addr), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(holder, (sockaddr*)&addr, &len), 0);
    g_link_port = ntohs(addr.sin_port);

    network_set_relay_fields("", "");
    network_relay_host(false);
    EXPECT_EQ(g_relay_status, "Set Server URL above first.");
    network_set_relay_fields("https://rendezvous.invalid", "");
    network_relay_host(true);
    EXPECT_EQ(g_relay_status, "Type a room name (or click Random) before hosting.");
    network_set_relay_fields("https://rendezvous.invalid", "abc234");
    network_relay_host(true);
    EXPECT_EQ(g_relay_status, "Failed to open local listener; pick another port above.");
    EXPECT_FALSE(g_link_listening);
    network_relay_refresh();
    EXPECT_EQ(network_relay_list_status(), "List failed: netplay disabled in this build");
    g_relay_status.clear();
    close(holder);
}

TEST_F(MenuPanels, RandomRoomNames)
{
    for (int i = 0; i < 500; i++) {
        char room[33];
        network_random_room(room);
        ASSERT_EQ(strlen(room), 6u);
        EXPECT_EQ(strpbrk(room, "l01"), nullptr) << room;
    }
}

TEST_F(MenuPanels, DirectConnectRowLayout)
{
    struct Case {
        float available;
        float field;
        bool below;
    } const cases[] = {
        {800, 180, false}, // room for everything
        {502, 180, false}, // exactly the whole row
        {426, 142, false}, // the fields share what is left
        {302, 80, false},  // down to the smallest field
        {266, 95, true},   // Join on its own line, the fields share the row
        {100, 80, true},   // never narrower than the smallest field
    };
    for (const Case& c : cases) {
        const NetworkRowLayout row = network_row_layout(c.available, 180, 80, 76, 66);
        EXPECT_FLOAT_EQ(row.field_width, c.field) << c.available;
        EXPECT_EQ(row.button_below, c.below) << c.available;
    }
}

// What a frame shows, read back from its vertices: words with their spaces, one line per run of
// text, nothing that lies outside the window.
TEST_F(MenuPanels, DrawnTextIsReadBackFromTheFrame)
{
    // A window shows from its second frame on.
    for (int i = 0; i < 2; i++) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("texts", nullptr, ImGuiWindowFlags_NoTitleBar);
        ImGui::TextUnformatted("Nicht belegt");
        ImGui::Button("Fast Forward (Hold)");
        ImGui::SameLine(250);
        ImGui::TextUnformatted("far");
        ImGui::TextUnformatted("Zurück");
        ImGui::SetCursorPos(ImVec2(20, 400));
        ImGui::TextUnformatted("hidden below");
        ImGui::End();
        ImGui::Render();
    }
    EXPECT_EQ(host_menu_drawn_text(ImGui::GetDrawData()), "Nicht belegt\nFast Forward (Hold)\nfar\nZurück\n");
    EXPECT_EQ(host_menu_drawn_text(nullptr), "");
}

// The network section in the width the settings window has at window scales 1 to 3 (and at 5):
// both Join buttons stay in view instead of running past the window's right edge.
TEST_F(MenuPanels, NetworkJoinButtonsStayInViewInNarrowWindows)
{
    g_lan_enabled = false;
    for (float width : {160.0f, 320.0f, 480.0f, 800.0f}) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(width, 3000);
        io.FontGlobalScale = width < 720 ? 0.95f : 1.0f;
        const float s = io.FontGlobalScale;
        for (int i = 0; i < 2; i++) {
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(width, 3000));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18 * s, 16 * s));
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14 * s, 10 * s));
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10 * s, 10 * s));
            ImGui::Begin("menu", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar);
            ImGui::SetNextItemOpen(true);
            draw_network_panel();
            ImGui::End();
            ImGui::PopStyleVar(3);
            ImGui::Render();
        }
        std::string shown = "\n";
        shown += host_menu_drawn_text(ImGui::GetDrawData());
        size_t joins = 0;
        for (size_t at = shown.find("\nJoin\n"); at != std::string::npos; at = shown.find("\nJoin\n", at + 1))
            joins++;
        EXPECT_EQ(joins, 2u) << width << "\n" << shown;
    }
}

TEST_F(MenuPanels, BindingLabelsSpeakTheMenuLanguage)
{
    const GBInputBinding none = {GB_BINDING_NONE, 0};
    const GBInputBinding key = {GB_BINDING_KEY, SDL_SCANCODE_Z};
    gb_ui_set_language(0);
    EXPECT_EQ(binding_editor_label(false, none), "Unbound");
    gb_ui_set_language(1);
    EXPECT_EQ(binding_editor_label(false, none), "Nicht belegt");
    EXPECT_EQ(binding_editor_label(true, none), gb_ui_text("Press Input..."));
    EXPECT_EQ(binding_editor_label(false, key), "Z");
}

TEST_F(MenuPanels, WholeWindowWithEverySectionInBothLanguages)
{
    GBContext* ctx = make_context();
    load_cheats(12, "Keep lives");
    g_registered_ctx = ctx;
    for (int language = 0; language < 2; language++) {
        gb_ui_set_language(language);
        for (int i = 0; i < 3; i++)
            frame(i == 0 ? nullptr : ctx);
        section([&] { draw_cheats_panel(ctx); });
        section([&] { draw_network_panel(); });
        section([&] { draw_advanced_panel(ctx); });
        g_binding_capture_active = true;
        g_binding_capture_device = 1;
        section([&] { draw_advanced_panel(ctx); });
        cancel_binding_capture();
    }
    g_registered_ctx = nullptr;
    EXPECT_TRUE(g_show_menu == false); // drawing alone changes no setting
}

} // namespace
