// LAN discovery: identity, the hello datagram, the discovery thread and its peer table; the
// rendezvous client's answers. The socket and the thread themselves are the network layer's
// (runtime/net).
#include "runtime/devices/lan_discovery.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/net/net_socket.h"
#include "runtime/net/net_thread.h"

// Lets copies of the program on one network find each other. A background thread sends a hello at
// a fixed interval, listens in between, and drops peers that have gone silent from a table that
// callers read as a copy. One static state holds identity, settings, socket and table, and its
// mutex separates the host's thread from the discovery thread. The preference hooks belong before
// gb_lan_init, which reads or creates the identity through them, and init belongs before enabling,
// so that hellos carry the UUID. The table functions take no lock themselves; their callers here
// hold it.
static const char kMagic[4] = {'P', 'G', '1', '!'};

// The discovery thread reads stop_requested and clock without the mutex, which is why these two
// are atomic. The hooks and enabled are not touched by that thread.
struct LanState {
    GBLanPrefsHooks hooks;
    bool hooks_installed;
    char uuid[GB_LAN_UUID_LEN + 1];     // written on the host's thread under the mutex
    char nickname[GB_LAN_NICK_LEN + 1]; // likewise
    u16 advertised_port;                // likewise
    GBLanNetSettings settings;
    u16 bound_port;
    bool enabled;
    std::atomic<bool> stop_requested;
    int fd;
    GBNetThread thread;
    GBNetMutex mutex;
    GBLanTable table; // guarded by the mutex
    std::atomic<u64 (*)(void)> clock;
};

static GBLanNetSettings default_settings(void)
{
    GBLanNetSettings s = {};
    snprintf(s.bind_address, sizeof s.bind_address, "%s", "0.0.0.0");
    s.bind_port = GB_LAN_PORT;
    snprintf(s.hello_address, sizeof s.hello_address, "%s", "255.255.255.255");
    s.hello_port = GB_LAN_PORT;
    return s;
}

static LanState s_lan = {{nullptr, nullptr}, false, {}, {}, 0, default_settings(), 0, false,
                         {false}, -1, {}, GB_NET_MUTEX_INIT, {}, {nullptr}};

static const char kTag[] = "LAN";

static void lan_log(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fprintf(stderr, "[LAN] %s\n", line);
}

// Without an installed clock this is monotonic time, so setting the system's wall clock neither
// expires peers nor delays hellos.
static u64 now_ms(void)
{
    u64 (*clock)(void) = s_lan.clock.load();
    return clock ? clock() : gb_net_monotonic_ms();
}

void gb_lan_set_clock(u64 (*clock)(void)) { s_lan.clock = clock; }

// ---------------------------------------------------------------------------------------------
// Hello datagram and peer table

void gb_lan_build_hello(u8 out[GB_LAN_HELLO_SIZE], u16 port, const char* uuid, const char* nickname)
{
    // Layout: magic at 0, version at 4, port at 6, UUID at 8, nickname at 44, numbers low byte
    // first, so port 8765 (0x223D) is sent as 3D 22. Clearing first pads short strings with zeros;
    // a full-length string has no terminator in the datagram.
    memset(out, 0, GB_LAN_HELLO_SIZE);
    memcpy(out, kMagic, 4);
    out[4] = GB_LAN_VERSION & 0xFF;
    out[5] = GB_LAN_VERSION >> 8;
    out[6] = (u8)port;
    out[7] = (u8)(port >> 8);
    if (uuid)
        memcpy(out + 8, uuid, strnlen(uuid, GB_LAN_UUID_LEN));
    if (nickname)
        memcpy(out + 44, nickname, strnlen(nickname, GB_LAN_NICK_LEN));
}

void gb_lan_clean_nickname(const u8* raw, size_t size, char out[GB_LAN_NICK_LEN + 1])
{
    size_t n = 0;
    for (; n < size && n < GB_LAN_NICK_LEN && raw[n] != 0; ++n)
        out[n] = (raw[n] >= 0x20 && raw[n] <= 0x7E) ? (char)raw[n] : '?';
    out[n] = 0;
}

bool gb_lan_parse_hello(const u8* data, size_t size, GBLanHello* out)
{
    if (!data || size != GB_LAN_HELLO_SIZE || memcmp(data, kMagic, 4) != 0)
        return false;
    const u16 version = (u16)(data[4] | (data[5] << 8));
    if (version != GB_LAN_VERSION)
        return false;
    // A bad UUID byte refuses the whole datagram, while a bad nickname byte is merely replaced
    // below: the UUID is the key of the peer table, the nickname is just for display.
    for (int i = 0; i < GB_LAN_UUID_LEN; ++i) {
        const u8 c = data[8 + i];
        if (c != 0 && (c < 0x20 || c > 0x7E))
            return false;
    }
    if (out) {
        out->version = version;
        out->port = (u16)(data[6] | (data[7] << 8));
        memcpy(out->uuid, data + 8, GB_LAN_UUID_LEN);
        // The field may fill all 36 bytes, so the terminator has to be added here.
        out->uuid[GB_LAN_UUID_LEN] = 0;
        gb_lan_clean_nickname(data + 44, GB_LAN_NICK_LEN, out->nickname);
    }
    return true;
}

// On equal times the lowest index wins. The result is meaningful only for a table with at least
// one entry.
static int oldest_index(const GBLanTable* table)
{
    int oldest = 0;
    for (int i = 1; i < table->count; ++i)
        if (table->peers[i].last_seen_ms < table->peers[oldest].last_seen_ms) oldest = i;
    return oldest;
}

void gb_lan_table_update(GBLanTable* table, const GBLanHello* hello, const char* address,
                         const char* own_uuid, u64 now)
{
    if (own_uuid && strcmp(hello->uuid, own_uuid) == 0)
        return;
    // Peers are matched by UUID alone, so a copy that comes back from another address refreshes
    // its old entry instead of adding a second one.
    GBLanPeer* peer = nullptr;
    for (int i = 0; i < table->count && !peer; ++i)
        if (strcmp(table->peers[i].uuid, hello->uuid) == 0) peer = &table->peers[i];
    if (!peer) {
        if (table->count >= GB_LAN_MAX_PEERS) {
            // The last entry moves into the oldest one's place and the newcomer takes the freed
            // last slot. With the oldest at 5, entry 31 moves to 5 and the new peer becomes 31. If
            // the oldest is itself the last, it is copied onto itself and then overwritten.
            table->peers[oldest_index(table)] = table->peers[GB_LAN_MAX_PEERS - 1];
            table->count = GB_LAN_MAX_PEERS - 1;
        }
        peer = &table->peers[table->count++];
        memset(peer, 0, sizeof *peer);
        snprintf(peer->uuid, sizeof peer->uuid, "%s", hello->uuid);
    }
    // Done for known peers too, so a changed nickname, address or port is picked up with the next
    // hello.
    snprintf(peer->nickname, sizeof peer->nickname, "%s", hello->nickname);
    snprintf(peer->address, sizeof peer->address, "%s", address ? address : "");
    peer->port = hello->port;
    peer->last_seen_ms = now;
}

void gb_lan_table_expire(GBLanTable* table, u64 now)
{
    int kept = 0;
    for (int i = 0; i < table->count; ++i) {
        const GBLanPeer* p = &table->peers[i];
        // The first test keeps the unsigned subtraction from wrapping when now is behind the
        // stored time. A peer silent for exactly 10000 ms stays; at 10001 ms it goes.
        const bool silent = now > p->last_seen_ms && now - p->last_seen_ms > GB_LAN_EXPIRY_MS;
        if (!silent)
            table->peers[kept++] = *p;
    }
    table->count = kept;
}

// ---------------------------------------------------------------------------------------------
// Identity

void gb_lan_set_prefs_hooks(const GBLanPrefsHooks* hooks)
{
    // Both hooks or none: a set with one of them missing counts as no hooks, so the helpers below
    // need to test only one flag.
    s_lan.hooks_installed = hooks && hooks->get && hooks->set;
    s_lan.hooks = s_lan.hooks_installed ? *hooks : GBLanPrefsHooks{nullptr, nullptr};
}

static bool pref_get(const char* key, char* buffer, size_t size)
{
    if (!s_lan.hooks_installed)
        return false;
    // Clearing before and terminating after the call keep the buffer a valid string even if the
    // hook copies a value without its terminator.
    memset(buffer, 0, size);
    const bool found = s_lan.hooks.get(key, buffer, size);
    buffer[size - 1] = 0;
    return found;
}

static void pref_set(const char* key, const char* value)
{
    if (s_lan.hooks_installed)
        s_lan.hooks.set(key, value);
}

// Fills the whole buffer in every case: from the system's random device, or from a generator
// seeded with time and process id if the device can't be opened or read to the end.
static void random_bytes(u8* out, size_t size)
{
    bool filled = false;
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        size_t got = 0;
        while (got < size) {
            const ssize_t n = read(fd, out + got, size - got);
            // An interrupted read is repeated; end of file or another error leaves the loop with
            // the buffer incomplete and leads to the fallback.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += (size_t)n;
        }
        filled = got == size;
        close(fd);
    }
    if (filled)
        return;
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    u64 state = ((u64)t.tv_sec * 1000000000ull + (u64)t.tv_nsec) ^ ((u64)getpid() << 32);
    for (size_t i = 0; i < size; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top byte is taken because the low bits of such a multiplicative generator repeat
        // after short periods.
        out[i] = (u8)(state >> 56);
    }
}

static void make_uuid(char out[GB_LAN_UUID_LEN + 1])
{
    u8 b[16];
    random_bytes(b, sizeof b);
    // Marks the UUID as version 4 (random) with the standard variant: 0xAB in byte 6 becomes 0x4B,
    // and byte 8 ends up between 0x80 and 0xBF.
    b[6] = (u8)((b[6] & 0x0F) | 0x40);
    b[8] = (u8)((b[8] & 0x3F) | 0x80);
    snprintf(out, GB_LAN_UUID_LEN + 1,
             "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
             b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

void gb_lan_init(void)
{
    // Larger than a UUID, so that an overlong stored value shows its excess length and is replaced
    // rather than cut to 36 characters and accepted.
    char stored[128];
    char uuid[GB_LAN_UUID_LEN + 1];
    if (pref_get("lan.uuid", stored, sizeof stored) && strlen(stored) == GB_LAN_UUID_LEN) {
        memcpy(uuid, stored, sizeof uuid);
    } else {
        make_uuid(uuid);
        pref_set("lan.uuid", uuid);
    }
    char nickname[GB_LAN_NICK_LEN + 1];
    if (!pref_get("lan.nickname", nickname, sizeof nickname) || nickname[0] == 0) {
        // A UUID beginning with 3fa9 gives "Player-3fa9". The name is stored at once, so it stays
        // the same on later starts.
        snprintf(nickname, sizeof nickname, "Player-%c%c%c%c", uuid[0], uuid[1], uuid[2], uuid[3]);
        pref_set("lan.nickname", nickname);
    }
    // The identity is built in locals and copied in at the end, so no preference hook runs while
    // the mutex is held.
    gb_net_lock(&s_lan.mutex);
    memcpy(s_lan.uuid, uuid, sizeof s_lan.uuid);
    memcpy(s_lan.nickname, nickname, sizeof s_lan.nickname);
    gb_net_unlock(&s_lan.mutex);
    lan_log("identity: %s [%s]", s_lan.nickname, s_lan.uuid);
}

const char* gb_lan_self_uuid(void) { return s_lan.uuid; }
const char* gb_lan_self_nickname(void) { return s_lan.nickname; }

// Goes out with the next regular hello; unlike a nickname change it does not trigger one.
void gb_lan_set_advertised_port(u16 port)
{
    gb_net_lock(&s_lan.mutex);
    s_lan.advertised_port = port;
    gb_net_unlock(&s_lan.mutex);
}

// ---------------------------------------------------------------------------------------------
// Discovery

static void send_hello(void)
{
    // Runs on the discovery thread and, after a nickname change, on the host's thread. Everything
    // needed is copied under the mutex and the datagram is sent after releasing it, so a slow send
    // holds up nobody waiting for the table.
    u8 hello[GB_LAN_HELLO_SIZE];
    gb_net_lock(&s_lan.mutex);
    gb_lan_build_hello(hello, s_lan.advertised_port, s_lan.uuid, s_lan.nickname);
    const GBLanNetSettings settings = s_lan.settings;
    const int fd = s_lan.fd;
    gb_net_unlock(&s_lan.mutex);
    gb_net_udp_send(fd, settings.hello_address, settings.hello_port, hello, sizeof hello);
}

static void receive_one(int fd)
{
    u8 buffer[GB_LAN_HELLO_SIZE];
    char address[GB_LAN_ADDRESS_SIZE];
    // The real length, so a longer datagram cut to the buffer does not pass as a hello.
    const long n = gb_net_udp_receive(fd, buffer, sizeof buffer, address, sizeof address);
    GBLanHello hello;
    if (n < 0 || !gb_lan_parse_hello(buffer, (size_t)n, &hello))
        return;
    const u64 now = now_ms();
    gb_net_lock(&s_lan.mutex);
    gb_lan_table_update(&s_lan.table, &hello, address, s_lan.uuid, now);
    gb_net_unlock(&s_lan.mutex);
}

static void* discovery_thread(void*)
{
    // Read once without the mutex: enable stores it before starting the thread, and disable closes
    // it only after the join.
    const int fd = s_lan.fd;
    bool first = true;
    u64 last_hello = 0;
    while (!s_lan.stop_requested) {
        const u64 now = now_ms();
        // The flag makes the first hello go out at once whatever value the clock starts from.
        if (first || now - last_hello >= GB_LAN_HELLO_INTERVAL_MS) {
            send_hello();
            last_hello = now;
            first = false;
        }
        // Takes at most one datagram per pass. The receive wait given when the socket was opened
        // bounds an idle pass, so a stop request and expiry are handled promptly even on a silent
        // network.
        receive_one(fd);
        gb_net_lock(&s_lan.mutex);
        gb_lan_table_expire(&s_lan.table, now_ms());
        gb_net_unlock(&s_lan.mutex);
    }
    return nullptr;
}

static bool enable(void)
{
    s_lan.stop_requested = false;
    const GBLanNetSettings settings = s_lan.settings;
    u16 bound = 0;
    int fd = gb_net_udp_open(kTag, settings.bind_address, settings.bind_port, GB_LAN_RECEIVE_WAIT_MS, &bound);
    if (fd < 0)
        return false;
    // The socket must be in place before the thread starts, since the thread picks it up on entry.
    // If the start fails it is withdrawn again, and enabled stays false, so a later call can
    // retry.
    gb_net_lock(&s_lan.mutex);
    s_lan.fd = fd;
    s_lan.bound_port = bound;
    gb_net_unlock(&s_lan.mutex);
    if (!gb_net_thread_start(&s_lan.thread, kTag, discovery_thread)) {
        gb_net_lock(&s_lan.mutex);
        s_lan.fd = -1;
        gb_net_unlock(&s_lan.mutex);
        gb_net_close(&fd);
        return false;
    }
    s_lan.enabled = true;
    lan_log("discovery enabled on UDP :%d", s_lan.bound_port);
    return true;
}

static void disable(void)
{
    s_lan.stop_requested = true;
    // Joined before the mutex is taken, because the thread locks it on every pass and could
    // otherwise never finish, and before the socket is closed, because the thread still uses it.
    gb_net_thread_join(&s_lan.thread);
    gb_net_lock(&s_lan.mutex);
    gb_net_close(&s_lan.fd);
    s_lan.bound_port = 0;
    // Peers from this session are forgotten, so the next enable starts with an empty table.
    s_lan.table.count = 0;
    gb_net_unlock(&s_lan.mutex);
    s_lan.enabled = false;
    lan_log("discovery disabled");
}

bool gb_lan_set_enabled(bool on)
{
    if (on == s_lan.enabled)
        return true;
    if (on)
        return enable();
    disable();
    return true;
}

bool gb_lan_is_enabled(void) { return s_lan.enabled; }

void gb_lan_shutdown(void)
{
    if (s_lan.enabled)
        disable();
}

void gb_lan_set_self_nickname(const char* name)
{
    if (!name)
        return;
    char nickname[GB_LAN_NICK_LEN + 1];
    // Cuts the name to 32 bytes.
    snprintf(nickname, sizeof nickname, "%s", name);
    gb_net_lock(&s_lan.mutex);
    memcpy(s_lan.nickname, nickname, sizeof s_lan.nickname);
    gb_net_unlock(&s_lan.mutex);
    pref_set("lan.nickname", nickname);
    // Announces the new name now instead of up to an interval later.
    if (s_lan.enabled)
        send_hello();
}

int gb_lan_get_peers(GBLanPeer* out, int capacity)
{
    if (!out || capacity <= 0)
        return 0;
    gb_net_lock(&s_lan.mutex);
    // With more peers than room, the first ones in table order are returned.
    const int count = s_lan.table.count < capacity ? s_lan.table.count : capacity;
    memcpy(out, s_lan.table.peers, (size_t)count * sizeof(GBLanPeer));
    gb_net_unlock(&s_lan.mutex);
    return count;
}

void gb_lan_set_net_settings(const GBLanNetSettings* settings)
{
    GBLanNetSettings s = settings ? *settings : default_settings();
    // The caller's arrays may be filled to the last byte; these make them strings.
    s.bind_address[GB_LAN_ADDRESS_SIZE - 1] = 0;
    s.hello_address[GB_LAN_ADDRESS_SIZE - 1] = 0;
    gb_net_lock(&s_lan.mutex);
    s_lan.settings = s;
    gb_net_unlock(&s_lan.mutex);
}

u16 gb_lan_bound_port(void)
{
    gb_net_lock(&s_lan.mutex);
    const u16 port = s_lan.bound_port;
    gb_net_unlock(&s_lan.mutex);
    return port;
}

// ---------------------------------------------------------------------------------------------
// Rendezvous client

static const char kNetplayDisabled[] = "netplay disabled in this build";

static void refuse(GBRelayResult* out)
{
    if (!out)
        return;
    // Clears success, has_peer and room_count, so a caller that looks at any of them finds a
    // failure with no peer and no rooms.
    memset(out, 0, sizeof *out);
    snprintf(out->error, sizeof out->error, "%s", kNetplayDisabled);
}

bool gb_relay_register(GBRelayResult* out, const char*, const char*, const char*, u16, const char*,
                       const char*)
{
    refuse(out);
    return false;
}

bool gb_relay_lookup(GBRelayResult* out, const char*, const char*, const char*)
{
    refuse(out);
    return false;
}

bool gb_relay_list_rooms(GBRelayResult* out, const char*, GBRelayRoom*, int)
{
    // The caller's room array is left untouched; the zero room_count says that nothing in it is
    // valid.
    refuse(out);
    return false;
}

void gb_relay_unregister(const char*, const char*, const char*) {}
