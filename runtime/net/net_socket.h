// The sockets of the network transports (the link cable over TCP, LAN discovery over UDP): BSD
// sockets on IPv4 where a dotted address is given, close-on-exec, every call restarted after
// EINTR, never a SIGPIPE. A function that fails writes the device's log line itself, with the
// device's tag ("[LINK] bind(:%d) failed: %d"), and answers -1 or false.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

// The monotonic clock in milliseconds.
u64 gb_net_monotonic_ms(void);

// A TCP listener with a backlog of 1 on the dotted address (null or empty: all addresses); port
// 0 picks a free port. *bound_port is the port in use.
int gb_net_tcp_listen(const char* tag, const char* address, u16 port, u16* bound_port);
// Waits for one peer; its dotted address goes to `peer` (at least 16 bytes) and its port to
// *peer_port. -1 when accepting failed; while stopping() answers true (a shutdown woke the
// listener) an interrupted wait is not retried and the failure is not logged.
int gb_net_tcp_accept(const char* tag, int listen_fd, char* peer, size_t peer_size, u16* peer_port,
                      bool (*stopping)(void));
// Resolves the host and connects to the first of its addresses that answers, all within
// timeout_ms; the socket is blocking afterwards.
int gb_net_tcp_connect(const char* tag, const char* host, int port, int timeout_ms);
// No delay for small packets, and a small send buffer so a peer that stops reading is noticed
// within a few packets.
void gb_net_tcp_tune(int fd, int send_buffer_bytes);

enum { GB_NET_SENT = 0, GB_NET_STALLED = 1, GB_NET_FAILED = 2 };
// Sends every byte without blocking the caller for more than wait_ms in all: GB_NET_STALLED when
// the peer took nothing in time, GB_NET_FAILED on a socket error.
int gb_net_send_all(int fd, const u8* data, size_t size, int wait_ms);
// Reads exactly `size` bytes; false at the peer's end or on an error.
bool gb_net_recv_exact(int fd, u8* buffer, size_t size);

// A UDP socket bound to the dotted address and port (0: a free one), allowed to broadcast, whose
// receive gives up after receive_wait_ms. *bound_port is the port in use.
int gb_net_udp_open(const char* tag, const char* address, u16 port, int receive_wait_ms, u16* bound_port);
// Sends one datagram to the dotted address; false when the address is not one or sending failed.
bool gb_net_udp_send(int fd, const char* address, u16 port, const u8* data, size_t size);
// One datagram: its real length (which may exceed `size`; only `size` bytes are kept) and the
// sender's dotted address; -1 when nothing came within the receive wait.
long gb_net_udp_receive(int fd, u8* buffer, size_t size, char* from, size_t from_size);

// Wakes a thread blocked on the socket (in accept or a read) and tells the peer nothing more
// comes; the socket stays open.
void gb_net_wake(int fd);
// Closes the socket when one is open and marks it closed (-1).
void gb_net_close(int* fd);
