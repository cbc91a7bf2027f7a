// The "Network" section of the settings window: link cable status, identity and LAN discovery,
// hosting, discovered peers, direct connection, and the rendezvous client (which this program
// builds without: every call reports that netplay is disabled).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <imgui.h>

#include "host/menu_internal.h"
#include "host/platform_state.h"
#include "host/prefs.h"
#include "runtime/devices/lan_discovery.h"
#include "runtime/devices/link_cable.h"

// Shown by status_block only while there is neither a ready link nor a listener, so text set
// during those states stays hidden until they end.
std::string g_link_status_text;
std::string g_relay_status;
bool g_link_listening = false;

namespace {

const ImVec4 kGreen(0.45f, 0.85f, 0.45f, 1.0f);

char s_manual_host[128] = "";
char s_manual_port[16] = "1989";
char s_relay_url[256] = "";
char s_relay_code[33] = "";
bool s_relay_loaded = false;
bool s_relay_hosting = false;
bool s_relay_joined = false;
std::string s_relay_list_status;
std::vector<GBRelayRoom> s_rooms;
// Index into s_rooms, or -1 for no pick. Readers check it against the list's size before indexing,
// and a refresh replaces the list and the pick together.
int s_room_pick = -1;

void text(const char* t) { ImGui::TextUnformatted(ui_text(t)); }
void disabled(const char* t) { ImGui::TextDisabled("%s", ui_text(t)); }

void shut_link(void)
{
    gb_serial_link_shutdown();
    g_link_listening = false;
}

void status_block(void)
{
    // The hosting mark cannot outlive the listener: once g_link_listening is false, whichever
    // button closed it, the mark goes too. This block runs first in the panel, so relay_block
    // below draws the corrected value in the same frame.
    if (!g_link_listening)
        s_relay_hosting = false;
    if (!gb_serial_link_is_ready())
        s_relay_joined = false;
    if (gb_serial_link_is_ready()) {
        ImGui::TextColored(kGreen, "%s", ui_text("Link active (BGB v1.4)"));
        if (ImGui::Button(ui_label("Disconnect"))) {
            shut_link();
            s_relay_hosting = s_relay_joined = false;
            g_link_status_text.clear();
        }
    } else if (g_link_listening) {
        // The catalogue text is itself the format here, so a translation has to keep the single %d
        // for the port.
        ImGui::TextDisabled(ui_text("Listening on TCP :%d - waiting for peer"), g_link_port);
    } else if (!g_link_status_text.empty()) {
        ImGui::TextDisabled("%s", ui_text(g_link_status_text.c_str()));
    }
}

void identity_block(void)
{
    disabled("You");
    // The field edits g_lan_nickname_edit in place, but Enter or the Apply button is needed to
    // hand the name to LAN discovery. The relay calls read the same buffer directly, so they send
    // what is typed there even when it was not applied.
    bool apply = ImGui::InputText(ui_label("Nickname"), g_lan_nickname_edit, sizeof g_lan_nickname_edit,
                                  ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    apply |= ImGui::Button(ui_label("Apply"));
    if (apply)
        gb_lan_set_self_nickname(g_lan_nickname_edit);
    ImGui::TextDisabled("UUID: %s", gb_lan_self_uuid());
}

void lan_block(void)
{
    disabled("Local network");
    bool on = g_lan_enabled;
    if (ImGui::Checkbox(ui_label("Auto-discover peers"), &on)) {
        gb_lan_set_enabled(on);
        // Turning discovery on can fail, so the real state is read back instead of trusting the
        // checkbox. With on true and g_lan_enabled false the box shows unticked again in the next
        // frame and the status text gives the reason; the state reached is what gets saved.
        g_lan_enabled = gb_lan_is_enabled();
        if (on && !g_lan_enabled)
            g_link_status_text = "Couldn't open the LAN discovery socket. Are you online and is UDP :8766 free?";
        else
            g_link_status_text.clear();
        save_runtime_preferences();
    }
    disabled("Broadcasts your nickname on UDP :8766. Off by default.");
    int port = g_link_port;
    // The number is edited in a local copy. A value outside 1-65535, such as 70000, is dropped and
    // the field returns to g_link_port, so the u16 casts of the port here and in the hosting calls
    // never cut off digits.
    if (ImGui::InputInt(ui_label("My TCP port"), &port, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue) &&
        port >= 1 && port <= 65535) {
        g_link_port = port;
        gb_lan_set_advertised_port((u16)port);
        save_runtime_preferences();
    }
    if (g_link_listening) {
        if (ImGui::Button(ui_label("Stop hosting"))) {
            shut_link();
            g_link_status_text.clear();
        }
    } else if (ImGui::Button(ui_label("Host (start listening)"))) {
        // g_link_listening is set only when the listener really opened; the button's label, the
        // status line and the relay's hosting mark all depend on it.
        if (gb_serial_link_start_listen((u16)g_link_port)) {
            g_link_listening = true;
            g_link_status_text = "Listening, waiting for peer...";
        } else {
            g_link_status_text = "Failed to start listener (port in use?)";
        }
    }
}

void peer_row(const GBLanPeer& peer, int row)
{
    // The rows repeat the same button labels, and ImGui tells widgets apart by label and ID stack.
    // Without the row number pushed here, the Connect buttons of two peers would share one
    // identity.
    ImGui::PushID(row);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(peer.nickname);
    ImGui::TableNextColumn();
    ImGui::Text("%s:%u", peer.address, (unsigned)peer.port);
    ImGui::TableNextColumn();
    const bool ready = gb_serial_link_is_ready();
    const char* ip = gb_serial_link_peer_ip();
    // A row counts as connected when the link is ready and its peer address equals the row's
    // address as text. A null or empty address from the link matches no row.
    const bool connected = ready && ip && *ip && !strcmp(ip, peer.address);
    if (connected)
        ImGui::TextColored(kGreen, "%s", ui_text("Connected"));
    else
        disabled("Not connected");
    ImGui::TableNextColumn();
    if (connected) {
        if (ImGui::Button(ui_label("Disconnect"))) {
            shut_link();
            g_link_status_text.clear();
        }
    } else if (ready) {
        // While a link to some other address is ready, the button is drawn greyed out: the user
        // has to disconnect first, and the table keeps its layout.
        ImGui::BeginDisabled();
        ImGui::Button(ui_label("Connect"));
        ImGui::EndDisabled();
    } else if (ImGui::Button(ui_label("Connect"))) {
        if (gb_serial_link_start_connect(peer.address, peer.port))
            g_link_status_text = std::string("Connecting to ") + peer.nickname + "...";
        else
            g_link_status_text = std::string("Connect failed: ") + peer.address;
    }
    ImGui::PopID();
}

void peers_block(float s)
{
    disabled("Discovered peers");
    if (!g_lan_enabled) {
        disabled("(turn on auto-discover to see peers)");
        return;
    }
    GBLanPeer peers[16];
    const int count = gb_lan_get_peers(peers, 16);
    if (count <= 0) {
        disabled("(searching... peers appear within a few seconds)");
        return;
    }
    // BeginTable returns false when the table is not visible, and EndTable may then not be called,
    // hence the early return.
    if (!ImGui::BeginTable("peers", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH))
        return;
    ImGui::TableSetupColumn(ui_text("Nickname"), ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn(ui_text("Address"), ImGuiTableColumnFlags_WidthFixed, 170 * s);
    ImGui::TableSetupColumn(ui_text("Status"), ImGuiTableColumnFlags_WidthFixed, 110 * s);
    ImGui::TableSetupColumn(ui_text("Action"), ImGuiTableColumnFlags_WidthFixed, 110 * s);
    ImGui::TableHeadersRow();
    // The array holds 16 peers, so the loop stops there even if the reported count were larger.
    for (int i = 0; i < count && i < 16; i++)
        peer_row(peers[i], i);
    ImGui::EndTable();
}

float button_width(const char* label)
{
    // Measures as ImGui::Button does: the part of the label from \"##\" on is not counted, and the
    // frame padding is added on both sides. A 60 pixel text with a padding of 14 gives 88.
    return ImGui::CalcTextSize(label, nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x;
}

// Continues the line when an item `width` wide still fits beside the last one; otherwise the
// item starts a line of its own instead of running out of the window, which has no horizontal
// scrolling.
void same_line_if_fits(float width)
{
    // The window position is added because GetWindowContentRegionMax is relative to the window,
    // while GetItemRectMax is in screen coordinates. The function must be called right after the
    // item it continues, since it looks at the last item drawn.
    const float limit = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= limit)
        ImGui::SameLine();
}

void direct_block(float s)
{
    disabled("Direct connect");
    const ImGuiStyle& style = ImGui::GetStyle();
    const char* host = ui_label("Host");
    const char* port = ui_label("Port");
    const char* join = ui_label("Join##direct");
    // ImGui draws an input's label to the right of its field after ItemInnerSpacing, which makes
    // two of those gaps, plus one ItemSpacing between the two inputs. This is everything in the
    // row that cannot shrink, apart from the button.
    const float labels = ImGui::CalcTextSize(host, nullptr, true).x + ImGui::CalcTextSize(port, nullptr, true).x +
                         2 * style.ItemInnerSpacing.x + style.ItemSpacing.x;
    const NetworkRowLayout row = network_row_layout(ImGui::GetContentRegionAvail().x, 180 * s, 80 * s, labels,
                                                    style.ItemSpacing.x + button_width(join));
    ImGui::SetNextItemWidth(row.field_width);
    ImGui::InputText(host, s_manual_host, sizeof s_manual_host);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(row.field_width);
    ImGui::InputText(port, s_manual_port, sizeof s_manual_port);
    if (!row.button_below)
        ImGui::SameLine();
    if (ImGui::Button(join)) {
        int port_number = 0;
        // A port that does not parse or an empty host starts nothing and leaves the status text as
        // it was.
        if (network_port_text(s_manual_port, &port_number) && s_manual_host[0]) {
            if (gb_serial_link_start_connect(s_manual_host, port_number))
                g_link_status_text = std::string("Connecting to ") + s_manual_host + "...";
            else
                g_link_status_text = "Connect failed";
        }
    }
}

} // namespace

void network_relay_host(bool url)
{
    if (!url || !s_relay_code[0]) {
        g_relay_status = url ? "Type a room name (or click Random) before hosting." : "Set Server URL above first.";
        return;
    }
    // Typing in the relay fields does not save by itself; the preferences are written here, before
    // any of the steps that can fail.
    save_runtime_preferences();
    shut_link();
    s_relay_joined = false;
    // The order matters: the old link is closed, the local port is opened, and only then is the
    // room registered. A joiner who finds the room can thus connect at once, and a port that is in
    // use is noticed before the room is announced.
    if (!gb_serial_link_start_listen((u16)g_link_port)) {
        g_relay_status = "Failed to open local listener; pick another port above.";
        s_relay_hosting = false;
        return;
    }
    g_link_listening = true;
    GBRelayResult r = {};
    if (!gb_relay_register(&r, s_relay_url, s_relay_code, "host", (u16)g_link_port, g_lan_nickname_edit,
                           gb_lan_self_uuid())) {
        g_relay_status = std::string("Register failed: ") + r.error;
        // Without a registration nobody can find this host through the server, so the listener
        // opened above is closed again and the hosting mark cleared.
        shut_link();
        s_relay_hosting = false;
        return;
    }
    s_relay_hosting = true;
    const std::string port = std::to_string(g_link_port);
    g_relay_status = r.has_peer ? "Listening on port " + port + "; join already registered from " + r.peer_address
                                : "Listening on port " + port + "; share code '" + s_relay_code +
                                      "' and wait for the other side.";
}

void network_relay_refresh(void)
{
    GBRelayRoom rooms[64];
    GBRelayResult r = {};
    if (gb_relay_list_rooms(&r, s_relay_url, rooms, 64)) {
        // The reply's count is limited to 0-64, the size of the local array, before it is used as
        // the end of the copied range: -1 gives an empty list and 80 gives 64 rooms.
        const int count = r.room_count < 0 ? 0 : r.room_count > 64 ? 64 : r.room_count;
        s_rooms.assign(rooms, rooms + count);
        s_room_pick = count > 0 ? 0 : -1;
        s_relay_list_status = "Found " + std::to_string(count) + (count == 1 ? " open room." : " open rooms.");
    } else {
        s_relay_list_status = std::string("List failed: ") + r.error;
        // After a failed request the old rooms are dropped, so that Join cannot act on a list that
        // is out of date.
        s_rooms.clear();
        s_room_pick = -1;
    }
}

const std::string& network_relay_list_status(void) { return s_relay_list_status; }

void network_set_relay_fields(const char* url, const char* room)
{
    // Null counts as empty, and longer text is cut to the buffer with its terminator kept. Setting
    // s_relay_loaded stops relay_block from replacing these values with the stored preferences
    // when it is first drawn.
    snprintf(s_relay_url, sizeof s_relay_url, "%s", url ? url : "");
    snprintf(s_relay_code, sizeof s_relay_code, "%s", room ? room : "");
    s_relay_loaded = true;
}

NetworkRowLayout network_row_layout(float available, float preferred, float minimum, float labels, float button)
{
    if (2 * preferred + labels + button <= available)
        return {preferred, false};
    // With fields of 180 down to 80, labels 100 and button 60, the full row needs 520. At 400
    // available the fields get (400 - 160) / 2 = 120 each and the button stays. At 300 they would
    // get 70, which is too narrow, so the button moves down and each field gets (300 - 100) / 2 =
    // 100.
    const float shared = (available - labels - button) / 2;
    if (shared >= minimum)
        return {shared, false};
    float alone = (available - labels) / 2;
    // On their own line the fields still keep to the range from minimum to preferred. In a very
    // narrow window the minimum wins, even if the row is then wider than the space.
    alone = alone < minimum ? minimum : alone > preferred ? preferred : alone;
    return {alone, true};
}

bool network_port_text(const char* text, int* port)
{
    char* end = nullptr;
    const long value = text && *text ? strtol(text, &end, 10) : 0;
    // end stays null for null or empty text, and points at the first character not read otherwise.
    // So \"80x\" and \"abc\" fail on the leftover text, while \"0\" and \"65536\" fail on the
    // range; *port is written only on success.
    if (!end || *end || value < 1 || value > 65535)
        return false;
    *port = (int)value;
    return true;
}

namespace {

void relay_join(bool url)
{
    const bool picked = s_room_pick >= 0 && s_room_pick < (int)s_rooms.size();
    if (!url || !picked) {
        g_relay_status = url ? "Pick a room from the dropdown first (or hit Refresh list)." : "Set Server URL above first.";
        return;
    }
    save_runtime_preferences();
    snprintf(s_relay_code, sizeof s_relay_code, "%s", s_rooms[s_room_pick].room);
    s_relay_hosting = s_relay_joined = false;
    GBRelayResult r = {};
    if (!gb_relay_register(&r, s_relay_url, s_relay_code, "join", 1, g_lan_nickname_edit, gb_lan_self_uuid())) {
        g_relay_status = std::string("Register failed: ") + r.error;
        return;
    }
    if (!r.has_peer) {
        GBRelayResult l = {};
        // The registration's answer may not name the host yet, so the server is asked once more.
        // Its answer replaces r only when it holds a peer; otherwise the check below ends the
        // join.
        if (gb_relay_lookup(&l, s_relay_url, s_relay_code, "join") && l.has_peer)
            r = l;
    }
    if (!r.has_peer) {
        g_relay_status = "Host disappeared between list and join - refresh and try again.";
        return;
    }
    // The current link is closed only now that a host address is known, so a join that fails
    // earlier leaves a running link alone.
    shut_link();
    const std::string where = std::string(r.peer_address) + ":" + std::to_string(r.peer_port);
    if (gb_serial_link_start_connect(r.peer_address, r.peer_port)) {
        g_relay_status = "Connecting to " + where;
        s_relay_joined = true;
    } else {
        g_relay_status = "Found host at " + where + " but TCP connect failed (port not reachable).";
    }
}

std::string room_preview(void)
{
    if (s_room_pick < 0 || s_room_pick >= (int)s_rooms.size())
        return ui_text(s_rooms.empty() ? "(no open rooms)" : "(pick one)");
    const GBRelayRoom& room = s_rooms[s_room_pick];
    return room.nickname[0] ? std::string(room.room) + " - " + room.nickname : std::string(room.room);
}

void relay_block(float s)
{
    // Copies the stored URL and room into the edit buffers once. Doing it in every frame would
    // work against the buffers, which are the text being edited and are written back to the
    // preferences on each change.
    if (!s_relay_loaded) {
        snprintf(s_relay_url, sizeof s_relay_url, "%s", g_relay_url.c_str());
        snprintf(s_relay_code, sizeof s_relay_code, "%s", g_relay_code.c_str());
        s_relay_loaded = true;
    }
    disabled("Rendezvous server (internet play)");
    if (ImGui::InputText(ui_label("Server URL"), s_relay_url, sizeof s_relay_url))
        g_relay_url = s_relay_url;
    const bool url = s_relay_url[0] != 0;
    disabled("Host Server");
    ImGui::SameLine();
    if (s_relay_hosting)
        ImGui::TextColored(kGreen, "%s", ui_text("Hosting"));
    else
        text("Not hosting");
    // Everything down to EndDisabled needs a server, so it is greyed out while the URL is empty.
    // The flag is taken after the URL field was drawn, so the first typed character counts in the
    // same frame.
    ImGui::BeginDisabled(!url);
    ImGui::SetNextItemWidth(220 * s);
    if (ImGui::InputText(ui_label("Room name"), s_relay_code, sizeof s_relay_code))
        g_relay_code = s_relay_code;
    same_line_if_fits(button_width(ui_label("Random")));
    if (ImGui::Button(ui_label("Random"))) {
        network_random_room(s_relay_code);
        g_relay_code = s_relay_code;
    }
    same_line_if_fits(button_width(ui_label("Host via Relay")));
    if (ImGui::Button(ui_label("Host via Relay")))
        network_relay_host(url);
    disabled("Join Server");
    ImGui::SameLine();
    if (s_relay_joined)
        ImGui::TextColored(kGreen, "%s", ui_text("Joined"));
    else
        text("Not joined");
    if (ImGui::Button(ui_label("Refresh list")))
        network_relay_refresh();
    same_line_if_fits(220 * s);
    ImGui::SetNextItemWidth(220 * s);
    if (ImGui::BeginCombo("##relay_rooms", room_preview().c_str())) {
        for (int i = 0; i < (int)s_rooms.size(); i++) {
            const GBRelayRoom& room = s_rooms[i];
            char item[128];
            if (room.nickname[0])
                snprintf(item, sizeof item, "%s - %s (%ds ago)", room.room, room.nickname, room.age_seconds);
            else
                snprintf(item, sizeof item, "%s (%ds ago)", room.room, room.age_seconds);
            // Two entries can show the same text, so the index serves as their identity.
            ImGui::PushID(i);
            if (ImGui::Selectable(item, i == s_room_pick)) {
                s_room_pick = i;
                snprintf(s_relay_code, sizeof s_relay_code, "%s", room.room);
                g_relay_code = s_relay_code;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    same_line_if_fits(button_width(ui_label("Join##relay")));
    if (ImGui::Button(ui_label("Join##relay")))
        relay_join(url);
    if (!s_relay_list_status.empty())
        ImGui::TextDisabled("%s", ui_text(s_relay_list_status.c_str()));
    if (url && ImGui::SmallButton(ui_label("Forget my room"))) {
        if (s_relay_code[0]) {
            // The room is removed under both roles, since this side may have registered as host or
            // as joiner. The link and the listener are left running; only the relay marks are
            // cleared.
            gb_relay_unregister(s_relay_url, s_relay_code, "host");
            gb_relay_unregister(s_relay_url, s_relay_code, "join");
        }
        s_relay_hosting = s_relay_joined = false;
        g_relay_status = "Removed from rendezvous server.";
    }
    ImGui::EndDisabled();
    if (!g_relay_status.empty())
        ImGui::TextWrapped("%s", ui_text(g_relay_status.c_str()));
    if (!url)
        disabled("Fill in server URL to enable.");
}

} // namespace

void network_random_room(char out[33])
{
    static const char kAlphabet[] = "abcdefghijkmnopqrstuvwxyz23456789";
    // The modulus has to equal the alphabet's length: 25 letters and 8 digits make 33. Seven bytes
    // of out are written, the terminator included.
    for (int i = 0; i < 6; i++)
        out[i] = kAlphabet[rand() % 33];
    out[6] = 0;
}

void draw_network_panel(void)
{
    if (!ImGui::CollapsingHeader(ui_label("Network")))
        return;
    // The pixel sizes passed down are meant for a scale of 1, so a 220 wide field becomes 330 at a
    // scale of 1.5.
    const float s = ImGui::GetIO().FontGlobalScale;
    status_block();
    identity_block();
    lan_block();
    peers_block(s);
    direct_block(s);
    relay_block(s);
}
