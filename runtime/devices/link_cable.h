// Link cable over TCP to one other emulator, speaking the public BGB link protocol 1.4
// (8-byte packets). One network thread reads the peer and queues packets in a 64-slot ring;
// the machine's thread sends every packet and applies the queue at each tick.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

enum {
    GB_LINK_RING_SLOTS = 64, // at most 63 packets wait; the oldest is dropped when full
    GB_LINK_PACKET_SIZE = 8,
    GB_LINK_DEFAULT_PORT = 8765,
};

// Protocol commands.
enum {
    GB_LINK_CMD_VERSION = 0x01,
    GB_LINK_CMD_MASTER = 0x68,
    GB_LINK_CMD_SLAVE = 0x69,
    GB_LINK_CMD_SYNC = 0x6A,
    GB_LINK_CMD_STATUS = 0x6C,
    GB_LINK_CMD_DISCONNECT = 0x6D,
};

struct GBLinkPacket {
    u8 command, b2, b3, b4;
    u32 timestamp;
};

// The packet ring: empty when the indices are equal; a push onto a full ring drops the oldest.
struct GBLinkRing {
    GBLinkPacket slots[GB_LINK_RING_SLOTS];
    u32 read_index;
    u32 write_index;
};
void gb_link_ring_clear(GBLinkRing* ring);
void gb_link_ring_push(GBLinkRing* ring, const GBLinkPacket* packet);
bool gb_link_ring_pop(GBLinkRing* ring, GBLinkPacket* out);

// Wire form of a packet (timestamp little-endian).
void gb_link_packet_encode(const GBLinkPacket* packet, u8 out[GB_LINK_PACKET_SIZE]);
GBLinkPacket gb_link_packet_decode(const u8 in[GB_LINK_PACKET_SIZE]);

// Starting: refused while a link is active. Listening uses all IPv4 addresses; the _on form
// takes a dotted address (null: all) and port 0 picks a free port (see gb_serial_link_listen_port).
bool gb_serial_link_start_listen(u16 port);
bool gb_serial_link_start_listen_on(const char* address, u16 port);
u16 gb_serial_link_listen_port(void);
// Resolves and connects on the calling thread; gives up after 5 seconds.
bool gb_serial_link_start_connect(const char* host, int port);
// GB_LINK_LISTEN, else GB_LINK_CONNECT (host:port, or host with GB_LINK_PORT, else 8765).
void gb_serial_link_init_from_env(void);
void gb_serial_link_shutdown(void);

bool gb_serial_link_is_active(void);
bool gb_serial_link_is_ready(void);
// The peer's address text (empty when none); valid until the next call.
const char* gb_serial_link_peer_ip(void);
bool gb_serial_link_peer_running(void);

// The host's serial callback offers every internal-clock byte here first.
void gb_serial_link_on_serial_byte(GBContext* ctx, u8 byte);
// Once per event poll on the machine's thread: hello, then the queued packets.
void gb_serial_link_tick(GBContext* ctx);

// Counters of the current link: packets read from the peer, queued, dropped by a full ring.
struct GBLinkStats {
    u64 received;
    u64 queued;
    u64 dropped;
    u32 waiting;
};
void gb_serial_link_get_stats(GBLinkStats* out);

// What the environment asks for (GB_LINK_LISTEN, GB_LINK_CONNECT, GB_LINK_PORT values; null or
// empty counts as unset).
enum { GB_LINK_ENV_NONE, GB_LINK_ENV_LISTEN, GB_LINK_ENV_CONNECT, GB_LINK_ENV_INVALID };
struct GBLinkEnvPlan {
    int action;
    char host[256];
    u32 port;
};
GBLinkEnvPlan gb_serial_link_plan_from_env(const char* listen, const char* connect, const char* port);
