// BSD sockets for the network transports: TCP listen, accept and connect with a deadline, sends
// that never hold the caller up for long, exact reads, and UDP datagrams with a receive wait.
#include "runtime/net/net_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The attribute has the compiler check the variadic arguments, from the third on, against the
// format in the second.
void net_log(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

void net_log(const char* tag, const char* format, ...)
{
    // vsnprintf cuts a longer text to 511 characters and still terminates it, so the print below
    // gets a whole string.
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fprintf(stderr, "[%s] %s\n", tag, line);
}

// The comparison comes first because the unsigned subtraction would wrap once the deadline is
// past. With a deadline of 5000, a clock of 4980 gives 20 and a clock of 5003 gives 0.
int remaining_ms(u64 deadline)
{
    const u64 now = gb_net_monotonic_ms();
    return now >= deadline ? 0 : (int)(deadline - now);
}

// Waits for the socket to become writable until the deadline: 1 ready, 0 timed out, -1 error.
int wait_writable(int fd, u64 deadline)
{
    for (;;) {
        pollfd pfd = {fd, POLLOUT, 0};
        // Taken afresh in each round, so that a wait restarted after EINTR does not run past the
        // deadline.
        const int wait = remaining_ms(deadline);
        // A deadline already past skips poll and counts as a timeout.
        const int r = wait > 0 ? poll(&pfd, 1, wait) : 0;
        if (r < 0 && errno == EINTR)
            continue;
        // poll also returns a positive count for an error or a hang-up, so 1 does not prove a
        // healthy socket: the connect then asks for SO_ERROR, and the sender learns it from its
        // next send.
        return r > 0 ? 1 : r;
    }
}

// A connect that gives up at the deadline; the socket is blocking again on success.
bool connect_with_deadline(int fd, const addrinfo* ai, u64 deadline)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    // Non-blocking mode makes connect return at once with EINPROGRESS, which leaves the waiting to
    // poll and its deadline.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
        if (errno != EINPROGRESS)
            return false;
        const int ready = wait_writable(fd, deadline);
        // A poll that times out does not set errno, yet the caller reports errno as the reason.
        if (ready == 0)
            errno = ETIMEDOUT;
        if (ready <= 0)
            return false;
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded, and
        // a refused connection shows up here.
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            errno = error;
            return false;
        }
    }
    // Only success restores the flags; after a failure the caller closes the socket.
    fcntl(fd, F_SETFL, flags);
    return true;
}

} // namespace

// Counts from an arbitrary start, so values are good for differences only: 12 s and 345678901 ns
// give 12345. Setting the wall clock does not move it.
u64 gb_net_monotonic_ms(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (u64)t.tv_sec * 1000 + (u64)t.tv_nsec / 1000000;
}

// ---------------------------------------------------------------------------------------------
// TCP

int gb_net_tcp_listen(const char* tag, const char* address, u16 port, u16* bound_port)
{
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // A null or empty address leaves INADDR_ANY in place. inet_pton answers 0 for malformed text
    // without setting errno, hence the fixed EINVAL in the log.
    if (address && *address && inet_pton(AF_INET, address, &addr.sin_addr) != 1) {
        net_log(tag, "bind(:%d) failed: %d", port, EINVAL);
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        net_log(tag, "socket() failed: %d", errno);
        return -1;
    }
    const int one = 1;
    // Has to precede bind: it lets a restarted program take the port while old connections linger
    // in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, (sockaddr*)&addr, sizeof addr) != 0) {
        net_log(tag, "bind(:%d) failed: %d", port, errno);
        close(fd);
        return -1;
    }
    if (listen(fd, 1) != 0) {
        net_log(tag, "listen() failed: %d", errno);
        close(fd);
        return -1;
    }
    // Reads the address back because a requested port of 0 is replaced by the system's choice at
    // bind.
    socklen_t length = sizeof addr;
    getsockname(fd, (sockaddr*)&addr, &length);
    *bound_port = ntohs(addr.sin_port);
    return fd;
}

int gb_net_tcp_accept(const char* tag, int listen_fd, char* peer, size_t peer_size, u16* peer_port,
                      bool (*stopping)(void))
{
    sockaddr_in addr;
    socklen_t length = sizeof addr;
    int fd;
    do {
        fd = accept4(listen_fd, (sockaddr*)&addr, &length, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR && !stopping());
    if (fd < 0) {
        // Shutting the listener down through gb_net_wake makes accept4 fail too; stopping() tells
        // that end from a real error.
        if (!stopping())
            net_log(tag, "accept() failed: %d", errno);
        return -1;
    }
    // Leaves an empty string should inet_ntop fail, for instance on a buffer that is too short.
    peer[0] = 0;
    inet_ntop(AF_INET, &addr.sin_addr, peer, (socklen_t)peer_size);
    *peer_port = ntohs(addr.sin_port);
    return fd;
}

int gb_net_tcp_connect(const char* tag, const char* host, int port, int timeout_ms)
{
    char service[16];
    snprintf(service, sizeof service, "%d", port);
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    const int gai = getaddrinfo(host, service, &hints, &results);
    if (gai != 0) {
        net_log(tag, "getaddrinfo(%s:%d) failed: %s", host, port, gai_strerror(gai));
        return -1;
    }
    // The clock starts after the name lookup, and all addresses share the one deadline: of 3000
    // ms, a first address that uses up 2900 leaves 100 for the next.
    const u64 deadline = gb_net_monotonic_ms() + (u64)timeout_ms;
    int fd = -1, last_error = 0;
    for (addrinfo* ai = results; ai && fd < 0; ai = ai->ai_next) {
        // Each address gets its own socket, since the family may change between IPv4 and IPv6 and
        // a failed attempt spoils the socket.
        const int candidate = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (candidate < 0) {
            last_error = errno;
            continue;
        }
        if (connect_with_deadline(candidate, ai, deadline)) {
            fd = candidate;
        } else {
            // Saved before close, which may overwrite errno.
            last_error = errno;
            close(candidate);
        }
    }
    freeaddrinfo(results);
    if (fd < 0)
        net_log(tag, "connect(%s:%d) failed: %d", host, port, last_error);
    return fd;
}

void gb_net_tcp_tune(int fd, int send_buffer_bytes)
{
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &send_buffer_bytes, sizeof send_buffer_bytes);
}

int gb_net_send_all(int fd, const u8* data, size_t size, int wait_ms)
{
    size_t sent = 0;
    const u64 deadline = gb_net_monotonic_ms() + (u64)wait_ms;
    while (sent < size) {
        // MSG_DONTWAIT applies to this call alone, so the socket stays blocking for its reader.
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE.
        const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (wait_writable(fd, deadline) > 0)
                continue;
            // Part of the data may already be on its way and the count is not reported, so the
            // caller cannot resume the message on this stream.
            return GB_NET_STALLED;
        }
        return GB_NET_FAILED;
    }
    return GB_NET_SENT;
}

// Blocks until all bytes are in; a size of 0 succeeds at once. After false the buffer may hold a
// partial message. gb_net_wake ends a blocked read, as recv then returns 0.
bool gb_net_recv_exact(int fd, u8* buffer, size_t size)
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

// ---------------------------------------------------------------------------------------------
// UDP

int gb_net_udp_open(const char* tag, const char* address, u16 port, int receive_wait_ms, u16* bound_port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        net_log(tag, "socket() failed: %d", errno);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Without this option the system refuses datagrams to a broadcast address.
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, address, &addr.sin_addr) != 1 || bind(fd, (sockaddr*)&addr, sizeof addr) != 0) {
        net_log(tag, "bind(:%d) failed: %d", port, errno);
        close(fd);
        return -1;
    }
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000. A wait of 0
    // would switch the limit off and let a receive block without end.
    timeval wait = {receive_wait_ms / 1000, (receive_wait_ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in bound = {};
    socklen_t length = sizeof bound;
    getsockname(fd, (sockaddr*)&bound, &length);
    *bound_port = ntohs(bound.sin_port);
    return fd;
}

bool gb_net_udp_send(int fd, const char* address, u16 port, const u8* data, size_t size)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (fd < 0 || inet_pton(AF_INET, address, &to.sin_addr) != 1)
        return false;
    // A datagram goes out whole or not at all, so there is no remainder to send in a loop.
    return sendto(fd, data, size, MSG_NOSIGNAL, (sockaddr*)&to, sizeof to) == (ssize_t)size;
}

long gb_net_udp_receive(int fd, u8* buffer, size_t size, char* from, size_t from_size)
{
    sockaddr_in sender = {};
    socklen_t length = sizeof sender;
    // The real length, so a longer datagram cut to the buffer does not pass for a shorter one.
    const ssize_t n = recvfrom(fd, buffer, size, MSG_TRUNC, (sockaddr*)&sender, &length);
    // A timeout and a socket error both end here. An empty datagram is not a failure and returns
    // 0; a result above `size` must be capped before the buffer is read.
    if (n < 0)
        return -1;
    from[0] = 0;
    inet_ntop(AF_INET, &sender.sin_addr, from, (socklen_t)from_size);
    return (long)n;
}

// ---------------------------------------------------------------------------------------------

void gb_net_wake(int fd)
{
    // shutdown keeps the descriptor number taken, so it cannot be reused for another file while a
    // woken thread still holds it; gb_net_close releases it.
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
}

void gb_net_close(int* fd)
{
    // The -1 stored below makes a second call harmless; closing a stale number could hit an
    // unrelated file.
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}
