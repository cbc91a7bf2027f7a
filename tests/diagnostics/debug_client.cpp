/*
 * Talks to a line-based server on the loopback address over one blocking TCP connection. Received
 * bytes collect in `pending`, and lines are cut from its front, so a reply may arrive in pieces or
 * several may come at once. The readers differ only in how they wait: against a clock, between
 * calls of a pump function, or until a prefix turns up. Connecting and closing both drop whatever
 * is buffered, so lines of an old connection do not reach a new one.
 */
#include "debug_client.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

DebugClient::~DebugClient() { debug_close(this); }

int debug_free_port()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes bind pick a free port, which getsockname then reports. The result is 0 when
    // bind fails.
    addr.sin_port = 0;
    int port = 0;
    if (bind(fd, (sockaddr*)&addr, sizeof addr) == 0) {
        socklen_t len = sizeof addr;
        getsockname(fd, (sockaddr*)&addr, &len);
        port = ntohs(addr.sin_port);
    }
    close(fd);
    return port;
}

bool debug_connect(DebugClient* c, int port)
{
    debug_close(c);
    c->fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons((uint16_t)port);
    if (connect(c->fd, (sockaddr*)&addr, sizeof addr) != 0) {
        // Closing also resets fd to -1, so the next attempt starts with a new socket.
        debug_close(c);
        return false;
    }
    const int one = 1;
    setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

bool debug_connect_retry(DebugClient* c, int port, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Tries at least once, even with 0 seconds.
    while (!debug_connect(c, port)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void debug_close(DebugClient* c)
{
    if (c->fd >= 0)
        close(c->fd);
    c->fd = -1;
    c->pending.clear();
}

bool debug_send_raw(DebugClient* c, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(c->fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

bool debug_send(DebugClient* c, const std::string& line) { return debug_send_raw(c, line + "\n"); }

static bool take_line(DebugClient* c, std::string* line)
{
    const size_t lf = c->pending.find('\n');
    if (lf == std::string::npos)
        return false;
    *line = c->pending.substr(0, lf);
    // Removes the line feed too: "a\nbc" gives the line "a" and leaves "bc" pending.
    c->pending.erase(0, lf + 1);
    return true;
}

// One wait for data of at most timeout_ms; false when the peer closed.
static bool receive_some(DebugClient* c, int timeout_ms, bool* closed)
{
    pollfd p = {c->fd, POLLIN, 0};
    // A timeout or a failed poll is not a close; the callers' own limits end their loops.
    if (poll(&p, 1, timeout_ms) <= 0)
        return true;
    char buf[65536];
    const ssize_t n = recv(c->fd, buf, sizeof buf, 0);
    if (n <= 0) {
        if (closed)
            *closed = true;
        return false;
    }
    c->pending.append(buf, (size_t)n);
    return true;
}

bool debug_read_line(DebugClient* c, std::string* line, int timeout_ms, bool* closed)
{
    if (closed)
        *closed = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // Buffered lines are taken first, so one already received is returned even with a timeout of
    // 0.
    while (!take_line(c, line)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !receive_some(c, (int)left.count(), closed))
            return false;
    }
    return true;
}

bool debug_read_line_pumped(DebugClient* c, std::string* line, void (*pump)(void), int max_polls, bool* closed)
{
    if (closed)
        *closed = false;
    for (int i = 0; i < max_polls; i++) {
        if (take_line(c, line))
            return true;
        pump();
        // The first eight rounds do not wait, which keeps quick replies quick; later ones wait up
        // to 1 ms each, so 20000 polls spend about 20 s waiting at most.
        if (!receive_some(c, i < 8 ? 0 : 1, closed))
            return false;
    }
    // The last round may have completed a line after its check.
    return take_line(c, line);
}

bool debug_read_until(DebugClient* c, const std::string& prefix, std::string* line, int timeout_ms,
                      std::string* skipped)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // Each line gets only what is left of the total time, so a stream of other lines cannot
        // prolong the wait.
        if (left.count() <= 0 || !debug_read_line(c, line, (int)left.count()))
            return false;
        if (line->compare(0, prefix.size(), prefix) == 0)
            return true;
        if (skipped)
            *skipped += *line + "\n";
    }
}
