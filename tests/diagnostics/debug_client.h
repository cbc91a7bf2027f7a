// A small client of the debug server for the tests and the benchmark: one TCP connection to
// 127.0.0.1, requests written as lines, replies read line by line.
#pragma once
#include <string>

struct DebugClient {
    int fd = -1;
    std::string pending; // bytes received after the last whole line
    ~DebugClient();
};

// A port on 127.0.0.1 that was free a moment ago.
int debug_free_port();
// Connects (blocking); false when nothing listens.
bool debug_connect(DebugClient* c, int port);
// Connects, retrying for up to the given seconds while the program starts.
bool debug_connect_retry(DebugClient* c, int port, int seconds);
void debug_close(DebugClient* c);
// Writes all bytes (blocking).
bool debug_send_raw(DebugClient* c, const std::string& bytes);
bool debug_send(DebugClient* c, const std::string& line);
// The next whole line (without its line feed) within the timeout; false on timeout or when the
// server closed the connection (closed then says which).
bool debug_read_line(DebugClient* c, std::string* line, int timeout_ms, bool* closed = nullptr);
// Calls pump (the in-process server's poll) between waits of at most 1 ms.
bool debug_read_line_pumped(DebugClient* c, std::string* line, void (*pump)(void), int max_polls = 20000,
                            bool* closed = nullptr);
// Reads lines until one starts with the given prefix (other lines, such as events, are kept in
// skipped when it is not null).
bool debug_read_until(DebugClient* c, const std::string& prefix, std::string* line, int timeout_ms,
                      std::string* skipped = nullptr);
