// Link cable over TCP: a scripted peer on 127.0.0.1 speaks the 8-byte protocol to the link;
// one test runs a second process of our own as the peer. Every socket is bound to 127.0.0.1
// on a port the system picks, and every wait ends by itself after a few seconds.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "runtime/devices/link_cable.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_context.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWaitMs = 5000;

// Repeats `step` until `done` holds or the wait is over; true when done.
template <class Done, class Step>
bool wait_until(Done done, Step step, int ms = kWaitMs)
{
    // A round is test, deadline, step, sleep. The result of a step is therefore tested once more
    // before the wait can give up.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <class Done>
bool wait_until(Done done, int ms = kWaitMs)
{
    // For conditions that come true without help from the test thread; the link is not ticked
    // meanwhile.
    return wait_until(done, [] {}, ms);
}

// The other end of the cable, driven by the test.
struct ScriptedPeer {
    // -1 means no socket. A test that closes one by hand must set it back to -1, or the destructor
    // would close the same number again, which may by then belong to another socket.
    int fd = -1;
    int listen_fd = -1;

    ~ScriptedPeer()
    {
        if (fd >= 0) close(fd);
        if (listen_fd >= 0) close(listen_fd);
    }
    static sockaddr_in loopback(u16 port)
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    bool connect_to(u16 port, int receive_buffer = 0)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        // Set before connecting, because TCP agrees on its window scaling when the connection is
        // made. 0 keeps the system's default size.
        if (receive_buffer)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        sockaddr_in a = loopback(port);
        return connect(fd, (sockaddr*)&a, sizeof a) == 0;
    }
    u16 listen_on_free_port()
    {
        listen_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        // With listen active the system completes incoming connections by itself, so the link's
        // connect can return on this same thread before accept_one is called. A result of 0 means
        // failure.
        if (bind(listen_fd, (sockaddr*)&a, sizeof a) != 0 || listen(listen_fd, 1) != 0) return 0;
        socklen_t length = sizeof a;
        getsockname(listen_fd, (sockaddr*)&a, &length);
        return ntohs(a.sin_port);
    }
    bool accept_one()
    {
        pollfd p = {listen_fd, POLLIN, 0};
        // The poll puts a limit on the wait; a bare accept would hang if nobody connected.
        if (poll(&p, 1, kWaitMs) != 1) return false;
        fd = accept(listen_fd, nullptr, nullptr);
        return fd >= 0;
    }
    bool send(u8 command, u8 b2 = 0, u8 b3 = 0, u8 b4 = 0, u32 timestamp = 0)
    {
        const GBLinkPacket p = {command, b2, b3, b4, timestamp};
        u8 bytes[8];
        gb_link_packet_encode(&p, bytes);
        // MSG_NOSIGNAL turns a write to a closed connection into an error result; otherwise
        // SIGPIPE could end the whole test program.
        return ::send(fd, bytes, 8, MSG_NOSIGNAL) == 8;
    }
    // The next packet, or a packet with command 0 when none came (or the link closed).
    GBLinkPacket receive(int ms = kWaitMs)
    {
        u8 bytes[8];
        size_t got = 0;
        // TCP is a byte stream and may hand over a packet in pieces, so reading goes on until 8
        // bytes are there. The time limit applies to each poll, not to the whole packet.
        while (got < 8) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, ms) != 1) return {};
            const ssize_t n = recv(fd, bytes + got, 8 - got, 0);
            if (n <= 0) return {};
            got += (size_t)n;
        }
        return gb_link_packet_decode(bytes);
    }
    // True once the link has closed its end.
    bool sees_end_of_stream(int ms = kWaitMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            pollfd p = {fd, POLLIN, 0};
            // Short polls let the loop look at its deadline regularly.
            if (poll(&p, 1, 50) != 1) continue;
            u8 byte;
            const ssize_t n = recv(fd, &byte, 1, 0);
            // Closing makes the socket readable with a result of 0, and a reset gives -1; both
            // count as the end. Bytes still on their way are read and thrown away, so packets a
            // test cares about must be received before this call.
            if (n <= 0) return true;
        }
        return false;
    }
};

GBConfig serial_config()
{
    GBConfig config = {};
    config.serial_enabled = 1;
    return config;
}

struct LinkTest : testing::Test {
    // Declared before ctx, whose initialiser takes its address.
    GBConfig config = serial_config();
    GBContext* ctx = gb_context_create(&config);
    ScriptedPeer peer;

    ~LinkTest() override
    {
        // The link goes down before the context it has been ticked with is freed.
        gb_serial_link_shutdown();
        gb_context_destroy(ctx);
    }
    bool pump(std::function<bool()> done, int ms = kWaitMs)
    {
        // Handling queued packets and completing transfers both happen in the tick, on the thread
        // of the test, so waiting for such an effect without ticking would time out.
        return wait_until(done, [&] { gb_serial_link_tick(ctx); }, ms);
    }
    void tick_for(int ms) { pump([] { return false; }, ms); }
    // The link's next packet to the peer, ticking the link while waiting for it.
    GBLinkPacket answer() { return answer_to(peer); }
    GBLinkPacket answer_to(ScriptedPeer& to)
    {
        GBLinkPacket got = {};
        // Receiving for 1 ms at a time keeps the ticks coming, since the packet waited for may be
        // sent by a later tick. After a timeout the result still has command 0.
        wait_until([&] { return got.command != 0; }, [&] {
            gb_serial_link_tick(ctx);
            got = to.receive(1);
        });
        return got;
    }
    // The link listens on 127.0.0.1 and the scripted peer connects.
    void listen_and_connect(int receive_buffer = 0)
    {
        // Port 0 lets the system choose; the peer then asks the link which port it got.
        ASSERT_TRUE(gb_serial_link_start_listen_on("127.0.0.1", 0));
        ASSERT_NE(gb_serial_link_listen_port(), 0);
        ASSERT_TRUE(peer.connect_to(gb_serial_link_listen_port(), receive_buffer));
    }
    // Version exchange in both directions; the link's hello is read off the wire.
    void handshake()
    {
        // The peer speaks first, and the link becomes ready after it has handled this version. Its
        // own two hello packets are then taken off the stream, so that the next packet a test
        // reads belongs to that test.
        ASSERT_TRUE(peer.send(GB_LINK_CMD_VERSION, 1, 4, 0));
        ASSERT_TRUE(pump([] { return gb_serial_link_is_ready(); }));
        expect_hello();
    }
    void expect_hello()
    {
        // The hello is two packets in a fixed order, the version and then a status that says
        // running.
        const GBLinkPacket version = answer();
        EXPECT_EQ(version.command, GB_LINK_CMD_VERSION);
        EXPECT_EQ(version.b2, 1);
        EXPECT_EQ(version.b3, 4);
        EXPECT_EQ(version.b4, 0);
        EXPECT_EQ(version.timestamp, 0u);
        const GBLinkPacket status = answer();
        EXPECT_EQ(status.command, GB_LINK_CMD_STATUS);
        EXPECT_EQ(status.b2, 1);
    }
    void connected_pair()
    {
        listen_and_connect();
        handshake();
    }
    void start_master_transfer(u8 byte)
    {
        gb_write8(ctx, 0xFF01, byte);
        // 0x81 sets bit 7, start, and bit 0, internal clock, so this machine drives the transfer.
        gb_write8(ctx, 0xFF02, 0x81);
        // Cleared after the register writes, so that a serial interrupt seen later comes from the
        // completion.
        ctx->io[IO_IF] = 0;
        // Hands the byte to the link directly, without running the machine until the transfer is
        // due.
        gb_serial_link_on_serial_byte(ctx, byte);
    }
    void arm_slave_transfer(u8 byte)
    {
        gb_write8(ctx, 0xFF01, byte);
        // Bit 7 without bit 0: ready, but waiting for the clock of the other side. The byte in
        // 0xFF01 is what the peer will get in return.
        gb_write8(ctx, 0xFF02, 0x80);
        ctx->io[IO_IF] = 0;
    }
    // Bit 7 of the control register drops when a transfer is complete.
    bool transfer_done() const { return (ctx->io[IO_SC] & 0x80) == 0; }
};

// ---------------------------------------------------------------------------------------------
// Pieces

TEST(LinkRing, SeventyPacketsKeepTheNewestSixtyThreeInOrder)
{
    GBLinkRing ring;
    gb_link_ring_clear(&ring);
    for (int i = 0; i < 70; ++i) {
        const GBLinkPacket p = {GB_LINK_CMD_MASTER, (u8)i, 0, 0, (u32)i};
        gb_link_ring_push(&ring, &p);
    }
    GBLinkPacket out;
    // 70 - 63 = 7, so packets 0 to 6 were pushed out and number 7 is the oldest left. The final
    // pop shows that nothing else remains.
    for (int i = 7; i < 70; ++i) {
        ASSERT_TRUE(gb_link_ring_pop(&ring, &out));
        EXPECT_EQ(out.b2, i);
    }
    EXPECT_FALSE(gb_link_ring_pop(&ring, &out));
}

TEST(LinkPacket, WireFormIsEightBytesWithALittleEndianTimestamp)
{
    // The four timestamp bytes all differ, so a wrong order cannot pass: 0x12345678 goes out as 78
    // 56 34 12.
    const GBLinkPacket p = {0x68, 0x42, 0x81, 0x00, 0x12345678};
    u8 bytes[8];
    gb_link_packet_encode(&p, bytes);
    const u8 expected[8] = {0x68, 0x42, 0x81, 0x00, 0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(memcmp(bytes, expected, 8), 0);
    const GBLinkPacket back = gb_link_packet_decode(bytes);
    EXPECT_EQ(back.timestamp, 0x12345678u);
    EXPECT_EQ(back.b3, 0x81);
}

TEST(LinkEnvironment, ListenConnectAndPortSettings)
{
    // The table fixes the precedence. Listening wins over connecting, an empty string counts as
    // unset, a port in the address beats the separate port setting, and 8765 is used when neither
    // gives one. The address is split at its last colon, so peer.lan:2:1989 keeps peer.lan:2 as
    // host.
    struct Case {
        const char *listen, *connect, *port;
        int action;
        const char* host;
        u32 plan_port;
    } cases[] = {
        {nullptr, nullptr, nullptr, GB_LINK_ENV_NONE, "", 0},
        {"", "", "", GB_LINK_ENV_NONE, "", 0},
        {"1989", "10.0.0.2:5000", nullptr, GB_LINK_ENV_LISTEN, "", 1989},
        {"0", nullptr, nullptr, GB_LINK_ENV_INVALID, "", 0},
        {"70000", nullptr, nullptr, GB_LINK_ENV_INVALID, "", 0},
        {"12ab", nullptr, nullptr, GB_LINK_ENV_INVALID, "", 0},
        {"-5", nullptr, nullptr, GB_LINK_ENV_INVALID, "", 0},
        {nullptr, "192.168.1.20", nullptr, GB_LINK_ENV_CONNECT, "192.168.1.20", 8765},
        {nullptr, "192.168.1.20", "", GB_LINK_ENV_CONNECT, "192.168.1.20", 8765},
        {nullptr, "192.168.1.20", "4000", GB_LINK_ENV_CONNECT, "192.168.1.20", 4000},
        {nullptr, "192.168.1.20:1989", "4000", GB_LINK_ENV_CONNECT, "192.168.1.20", 1989},
        {nullptr, "peer.lan:2:1989", nullptr, GB_LINK_ENV_CONNECT, "peer.lan:2", 1989},
        {nullptr, "192.168.1.20:0", nullptr, GB_LINK_ENV_INVALID, "192.168.1.20", 0},
        {nullptr, "192.168.1.20:99999", nullptr, GB_LINK_ENV_INVALID, "192.168.1.20", 99999},
        {nullptr, "192.168.1.20:", nullptr, GB_LINK_ENV_INVALID, "192.168.1.20", 0},
        {nullptr, "192.168.1.20", "x", GB_LINK_ENV_INVALID, "192.168.1.20", 0},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        const GBLinkEnvPlan plan = gb_serial_link_plan_from_env(c.listen, c.connect, c.port);
        // Names the settings in a failure message. A null pointer cannot be made into a string, so
        // a dash takes its place.
        SCOPED_TRACE(std::string(c.listen ? c.listen : "-") + " " + (c.connect ? c.connect : "-"));
        EXPECT_EQ(plan.action, c.action);
        // The host is compared for connect plans, including invalid ones; for the other two
        // actions it has no meaning here.
        if (c.action != GB_LINK_ENV_NONE && c.action != GB_LINK_ENV_LISTEN) {
            EXPECT_STREQ(plan.host, c.host);
        }
        if (c.action != GB_LINK_ENV_NONE) {
            // The plan can hold more than 16 bits: the refused 99999 is reported as it was given
            // and does not wrap to 34463.
            EXPECT_EQ(plan.port, c.plan_port);
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[LINK] GB_LINK_LISTEN: invalid port '70000'\n"), std::string::npos);
    EXPECT_NE(log.find("[LINK] GB_LINK_CONNECT: invalid port (99999)\n"), std::string::npos);
}

TEST(LinkEnvironment, AHostLongerThan255CharactersIsCut)
{
    const std::string host(300, 'h');
    const GBLinkEnvPlan plan = gb_serial_link_plan_from_env(nullptr, host.c_str(), nullptr);
    // Cutting the host is not an error, and the default port still applies.
    EXPECT_EQ(strlen(plan.host), 255u);
    EXPECT_EQ(plan.port, 8765u);
}

// ---------------------------------------------------------------------------------------------
// Connection and handshake

TEST_F(LinkTest, ListeningLinkAcceptsAPeerAndConfirmsVersion14)
{
    EXPECT_FALSE(gb_serial_link_is_active());
    listen_and_connect();
    // Listening is enough to be active; ready needs the version exchange as well.
    EXPECT_TRUE(gb_serial_link_is_active());
    EXPECT_FALSE(gb_serial_link_is_ready());
    handshake();
    EXPECT_STREQ(gb_serial_link_peer_ip(), "127.0.0.1");
    // The hello goes once per connection: the next packet after more ticks answers a sync.
    for (int i = 0; i < 20; ++i) gb_serial_link_tick(ctx);
    ASSERT_TRUE(peer.send(GB_LINK_CMD_SYNC, 0));
    // Two packets received, the version and the sync, and none waiting means that the tick has
    // dealt with the sync. A repeated hello would now stand before the answer.
    ASSERT_TRUE(pump([] {
        GBLinkStats s;
        gb_serial_link_get_stats(&s);
        return s.received == 2 && s.waiting == 0;
    }));
    EXPECT_EQ(peer.receive().command, GB_LINK_CMD_SYNC);
}

TEST_F(LinkTest, APeerAnnouncingVersion13IsRefusedAndDisconnected)
{
    listen_and_connect();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(peer.send(GB_LINK_CMD_VERSION, 1, 3, 0));
    // The hello may go out before the refusal; after it the link closes its end.
    EXPECT_TRUE(wait_until([&] { return peer.sees_end_of_stream(50); }, [&] { gb_serial_link_tick(ctx); }));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[LINK] Unsupported peer version 1.3 (need 1.4), disconnecting\n"), std::string::npos);
    EXPECT_FALSE(gb_serial_link_is_ready());
    // Just the connection has ended; the listening link stays active.
    EXPECT_TRUE(gb_serial_link_is_active());
}

TEST_F(LinkTest, PacketsBeforeTheVersionAreIgnored)
{
    listen_and_connect();
    ASSERT_TRUE(peer.send(GB_LINK_CMD_SYNC, 0));
    ASSERT_TRUE(peer.send(GB_LINK_CMD_MASTER, 0x12));
    ASSERT_TRUE(peer.send(GB_LINK_CMD_VERSION, 1, 4, 0));
    ASSERT_TRUE(peer.send(GB_LINK_CMD_STATUS, 1));
    // No tick happens here, yet the count grows: packets are read off the socket outside the tick,
    // which deals with them later.
    ASSERT_TRUE(wait_until([] {
        GBLinkStats s;
        gb_serial_link_get_stats(&s);
        return s.received == 4;
    }));
    GBLinkStats stats;
    gb_serial_link_get_stats(&stats);
    // Of the four packets, the two early ones were dropped and the version did not enter the
    // queue, so the status is the one queued.
    EXPECT_EQ(stats.queued, 1u);
    ASSERT_TRUE(pump([] { return gb_serial_link_is_ready(); }));
    gb_serial_link_tick(ctx);
    expect_hello();
    EXPECT_EQ(peer.receive().command, GB_LINK_CMD_STATUS); // the answer to the one status
}

TEST_F(LinkTest, ConnectingLinkReachesAListeningPeer)
{
    const u16 port = peer.listen_on_free_port();
    ASSERT_NE(port, 0);
    testing::internal::CaptureStderr();
    // Returns as soon as the system has completed the connection in the peer's backlog, before
    // accept_one runs.
    ASSERT_TRUE(gb_serial_link_start_connect("127.0.0.1", port));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[LINK] Connected to 127.0.0.1:" + std::to_string(port) + " (BGB protocol)\n");
    ASSERT_TRUE(peer.accept_one());
    EXPECT_STREQ(gb_serial_link_peer_ip(), "127.0.0.1");
    handshake();
}

TEST_F(LinkTest, TheEnvironmentCanConnectTheLink)
{
    const u16 port = peer.listen_on_free_port();
    const std::string target = "127.0.0.1:" + std::to_string(port);
    setenv("GB_LINK_CONNECT", target.c_str(), 1);
    // A decoy: the port inside GB_LINK_CONNECT must win, or the link would try port 1.
    setenv("GB_LINK_PORT", "1", 1);
    // A listen setting inherited from the caller's environment would take precedence over
    // connecting.
    unsetenv("GB_LINK_LISTEN");
    gb_serial_link_init_from_env();
    // Removed at once, so that neither a failing assertion nor a later test meets these settings.
    unsetenv("GB_LINK_CONNECT");
    unsetenv("GB_LINK_PORT");
    ASSERT_TRUE(gb_serial_link_is_active());
    ASSERT_TRUE(peer.accept_one());
    handshake();
}

TEST_F(LinkTest, StartingTwiceIsRefusedAndAClosedPortFailsToConnect)
{
    listen_and_connect();
    // The link is in use, so both kinds of start are refused until it is shut down.
    EXPECT_FALSE(gb_serial_link_start_listen_on("127.0.0.1", 0));
    EXPECT_FALSE(gb_serial_link_start_connect("127.0.0.1", 1));
    gb_serial_link_shutdown();

    ScriptedPeer closed;
    const u16 port = closed.listen_on_free_port();
    // The port was free a moment ago and now has no listener, so connecting to it is refused.
    close(closed.listen_fd);
    closed.listen_fd = -1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gb_serial_link_start_connect("127.0.0.1", port));
    const std::string log = testing::internal::GetCapturedStderr();
    // Only the start is compared, because the reason after it is the system's text.
    EXPECT_EQ(log.rfind("[LINK] connect(127.0.0.1:" + std::to_string(port) + ") failed: ", 0), 0u) << log;
    EXPECT_FALSE(gb_serial_link_is_active());
}

// ---------------------------------------------------------------------------------------------
// Transfers

TEST_F(LinkTest, AMasterByteWaitsForThePeersSlaveByte)
{
    connected_pair();
    // The timestamp on the wire is half the cycle count: 123456 / 2 = 61728.
    ctx->cycles = 123456;
    start_master_transfer(0x42);
    // Deferred means that the machine leaves the completion of this transfer to the link.
    EXPECT_EQ(ctx->serial_transfer.deferred, 1);
    const GBLinkPacket sent = peer.receive();
    EXPECT_EQ(sent.command, GB_LINK_CMD_MASTER);
    EXPECT_EQ(sent.b2, 0x42);
    EXPECT_EQ(sent.b3, 0x81);
    EXPECT_EQ(sent.b4, 0);
    EXPECT_EQ(sent.timestamp, 61728u);
    // Ticks alone must not finish the transfer while the peer owes its byte.
    for (int i = 0; i < 5; ++i) gb_serial_link_tick(ctx);
    EXPECT_FALSE(transfer_done());
    ASSERT_TRUE(peer.send(GB_LINK_CMD_SLAVE, 0x99));
    ASSERT_TRUE(pump([&] { return transfer_done(); }));
    EXPECT_EQ(ctx->io[IO_SB], 0x99);
    // Bit 3 of the interrupt flags is the serial interrupt.
    EXPECT_EQ(ctx->io[IO_IF] & 0x08, 0x08);
}

TEST_F(LinkTest, AStraySlaveByteIsIgnored)
{
    connected_pair();
    // The transfer is armed on the external clock. A slave byte answers a master byte, and none
    // was sent, so it must not complete this transfer.
    arm_slave_transfer(0x31);
    ASSERT_TRUE(peer.send(GB_LINK_CMD_SLAVE, 0x99));
    // TCP keeps the order, so the answer to this sync proves that the slave byte before it has
    // been handled.
    ASSERT_TRUE(peer.send(GB_LINK_CMD_SYNC, 0));
    EXPECT_EQ(answer().command, GB_LINK_CMD_SYNC); // the slave byte came first and did nothing
    EXPECT_EQ(ctx->io[IO_SB], 0x31);
    EXPECT_EQ(ctx->io[IO_IF] & 0x08, 0);
}

TEST_F(LinkTest, APeerMasterByteCompletesAnArmedExternalClockTransfer)
{
    connected_pair();
    arm_slave_transfer(0x55);
    ASSERT_TRUE(peer.send(GB_LINK_CMD_MASTER, 0x12, 0x81));
    ASSERT_TRUE(pump([&] { return transfer_done(); }));
    EXPECT_EQ(ctx->io[IO_SB], 0x12);
    EXPECT_EQ(ctx->io[IO_IF] & 0x08, 0x08);
    const GBLinkPacket answer = peer.receive();
    EXPECT_EQ(answer.command, GB_LINK_CMD_SLAVE);
    // The reply carries what the register held before the exchange, 0x55, not the 0x12 that has
    // just replaced it.
    EXPECT_EQ(answer.b2, 0x55);
    EXPECT_EQ(answer.b3, 0);
}

TEST_F(LinkTest, APeerMasterByteWithNothingArmedIsAnsweredFF)
{
    connected_pair();
    // Written straight into the register array, so no transfer is started.
    ctx->io[IO_SB] = 0x66;
    ctx->io[IO_IF] = 0;
    ASSERT_TRUE(peer.send(GB_LINK_CMD_MASTER, 0x12, 0x81));
    const GBLinkPacket reply = answer();
    EXPECT_EQ(reply.command, GB_LINK_CMD_SLAVE);
    // The peer still gets an answer, so its own transfer can end, while the register and the
    // interrupt flags here stay as they were.
    EXPECT_EQ(reply.b2, 0xFF);
    EXPECT_EQ(ctx->io[IO_SB], 0x66);
    EXPECT_EQ(ctx->io[IO_IF] & 0x08, 0);
}

TEST_F(LinkTest, SyncAndStatusAreAnswered)
{
    connected_pair();
    ctx->cycles = 1000;
    ASSERT_TRUE(peer.send(GB_LINK_CMD_SYNC, 0));
    GBLinkPacket p = answer();
    EXPECT_EQ(p.command, GB_LINK_CMD_SYNC);
    EXPECT_EQ(p.b2, 1);
    // Half of the 1000 cycles set above.
    EXPECT_EQ(p.timestamp, 500u);
    ASSERT_TRUE(peer.send(GB_LINK_CMD_STATUS, 1));
    p = answer();
    EXPECT_EQ(p.command, GB_LINK_CMD_STATUS);
    EXPECT_EQ(p.b2, 1);
    EXPECT_TRUE(gb_serial_link_peer_running());
    // A status of 0 is answered as well, and it takes back the running state that the status of 1
    // had set.
    ASSERT_TRUE(peer.send(GB_LINK_CMD_STATUS, 0));
    EXPECT_EQ(answer().command, GB_LINK_CMD_STATUS);
    EXPECT_FALSE(gb_serial_link_peer_running());
}

TEST_F(LinkTest, SeventyPacketsBetweenTwoTicksLoseTheSevenOldest)
{
    listen_and_connect();
    // Armed before anything is sent, because a single tick will handle the entire backlog.
    arm_slave_transfer(0x77);
    ASSERT_TRUE(peer.send(GB_LINK_CMD_VERSION, 1, 4, 0));
    for (int i = 0; i < 70; ++i) ASSERT_TRUE(peer.send(GB_LINK_CMD_MASTER, (u8)i, 0x81));
    // 71 is the version plus 70 master bytes. Waiting without ticks lets them pile up in the ring.
    ASSERT_TRUE(wait_until([] {
        GBLinkStats s;
        gb_serial_link_get_stats(&s);
        return s.received == 71;
    }));
    GBLinkStats stats;
    gb_serial_link_get_stats(&stats);
    EXPECT_EQ(stats.waiting, 63u);
    EXPECT_EQ(stats.dropped, 7u);
    gb_serial_link_tick(ctx);
    // Packet 7 completes the armed transfer. The 62 after it find nothing armed, so they do not
    // overwrite the register.
    EXPECT_EQ(ctx->io[IO_SB], 7); // the oldest packet left is number 7
    expect_hello();
    GBLinkPacket answer = peer.receive();
    EXPECT_EQ(answer.b2, 0x77);
    int answers = 1;
    // Ends when 200 ms pass without a packet. The expected total is one real answer and 62 of
    // 0xFF, 63 in all.
    while ((answer = peer.receive(200)).command == GB_LINK_CMD_SLAVE) {
        EXPECT_EQ(answer.b2, 0xFF);
        ++answers;
    }
    EXPECT_EQ(answers, 63);
}

// ---------------------------------------------------------------------------------------------
// Ends of a link

TEST_F(LinkTest, APeerCanAskToDisconnect)
{
    connected_pair();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(peer.send(GB_LINK_CMD_DISCONNECT));
    const bool gone = pump([] { return !gb_serial_link_is_ready(); });
    // Packets left on the stream are skipped here; the test needs to see just the close.
    EXPECT_TRUE(peer.sees_end_of_stream());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(gone);
    EXPECT_NE(log.find("[LINK] Peer requested disconnect\n"), std::string::npos);
    EXPECT_TRUE(gb_serial_link_is_active());
}

TEST_F(LinkTest, ShutdownSaysGoodbyeAndANewStartWorksNormally)
{
    connected_pair();
    gb_serial_link_shutdown();
    // The goodbye is sent before the socket is closed, so the peer can still read it.
    EXPECT_EQ(peer.receive().command, GB_LINK_CMD_DISCONNECT);
    EXPECT_TRUE(peer.sees_end_of_stream());
    EXPECT_FALSE(gb_serial_link_is_active());
    EXPECT_STREQ(gb_serial_link_peer_ip(), "");

    // A new connection must bring a new hello and working transfers, which state left over from
    // the first one would prevent. answer() reads from the fixture's peer, hence answer_to.
    ScriptedPeer second;
    ASSERT_TRUE(gb_serial_link_start_listen_on("127.0.0.1", 0));
    ASSERT_TRUE(second.connect_to(gb_serial_link_listen_port()));
    ASSERT_TRUE(second.send(GB_LINK_CMD_VERSION, 1, 4, 0));
    ASSERT_TRUE(pump([] { return gb_serial_link_is_ready(); }));
    EXPECT_EQ(answer_to(second).command, GB_LINK_CMD_VERSION);
    EXPECT_EQ(answer_to(second).command, GB_LINK_CMD_STATUS);
    arm_slave_transfer(0x21);
    ASSERT_TRUE(second.send(GB_LINK_CMD_MASTER, 0x34, 0x81));
    ASSERT_TRUE(pump([&] { return transfer_done(); }));
    EXPECT_EQ(ctx->io[IO_SB], 0x34);
    EXPECT_EQ(second.receive().b2, 0x21);
}

TEST_F(LinkTest, ShutdownWhileListeningWithoutAPeerReturns)
{
    ASSERT_TRUE(gb_serial_link_start_listen_on("127.0.0.1", 0));
    // Nobody has connected, so shutdown has to end the wait for a peer by itself. The second round
    // shows that the link can be started again afterwards.
    gb_serial_link_shutdown();
    EXPECT_FALSE(gb_serial_link_is_active());
    ASSERT_TRUE(gb_serial_link_start_listen_on("127.0.0.1", 0));
    gb_serial_link_shutdown();
}

TEST_F(LinkTest, APeerThatVanishesMidTransferLeavesTheGameAnFFByte)
{
    connected_pair();
    start_master_transfer(0x42);
    // Makes sure that the byte has left before the peer goes, so the transfer is truly in the
    // middle.
    ASSERT_EQ(peer.receive().command, GB_LINK_CMD_MASTER);
    close(peer.fd);
    peer.fd = -1;
    ASSERT_TRUE(pump([&] { return transfer_done(); }));
    // 0xFF is what a Game Boy reads with no cable attached. The transfer also raises its
    // interrupt, so a game waiting for it goes on.
    EXPECT_EQ(ctx->io[IO_SB], 0xFF);
    EXPECT_EQ(ctx->io[IO_IF] & 0x08, 0x08);
    EXPECT_FALSE(gb_serial_link_is_ready());
    EXPECT_TRUE(gb_serial_link_is_active());
    // Further bytes are no longer the link's: the machine completes them itself.
    start_master_transfer(0x43);
    EXPECT_EQ(ctx->serial_transfer.deferred, 0);
}

TEST_F(LinkTest, ShutdownDuringAMasterTransferLeavesTheGameAnFFByte)
{
    connected_pair();
    start_master_transfer(0x42);
    gb_serial_link_shutdown();
    // Shutdown itself does not touch the machine; the next tick completes the transfer that was
    // left open.
    EXPECT_FALSE(transfer_done());
    gb_serial_link_tick(ctx);
    EXPECT_TRUE(transfer_done());
    EXPECT_EQ(ctx->io[IO_SB], 0xFF);
}

TEST_F(LinkTest, APeerThatStopsReadingIsDisconnectedInsteadOfBlockingTheMachine)
{
    // A small receive buffer fills up soon, so the link runs out of room to send after fewer
    // bytes.
    listen_and_connect(/*receive_buffer=*/4096);
    handshake();
    testing::internal::CaptureStderr();
    long sends = 0;
    // The peer reads nothing, and the calls are made without ticks. The limit keeps the test
    // finite if the link never gives up.
    while (gb_serial_link_is_ready() && sends < 5000000) {
        gb_serial_link_on_serial_byte(ctx, (u8)sends);
        ++sends;
    }
    const bool dropped = wait_until([] { return !gb_serial_link_is_ready(); });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(dropped);
    // Shows that the loop ended because the link dropped the peer and not because it ran out of
    // tries.
    EXPECT_LT(sends, 5000000);
    EXPECT_NE(log.find("[LINK] Peer stopped reading, disconnecting\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Two processes of our own

// The child: connects, answers one master byte as slave, then sends one as master. Its exit
// status says how far it got (0: all well).
int run_child(u16 port, int to_parent, int from_parent)
{
    GBConfig config = serial_config();
    GBContext* ctx = gb_context_create(&config);
    auto tick_until = [&](auto done) {
        return wait_until(done, [&] { gb_serial_link_tick(ctx); });
    };
    // Failures are reported by number because a failed assertion in the child would not reach the
    // parent's test result.
    int status = 0;
    char token = 0;
    if (!gb_serial_link_start_connect("127.0.0.1", port)) status = 10;
    else if (!tick_until([] { return gb_serial_link_is_ready(); })) status = 11;
    if (status == 0) {
        // The transfer is armed before the "a" is written. A master byte arriving earlier would be
        // answered 0xFF, and the parent expects 0xC3.
        gb_write8(ctx, 0xFF01, 0xC3);
        gb_write8(ctx, 0xFF02, 0x80);
        if (write(to_parent, "a", 1) != 1) status = 12;
        else if (!tick_until([&] { return (ctx->io[IO_SC] & 0x80) == 0; })) status = 13;
        else if (ctx->io[IO_SB] != 0x5A) status = 14;
    }
    if (status == 0) {
        // Waits for the parent's "s", which says that its own slave transfer is armed.
        if (read(from_parent, &token, 1) != 1) status = 15;
        gb_write8(ctx, 0xFF01, 0x11);
        gb_write8(ctx, 0xFF02, 0x81);
        gb_serial_link_on_serial_byte(ctx, 0x11);
        if (status == 0 && !tick_until([&] { return (ctx->io[IO_SC] & 0x80) == 0; })) status = 16;
        else if (status == 0 && ctx->io[IO_SB] != 0x22) status = 17;
    }
    // Runs after a failure too, so the link and the context are released on each path.
    gb_serial_link_shutdown();
    gb_context_destroy(ctx);
    return status;
}

TEST_F(LinkTest, TwoProcessesExchangeBytesBothWays)
{
    int to_child[2], to_parent[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    // The child is made while the link is idle; it learns the port through the pipe.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Each process closes the pipe ends it does not use. As long as the child held a write end
        // of its own, its read could not see the end of the pipe if the parent died.
        close(to_child[1]);
        close(to_parent[0]);
        u16 port = 0;
        // 9 stands for a port that did not arrive; the numbers from 10 on come from run_child.
        const int status = read(to_child[0], &port, sizeof port) == (ssize_t)sizeof port
                               ? run_child(port, to_parent[1], to_child[0])
                               : 9;
        // Leaves without destructors and exit handlers, so the child does not run the fixture's
        // cleanup or flush output buffers copied from the parent.
        _exit(status);
    }
    close(to_child[0]);
    close(to_parent[1]);
    ASSERT_TRUE(gb_serial_link_start_listen_on("127.0.0.1", 0));
    const u16 port = gb_serial_link_listen_port();
    // Sent as raw bytes, which is fine between two processes of the same program.
    ASSERT_EQ(write(to_child[1], &port, sizeof port), (ssize_t)sizeof port);
    // The link keeps ticking (so its hello goes out) until both sides have confirmed the
    // version and the child has armed its transfer.
    ASSERT_TRUE(pump([&] {
        // A timeout of 0 just looks, so the ticks go on. A child that died also makes the pipe
        // ready; the read below then gets no byte and fails the test.
        pollfd armed = {to_parent[0], POLLIN, 0};
        return gb_serial_link_is_ready() && poll(&armed, 1, 0) == 1;
    }));
    char token = 0;
    ASSERT_EQ(read(to_parent[0], &token, 1), 1);
    ASSERT_TRUE(gb_serial_link_is_ready());
    start_master_transfer(0x5A);
    ASSERT_TRUE(pump([&] { return transfer_done(); }));
    EXPECT_EQ(ctx->io[IO_SB], 0xC3);
    // Armed before the "s" is written, for the same reason as in the child: its 0x11 must find a
    // transfer waiting with 0x22.
    arm_slave_transfer(0x22);
    ASSERT_EQ(write(to_child[1], "s", 1), 1);
    ASSERT_TRUE(pump([&] { return transfer_done(); }));
    EXPECT_EQ(ctx->io[IO_SB], 0x11);
    int status = -1;
    // WNOHANG keeps the ticks going while the child finishes, and the wait has a limit if it
    // hangs.
    ASSERT_TRUE(wait_until([&] { return waitpid(child, &status, WNOHANG) == child; },
                           [&] { gb_serial_link_tick(ctx); }));
    // Tells a normal exit from death by a signal, for which the exit status would mean nothing.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(to_child[1]);
    close(to_parent[0]);
}

} // namespace
