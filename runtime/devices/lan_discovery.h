// LAN discovery: a persistent identity (UUID and nickname, kept through the host's preference
// hooks), a 76-byte hello datagram broadcast every 3 seconds on UDP 8766, and a table of the
// other copies heard within the last 10 seconds. The internet rendezvous client beside it only
// answers that netplay is not available.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

enum {
    GB_LAN_PORT = 8766,
    GB_LAN_HELLO_SIZE = 76,
    GB_LAN_VERSION = 1,
    GB_LAN_MAX_PEERS = 32,
    GB_LAN_UUID_LEN = 36,
    GB_LAN_NICK_LEN = 32,
    GB_LAN_ADDRESS_SIZE = 46,
    GB_LAN_HELLO_INTERVAL_MS = 3000,
    GB_LAN_EXPIRY_MS = 10000,
    GB_LAN_RECEIVE_WAIT_MS = 250,
};

struct GBLanPeer {
    char uuid[GB_LAN_UUID_LEN + 1];
    char nickname[GB_LAN_NICK_LEN + 1]; // printable ASCII only
    char address[GB_LAN_ADDRESS_SIZE];  // dotted IPv4 of the sender
    u16 port;
    u64 last_seen_ms;
};

// The host's preference hooks: get copies a stored value ("lan.uuid", "lan.nickname") and
// answers whether there was one; set stores a value.
struct GBLanPrefsHooks {
    bool (*get)(const char* key, char* buffer, size_t size);
    void (*set)(const char* key, const char* value);
};
void gb_lan_set_prefs_hooks(const GBLanPrefsHooks* hooks);

void gb_lan_init(void);
bool gb_lan_set_enabled(bool on); // true when discovery is now in the asked state
bool gb_lan_is_enabled(void);
void gb_lan_shutdown(void);
const char* gb_lan_self_uuid(void);
const char* gb_lan_self_nickname(void);
void gb_lan_set_self_nickname(const char* name);
void gb_lan_set_advertised_port(u16 port);
int gb_lan_get_peers(GBLanPeer* out, int capacity);

// Where discovery listens and where its hellos go. The defaults are all IPv4 addresses on
// UDP 8766 and the broadcast address 255.255.255.255:8766; port 0 to listen on picks a free
// port (gb_lan_bound_port tells which). Takes effect at the next enable; null restores.
struct GBLanNetSettings {
    char bind_address[GB_LAN_ADDRESS_SIZE];
    u16 bind_port;
    char hello_address[GB_LAN_ADDRESS_SIZE];
    u16 hello_port;
};
void gb_lan_set_net_settings(const GBLanNetSettings* settings);
u16 gb_lan_bound_port(void);
// The millisecond clock of last-seen times, hello intervals and expiry (null: monotonic clock).
void gb_lan_set_clock(u64 (*now_ms)(void));

// The hello datagram and the peer table as plain pieces.
struct GBLanHello {
    u16 version;
    u16 port;
    char uuid[GB_LAN_UUID_LEN + 1];
    char nickname[GB_LAN_NICK_LEN + 1]; // printable ASCII only
};
struct GBLanTable {
    GBLanPeer peers[GB_LAN_MAX_PEERS];
    int count;
};
void gb_lan_build_hello(u8 out[GB_LAN_HELLO_SIZE], u16 port, const char* uuid, const char* nickname);
// False for anything but a 76-byte "PG1!" hello of version 1 whose UUID bytes are printable
// ASCII or zero.
bool gb_lan_parse_hello(const u8* data, size_t size, GBLanHello* out);
// Copies a nickname of at most 32 bytes (ending at a zero byte), every byte outside printable
// ASCII replaced by '?'.
void gb_lan_clean_nickname(const u8* raw, size_t size, char out[GB_LAN_NICK_LEN + 1]);
// Enters or refreshes the sender (never the own UUID); a full table replaces its oldest entry.
void gb_lan_table_update(GBLanTable* table, const GBLanHello* hello, const char* address,
                         const char* own_uuid, u64 now_ms);
// Drops entries silent for more than 10 seconds, keeping the others in order.
void gb_lan_table_expire(GBLanTable* table, u64 now_ms);

// Internet rendezvous client: not available in this program.
struct GBRelayResult {
    bool success;
    char error[128];
    bool has_peer;
    char peer_address[GB_LAN_ADDRESS_SIZE];
    u16 peer_port;
    int room_count;
};
struct GBRelayRoom {
    char room[33];
    char nickname[33];
    int age_seconds;
};
bool gb_relay_register(GBRelayResult* out, const char* server, const char* room, const char* role,
                       u16 port, const char* nickname, const char* identity);
bool gb_relay_lookup(GBRelayResult* out, const char* server, const char* room, const char* role);
bool gb_relay_list_rooms(GBRelayResult* out, const char* server, GBRelayRoom* rooms, int capacity);
void gb_relay_unregister(const char* server, const char* room, const char* role);
