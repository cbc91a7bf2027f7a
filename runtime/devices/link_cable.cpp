// Link cable over TCP: listening or connecting, the network thread that reads the peer, the
// packet ring, and the machine-side master, slave, sync and status handling.
#include "runtime/devices/link_cable.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/gb_timing.h"

enum { MODE_NONE = 0, MODE_LISTENING = 1, MODE_CLIENT = 2 };
enum { PEER_TEXT_SIZE = 64 };
// A peer that stops reading gets this long to take a packet before it is disconnected, so the
// machine's thread never waits on it for more than a moment.
static const int kSendWaitMs = 250;
static const int kConnectTimeoutMs = 5000;
// Keeps the backlog for a peer that stops reading small, so it is noticed within a bounded
// number of packets rather than after megabytes of automatically grown buffer.
static const int kSendBufferBytes = 64 * 1024;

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
    pthread_t thread;
    bool thread_started;
    pthread_mutex_t mutex;
    GBLinkRing ring;          // guarded by the mutex
    GBLinkStats stats;        // guarded by the mutex
    bool master_pending;
    bool abandoned_transfer; // a master transfer was open when the link was shut down
    bool hello_sent;
};

static LinkState s_link = {MODE_NONE, -1, {-1}, {}, {}, 0, {false}, {false}, {false}, {false},
                           {}, false, PTHREAD_MUTEX_INITIALIZER, {}, {}, false, false, false};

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
    return (ring->write_index + GB_LINK_RING_SLOTS - ring->read_index) % GB_LINK_RING_SLOTS;
}

void gb_link_packet_encode(const GBLinkPacket* packet, u8 out[GB_LINK_PACKET_SIZE])
{
    out[0] = packet->command;
    out[1] = packet->b2;
    out[2] = packet->b3;
    out[3] = packet->b4;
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
    GBLinkPacket p = {command, b2, b3, 0, ctx ? ctx->cycles / 2 : 0};
    return p;
}

// ---------------------------------------------------------------------------------------------
// Sending (machine thread)

static int remaining_ms(const timespec& deadline)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const i64 ms = (i64)(deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
    return ms < 0 ? 0 : (int)ms;
}

static timespec deadline_after(int ms)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += (long)(ms % 1000) * 1000000;
    if (t.tv_nsec >= 1000000000) {
        t.tv_sec++;
        t.tv_nsec -= 1000000000;
    }
    return t;
}

// The peer has not taken a packet in time: end the connection so the reader sees its end.
static void drop_stalled_peer(int fd)
{
    link_log("Peer stopped reading, disconnecting");
    shutdown(fd, SHUT_RDWR);
}

static bool send_packet(const GBLinkPacket* packet)
{
    const int fd = s_link.peer_fd.load();
    if (fd < 0)
        return false;
    u8 bytes[GB_LINK_PACKET_SIZE];
    gb_link_packet_encode(packet, bytes);
    size_t sent = 0;
    const timespec deadline = deadline_after(kSendWaitMs);
    while (sent < sizeof bytes) {
        const ssize_t n = send(fd, bytes + sent, sizeof bytes - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd = {fd, POLLOUT, 0};
            const int wait = remaining_ms(deadline);
            const int r = wait > 0 ? poll(&pfd, 1, wait) : 0;
            if (r < 0 && errno == EINTR)
                continue;
            if (r > 0)
                continue;
            drop_stalled_peer(fd);
            return false;
        }
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Network thread

static bool read_exact(int fd, u8* buffer, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = recv(fd, buffer + got, size - got, 0);
        if (n > 0) {
            got += (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
    return true;
}

static void queue_packet(const GBLinkPacket* packet)
{
    pthread_mutex_lock(&s_link.mutex);
    if (ring_waiting(&s_link.ring) == GB_LINK_RING_SLOTS - 1)
        s_link.stats.dropped++;
    gb_link_ring_push(&s_link.ring, packet);
    s_link.stats.queued++;
    pthread_mutex_unlock(&s_link.mutex);
}

// Acts on one packet read from the peer; false ends the reading.
static bool handle_incoming(const GBLinkPacket* p)
{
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

static bool accept_peer(void)
{
    sockaddr_in addr;
    socklen_t length = sizeof addr;
    int fd;
    do {
        fd = accept4(s_link.listen_fd, (sockaddr*)&addr, &length, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR && !s_link.stop_requested);
    if (fd < 0) {
        if (!s_link.stop_requested)
            link_log("accept() failed: %d", errno);
        return false;
    }
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    pthread_mutex_lock(&s_link.mutex);
    // A shutdown that came in while accepting must not miss the new socket.
    const bool stopping = s_link.stop_requested;
    if (!stopping) {
        s_link.peer_fd = fd;
        snprintf(s_link.peer_text, sizeof s_link.peer_text, "%s", text);
    }
    pthread_mutex_unlock(&s_link.mutex);
    if (stopping) {
        close(fd);
        return false;
    }
    link_log("Peer connected from %s:%d", text, ntohs(addr.sin_port));
    return true;
}

static void* net_thread_main(void*)
{
    if (s_link.mode == MODE_LISTENING && !accept_peer())
        return nullptr;
    const int fd = s_link.peer_fd.load();
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
    s_link.connected = true;
    while (!s_link.stop_requested) {
        u8 bytes[GB_LINK_PACKET_SIZE];
        if (!read_exact(fd, bytes, sizeof bytes)) {
            if (!s_link.stop_requested)
                link_log("Peer disconnected");
            break;
        }
        const GBLinkPacket packet = gb_link_packet_decode(bytes);
        pthread_mutex_lock(&s_link.mutex);
        s_link.stats.received++;
        pthread_mutex_unlock(&s_link.mutex);
        if (!handle_incoming(&packet))
            break;
    }
    s_link.connected = false;
    // The peer learns at once that nobody reads any more; the socket is closed at shutdown.
    shutdown(fd, SHUT_RDWR);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Starting and stopping (machine thread)

static void begin_start(void)
{
    s_link.stop_requested = false;
    s_link.connected = false;
    s_link.ready = false;
    s_link.peer_running = false;
    s_link.master_pending = false;
    s_link.hello_sent = false;
    pthread_mutex_lock(&s_link.mutex);
    gb_link_ring_clear(&s_link.ring);
    memset(&s_link.stats, 0, sizeof s_link.stats);
    s_link.peer_text[0] = 0;
    pthread_mutex_unlock(&s_link.mutex);
}

static void close_fd(int* fd)
{
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

static bool start_thread(void)
{
    const int err = pthread_create(&s_link.thread, nullptr, net_thread_main, nullptr);
    if (err == 0) {
        s_link.thread_started = true;
        return true;
    }
    link_log("pthread_create failed: %s", strerror(err));
    close_fd(&s_link.listen_fd);
    int peer = s_link.peer_fd.exchange(-1);
    close_fd(&peer);
    s_link.mode = MODE_NONE;
    return false;
}

bool gb_serial_link_start_listen_on(const char* address, u16 port)
{
    if (s_link.mode != MODE_NONE)
        return false;
    begin_start();
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (address && *address && inet_pton(AF_INET, address, &addr.sin_addr) != 1) {
        link_log("bind(:%d) failed: %d", port, EINVAL);
        return false;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        link_log("socket() failed: %d", errno);
        return false;
    }
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, (sockaddr*)&addr, sizeof addr) != 0) {
        link_log("bind(:%d) failed: %d", port, errno);
        close(fd);
        return false;
    }
    if (listen(fd, 1) != 0) {
        link_log("listen() failed: %d", errno);
        close(fd);
        return false;
    }
    socklen_t length = sizeof addr;
    getsockname(fd, (sockaddr*)&addr, &length);
    s_link.listen_port = ntohs(addr.sin_port);
    s_link.listen_fd = fd;
    s_link.mode = MODE_LISTENING;
    link_log("Listening on TCP :%d (BGB protocol)", s_link.listen_port);
    return start_thread();
}

bool gb_serial_link_start_listen(u16 port) { return gb_serial_link_start_listen_on(nullptr, port); }

u16 gb_serial_link_listen_port(void) { return s_link.mode == MODE_LISTENING ? s_link.listen_port : 0; }

// A connect that gives up at the deadline; the socket is blocking again on success.
static bool connect_with_deadline(int fd, const addrinfo* ai, const timespec& deadline)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
        if (errno != EINPROGRESS)
            return false;
        for (;;) {
            pollfd pfd = {fd, POLLOUT, 0};
            const int wait = remaining_ms(deadline);
            const int r = wait > 0 ? poll(&pfd, 1, wait) : 0;
            if (r < 0 && errno == EINTR)
                continue;
            if (r == 0) {
                errno = ETIMEDOUT;
                return false;
            }
            if (r < 0)
                return false;
            break;
        }
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            errno = error;
            return false;
        }
    }
    fcntl(fd, F_SETFL, flags);
    return true;
}

bool gb_serial_link_start_connect(const char* host, int port)
{
    if (s_link.mode != MODE_NONE || !host)
        return false;
    begin_start();
    char service[16];
    snprintf(service, sizeof service, "%d", port);
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    const int gai = getaddrinfo(host, service, &hints, &results);
    if (gai != 0) {
        link_log("getaddrinfo(%s:%d) failed: %s", host, port, gai_strerror(gai));
        return false;
    }
    const timespec deadline = deadline_after(kConnectTimeoutMs);
    int fd = -1, last_error = 0;
    for (addrinfo* ai = results; ai && fd < 0; ai = ai->ai_next) {
        const int candidate = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (candidate < 0) {
            last_error = errno;
            continue;
        }
        if (connect_with_deadline(candidate, ai, deadline)) {
            fd = candidate;
        } else {
            last_error = errno;
            close(candidate);
        }
    }
    freeaddrinfo(results);
    if (fd < 0) {
        link_log("connect(%s:%d) failed: %d", host, port, last_error);
        return false;
    }
    s_link.peer_fd = fd;
    pthread_mutex_lock(&s_link.mutex);
    snprintf(s_link.peer_text, sizeof s_link.peer_text, "%s", host);
    pthread_mutex_unlock(&s_link.mutex);
    s_link.mode = MODE_CLIENT;
    link_log("Connected to %s:%d (BGB protocol)", host, port);
    return start_thread();
}

void gb_serial_link_shutdown(void)
{
    if (s_link.mode == MODE_NONE)
        return;
    if (s_link.connected && s_link.peer_fd.load() >= 0) {
        const GBLinkPacket bye = {GB_LINK_CMD_DISCONNECT, 0, 0, 0, 0};
        send_packet(&bye);
    }
    // Wake the network thread wherever it waits: in accept() or in a read.
    pthread_mutex_lock(&s_link.mutex);
    s_link.stop_requested = true;
    if (s_link.peer_fd.load() >= 0)
        shutdown(s_link.peer_fd.load(), SHUT_RDWR);
    if (s_link.listen_fd >= 0)
        shutdown(s_link.listen_fd, SHUT_RDWR);
    pthread_mutex_unlock(&s_link.mutex);
    if (s_link.thread_started)
        pthread_join(s_link.thread, nullptr);
    s_link.thread_started = false;
    int peer = s_link.peer_fd.exchange(-1);
    close_fd(&peer);
    close_fd(&s_link.listen_fd);
    if (s_link.master_pending)
        s_link.abandoned_transfer = true;
    s_link.mode = MODE_NONE;
    s_link.listen_port = 0;
    s_link.connected = false;
    s_link.ready = false;
    s_link.peer_running = false;
    s_link.master_pending = false;
    s_link.hello_sent = false;
    pthread_mutex_lock(&s_link.mutex);
    s_link.peer_text[0] = 0;
    pthread_mutex_unlock(&s_link.mutex);
}

bool gb_serial_link_is_active(void) { return s_link.mode != MODE_NONE; }

bool gb_serial_link_is_ready(void)
{
    return s_link.mode != MODE_NONE && s_link.connected && s_link.ready;
}

bool gb_serial_link_peer_running(void) { return s_link.peer_running; }

const char* gb_serial_link_peer_ip(void)
{
    pthread_mutex_lock(&s_link.mutex);
    memcpy(s_link.peer_text_copy, s_link.peer_text, sizeof s_link.peer_text_copy);
    pthread_mutex_unlock(&s_link.mutex);
    return s_link.peer_text_copy;
}

void gb_serial_link_get_stats(GBLinkStats* out)
{
    if (!out)
        return;
    pthread_mutex_lock(&s_link.mutex);
    *out = s_link.stats;
    out->waiting = ring_waiting(&s_link.ring);
    pthread_mutex_unlock(&s_link.mutex);
}

// ---------------------------------------------------------------------------------------------
// The machine side

void gb_serial_link_on_serial_byte(GBContext* ctx, u8 byte)
{
    if (!ctx || !gb_serial_link_is_ready())
        return;
    const GBLinkPacket packet = make_packet(GB_LINK_CMD_MASTER, byte, 0x81, ctx);
    if (!send_packet(&packet))
        return;
    ctx->serial_transfer.deferred = 1;
    s_link.master_pending = true;
    s_link.abandoned_transfer = false; // the game's new transfer replaced any earlier one
}

static void apply_packet(GBContext* ctx, const GBLinkPacket* p)
{
    switch (p->command) {
    case GB_LINK_CMD_MASTER: {
        u8 answer = 0xFF;
        const bool armed = gb_serial_take_slave_byte(ctx, &answer);
        const GBLinkPacket reply = make_packet(GB_LINK_CMD_SLAVE, armed ? answer : 0xFF, 0, ctx);
        send_packet(&reply);
        if (armed)
            gb_serial_complete_transfer(ctx, p->b2);
        break;
    }
    case GB_LINK_CMD_SLAVE:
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
    if (ctx->serial_transfer.active && ctx->serial_transfer.deferred)
        gb_serial_complete_transfer(ctx, 0xFF);
}

void gb_serial_link_tick(GBContext* ctx)
{
    if (!ctx)
        return;
    if (s_link.mode == MODE_NONE) {
        end_orphaned_transfer(ctx);
        return;
    }
    if (s_link.connected && !s_link.hello_sent) {
        const GBLinkPacket version = {GB_LINK_CMD_VERSION, 1, 4, 0, 0};
        send_packet(&version);
        const GBLinkPacket status = make_packet(GB_LINK_CMD_STATUS, 1, 0, ctx);
        send_packet(&status);
        s_link.hello_sent = true;
    }
    for (;;) {
        GBLinkPacket packet;
        pthread_mutex_lock(&s_link.mutex);
        const bool have = gb_link_ring_pop(&s_link.ring, &packet);
        pthread_mutex_unlock(&s_link.mutex);
        if (!have)
            break;
        apply_packet(ctx, &packet);
    }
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
    if (char* colon = strrchr(plan.host, ':')) {
        *colon = 0;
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
    const GBLinkEnvPlan plan = gb_serial_link_plan_from_env(getenv("GB_LINK_LISTEN"),
                                                            getenv("GB_LINK_CONNECT"),
                                                            getenv("GB_LINK_PORT"));
    if (plan.action == GB_LINK_ENV_LISTEN)
        gb_serial_link_start_listen((u16)plan.port);
    else if (plan.action == GB_LINK_ENV_CONNECT)
        gb_serial_link_start_connect(plan.host, (int)plan.port);
}
