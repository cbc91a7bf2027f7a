// Link cable over TCP: listening or connecting, the network thread that reads the peer, the
// packet ring, and the machine-side master, slave, sync and status handling. The sockets and the
// thread themselves are the network layer's (runtime/net).
#include "runtime/devices/link_cable.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/gb_env.h"
#include "runtime/gb_timing.h"
#include "runtime/net/net_socket.h"
#include "runtime/net/net_thread.h"

// Carries serial transfers between two machines over one TCP connection, as small fixed-size
// packets. A start function opens the socket and starts a network thread, which accepts the peer
// if listening, checks its version and queues its packets in a ring under the mutex. The machine's
// thread sends its own packets directly and drains the ring in gb_serial_link_tick, so the
// GBContext is touched by that thread alone. A byte the game sends leaves its transfer open until
// a later tick finds the answer. The tick must therefore keep running, even after a shutdown,
// which may leave a transfer for it to end.
enum { MODE_NONE = 0, MODE_LISTENING = 1, MODE_CLIENT = 2 };
enum { PEER_TEXT_SIZE = 64 };
// A peer that stops reading gets this long to take a packet before it is disconnected, so the
// machine's thread never waits on it for more than a moment.
static const int kSendWaitMs = 250;
// The connection is made on the caller's thread, so this is also how long a start can hold the
// caller up.
static const int kConnectTimeoutMs = 5000;
// Keeps the backlog for a peer that stops reading small, so it is noticed within a bounded
// number of packets rather than after megabytes of automatically grown buffer.
static const int kSendBufferBytes = 64 * 1024;

// The atomics are shared between the two threads without the mutex. master_pending,
// abandoned_transfer and hello_sent have no protection because only the machine's thread uses
// them; mode is set before the network thread starts and reset after it has been joined.
struct LinkState {
    int mode;
    int listen_fd;
    std::atomic<int> peer_fd;
    char peer_text[PEER_TEXT_SIZE];      // guarded by the mutex
    char peer_text_copy[PEER_TEXT_SIZE]; // machine thread's copy handed out
    u16 listen_port;
    std::atomic<bool> connected;
    std::atomic<bool> ready;
    std::atomic<bool> peer_running;
    std::atomic<bool> stop_requested;
    GBNetThread thread;
    GBNetMutex mutex;
    GBLinkRing ring;          // guarded by the mutex
    GBLinkStats stats;        // guarded by the mutex
    bool master_pending;
    bool abandoned_transfer; // a master transfer was open when the link was shut down
    bool hello_sent;
};

static LinkState s_link = {MODE_NONE, -1, {-1}, {}, {}, 0, {false}, {false}, {false}, {false},
                           {}, GB_NET_MUTEX_INIT, {}, {}, false, false, false};

static const char kTag[] = "LINK";

static void link_log(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fprintf(stderr, "[LINK] %s\n", line);
}

// ---------------------------------------------------------------------------------------------
// Packets and the ring

void gb_link_ring_clear(GBLinkRing* ring)
{
    ring->read_index = 0;
    ring->write_index = 0;
}

void gb_link_ring_push(GBLinkRing* ring, const GBLinkPacket* packet)
{
    ring->slots[ring->write_index] = *packet;
    // Equal indices mean an empty ring, so one slot stays unused. When a push would make a full
    // ring look empty, the read index moves on and the oldest packet is lost, not the new one.
    ring->write_index = (ring->write_index + 1) % GB_LINK_RING_SLOTS;
    if (ring->write_index == ring->read_index)
        ring->read_index = (ring->read_index + 1) % GB_LINK_RING_SLOTS;
}

bool gb_link_ring_pop(GBLinkRing* ring, GBLinkPacket* out)
{
    if (ring->read_index == ring->write_index)
        return false;
    *out = ring->slots[ring->read_index];
    ring->read_index = (ring->read_index + 1) % GB_LINK_RING_SLOTS;
    return true;
}

static u32 ring_waiting(const GBLinkRing* ring)
{
    // The slot count is added so that the difference can't go below zero once the write index has
    // wrapped: with 8 slots, write 2 and read 6, (2 + 8 - 6) % 8 gives 4.
    return (ring->write_index + GB_LINK_RING_SLOTS - ring->read_index) % GB_LINK_RING_SLOTS;
}

void gb_link_packet_encode(const GBLinkPacket* packet, u8 out[GB_LINK_PACKET_SIZE])
{
    out[0] = packet->command;
    out[1] = packet->b2;
    out[2] = packet->b3;
    out[3] = packet->b4;
    // Low byte first whatever the host's byte order: 0x12345678 is sent as 78 56 34 12.
    // gb_link_packet_decode reverses this.
    for (int i = 0; i < 4; ++i) out[4 + i] = (u8)(packet->timestamp >> (8 * i));
}

GBLinkPacket gb_link_packet_decode(const u8 in[GB_LINK_PACKET_SIZE])
{
    GBLinkPacket p;
    p.command = in[0];
    p.b2 = in[1];
    p.b3 = in[2];
    p.b4 = in[3];
    p.timestamp = (u32)in[4] | ((u32)in[5] << 8) | ((u32)in[6] << 16) | ((u32)in[7] << 24);
    return p;
}

static GBLinkPacket make_packet(u8 command, u8 b2, u8 b3, const GBContext* ctx)
{
    // The timestamp is half the machine's cycle count, or 0 without a context.
    GBLinkPacket p = {command, b2, b3, 0, ctx ? ctx->cycles / 2 : 0};
    return p;
}

// ---------------------------------------------------------------------------------------------
// Sending (machine thread)

static bool send_packet(const GBLinkPacket* packet)
{
    // The descriptor can be used without the mutex because it is closed on this same thread, at
    // shutdown.
    const int fd = s_link.peer_fd.load();
    if (fd < 0)
        return false;
    u8 bytes[GB_LINK_PACKET_SIZE];
    gb_link_packet_encode(packet, bytes);
    const int result = gb_net_send_all(fd, bytes, sizeof bytes, kSendWaitMs);
    if (result == GB_NET_STALLED) {
        // The peer has not taken a packet in time: end the connection so the reader sees its end.
        link_log("Peer stopped reading, disconnecting");
        // Only wakes the socket and does not close it: the network thread may be reading from it,
        // and then clears connected on its way out.
        gb_net_wake(fd);
    }
    return result == GB_NET_SENT;
}

// ---------------------------------------------------------------------------------------------
// Network thread

static void queue_packet(const GBLinkPacket* packet)
{
    gb_net_lock(&s_link.mutex);
    // Must be tested before the push: a ring that already holds one less than its slots is full,
    // so the push will overwrite a waiting packet, which is what dropped counts. Such a push still
    // counts as queued.
    if (ring_waiting(&s_link.ring) == GB_LINK_RING_SLOTS - 1)
        s_link.stats.dropped++;
    gb_link_ring_push(&s_link.ring, packet);
    s_link.stats.queued++;
    gb_net_unlock(&s_link.mutex);
}

// Acts on one packet read from the peer; false ends the reading.
static bool handle_incoming(const GBLinkPacket* p)
{
    // The version and the disconnect are dealt with here on the network thread and don't enter the
    // ring. The rest is queued, because acting on it needs the GBContext.
    switch (p->command) {
    case GB_LINK_CMD_VERSION:
        if (p->b2 == 1 && p->b3 == 4) {
            s_link.ready = true;
            link_log("BGB protocol version %d.%d confirmed", 1, 4);
            return true;
        }
        link_log("Unsupported peer version %d.%d (need %d.%d), disconnecting", p->b2, p->b3, 1, 4);
        return false;
    case GB_LINK_CMD_DISCONNECT:
        link_log("Peer requested disconnect");
        return false;
    default: break;
    }
    // Nothing but the version counts before the peer has confirmed it.
    if (!s_link.ready)
        return true;
    switch (p->command) {
    case GB_LINK_CMD_STATUS:
        s_link.peer_running = (p->b2 & 1) != 0;
        queue_packet(p);
        break;
    case GB_LINK_CMD_MASTER:
    case GB_LINK_CMD_SLAVE:
    case GB_LINK_CMD_SYNC: queue_packet(p); break;
    default: break;
    }
    return true;
}

// Passed to the accept call so that waiting for a peer can be given up on shutdown.
static bool stopping(void) { return s_link.stop_requested; }

static bool accept_peer(void)
{
    char text[PEER_TEXT_SIZE];
    u16 port = 0;
    int fd = gb_net_tcp_accept(kTag, s_link.listen_fd, text, sizeof text, &port, stopping);
    if (fd < 0)
        return false;
    gb_net_lock(&s_link.mutex);
    // A shutdown that came in while accepting must not miss the new socket.
    const bool stopping = s_link.stop_requested;
    // Shutdown sets the flag and wakes the peer socket under the same mutex. So either the flag is
    // seen here and the socket is closed at once, or the socket is published first and shutdown
    // finds it.
    if (!stopping) {
        s_link.peer_fd = fd;
        snprintf(s_link.peer_text, sizeof s_link.peer_text, "%s", text);
    }
    gb_net_unlock(&s_link.mutex);
    if (stopping) {
        gb_net_close(&fd);
        return false;
    }
    link_log("Peer connected from %s:%d", text, port);
    return true;
}

// Life of one connection: one peer is accepted and read until it leaves, breaks the protocol or
// the link is stopped. The thread does not go back to accepting; a new peer needs a shutdown and a
// new start.
static void* net_thread_main(void*)
{
    if (s_link.mode == MODE_LISTENING && !accept_peer())
        return nullptr;
    const int fd = s_link.peer_fd.load();
    gb_net_tcp_tune(fd, kSendBufferBytes);
    // Lets the next tick send this side's version and status; nothing is sent from this thread.
    s_link.connected = true;
    while (!s_link.stop_requested) {
        u8 bytes[GB_LINK_PACKET_SIZE];
        if (!gb_net_recv_exact(fd, bytes, sizeof bytes)) {
            if (!s_link.stop_requested)
                link_log("Peer disconnected");
            break;
        }
        const GBLinkPacket packet = gb_link_packet_decode(bytes);
        gb_net_lock(&s_link.mutex);
        // Counts each complete packet, including those ignored before the version is confirmed, so
        // received can exceed queued.
        s_link.stats.received++;
        gb_net_unlock(&s_link.mutex);
        if (!handle_incoming(&packet))
            break;
    }
    s_link.connected = false;
    // The peer learns at once that nobody reads any more; the socket is closed at shutdown.
    gb_net_wake(fd);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Starting and stopping (machine thread)

static void begin_start(void)
{
    // Resets what an earlier connection left behind; has to happen before the thread runs, as it
    // sets these flags itself. abandoned_transfer is deliberately left alone, because a transfer
    // cut off by the last shutdown still has to be ended by a tick.
    s_link.stop_requested = false;
    s_link.connected = false;
    s_link.ready = false;
    s_link.peer_running = false;
    s_link.master_pending = false;
    s_link.hello_sent = false;
    gb_net_lock(&s_link.mutex);
    gb_link_ring_clear(&s_link.ring);
    memset(&s_link.stats, 0, sizeof s_link.stats);
    s_link.peer_text[0] = 0;
    gb_net_unlock(&s_link.mutex);
}

static bool start_thread(void)
{
    if (gb_net_thread_start(&s_link.thread, kTag, net_thread_main))
        return true;
    // Without a thread nobody would serve the sockets, so both are given up and the mode returns
    // to none, which allows another start.
    gb_net_close(&s_link.listen_fd);
    int peer = s_link.peer_fd.exchange(-1);
    gb_net_close(&peer);
    s_link.mode = MODE_NONE;
    return false;
}

bool gb_serial_link_start_listen_on(const char* address, u16 port)
{
    if (s_link.mode != MODE_NONE)
        return false;
    begin_start();
    u16 bound = 0;
    const int fd = gb_net_tcp_listen(kTag, address, port, &bound);
    if (fd < 0)
        return false;
    // The port really bound, which can differ from the one asked for when that was 0.
    s_link.listen_port = bound;
    s_link.listen_fd = fd;
    // Set before the thread starts, because the thread decides from it whether to accept a peer
    // first.
    s_link.mode = MODE_LISTENING;
    link_log("Listening on TCP :%d (BGB protocol)", s_link.listen_port);
    return start_thread();
}

bool gb_serial_link_start_listen(u16 port) { return gb_serial_link_start_listen_on(nullptr, port); }

u16 gb_serial_link_listen_port(void) { return s_link.mode == MODE_LISTENING ? s_link.listen_port : 0; }

bool gb_serial_link_start_connect(const char* host, int port)
{
    if (s_link.mode != MODE_NONE || !host)
        return false;
    begin_start();
    const int fd = gb_net_tcp_connect(kTag, host, port, kConnectTimeoutMs);
    if (fd < 0)
        return false;
    // Already connected here, so the thread skips accepting and starts reading from this
    // descriptor.
    s_link.peer_fd = fd;
    gb_net_lock(&s_link.mutex);
    snprintf(s_link.peer_text, sizeof s_link.peer_text, "%s", host);
    gb_net_unlock(&s_link.mutex);
    s_link.mode = MODE_CLIENT;
    link_log("Connected to %s:%d (BGB protocol)", host, port);
    return start_thread();
}

void gb_serial_link_shutdown(void)
{
    if (s_link.mode == MODE_NONE)
        return;
    // The goodbye has to go out before the sockets are woken below, since that ends the
    // connection.
    if (s_link.connected && s_link.peer_fd.load() >= 0) {
        const GBLinkPacket bye = {GB_LINK_CMD_DISCONNECT, 0, 0, 0, 0};
        send_packet(&bye);
    }
    // Wake the network thread wherever it waits: in accept() or in a read.
    gb_net_lock(&s_link.mutex);
    s_link.stop_requested = true;
    gb_net_wake(s_link.peer_fd.load());
    gb_net_wake(s_link.listen_fd);
    gb_net_unlock(&s_link.mutex);
    // The sockets are closed only after this, so the thread can't be left reading from a
    // descriptor that has been closed or reused.
    gb_net_thread_join(&s_link.thread);
    int peer = s_link.peer_fd.exchange(-1);
    gb_net_close(&peer);
    gb_net_close(&s_link.listen_fd);
    // The game is still waiting for this transfer, but there is no context here to complete it
    // with; the next tick does it from the flag.
    if (s_link.master_pending)
        s_link.abandoned_transfer = true;
    s_link.mode = MODE_NONE;
    s_link.listen_port = 0;
    s_link.connected = false;
    s_link.ready = false;
    s_link.peer_running = false;
    s_link.master_pending = false;
    s_link.hello_sent = false;
    gb_net_lock(&s_link.mutex);
    s_link.peer_text[0] = 0;
    gb_net_unlock(&s_link.mutex);
}

// Stays true after the peer has left, until shutdown; gb_serial_link_is_ready turns false as soon
// as the network thread ends.
bool gb_serial_link_is_active(void) { return s_link.mode != MODE_NONE; }

bool gb_serial_link_is_ready(void)
{
    return s_link.mode != MODE_NONE && s_link.connected && s_link.ready;
}

bool gb_serial_link_peer_running(void) { return s_link.peer_running; }

const char* gb_serial_link_peer_ip(void)
{
    gb_net_lock(&s_link.mutex);
    // Copied so that the caller can read the text without the mutex while the network thread may
    // be writing the original. The next call overwrites the copy.
    memcpy(s_link.peer_text_copy, s_link.peer_text, sizeof s_link.peer_text_copy);
    gb_net_unlock(&s_link.mutex);
    return s_link.peer_text_copy;
}

void gb_serial_link_get_stats(GBLinkStats* out)
{
    if (!out)
        return;
    gb_net_lock(&s_link.mutex);
    *out = s_link.stats;
    // Computed from the ring at this moment; the other counters have been adding up since the
    // start.
    out->waiting = ring_waiting(&s_link.ring);
    gb_net_unlock(&s_link.mutex);
}

// ---------------------------------------------------------------------------------------------
// The machine side

void gb_serial_link_on_serial_byte(GBContext* ctx, u8 byte)
{
    if (!ctx || !gb_serial_link_is_ready())
        return;
    const GBLinkPacket packet = make_packet(GB_LINK_CMD_MASTER, byte, 0x81, ctx);
    // If the packet can't be sent, the transfer is not marked as deferred and no answer is
    // awaited.
    if (!send_packet(&packet))
        return;
    ctx->serial_transfer.deferred = 1;
    // Setting this after the send is early enough: the answer is applied by a tick on this same
    // thread, so it can't be handled before this line.
    s_link.master_pending = true;
    s_link.abandoned_transfer = false; // the game's new transfer replaced any earlier one
}

static void apply_packet(GBContext* ctx, const GBLinkPacket* p)
{
    switch (p->command) {
    case GB_LINK_CMD_MASTER: {
        u8 answer = 0xFF;
        // Asks whether the game has a transfer waiting for an outside clock. If so, the two bytes
        // are swapped: its byte goes to the peer and the peer's byte completes the transfer. If
        // not, the peer gets 0xFF and the local machine is left as it is.
        const bool armed = gb_serial_take_slave_byte(ctx, &answer);
        const GBLinkPacket reply = make_packet(GB_LINK_CMD_SLAVE, armed ? answer : 0xFF, 0, ctx);
        send_packet(&reply);
        if (armed)
            gb_serial_complete_transfer(ctx, p->b2);
        break;
    }
    case GB_LINK_CMD_SLAVE:
        // An answer with no transfer outstanding, for instance one that was already ended, is
        // ignored so that it can't complete a different one.
        if (s_link.master_pending) {
            gb_serial_complete_transfer(ctx, p->b2);
            s_link.master_pending = false;
        }
        break;
    case GB_LINK_CMD_SYNC: {
        const GBLinkPacket reply = make_packet(GB_LINK_CMD_SYNC, 1, 0, ctx);
        send_packet(&reply);
        break;
    }
    case GB_LINK_CMD_STATUS: {
        const GBLinkPacket reply = make_packet(GB_LINK_CMD_STATUS, 1, 0, ctx);
        send_packet(&reply);
        break;
    }
    default: break;
    }
}

// A master transfer whose peer is gone ends as on a cable with nobody at the other end.
static void end_orphaned_transfer(GBContext* ctx)
{
    const bool orphaned = s_link.abandoned_transfer || (s_link.master_pending && !s_link.connected);
    if (!orphaned)
        return;
    s_link.abandoned_transfer = false;
    s_link.master_pending = false;
    // The flags are cleared in any case, but the machine is touched only if the transfer is still
    // open and waiting for the link. 0xFF is what an unconnected line delivers.
    if (ctx->serial_transfer.active && ctx->serial_transfer.deferred)
        gb_serial_complete_transfer(ctx, 0xFF);
}

void gb_serial_link_tick(GBContext* ctx)
{
    if (!ctx)
        return;
    if (s_link.mode == MODE_NONE) {
        // No link is running, but the last one may have been shut down in the middle of a
        // transfer.
        end_orphaned_transfer(ctx);
        return;
    }
    // Sent once per connection, version first, because a peer like this one ignores other packets
    // until it has seen the version.
    if (s_link.connected && !s_link.hello_sent) {
        const GBLinkPacket version = {GB_LINK_CMD_VERSION, 1, 4, 0, 0};
        send_packet(&version);
        const GBLinkPacket status = make_packet(GB_LINK_CMD_STATUS, 1, 0, ctx);
        send_packet(&status);
        s_link.hello_sent = true;
    }
    for (;;) {
        GBLinkPacket packet;
        // Locked for each pop and not for the whole loop, since apply_packet may wait on a send
        // and the network thread needs the mutex to queue.
        gb_net_lock(&s_link.mutex);
        const bool have = gb_link_ring_pop(&s_link.ring, &packet);
        gb_net_unlock(&s_link.mutex);
        if (!have)
            break;
        apply_packet(ctx, &packet);
    }
    // Comes after the ring is drained, so an answer that arrived before the peer left still
    // completes the transfer with its real byte.
    end_orphaned_transfer(ctx);
}

// ---------------------------------------------------------------------------------------------
// Environment

// A decimal number made of digits only (saturating); false for anything else.
static bool parse_decimal(const char* text, u32* out)
{
    if (!text || !*text)
        return false;
    u64 value = 0;
    for (const char* s = text; *s; ++s) {
        if (*s < '0' || *s > '9')
            return false;
        value = value * 10 + (u64)(*s - '0');
        // Holding the value at the 32-bit limit keeps long input out of range: 4294967297 would
        // otherwise wrap to 1 and pass as a port.
        if (value > 0xFFFFFFFFull)
            value = 0xFFFFFFFFull;
    }
    *out = (u32)value;
    return true;
}

GBLinkEnvPlan gb_serial_link_plan_from_env(const char* listen, const char* connect, const char* port)
{
    GBLinkEnvPlan plan = {};
    plan.action = GB_LINK_ENV_NONE;
    // A listen setting takes precedence. If it is invalid the plan says so and the connect setting
    // is not tried instead.
    if (listen && *listen) {
        u32 value = 0;
        if (parse_decimal(listen, &value) && value >= 1 && value <= 65535) {
            plan.action = GB_LINK_ENV_LISTEN;
            plan.port = value;
        } else {
            link_log("GB_LINK_LISTEN: invalid port '%s'", listen);
            plan.action = GB_LINK_ENV_INVALID;
        }
        return plan;
    }
    if (!connect || !*connect)
        return plan;
    snprintf(plan.host, sizeof plan.host, "%s", connect);
    u32 value = GB_LINK_DEFAULT_PORT;
    // The last colon separates the port: "host:5000" gives "host" and 5000, and the separate port
    // setting is then ignored. Without a colon that setting applies, and without either the
    // default port.
    if (char* colon = strrchr(plan.host, ':')) {
        *colon = 0;
        // Stays 0 if the text is not a plain number, so "host:" and "host:abc" both end in the
        // range check below as invalid.
        value = 0;
        parse_decimal(colon + 1, &value);
    } else if (port && *port) {
        value = 0;
        parse_decimal(port, &value);
    }
    plan.port = value;
    if (value < 1 || value > 65535) {
        link_log("GB_LINK_CONNECT: invalid port (%u)", value);
        plan.action = GB_LINK_ENV_INVALID;
        return plan;
    }
    plan.action = GB_LINK_ENV_CONNECT;
    return plan;
}

void gb_serial_link_init_from_env(void)
{
    const GBLinkEnvPlan plan = gb_serial_link_plan_from_env(gb_env(GB_ENV_GB_LINK_LISTEN),
                                                            gb_env(GB_ENV_GB_LINK_CONNECT),
                                                            gb_env(GB_ENV_GB_LINK_PORT));
    // An invalid or empty plan starts nothing. The port has been checked to lie within 1-65535, so
    // the narrowing loses nothing.
    if (plan.action == GB_LINK_ENV_LISTEN)
        gb_serial_link_start_listen((u16)plan.port);
    else if (plan.action == GB_LINK_ENV_CONNECT)
        gb_serial_link_start_connect(plan.host, (int)plan.port);
}
