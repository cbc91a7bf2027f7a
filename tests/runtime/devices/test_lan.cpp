// LAN discovery: the 76-byte hello, its validation, the 32-entry peer table with expiry, the
// identity kept through the preference hooks, and the discovery thread over UDP. Nothing is
// broadcast here: discovery listens on 127.0.0.1 and sends its hellos to a test socket there.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/devices/lan_discovery.h"

namespace {

using Bytes = std::vector<u8>;
using Clock = std::chrono::steady_clock;
// Upper limit in real time. Waits end as soon as their condition holds, so a passing test rarely
// comes near it.
constexpr int kWaitMs = 5000;

template <class Done>
bool wait_until(Done done, int ms = kWaitMs)
{
    // Measured on the steady clock, not on the fake clock that drives discovery. The condition is
    // tested before the deadline, so one that already holds succeeds even with a wait of 0 ms.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Both have the 36 characters that a hello reserves for a UUID. In the table tests B stands for
// this machine itself; in the discovery tests it is an ordinary peer.
const char kUuidA[] = "11111111-2222-4333-8444-555555555555";
const char kUuidB[] = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

Bytes hello(const char* uuid, const char* nickname, u16 port = 1989)
{
    // The vector is sized before the call because gb_lan_build_hello gets just a pointer and
    // writes into the storage behind it.
    Bytes b(GB_LAN_HELLO_SIZE);
    gb_lan_build_hello(b.data(), port, uuid, nickname);
    return b;
}

// ---------------------------------------------------------------------------------------------
// Hello datagram

TEST(LanHello, LayoutOfTheDatagram)
{
    // The two port bytes differ so that their order shows: 0x1234 is stored low byte first, as
    // 0x34, 0x12. The offsets add up as 4 magic + 2 version + 2 port + 36 UUID + 32 nickname = 76.
    const Bytes b = hello(kUuidA, "Alice", 0x1234);
    EXPECT_EQ(memcmp(b.data(), "PG1!", 4), 0);
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[5], 0);
    EXPECT_EQ(b[6], 0x34);
    EXPECT_EQ(b[7], 0x12);
    EXPECT_EQ(memcmp(b.data() + 8, kUuidA, 36), 0);
    EXPECT_EQ(memcmp(b.data() + 44, "Alice", 5), 0);
    // "Alice" ends at 44 + 5 = 49; the rest of the nickname field must be zero.
    for (int i = 49; i < 76; ++i) EXPECT_EQ(b[i], 0) << i;

    // The name is 40 characters long and the field takes 32, filling bytes 44 to 75 with no room
    // for a terminator. The parser has to add one, or building a string from parsed.nickname would
    // run on.
    const std::string full(32, 'N');
    const Bytes longest = hello(kUuidA, (full + "overflow").c_str());
    EXPECT_EQ(memcmp(longest.data() + 44, full.data(), 32), 0);
    GBLanHello parsed;
    ASSERT_TRUE(gb_lan_parse_hello(longest.data(), longest.size(), &parsed));
    EXPECT_EQ(std::string(parsed.nickname), full);
    EXPECT_STREQ(parsed.uuid, kUuidA);
    EXPECT_EQ(parsed.port, 1989);
}

TEST(LanHello, OnlyWellFormedHellosCount)
{
    // Each case damages a freshly built hello through spoil. Lambdas without captures convert to
    // the plain function pointer, which keeps the table simple.
    struct Case {
        const char* name;
        void (*spoil)(Bytes&);
        bool valid;
    } cases[] = {
        {"as built", [](Bytes&) {}, true},
        {"75 bytes", [](Bytes& b) { b.pop_back(); }, false},
        {"77 bytes", [](Bytes& b) { b.push_back(0); }, false},
        {"magic", [](Bytes& b) { b[3] = '?'; }, false},
        {"version 2", [](Bytes& b) { b[4] = 2; }, false},
        {"version 0x0101", [](Bytes& b) { b[5] = 1; }, false},
        {"control byte in the UUID", [](Bytes& b) { b[20] = 0x1F; }, false},
        {"byte 0x7F in the UUID", [](Bytes& b) { b[43] = 0x7F; }, false},
        {"zero bytes in the UUID", [](Bytes& b) { memset(b.data() + 30, 0, 14); }, true},
        {"any bytes in the nickname", [](Bytes& b) { b[50] = 0x01; b[51] = 0xFF; }, true},
    };
    // The cases sit at the edges of the rules. 0x1F and 0x7F lie just outside printable ASCII, and
    // byte 43 is the last of the UUID. Setting byte 5 shows that the high version byte counts too.
    // Zeros from byte 30 on leave a UUID of 22 characters, which is still accepted.
    for (const Case& c : cases) {
        Bytes b = hello(kUuidA, "Alice");
        c.spoil(b);
        // A null result pointer is allowed and asks for the verdict alone.
        EXPECT_EQ(gb_lan_parse_hello(b.data(), b.size(), nullptr), c.valid) << c.name;
    }
}

TEST(LanHello, NicknamesAreKeptAsPrintableAsciiOnly)
{
    // Cleaning works byte by byte: the two bytes of a UTF-8 letter become two question marks, and
    // of an escape sequence just the escape byte is replaced. Percent signs stay, so a cleaned
    // name must not be used as a format string. A zero byte ends the name.
    struct Case {
        Bytes raw;
        const char* shown;
    } cases[] = {
        {{'B', 'o', 'b'}, "Bob"},
        {{'%', 's', '%', 'n', '%', 'x'}, "%s%n%x"},
        {{'A', 0x01, 'B', 0x1B, '[', '2', 'J'}, "A?B?[2J"},
        {{0xC3, 0xA9, 't', 0x7F}, "??t?"},
        {{'x', 0x00, 'y'}, "x"},
    };
    for (const Case& c : cases) {
        // One byte more than the field, for the terminator.
        char out[GB_LAN_NICK_LEN + 1];
        gb_lan_clean_nickname(c.raw.data(), c.raw.size(), out);
        EXPECT_STREQ(out, c.shown);
    }
}

// ---------------------------------------------------------------------------------------------
// Peer table

GBLanHello parsed(const char* uuid, const char* nickname, u16 port = 1989)
{
    // Building and parsing a real datagram gives the table tests the same kind of record that the
    // parser yields. The check is an EXPECT because ASSERT needs a function that returns void.
    GBLanHello h;
    const Bytes b = hello(uuid, nickname, port);
    EXPECT_TRUE(gb_lan_parse_hello(b.data(), b.size(), &h));
    return h;
}

void update(GBLanTable* t, const std::string& uuid, const char* nickname, const char* address, u64 now,
            u16 port = 1989)
{
    // kUuidB is passed as our own identity, so a hello carrying it must not enter the table. The
    // time is a parameter, which lets the tests choose any age without waiting.
    const GBLanHello h = parsed(uuid.c_str(), nickname, port);
    gb_lan_table_update(t, &h, address, kUuidB, now);
}

std::string uuid_number(int i)
{
    char text[40];
    // Eight digits and a fixed tail give the full 36 characters: 5 becomes
    // 00000005-0000-4000-8000-000000000000.
    snprintf(text, sizeof text, "%08d-0000-4000-8000-000000000000", i);
    return text;
}

TEST(LanTable, EntersRefreshesAndNeverHoldsItself)
{
    GBLanTable t = {};
    update(&t, kUuidA, "Alice", "10.0.0.5", 100);
    // This one carries our own UUID, so the count stays at 1.
    update(&t, kUuidB, "Me", "10.0.0.6", 110);
    ASSERT_EQ(t.count, 1);
    // Records are matched by UUID: the nickname, address and port all differ here, yet the
    // existing record is refreshed instead of a second one being added.
    update(&t, kUuidA, "Alice2", "10.0.0.7", 200, 2000);
    ASSERT_EQ(t.count, 1);
    EXPECT_STREQ(t.peers[0].nickname, "Alice2");
    EXPECT_STREQ(t.peers[0].address, "10.0.0.7");
    EXPECT_EQ(t.peers[0].port, 2000);
    EXPECT_EQ(t.peers[0].last_seen_ms, 200u);
}

TEST(LanTable, A33rdPeerReplacesThePeerHeardLongestAgo)
{
    GBLanTable t = {};
    // Peer 5 gets time 10 and the others 1000 + i, so the oldest record sits in the middle of the
    // table and not at an end, where a wrong choice of victim could go unnoticed.
    for (int i = 0; i < 32; ++i)
        update(&t, uuid_number(i), "p", "10.0.0.1", i == 5 ? 10 : 1000 + (u64)i);
    // At 5000 the oldest peer has been silent for 4990 ms, less than the expiry limit, so it
    // leaves because the table is full and not because of its age.
    update(&t, uuid_number(99), "new", "10.0.0.1", 5000);
    ASSERT_EQ(t.count, 32);
    bool five = false, last = false, added = false;
    for (int i = 0; i < t.count; ++i) {
        five |= t.peers[i].uuid == uuid_number(5);
        last |= t.peers[i].uuid == uuid_number(31);
        added |= t.peers[i].uuid == uuid_number(99);
    }
    EXPECT_FALSE(five);
    EXPECT_TRUE(last);
    EXPECT_TRUE(added);
    EXPECT_EQ(t.peers[5].uuid, uuid_number(31)); // the last record moved into the freed place
    // The move freed the last place, and the newcomer takes it.
    EXPECT_EQ(t.peers[31].uuid, uuid_number(99));
}

TEST(LanTable, PeersSilentForMoreThanTenSecondsAreDroppedInOrder)
{
    GBLanTable t = {};
    const u64 seen[] = {1000, 500, 1500, 200};
    for (int i = 0; i < 4; ++i)
        update(&t, uuid_number(i), "p", "10.0.0.1", seen[i]);
    // The ages are 10000, 10500, 9500 and 10800 ms, so peers 1 and 3 go while 0 and 2 close up in
    // their old order.
    gb_lan_table_expire(&t, 11000); // 10000 ms after 1000 is not yet more than 10 s
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.peers[0].uuid, uuid_number(0));
    EXPECT_EQ(t.peers[1].uuid, uuid_number(2));
    // Now the ages are 10501 and 10001 ms; the second is past the limit by a single millisecond.
    gb_lan_table_expire(&t, 11501);
    EXPECT_EQ(t.count, 0);
}

// ---------------------------------------------------------------------------------------------
// Identity through the preference hooks

std::map<std::string, std::string> g_prefs;
// Counts writes, so that a test can tell a stored identity that was merely read from one that was
// written back with the same value.
int g_prefs_sets = 0;

bool prefs_get(const char* key, char* buffer, size_t size)
{
    auto it = g_prefs.find(key);
    // An empty value counts as not stored, the same answer as for an unknown key.
    if (it == g_prefs.end() || it->second.empty()) return false;
    snprintf(buffer, size, "%s", it->second.c_str());
    return true;
}

void prefs_set(const char* key, const char* value)
{
    g_prefs[key] = value;
    ++g_prefs_sets;
}

// Lives at namespace scope, so the pointer handed to gb_lan_set_prefs_hooks stays valid across the
// tests.
const GBLanPrefsHooks kHooks = {prefs_get, prefs_set};

bool is_uuid_v4(const std::string& s)
{
    // Version 4 form: the third group starts with 4 and the fourth with 8, 9, a or b. The
    // expression is static so that it is compiled once.
    static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(s, form);
}

struct LanIdentity : testing::Test {
    LanIdentity()
    {
        // The store is global, so values left by an earlier test would otherwise be taken for a
        // saved identity.
        g_prefs.clear();
        g_prefs_sets = 0;
    }
    // The hooks are removed so that tests which run later do not read or write this store.
    ~LanIdentity() override { gb_lan_set_prefs_hooks(nullptr); }
};

TEST_F(LanIdentity, WithoutHooksEveryStartMakesANewIdentity)
{
    gb_lan_set_prefs_hooks(nullptr);
    testing::internal::CaptureStderr();
    gb_lan_init();
    // Copied into a string because the next gb_lan_init replaces the identity.
    const std::string first = gb_lan_self_uuid();
    const std::string log = testing::internal::GetCapturedStderr();
    gb_lan_init();
    const std::string second = gb_lan_self_uuid();
    EXPECT_TRUE(is_uuid_v4(first)) << first;
    EXPECT_TRUE(is_uuid_v4(second)) << second;
    EXPECT_NE(first, second);
    // The default nickname is built from the first four characters of the UUID, so it changes
    // along with it. The captured log covers the first start alone.
    EXPECT_EQ(std::string(gb_lan_self_nickname()), "Player-" + second.substr(0, 4));
    EXPECT_EQ(log, "[LAN] identity: Player-" + first.substr(0, 4) + " [" + first + "]\n");
}

TEST_F(LanIdentity, AStoredIdentityIsUsed)
{
    g_prefs["lan.uuid"] = kUuidA;
    g_prefs["lan.nickname"] = "Alice";
    gb_lan_set_prefs_hooks(&kHooks);
    gb_lan_init();
    EXPECT_STREQ(gb_lan_self_uuid(), kUuidA);
    EXPECT_STREQ(gb_lan_self_nickname(), "Alice");
    // With both values found there is nothing to write back.
    EXPECT_EQ(g_prefs_sets, 0);
}

TEST_F(LanIdentity, AStoredUuidOf35CharactersIsReplacedAndTheNewOneStored)
{
    // One character short of a full UUID, which is enough to make it unusable.
    g_prefs["lan.uuid"] = std::string(kUuidA).substr(0, 35);
    gb_lan_set_prefs_hooks(&kHooks);
    gb_lan_init();
    const std::string uuid = gb_lan_self_uuid();
    EXPECT_TRUE(is_uuid_v4(uuid));
    EXPECT_EQ(g_prefs["lan.uuid"], uuid);
    // No nickname was stored either, so the default is made from the new UUID, not from the
    // rejected one, and saved as well.
    EXPECT_EQ(g_prefs["lan.nickname"], "Player-" + uuid.substr(0, 4));
}

TEST_F(LanIdentity, ANicknameIsCutTo32CharactersAndStored)
{
    gb_lan_set_prefs_hooks(&kHooks);
    gb_lan_init();
    const std::string name(40, 'z');
    gb_lan_set_self_nickname(name.c_str());
    EXPECT_EQ(std::string(gb_lan_self_nickname()), name.substr(0, 32));
    // The store receives the cut name, so the next start reads back the same 32 characters.
    EXPECT_EQ(g_prefs["lan.nickname"], name.substr(0, 32));
}

// ---------------------------------------------------------------------------------------------
// The discovery thread over UDP on 127.0.0.1

std::atomic<u64> g_now{1000};
// The discovery thread calls this while the test moves the time, hence the atomic value. Time
// stands still until a test sets g_now.
u64 fake_clock(void) { return g_now.load(); }

// A UDP socket on 127.0.0.1 that receives discovery's hellos and sends crafted datagrams.
struct TestSocket {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    u16 port = 0;
    TestSocket()
    {
        // The port stays 0, so the system picks a free one; getsockname then tells which, and the
        // tests can point discovery at it.
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, (sockaddr*)&a, sizeof a);
        socklen_t length = sizeof a;
        getsockname(fd, (sockaddr*)&a, &length);
        port = ntohs(a.sin_port);
    }
    ~TestSocket() { close(fd); }
    void send_to(u16 to_port, const Bytes& data) const
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(to_port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(fd, data.data(), data.size(), 0, (sockaddr*)&a, sizeof a);
    }
    // The next datagram (empty when none came in time).
    Bytes receive(int ms = kWaitMs) const
    {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, ms) != 1) return {};
        // Larger than a hello, so an oversized datagram would show its real length instead of
        // being cut to 76 bytes.
        Bytes b(256);
        const ssize_t n = recv(fd, b.data(), b.size(), 0);
        // A failed recv returns -1 and becomes an empty result, just like a timeout.
        b.resize(n > 0 ? (size_t)n : 0);
        return b;
    }
};

struct LanDiscovery : testing::Test {
    // A member, so it is bound before the constructor body reads its port, and closed after the
    // destructor body has shut discovery down.
    TestSocket sock;
    LanDiscovery()
    {
        // Without hooks gb_lan_init makes up an identity, so no test here depends on stored
        // preferences. The clock and the addresses are set before a test enables discovery and its
        // thread starts to use them.
        gb_lan_set_prefs_hooks(nullptr);
        gb_lan_init();
        g_now = 1000;
        gb_lan_set_clock(fake_clock);
        GBLanNetSettings s = {};
        snprintf(s.bind_address, sizeof s.bind_address, "127.0.0.1");
        // The system picks the port, so parallel runs do not collide; gb_lan_bound_port reports
        // it.
        s.bind_port = 0;
        snprintf(s.hello_address, sizeof s.hello_address, "127.0.0.1");
        s.hello_port = sock.port;
        gb_lan_set_net_settings(&s);
        gb_lan_set_advertised_port(1989);
    }
    ~LanDiscovery() override
    {
        // Shutdown comes first: the settings and the fake clock are withdrawn when discovery no
        // longer runs on them.
        gb_lan_shutdown();
        gb_lan_set_net_settings(nullptr);
        gb_lan_set_clock(nullptr);
    }
    int peers(GBLanPeer* out = nullptr, int capacity = GB_LAN_MAX_PEERS)
    {
        // Callers that want just the count pass nothing, and the records land in this scratch
        // array.
        GBLanPeer local[GB_LAN_MAX_PEERS];
        return gb_lan_get_peers(out ? out : local, capacity);
    }
    void start()
    {
        // A failed ASSERT in a helper leaves the helper, not the test that called it.
        ASSERT_TRUE(gb_lan_set_enabled(true));
        ASSERT_TRUE(gb_lan_is_enabled());
        ASSERT_NE(gb_lan_bound_port(), 0);
        // Reading the first hello here matters: the next receive in a test then returns a later
        // one.
        ASSERT_EQ(sock.receive().size(), (size_t)GB_LAN_HELLO_SIZE); // the first round's hello
    }
    void announce(const char* uuid, const char* nickname, u16 port = 2000)
    {
        sock.send_to(gb_lan_bound_port(), hello(uuid, nickname, port));
    }
};

TEST_F(LanDiscovery, TheFirstRoundSendsAHelloWithTheIdentity)
{
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gb_lan_set_enabled(true));
    const Bytes b = sock.receive();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[LAN] discovery enabled on UDP :" + std::to_string(gb_lan_bound_port()) + "\n");
    GBLanHello h;
    ASSERT_TRUE(gb_lan_parse_hello(b.data(), b.size(), &h));
    // The hello carries the advertised port, not the UDP port that discovery is bound to.
    EXPECT_EQ(h.port, 1989);
    EXPECT_STREQ(h.uuid, gb_lan_self_uuid());
    EXPECT_STREQ(h.nickname, gb_lan_self_nickname());
}

TEST_F(LanDiscovery, HellosRepeatEveryThreeSeconds)
{
    start();
    // The first hello went out at 1000. At 3999 just 2999 ms have passed, so 600 ms of real
    // waiting must bring nothing; at 4000 the interval is complete.
    g_now = 3999;
    EXPECT_TRUE(sock.receive(600).empty());
    g_now = 4000;
    EXPECT_EQ(sock.receive().size(), (size_t)GB_LAN_HELLO_SIZE);
}

TEST_F(LanDiscovery, ANewNicknameGoesOutAtOnce)
{
    start();
    // The fake clock stays at 1000, so the hello that follows cannot come from the three-second
    // interval.
    gb_lan_set_self_nickname("Bob");
    GBLanHello h;
    const Bytes b = sock.receive();
    ASSERT_TRUE(gb_lan_parse_hello(b.data(), b.size(), &h));
    EXPECT_STREQ(h.nickname, "Bob");
}

TEST_F(LanDiscovery, ValidHellosEnterTheTableAndOthersAreIgnored)
{
    start();
    Bytes short_hello = hello(kUuidB, "short");
    short_hello.pop_back();
    Bytes version_2 = hello(kUuidB, "v2");
    version_2[4] = 2;
    Bytes long_hello = hello(kUuidB, "long");
    long_hello.push_back(0);
    sock.send_to(gb_lan_bound_port(), short_hello);
    sock.send_to(gb_lan_bound_port(), version_2);
    sock.send_to(gb_lan_bound_port(), long_hello);
    // A well-formed hello with our own UUID, as a machine would hear from its own broadcast.
    announce(gb_lan_self_uuid(), "me");
    const Bytes odd_name = [] {
        Bytes b = hello(kUuidA, "%s%n");
        // The name fills bytes 44 to 47, so these two follow it directly and come out as two
        // question marks.
        b[48] = 0x07;
        b[49] = 0xE9;
        return b;
    }();
    sock.send_to(gb_lan_bound_port(), odd_name);
    // The good hello is sent last: when it shows up in the table, the ones before it have had
    // their turn, and a count of 1 means they were refused.
    ASSERT_TRUE(wait_until([&] { return peers() > 0; }));
    GBLanPeer list[GB_LAN_MAX_PEERS];
    ASSERT_EQ(peers(list), 1);
    EXPECT_STREQ(list[0].uuid, kUuidA);
    EXPECT_STREQ(list[0].nickname, "%s%n??");
    EXPECT_STREQ(list[0].address, "127.0.0.1");
    EXPECT_EQ(list[0].port, 1989);
    // The time of arrival comes from the fake clock.
    EXPECT_EQ(list[0].last_seen_ms, 1000u);
}

TEST_F(LanDiscovery, PeersAreCopiedUpToTheCapacity)
{
    start();
    for (int i = 0; i < 7; ++i) announce(uuid_number(i).c_str(), "p", (u16)(3000 + i));
    ASSERT_TRUE(wait_until([&] { return peers() == 7; }));
    GBLanPeer list[16];
    EXPECT_EQ(peers(list, 4), 4);
    EXPECT_EQ(peers(list, 16), 7);
    // Peers are listed in the order of their arrival: the seventh announced 3000 + 6.
    EXPECT_EQ(list[6].port, 3006);
    // A missing list or no capacity gives 0 even though seven peers are known.
    EXPECT_EQ(gb_lan_get_peers(nullptr, 4), 0);
    EXPECT_EQ(gb_lan_get_peers(list, 0), 0);
}

TEST_F(LanDiscovery, APeerSilentFor10500MsIsDropped)
{
    start();
    announce(kUuidA, "Alice");
    ASSERT_TRUE(wait_until([&] { return peers() == 1; }));
    // Alice was heard at 1000 and is now exactly 10000 ms old, which is not yet too old, so both
    // peers must be present at once.
    g_now = 11000;
    announce(kUuidB, "Bea");
    ASSERT_TRUE(wait_until([&] { return peers() == 2; }));
    // Alice is at 10500 ms and Bea at 500 ms. No datagram arrives now, so expiry has to happen
    // without one.
    g_now = 11500;
    ASSERT_TRUE(wait_until([&] { return peers() == 1; }));
    GBLanPeer list[GB_LAN_MAX_PEERS];
    ASSERT_EQ(peers(list), 1);
    EXPECT_STREQ(list[0].uuid, kUuidB);
}

TEST_F(LanDiscovery, DisablingEmptiesTheTable)
{
    start();
    announce(kUuidA, "Alice");
    ASSERT_TRUE(wait_until([&] { return peers() == 1; }));
    EXPECT_TRUE(gb_lan_set_enabled(true)); // already on: nothing happens
    // Capturing starts after the repeated enable, so the log must hold the message of the
    // switch-off and nothing else.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(gb_lan_set_enabled(false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[LAN] discovery disabled\n");
    EXPECT_FALSE(gb_lan_is_enabled());
    EXPECT_EQ(peers(), 0);
    // And it starts again.
    start();
}

TEST_F(LanDiscovery, AnAddressThatCannotBeBoundLeavesDiscoveryOff)
{
    GBLanNetSettings s = {};
    // This address belongs to a range reserved for documentation, so the bind is expected to fail.
    snprintf(s.bind_address, sizeof s.bind_address, "192.0.2.1"); // not an address of this host
    snprintf(s.hello_address, sizeof s.hello_address, "127.0.0.1");
    s.hello_port = sock.port;
    gb_lan_set_net_settings(&s);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gb_lan_set_enabled(true));
    const std::string log = testing::internal::GetCapturedStderr();
    // The text after the prefix is the system's own reason and may vary; rfind with position 0
    // tests for the prefix alone.
    EXPECT_EQ(log.rfind("[LAN] bind(:0) failed: ", 0), 0u) << log;
    EXPECT_FALSE(gb_lan_is_enabled());
}

// ---------------------------------------------------------------------------------------------
// Rendezvous client

TEST(LanRelay, EveryCallSaysNetplayIsNotAvailable)
{
    GBRelayResult r;
    // Filled with junk so that a field the call leaves untouched shows up as a wrong value instead
    // of an accidental zero.
    memset(&r, 0x5A, sizeof r);
    EXPECT_FALSE(gb_relay_register(&r, "http://x", "room", "host", 1989, "me", kUuidA));
    EXPECT_FALSE(r.success);
    EXPECT_FALSE(r.has_peer);
    EXPECT_STREQ(r.peer_address, "");
    EXPECT_STREQ(r.error, "netplay disabled in this build");
    memset(&r, 0x5A, sizeof r);
    EXPECT_FALSE(gb_relay_lookup(&r, "http://x", "room", "join"));
    EXPECT_STREQ(r.error, "netplay disabled in this build");
    GBRelayRoom rooms[4];
    memset(&r, 0x5A, sizeof r);
    EXPECT_FALSE(gb_relay_list_rooms(&r, "http://x", rooms, 4));
    EXPECT_EQ(r.room_count, 0);
    EXPECT_STREQ(r.error, "netplay disabled in this build");
    // Returns nothing to compare; the test just makes sure that the call comes back.
    gb_relay_unregister("http://x", "room", "host");
}

} // namespace
