// The debug server's transport: a listener on 127.0.0.1, one client at a time, requests as
// lines, replies queued in a fixed 8 MiB ring. It has no thread of its own: the host calls it
// from the main thread, and every socket is non-blocking, so a slow or vanished client never
// holds up the frame loop.
#include "diagnostics/debug_server.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "diagnostics/debug_json.h"
#include "host/platform_hooks.h"
#include "runtime/gb_env.h"

GBContext* s_ctx = nullptr;

namespace {

constexpr int kInvalidSocket = -1;
constexpr u32 kRingSize = 0x800000;
constexpr size_t kRecvSize = 8192;
constexpr size_t kMaxPending = kRecvSize - 1;

int s_listen = kInvalidSocket;
int s_client = kInvalidSocket;
int s_port = 4370;
char s_recv_buf[kRecvSize];
size_t s_recv_len = 0;
u8 s_send_buf[kRingSize];
u32 s_send_head = 0;
u32 s_send_tail = 0;
u64 s_send_drops = 0;
u64 s_send_drops_reported = 0;
u8 s_preboot_mode = 0;
bool s_net_started = false;
// A new client's first line is checked for the look of an HTTP request, so a web page that
// points a browser at the port cannot drive the program.
bool s_first_line_seen = false;
// Set while the rest of a line longer than the receive buffer is being thrown away.
bool s_discarding_line = false;
// The last bytes of the line being thrown away: when it is the first line, its end is judged
// too once its line feed arrives (a request line ends in " HTTP/1.1").
constexpr size_t kTailSize = 16;
char s_discard_tail[kTailSize + 1];
size_t s_discard_tail_len = 0;

const char* const kPrebootCommands[] = {"ping", "help", "frame", "sdl_event", "key", "mouse", "quit",
                                        "capabilities", "run_status"};

bool gb_net_global_init(void)
{
    // BSD sockets need no start-up; the flag keeps the once-per-process shape of the layer.
    s_net_started = true;
    return true;
}

void set_nonblocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void reset_ring(void)
{
    s_send_head = s_send_tail = 0;
    s_send_drops = s_send_drops_reported = 0;
}

void close_client(void)
{
    if (s_client != kInvalidSocket)
        close(s_client);
    s_client = kInvalidSocket;
    reset_ring();
    s_recv_len = 0;
    s_recv_buf[0] = 0;
    s_discarding_line = false;
}

// The peer left (or broke the connection): it no longer holds the machine or the joypad.
void drop_client(void)
{
    close_client();
    s_paused = 0;
    debug_release_override();
}

int server_bind(int port)
{
    if (!s_net_started && !gb_net_global_init())
        return 0;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        fprintf(stderr, "[debug] Failed to create socket\n");
        return 0;
    }
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((u16)port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, (const sockaddr*)&addr, sizeof addr) != 0) {
        fprintf(stderr, "[debug] Failed to bind port %d\n", port);
        close(fd);
        return 0;
    }
    listen(fd, 1);
    set_nonblocking(fd);
    s_listen = fd;
    return 1;
}

u32 ring_used(void) { return (s_send_tail - s_send_head) % kRingSize; }

void ring_put(const char* text, size_t length)
{
    const size_t first = length < kRingSize - s_send_tail ? length : kRingSize - s_send_tail;
    memcpy(s_send_buf + s_send_tail, text, first);
    memcpy(s_send_buf, text + first, length - first);
    s_send_tail = (u32)((s_send_tail + length) % kRingSize);
}

void send_queue_flush(void)
{
    while (s_client != kInvalidSocket && s_send_head != s_send_tail) {
        const u32 end = s_send_tail > s_send_head ? s_send_tail : kRingSize;
        const ssize_t sent = send(s_client, s_send_buf + s_send_head, end - s_send_head, MSG_NOSIGNAL);
        if (sent == 0)
            return;
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return;
            fprintf(stderr, "[debug] send error %d, dropping client\n", errno);
            close_client();
            return;
        }
        s_send_head = (u32)((s_send_head + (u32)sent) % kRingSize);
    }
}

bool starts_with(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

bool ends_with(const char* text, const char* suffix)
{
    const size_t n = strlen(text), m = strlen(suffix);
    return n >= m && memcmp(text + n - m, suffix, m) == 0;
}

// The first bytes of a request line, which is all there is to judge of a line too long for the
// receive buffer.
bool starts_like_http(const char* line)
{
    return starts_with(line, "GET ") || starts_with(line, "POST ") || starts_with(line, "PUT ") ||
           starts_with(line, "HEAD ") || starts_with(line, "OPTIONS ");
}

bool ends_like_http(const char* line) { return ends_with(line, " HTTP/1.1") || ends_with(line, " HTTP/1.0"); }

bool looks_like_http(const char* line) { return starts_like_http(line) || ends_like_http(line); }

void refuse_http_client(void)
{
    fprintf(stderr, "[debug] HTTP request refused, dropping client\n");
    close_client();
}

bool preboot_command_allowed(const char* name)
{
    for (const char* allowed : kPrebootCommands)
        if (strcmp(name, allowed) == 0)
            return true;
    return false;
}

void dispatch(const char* name, int id, const char* line)
{
    if (s_preboot_mode == 1 && !preboot_command_allowed(name)) {
        send_error(id, "not available until the game boots (pre-boot launcher)");
        return;
    }
    for (const GBDebugCommand* c = s_commands; c->name; c++)
        if (strcmp(c->name, name) == 0) {
            c->handler(id, line);
            return;
        }
    if (!gb_platform_hooks()->game_handle_debug_cmd(name, id, line))
        send_error(id, "unknown command");
}

// One request line (without its line feed). False when the client was dropped for it.
bool handle_line(char* line)
{
    size_t length = strlen(line);
    if (length && line[length - 1] == '\r')
        line[--length] = 0;
    if (!length)
        return true;
    if (!s_first_line_seen) {
        s_first_line_seen = true;
        if (looks_like_http(line)) {
            refuse_http_client();
            return false;
        }
    }
    const char* first = line + strspn(line, " \t");
    if (*first == '{' && !gb_debug_json_valid(line)) {
        send_error(0, "invalid JSON");
        return true;
    }
    char name[64];
    if (!gb_debug_json_get(line, "cmd", name, sizeof name)) {
        snprintf(name, sizeof name, "%.*s", (int)sizeof name - 1, line);
        size_t n = strlen(name);
        while (n && (name[n - 1] == ' ' || name[n - 1] == '\r'))
            name[--n] = 0;
    }
    dispatch(name, json_get_int(line, "id", 0), line);
    return true;
}

void keep_tail(const char* bytes, size_t count)
{
    if (count >= kTailSize) {
        memcpy(s_discard_tail, bytes + count - kTailSize, kTailSize);
        s_discard_tail_len = kTailSize;
    } else {
        const size_t keep = s_discard_tail_len + count > kTailSize ? kTailSize - count : s_discard_tail_len;
        memmove(s_discard_tail, s_discard_tail + s_discard_tail_len - keep, keep);
        memcpy(s_discard_tail + keep, bytes, count);
        s_discard_tail_len = keep + count;
    }
    s_discard_tail[s_discard_tail_len] = 0;
}

// A line that cannot fit the buffer is refused and skipped, so the client is not left waiting
// forever for a reply to it.
void refuse_long_line(void) { send_error(0, "line too long"); }

// The buffer is full and holds no line feed: the line is too long to serve. A first line is
// judged by its first bytes now, and its refusal waits for its end, so that a first line whose
// end shows an HTTP request gets no reply at all. False when the client was dropped.
bool start_discarding(void)
{
    if (!s_first_line_seen && starts_like_http(s_recv_buf)) {
        refuse_http_client();
        return false;
    }
    if (s_first_line_seen)
        refuse_long_line();
    s_discard_tail_len = 0;
    keep_tail(s_recv_buf, s_recv_len);
    s_recv_len = 0;
    s_recv_buf[0] = 0;
    s_discarding_line = true;
    return true;
}

// The line being thrown away ended with this chunk's bytes. False when the client was dropped.
bool finish_discarding(const char* end_bytes, size_t count)
{
    keep_tail(end_bytes, count);
    s_discarding_line = false;
    if (s_discard_tail_len && s_discard_tail[s_discard_tail_len - 1] == '\r')
        s_discard_tail[--s_discard_tail_len] = 0;
    if (!s_first_line_seen) {
        s_first_line_seen = true;
        if (ends_like_http(s_discard_tail)) {
            refuse_http_client();
            return false;
        }
        refuse_long_line();
    }
    return true;
}

// Receives what the client sent; false when the client is gone.
bool receive(void)
{
    if (s_recv_len >= kMaxPending && !start_discarding())
        return false;
    const ssize_t got = recv(s_client, s_recv_buf + s_recv_len, kMaxPending - s_recv_len, 0);
    if (got == 0) {
        fprintf(stderr, "[debug] Client disconnected\n");
        drop_client();
        return false;
    }
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return true;
        fprintf(stderr, "[debug] recv error %d, dropping client\n", errno);
        drop_client();
        return false;
    }
    s_recv_len += (size_t)got;
    s_recv_buf[s_recv_len] = 0;
    if (s_discarding_line) {
        const char* lf = (const char*)memchr(s_recv_buf, '\n', s_recv_len);
        if (!lf) {
            keep_tail(s_recv_buf, s_recv_len);
            s_recv_len = 0;
            s_recv_buf[0] = 0;
            return true;
        }
        const size_t consumed = (size_t)(lf - s_recv_buf) + 1;
        if (!finish_discarding(s_recv_buf, consumed - 1))
            return false;
        memmove(s_recv_buf, s_recv_buf + consumed, s_recv_len - consumed + 1);
        s_recv_len -= consumed;
    }
    return true;
}

void handle_pending_lines(void)
{
    while (s_client != kInvalidSocket) {
        char* lf = (char*)memchr(s_recv_buf, '\n', s_recv_len);
        if (!lf)
            return;
        *lf = 0;
        const size_t consumed = (size_t)(lf - s_recv_buf) + 1;
        if (!handle_line(s_recv_buf))
            return;
        if (s_client == kInvalidSocket)
            return;
        memmove(s_recv_buf, s_recv_buf + consumed, s_recv_len - consumed + 1);
        s_recv_len -= consumed;
    }
}

} // namespace

bool debug_server_has_client(void) { return s_client != kInvalidSocket; }

void gb_debug_server_set_context(GBContext* ctx) { s_ctx = ctx; }

int gb_debug_server_init(int port)
{
    if (port > 0) {
        s_port = port;
    } else if (const char* env = gb_env(GB_ENV_TRAVOK_DEBUG_PORT)) {
        char* end = nullptr;
        errno = 0;
        const long value = strtol(env, &end, 10);
        if (*env && end && *end == 0 && errno == 0 && value >= 1 && value <= 65535)
            s_port = (int)value;
    }
    debug_history_reset();
    debug_watchpoints_reset();
    if (s_listen != kInvalidSocket) {
        fprintf(stderr, "[debug] TCP server adopted the pre-boot listener on 127.0.0.1:%d (client %s)\n", s_port,
                s_client != kInvalidSocket ? "connected" : "none");
        return 1;
    }
    if (!server_bind(s_port))
        return 0;
    fprintf(stderr, "[debug] TCP server listening on 127.0.0.1:%d\n", s_port);
    return 1;
}

void gb_debug_server_poll(void)
{
    if (s_listen == kInvalidSocket)
        return;
    if (s_client == kInvalidSocket) {
        const int fd = accept(s_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        set_nonblocking(fd);
        s_client = fd;
        s_recv_len = 0;
        s_recv_buf[0] = 0;
        s_first_line_seen = false;
        s_discarding_line = false;
        reset_ring();
        fprintf(stderr, "[debug] Client connected\n");
        return;
    }
    send_queue_flush();
    if (s_client == kInvalidSocket)
        return;
    if (!receive())
        return;
    handle_pending_lines();
    send_queue_flush();
}

void gb_debug_server_shutdown(void)
{
    if (s_client != kInvalidSocket && s_send_head != s_send_tail) {
        send_queue_flush();
        for (int i = 0; i < 200 && s_client != kInvalidSocket && s_send_head != s_send_tail; i++) {
            usleep(1000);
            send_queue_flush();
        }
    }
    if (s_client != kInvalidSocket)
        close_client();
    if (s_listen != kInvalidSocket) {
        shutdown(s_listen, SHUT_RDWR);
        close(s_listen);
        s_listen = kInvalidSocket;
    }
    s_net_started = false;
    fprintf(stderr, "[debug] Server shut down\n");
}

void gb_debug_server_send_line(const char* text)
{
    if (s_client == kInvalidSocket || !text || !*text)
        return;
    const size_t length = strlen(text);
    const u32 free_bytes = kRingSize - 1 - ring_used();
    if (length + 1 > free_bytes) {
        s_send_drops++;
        return;
    }
    ring_put(text, length);
    ring_put("\n", 1);
    if (s_send_drops != s_send_drops_reported) {
        char event[96];
        const int n = snprintf(event, sizeof event, "{\"event\":\"dropped\",\"messages\":%llu}\n",
                               (unsigned long long)s_send_drops);
        if (n > 0 && (u32)n <= kRingSize - 1 - ring_used()) {
            ring_put(event, (size_t)n);
            s_send_drops_reported = s_send_drops;
        }
    }
}

void gb_debug_server_send_fmt(const char* format, ...)
{
    char line[16384];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gb_debug_server_send_line(line);
}

// ---- Shared request and reply helpers ----

bool json_get_text(const char* line, const char* key, char* out, size_t size)
{
    return gb_debug_json_get(line, key, out, size);
}

int json_get_int(const char* line, const char* key, int def)
{
    char text[64];
    if (!gb_debug_json_get(line, key, text, sizeof text) || !text[0])
        return def;
    char* end = nullptr;
    errno = 0;
    const long long value = strtoll(text, &end, 10);
    if (end == text || *end != 0 || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return def;
    return (int)value;
}

u32 hex_to_u32(const char* text)
{
    if (!text)
        return 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        text++;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    u64 value = 0;
    bool saturated = false;
    for (;; text++) {
        int d;
        if (*text >= '0' && *text <= '9')
            d = *text - '0';
        else if (*text >= 'a' && *text <= 'f')
            d = *text - 'a' + 10;
        else if (*text >= 'A' && *text <= 'F')
            d = *text - 'A' + 10;
        else
            break;
        value = value * 16 + (u64)d;
        if (value > 0xFFFFFFFFull) {
            saturated = true;
            value = 0xFFFFFFFFull;
        }
    }
    if (saturated)
        return 0xFFFFFFFFu;
    return negative ? (u32)(0u - (u32)value) : (u32)value;
}

void json_escape(const char* text, char out[JSON_ESCAPE_SIZE])
{
    size_t n = 0;
    for (const unsigned char* p = (const unsigned char*)(text ? text : ""); *p; p++) {
        char item[8];
        size_t len;
        if (*p == '"' || *p == '\\') {
            item[0] = '\\';
            item[1] = (char)*p;
            len = 2;
        } else if (*p < 0x20) {
            snprintf(item, sizeof item, "\\u%04x", *p);
            len = 6;
        } else {
            item[0] = (char)*p;
            len = 1;
        }
        if (n + len > JSON_ESCAPE_SIZE - 1)
            break;
        memcpy(out + n, item, len);
        n += len;
    }
    out[n] = 0;
}

void send_ok(int id) { gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true}", id); }

void send_error(int id, const char* text)
{
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":false,\"error\":\"%s\"}", id, text);
}

void hex_bytes(const u8* bytes, size_t count, char* out, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    for (size_t i = 0; i < count; i++) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    out[2 * count] = 0;
}
