// The debug server in this process: a real client on 127.0.0.1 against the server, which the
// test drives by calling its poll. Transport (line framing, limits, the send ring, departures,
// one client at a time, refusal of HTTP), exact failure replies, memory reads with explicit
// banks, input commands and the frame history.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "debug_client.h"
#include "diag_fixture.h"
#include "diagnostics/debug_json.h"
#include "diagnostics/debug_server.h"
#include "frontend/game_hooks.h"
#include "frontend/game_options.h"
#include "host/host_paths.h"
#include "host/platform_hooks.h"
#include "runtime/gb_atomic_file.h"
#include "runtime/gb_file_read.h"
#include "runtime/gb_snapshot.h"
#include "app/tambro_game.h"

namespace {

// Handed to debug_read_line_pumped as the step between reads, so waiting for a reply also drives
// the server. This one thread is both ends of the connection: a plain blocking read would wait for
// a reply that nothing produces.
void pump() { gb_debug_server_poll(); }

// Should a command block (a FIFO opened for reading waits for a writer), SIGALRM ends the test
// program instead of leaving the run waiting.
struct HangWatchdog {
    // The process has a single alarm timer, so watchdogs must not overlap: a second one restarts
    // the count, and whichever is destroyed first cancels it for both. A loop over cases therefore
    // makes one per round, which gives each case its own ten seconds.
    HangWatchdog()
    {
        // An ignored signal stays ignored across exec, and the alarm would then pass unnoticed.
        // The default action of SIGALRM ends the process.
        signal(SIGALRM, SIG_DFL);
        alarm(10);
    }
    ~HangWatchdog() { alarm(0); }
};

// Replaces what the file held. The length comes from the string, not from a terminator, so a
// checkpoint with zero bytes in it is written in full.
bool write_text(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return out.good();
}

// A file that cannot be opened gives an empty string, just like an empty file. Comparing two files
// through this is only meaningful once one of them is known to have content.
std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A machine whose ROM and cartridge RAM hold marks where a wrapped bank product would land.
GBContext* marked_machine()
{
    // JR -2, on MBC1 with 8 KiB of battery-backed RAM.
    std::vector<u8> rom = diag_code_rom({0x18, 0xFE}, 0x03, 0x02);
    // Offset 0 is where a ROM bank product of exactly 2^32 lands when it is cut to 32 bits. A peek
    // that should answer 00 for an absent bank would then show ab. The mark at 0x4000 is the first
    // byte of bank 1, the correct answer for that bank.
    rom[0x0000] = 0xAB;
    rom[0x4000] = 0x11;
    GBContext* ctx = diag_machine(rom);
    if (ctx && ctx->eram)
        ctx->eram[0] = 0xCD;
    // May be null when the machine could not be made; SetUp asserts on it, so the test bodies can
    // use ctx unchecked.
    return ctx;
}

// Each test gets a new machine, a server listening on a port of its own and one connected client.
// The server has no thread here: it moves only when a test polls it, through pump or a read that
// pumps. The frame functions are called by hand too, so a test decides exactly when a frame ends.
class DebugServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        signal(SIGPIPE, SIG_DFL); // a send without MSG_NOSIGNAL would end the test program
        ctx = marked_machine();
        ASSERT_NE(ctx, nullptr);
        gb_debug_server_set_context(ctx);
        // A port free when looked at may be taken by a test running beside before the server
        // binds it: then another is tried.
        bool listening = false;
        // The assignment inside the call keeps the port of the last attempt in the member, so
        // after the loop it is the one the server is bound to, and connect_client uses it.
        for (int tries = 0; tries < 20 && !listening; tries++)
            listening = gb_debug_server_init(port = debug_free_port()) == 1;
        ASSERT_TRUE(listening);
        connect_client(&client);
    }
    void TearDown() override
    {
        // The client goes first, then the server, and the context is detached before it is
        // destroyed, so the server never holds a pointer to a freed machine.
        debug_close(&client);
        gb_debug_server_shutdown();
        gb_debug_server_set_context(nullptr);
        gb_context_destroy(ctx);
    }
    // Connects and lets the server accept (the accepting poll reads nothing).
    void connect_client(DebugClient* c)
    {
        // A fatal assertion in a helper returns from the helper only. From SetUp a failure here
        // still keeps the test body from running; from a test body, the lines after the call go
        // on.
        ASSERT_TRUE(debug_connect(c, port));
        for (int i = 0; i < 3; i++)
            pump();
    }
    // Sends one request, given without its line feed, and returns the next line that arrives. That
    // line is the reply only if nothing unread is queued before it: an event or an earlier reply
    // comes out first. Further lines stay for the next read. Without a client argument the
    // fixture's own is used.
    std::string ask(const std::string& request, DebugClient* c = nullptr)
    {
        c = c ? c : &client;
        // These are EXPECT and not ASSERT because a fatal assertion can only stand in a function
        // that returns void.
        EXPECT_TRUE(debug_send(c, request));
        std::string line;
        EXPECT_TRUE(debug_read_line_pumped(c, &line, pump)) << request;
        return line;
    }
    // Reads what arrives until nothing more comes for a while.
    std::vector<std::string> drain(DebugClient* c, int idle_polls = 300)
    {
        std::vector<std::string> lines;
        std::string line;
        // The limit applies to each read, so every line that arrives starts the wait anew. The end
        // is recognised by silence alone, which lets a test catch a surplus line that a fixed
        // number of reads would leave unseen.
        while (debug_read_line_pumped(c, &line, pump, idle_polls))
            lines.push_back(line);
        return lines;
    }
    GBContext* ctx = nullptr;
    int port = 0;
    // Holds the server's only client place from SetUp on. A test that wants another client served
    // must close this one first.
    DebugClient client;
};

// Sends raw lines with their own endings and compares how each reply starts. Successful replies go
// on with the frame number, which differs between runs, so they are compared as prefixes; the
// failure replies are written out to their closing brace.
TEST_F(DebugServer, RequestLinesAndTheirIds)
{
    struct Case {
        std::string raw;
        std::string reply_prefix;
    };
    // The id is echoed only if it is a whole number that fits: 7 and "7" give 7, while 7.5 and
    // 99999999999 give 0. A line that is not valid JSON gets id 0 even though the text holds a 7.
    // Spaces are accepted before an object and after a bare word, but not before a bare word. An
    // unknown command keeps its id.
    const Case cases[] = {
        {"ping\n", "{\"id\":0,\"ok\":true,\"frame\":"},
        {"ping\r\n", "{\"id\":0,\"ok\":true,\"frame\":"},
        {"ping  \n", "{\"id\":0,\"ok\":true,\"frame\":"},
        {"{\"cmd\":\"ping\",\"id\":7}\n", "{\"id\":7,\"ok\":true,\"frame\":"},
        {"{\"cmd\":\"ping\",\"id\":\"7\"}\n", "{\"id\":7,\"ok\":true,\"frame\":"},
        {"{\"cmd\":\"ping\",\"id\":7.5}\n", "{\"id\":0,\"ok\":true,\"frame\":"},
        {"{\"cmd\":\"ping\",\"id\":99999999999}\n", "{\"id\":0,\"ok\":true,\"frame\":"},
        {"  {\"cmd\":\"ping\",\"id\":3}\n", "{\"id\":3,\"ok\":true,\"frame\":"},
        {"{\"cmd\":\"ping\",\"id\":7\n", "{\"id\":0,\"ok\":false,\"error\":\"invalid JSON\"}"},
        {"{\"cmd\":\"ping\",\"cmd\":\"ping\",\"id\":7}\n", "{\"id\":0,\"ok\":false,\"error\":\"invalid JSON\"}"},
        {"{\"id\":5}\n", "{\"id\":5,\"ok\":false,\"error\":\"unknown command\"}"},
        {" ping\n", "{\"id\":0,\"ok\":false,\"error\":\"unknown command\"}"},
        {"PING\n", "{\"id\":0,\"ok\":false,\"error\":\"unknown command\"}"},
        {"{\"cmd\":\"" + std::string(64, 'p') + "\",\"id\":2}\n", "{\"id\":2,\"ok\":false,\"error\":\"unknown command\"}"},
        {"{\"cmd\":[\"ping\"],\"id\":2}\n", "{\"id\":2,\"ok\":false,\"error\":\"unknown command\"}"},
    };
    for (const Case& c : cases) {
        // Sent raw because the rows carry their own line ends; CR LF is one of the cases.
        ASSERT_TRUE(debug_send_raw(&client, c.raw));
        std::string line;
        ASSERT_TRUE(debug_read_line_pumped(&client, &line, pump)) << c.raw;
        EXPECT_EQ(line.compare(0, c.reply_prefix.size(), c.reply_prefix), 0) << c.raw << " -> " << line;
    }
}

// Checks that a request is put together from several reads and that empty lines give no reply.
// Replies come in the order of the requests, which the last check relies on.
TEST_F(DebugServer, LinesSplitAcrossReadsAndEmptyLines)
{
    ASSERT_TRUE(debug_send_raw(&client, "{\"cmd\":\"pi"));
    // The polls between the pieces make the server read each one alone. Without them all pieces
    // could arrive in one read and nothing would be joined.
    for (int i = 0; i < 20; i++)
        pump();
    ASSERT_TRUE(debug_send_raw(&client, "ng\",\"id\":1}"));
    for (int i = 0; i < 20; i++)
        pump();
    // The first line feed completes the request with id 1. The next two line ends close empty
    // lines, one of them a lone carriage return, and get no reply. Then come a line of three
    // spaces, a ping with id 2 and a bare ping: four replies in all, of which three are read here.
    ASSERT_TRUE(debug_send_raw(&client, "\n\n\r\n   \n{\"cmd\":\"ping\",\"id\":2}\nping\n"));
    std::string a, b, c;
    ASSERT_TRUE(debug_read_line_pumped(&client, &a, pump));
    ASSERT_TRUE(debug_read_line_pumped(&client, &b, pump));
    ASSERT_TRUE(debug_read_line_pumped(&client, &c, pump));
    EXPECT_EQ(a.rfind("{\"id\":1,\"ok\":true", 0), 0u) << a;
    // A line of spaces is not empty: it is looked up under its own text.
    EXPECT_EQ(b, "{\"id\":0,\"ok\":false,\"error\":\"unknown command\"}");
    EXPECT_EQ(c.rfind("{\"id\":2,\"ok\":true", 0), 0u) << c;
    // The line read here answers the bare ping sent earlier, hence id 0. The reply to id 4 is
    // still on its way when the test ends.
    EXPECT_EQ(ask("{\"cmd\":\"ping\",\"id\":4}").rfind("{\"id\":0,\"ok\":true", 0), 0u);
}

// Probes both sides of the limit with a pad field that brings a valid request to an exact length,
// then a line several times longer than the limit.
TEST_F(DebugServer, LineLimitOf8191BytesWithTheLineFeed)
{
    // 8190 bytes and the line feed fit.
    const std::string head = "{\"cmd\":\"ping\",\"id\":9,\"pad\":\"";
    const std::string tail = "\"}";
    // The head has 28 bytes and the tail 2, so 8160 fill characters give 8190, and the line feed
    // makes 8191.
    const std::string fits = head + std::string(8190 - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(fits.size(), 8190u);
    EXPECT_EQ(ask(fits).rfind("{\"id\":9,\"ok\":true", 0), 0u);
    // One byte more is refused and skipped up to its line feed; the next line is served.
    const std::string too_long = head + std::string(8191 - head.size() - tail.size(), 'x') + tail;
    ASSERT_TRUE(debug_send_raw(&client, too_long + "\n{\"cmd\":\"ping\",\"id\":4}\n"));
    std::string first, second;
    ASSERT_TRUE(debug_read_line_pumped(&client, &first, pump));
    ASSERT_TRUE(debug_read_line_pumped(&client, &second, pump));
    // The refusal has id 0 although the line carried id 9: a line that is too long is never
    // parsed.
    EXPECT_EQ(first, "{\"id\":0,\"ok\":false,\"error\":\"line too long\"}");
    EXPECT_EQ(second.rfind("{\"id\":4,\"ok\":true", 0), 0u) << second;
    // A very long line (several buffers) gives one refusal.
    ASSERT_TRUE(debug_send_raw(&client, std::string(30000, 'y') + "\nping\n"));
    const std::vector<std::string> lines = drain(&client);
    // Drained and counted, not read twice, because the mistake to catch is a further refusal for
    // each buffer of the 30000 bytes.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "{\"id\":0,\"ok\":false,\"error\":\"line too long\"}");
    EXPECT_EQ(lines[1].rfind("{\"id\":0,\"ok\":true", 0), 0u);
}

// Overfills the send ring on purpose and then accounts for every request: each one is either a
// whole picture or part of the reported loss. No line may be cut, and no loss may go unreported or
// be counted twice.
TEST_F(DebugServer, FullSendRingDropsWholeLinesAndReportsTheTotal)
{
    // The client reads nothing while the server answers 200 inline pictures of 138 KiB each:
    // more than the 8 MiB ring and the socket buffers hold together.
    const int requests = 200;
    std::string burst;
    for (int i = 0; i < requests; i++)
        burst += "{\"cmd\":\"screenshot\",\"recompose\":1,\"id\":" + std::to_string(i + 1) + "}\n";
    ASSERT_TRUE(debug_send_raw(&client, burst));
    // Polls without reading, so the replies pile up in the ring instead of draining to the client
    // as they are made.
    for (int i = 0; i < 20; i++)
        pump();
    // Every line arrives whole; a "dropped" event follows the first line that fitted after a loss
    // and carries the total lost since the client connected.
    std::vector<std::string> lines = drain(&client);
    int pictures = 0;
    long long reported = 0;
    // Starts false and is cleared by each event, so an event before the first picture, or two in a
    // row, fails the check below.
    bool after_picture = false;
    for (const std::string& line : lines) {
        ASSERT_TRUE(gb_debug_json_valid(line.c_str())) << line.substr(0, 80);
        if (line.rfind("{\"event\":\"dropped\",\"messages\":", 0) == 0) {
            EXPECT_TRUE(after_picture);
            // The text before the number is 30 characters long; the conversion stops at the
            // closing brace.
            const long long total = std::stoll(line.substr(30));
            // The events carry a running total, not the loss since the last event, so each must be
            // larger than the one before, and the last one seen stands for all.
            EXPECT_GT(total, reported);
            reported = total;
            after_picture = false;
            continue;
        }
        char w[16];
        ASSERT_TRUE(gb_debug_json_get(line.c_str(), "w", w, sizeof w)) << line.substr(0, 80);
        // The fixed end of a picture: 8 characters of field name and opening quote, the 138240
        // digits, then the closing quote and brace. Any other length means a cut or joined line.
        EXPECT_EQ(line.size(), line.find("\"data\":\"") + 8 + 160 * 144 * 6 + 2);
        pictures++;
        after_picture = true;
    }
    ASSERT_GT(pictures, 0);
    // Without a loss the test would prove nothing about dropping.
    ASSERT_LT(pictures, requests);
    const std::string pong = ask("{\"cmd\":\"ping\",\"id\":500}");
    EXPECT_EQ(pong.rfind("{\"id\":500,\"ok\":true", 0), 0u) << pong;
    // Losses at the very end of the burst have no later picture to carry their event. The pong is
    // then the first line that fits, and the event follows it with the full total. If the last
    // event already covered everything, nothing more may come.
    if (pictures + reported < requests) {
        std::string event;
        ASSERT_TRUE(debug_read_line_pumped(&client, &event, pump));
        EXPECT_EQ(event, "{\"event\":\"dropped\",\"messages\":" + std::to_string(requests - pictures) + "}");
        reported = requests - pictures;
    }
    EXPECT_EQ(pictures + reported, requests);
    EXPECT_EQ(ask("ping").rfind("{\"id\":0,\"ok\":true", 0), 0u); // no second event
}

// Covers the two ways of leaving. A reset connection makes the server's send fail and keeps the
// pause; an orderly close releases both the pause and the input override.
TEST_F(DebugServer, ClientLeavingMidReplyDoesNotEndTheProgram)
{
    // Paused by this client; then it vanishes with 7 MiB of replies still queued.
    EXPECT_EQ(ask("pause").rfind("{\"id\":0,\"ok\":true,\"paused\":true", 0), 0u);
    std::string burst;
    for (int i = 0; i < 50; i++)
        burst += "{\"cmd\":\"screenshot\",\"recompose\":1}\n";
    ASSERT_TRUE(debug_send_raw(&client, burst));
    std::string first;
    // One reply is read first, so the server is known to be sending when the connection breaks.
    ASSERT_TRUE(debug_read_line_pumped(&client, &first, pump));
    // Linger switched on with a time of zero makes close send a reset and throw away unread and
    // unsent data, instead of ending the stream in order. That turns the server's next send into
    // an error.
    const linger reset = {1, 0};
    setsockopt(client.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    debug_close(&client);
    // Gives the server the chance to run into the broken connection and drop the client before a
    // new one connects.
    for (int i = 0; i < 50; i++)
        pump();
    // Still here (no SIGPIPE); the next client is served. A broken send keeps the pause.
    DebugClient next;
    connect_client(&next);
    const std::string status = ask("run_status", &next);
    EXPECT_NE(status.find("\"paused\":true"), std::string::npos) << status;
    // A client that closes in an orderly way releases the machine and the joypad.
    EXPECT_NE(ask("{\"cmd\":\"set_input\",\"buttons\":\"A\"}", &next).find("\"mask\":16,"), std::string::npos);
    debug_close(&next);
    for (int i = 0; i < 10; i++)
        pump();
    // -1 means that no override is in force. It differs from 0, which overrides the joypad with no
    // button pressed.
    EXPECT_EQ(gb_debug_server_get_input_override(), -1);
    DebugClient third;
    connect_client(&third);
    EXPECT_NE(ask("run_status", &third).find("\"paused\":false"), std::string::npos);
    ask("continue", &third);
}

// One client is served at a time. The second can connect and send, since the kernel completes the
// connection and keeps the bytes, but the server accepts it only after the first has gone.
TEST_F(DebugServer, SecondClientWaitsUntilTheFirstLeaves)
{
    DebugClient second;
    ASSERT_TRUE(debug_connect(&second, port)); // queued in the listen backlog
    ASSERT_TRUE(debug_send(&second, "{\"cmd\":\"ping\",\"id\":2}"));
    EXPECT_EQ(ask("{\"cmd\":\"ping\",\"id\":1}").rfind("{\"id\":1,", 0), 0u);
    std::string line;
    // The 200 polls are real chances to answer, so the silence comes from the server's choice and
    // not from its being idle.
    EXPECT_FALSE(debug_read_line_pumped(&second, &line, pump, 200)) << line;
    debug_close(&client);
    // Nothing is sent again: the request that waited in the socket is answered once the connection
    // is accepted.
    ASSERT_TRUE(debug_read_line_pumped(&second, &line, pump));
    EXPECT_EQ(line.rfind("{\"id\":2,\"ok\":true", 0), 0u) << line;
}

// The expected result is a closed connection without a single byte in reply, so each request needs
// a client of its own.
TEST_F(DebugServer, HttpLookingFirstLineClosesWithoutReply)
{
    // Five rows are recognised by their method, three of them without a version at the end. The
    // last two have no known method, one being valid JSON, and are recognised by the HTTP version
    // that ends the line.
    const char* const requests[] = {"GET / HTTP/1.1", "POST /cmd HTTP/1.1", "PUT /x", "HEAD /", "OPTIONS *",
                                    "BREW /pot HTTP/1.0", "{\"cmd\":\"ping\"} HTTP/1.1"};
    for (const char* request : requests) {
        DebugClient web;
        // Frees the single client place for the new connection. From the second round on this
        // client is already closed, and the place is free because the server dropped the one
        // before.
        debug_close(&client);
        connect_client(&web);
        ASSERT_TRUE(debug_send(&web, std::string(request) + "\r\nHost: 127.0.0.1\r\n\r\n"));
        std::string line;
        bool closed = false;
        // A read fails both on silence and on a closed connection. The flag tells them apart;
        // without it a server that merely ignored the line would pass.
        EXPECT_FALSE(debug_read_line_pumped(&web, &line, pump, 2000, &closed)) << request;
        EXPECT_TRUE(closed) << request;
        EXPECT_TRUE(line.empty()) << request;
    }
    // Only the first line is judged.
    DebugClient tool;
    connect_client(&tool);
    EXPECT_EQ(ask("ping", &tool).rfind("{\"id\":0,\"ok\":true", 0), 0u);
    // As a second line the same text is an ordinary unknown command and the connection stays open.
    EXPECT_EQ(ask("GET / HTTP/1.1", &tool), "{\"id\":0,\"ok\":false,\"error\":\"unknown command\"}");
}

// A web page can send any first line it likes only through a request whose first bytes or end
// show it. However long that first line, the connection is closed and nothing after it runs,
// least of all a JSON body that a POST carries.
TEST_F(DebugServer, HostileFirstLinesRunNothing)
{
    const std::string pad(9000, 'a'); // longer than the receive buffer
    const std::string headers = "\r\nHost: 127.0.0.1:4370\r\nContent-Type: text/plain\r\n\r\n";
    // Address C000 is the first byte of work RAM, so running this line shows up as 0xAB in
    // wram[0].
    const std::string body = "{\"cmd\":\"write_ram\",\"addr\":\"C000\",\"val\":\"AB\"}\n";
    const struct {
        const char* what;
        std::string first_line;
    } cases[] = {
        {"over-long GET", "GET /" + pad + " HTTP/1.1"},
        {"over-long POST", "POST /" + pad + " HTTP/1.1"},
        {"over-long, judged by its end", "BREW /" + pad + " HTTP/1.0"},
        {"over-long PUT without a version", "PUT /" + pad},
        {"short POST", "POST /cmd HTTP/1.1"},
        {"short, judged by its end", "{\"cmd\":\"write_ram\",\"addr\":\"C000\",\"val\":\"AB\"} HTTP/1.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew in each round, so that a body which ran in one case cannot hide behind, or be
        // blamed on, another.
        ctx->wram[0] = 0x12;
        DebugClient web;
        debug_close(&client);
        connect_client(&web);
        // The body is sent twice: if the first copy is swallowed together with what stands before
        // it, a whole command line still follows.
        ASSERT_TRUE(debug_send_raw(&web, c.first_line + headers + body + body));
        std::string line;
        bool closed = false;
        EXPECT_FALSE(debug_read_line_pumped(&web, &line, pump, 3000, &closed));
        EXPECT_TRUE(closed);
        EXPECT_TRUE(line.empty()) << line;
        EXPECT_EQ(ctx->wram[0], 0x12) << "the body ran";
    }
    // A tool's over-long first line that is no HTTP request is refused alone; what follows runs.
    DebugClient tool;
    connect_client(&tool);
    ASSERT_TRUE(debug_send_raw(&tool, "{\"cmd\":\"ping\",\"pad\":\"" + pad + "\"}\r\n" + body));
    std::string first, second;
    ASSERT_TRUE(debug_read_line_pumped(&tool, &first, pump));
    ASSERT_TRUE(debug_read_line_pumped(&tool, &second, pump));
    EXPECT_EQ(first, "{\"id\":0,\"ok\":false,\"error\":\"line too long\"}");
    EXPECT_EQ(second, "{\"id\":0,\"ok\":true}");
    // The same body does run for a tool's connection, which shows that the unchanged byte in the
    // cases above comes from the closed connection and not from a body that could never work.
    EXPECT_EQ(ctx->wram[0], 0xAB);
}

// Asks the kernel's own table instead of trying to connect from another address, which would
// depend on the machine's network.
TEST_F(DebugServer, ListensOnTheLoopbackAddressOnly)
{
    std::ifstream tcp("/proc/net/tcp");
    if (!tcp)
        GTEST_SKIP() << "no /proc/net/tcp";
    char wanted[16];
    // The table prints ports as four upper-case hex digits after a colon, so port 4370 would be
    // looked for as :1112.
    snprintf(wanted, sizeof wanted, ":%04X", port);
    std::string row;
    int listeners = 0;
    while (std::getline(tcp, row)) {
        char local[64], remote[64], state[8];
        // The heading row fails the match on its first field and is skipped with the malformed
        // ones. State 0A is a listening socket, so connected sockets on the same port, such as the
        // fixture's client, are not counted.
        if (sscanf(row.c_str(), "%*d: %63s %63s %7s", local, remote, state) != 3 || strcmp(state, "0A") != 0)
            continue;
        // An IPv4 address takes eight hex digits, so the colon of the local port stands at index
        // 8.
        if (std::string(local).find(wanted) == 8) {
            EXPECT_EQ(std::string(local, 8), "0100007F") << row;
            listeners++;
        }
    }
    // Exactly one: a count of 0 would mean that no row was ever checked.
    EXPECT_EQ(listeners, 1);
}

// Clients match these texts, so the whole reply line is compared, the id included. Changing a
// message means changing its row here.
TEST_F(DebugServer, FailureRepliesInTheirExactForm)
{
    // A folder that does not exist, inside the data folder: the commands' own failures.
    const std::string dir = "no-such-folder-" + std::to_string(getpid());
    // Some rows sit right at a limit. Frames 10 to 210 are 201 with both ends counted, one over
    // 200. Reading 2 bytes at 0xFFFF passes the end of the address space, and a length of 4097 is
    // one over 4096. The text 12ab fails in read_mem because, without 0x, it is no valid number
    // there.
    const struct {
        std::string request;
        const char* error;
    } cases[] = {
        {"{\"cmd\":\"nonesuch\",\"id\":1}", "unknown command"},
        {"{\"cmd\":\"get_frame\",\"id\":1}", "missing frame"},
        {"{\"cmd\":\"get_frame\",\"frame\":0,\"id\":1}", "frame not in buffer"},
        {"{\"cmd\":\"frame_range\",\"id\":1}", "missing start/end"},
        {"{\"cmd\":\"frame_range\",\"start\":10,\"end\":210,\"id\":1}", "max 200 frames per request"},
        {"{\"cmd\":\"frame_timeseries\",\"start\":0,\"id\":1}", "missing start/end"},
        {"{\"cmd\":\"run_to_frame\",\"frame\":0,\"id\":1}", "target frame already passed"},
        {"{\"cmd\":\"read_mem\",\"id\":1}", "missing context/addr"},
        {"{\"cmd\":\"read_mem\",\"addr\":65536,\"id\":1}", "invalid address range"},
        {"{\"cmd\":\"read_mem\",\"addr\":\"0xFFFF\",\"len\":2,\"id\":1}", "invalid address range"},
        {"{\"cmd\":\"read_mem\",\"addr\":\"12ab\",\"id\":1}", "invalid address range"},
        {"{\"cmd\":\"read_mem\",\"addr\":\"\",\"id\":1}", "invalid address range"},
        {"{\"cmd\":\"read_mem\",\"addr\":\"-1\",\"id\":1}", "invalid address range"},
        {"{\"cmd\":\"read_mem\",\"addr\":0,\"len\":0,\"id\":1}", "invalid address range"},
        {"{\"cmd\":\"read_mem\",\"addr\":0,\"len\":4097,\"id\":1}", "invalid address range"},
        {"{\"cmd\":\"read_ram\",\"id\":1}", "missing addr"},
        {"{\"cmd\":\"read_ram\",\"addr\":\"" + std::string(32, '1') + "\",\"id\":1}", "missing addr"},
        {"{\"cmd\":\"dump_ram\",\"id\":1}", "missing addr"},
        {"{\"cmd\":\"peek\",\"id\":1}", "missing addr"},
        {"{\"cmd\":\"read_vram\",\"id\":1}", "missing addr"},
        {"{\"cmd\":\"read_io\",\"id\":1}", "missing addr"},
        {"{\"cmd\":\"write_ram\",\"id\":1}", "missing addr"},
        {"{\"cmd\":\"write_ram\",\"addr\":\"C000\",\"id\":1}", "missing hex or val"},
        {"{\"cmd\":\"watch\",\"id\":1}", "missing addr"},
        {"{\"cmd\":\"unwatch\",\"addr\":\"C123\",\"id\":1}", "watchpoint not found"},
        {"{\"cmd\":\"set_input\",\"id\":1}", "missing buttons"},
        {"{\"cmd\":\"press\",\"buttons\":\"A B\",\"id\":1}", "bad buttons"},
        {"{\"cmd\":\"hold\",\"buttons\":\"Z\",\"id\":1}", "bad buttons"},
        {"{\"cmd\":\"release\",\"buttons\":\"0x\",\"id\":1}", "bad buttons"},
        {"{\"cmd\":\"set_keyinput\",\"id\":1}", "missing/invalid value"},
        {"{\"cmd\":\"set_keyinput\",\"value\":1024,\"id\":1}", "missing/invalid value"},
        {"{\"cmd\":\"save_state\",\"id\":1}", "missing path or slot"},
        {"{\"cmd\":\"save_state\",\"path\":\"\",\"slot\":\"\",\"id\":1}", "missing path or slot"},
        {"{\"cmd\":\"savestate_save\",\"path\":\"" + dir + "/a.state\",\"id\":1}", "save failed"},
        {"{\"cmd\":\"savestate_load\",\"path\":\"" + dir + "/a.state\",\"id\":1}", "load failed"},
        {"{\"cmd\":\"rewind\",\"snapshots\":0,\"id\":1}", "rewind unavailable"},
        {"{\"cmd\":\"rewind\",\"id\":1}", "rewind unavailable"},
        {"{\"cmd\":\"screenshot\",\"path\":\"" + dir + "/shot.png\",\"id\":1}", "write failed"},
        {"{\"cmd\":\"screenshot\",\"path\":\"" + dir + "/shot.ppm\",\"id\":1}", "write failed"},
        {"{\"cmd\":\"sdl_event\",\"type\":\"Key\",\"id\":1}",
         "sdl_event: type must be key/mouse_move/mouse_button/mouse_wheel/text"},
        {"{\"cmd\":\"key\",\"scancode\":0,\"id\":1}", "sdl_event: need scancode:N or a valid key name"},
        {"{\"cmd\":\"key\",\"key\":\"NoSuchKey\",\"id\":1}", "sdl_event: need scancode:N or a valid key name"},
        {"{\"cmd\":\"mouse\",\"button\":\"thumb\",\"id\":1}", "sdl_event: button must be left/middle/right/x1/x2"},
        {"{\"cmd\":\"sdl_event\",\"type\":\"text\",\"id\":1}", "sdl_event: text requires a text argument"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(c.request), std::string("{\"id\":1,\"ok\":false,\"error\":\"") + c.error + "\"}") << c.request;

    // The same address may be watched more than once: each request takes a slot of its own, so
    // eight equal ones fill the table.
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(ask("{\"cmd\":\"watch\",\"addr\":\"C000\",\"id\":2}"),
                  "{\"id\":2,\"ok\":true,\"slot\":" + std::to_string(i) + ",\"addr\":\"0xC000\"}");
    EXPECT_EQ(ask("{\"cmd\":\"watch\",\"addr\":\"C000\",\"id\":3}"),
              "{\"id\":3,\"ok\":false,\"error\":\"all watchpoint slots full (max 8)\"}");
    EXPECT_EQ(ask("{\"cmd\":\"unwatch\",\"addr\":\"0xC000\",\"id\":4}"), "{\"id\":4,\"ok\":true}");
    // Slot 0 was given back by the unwatch, and a new watch takes it.
    EXPECT_EQ(ask("{\"cmd\":\"watch\",\"addr\":\"D000\",\"id\":5}"), "{\"id\":5,\"ok\":true,\"slot\":0,\"addr\":\"0xD000\"}");
}

// Detaches the machine while the server keeps running. The fixture still owns it and destroys it
// in TearDown.
TEST_F(DebugServer, FailureRepliesWithoutAContext)
{
    gb_debug_server_set_context(nullptr);
    const char* const no_context[] = {"registers", "get_registers", "counters", "state_hash", "misses",
                                      "interp_fallbacks", "dispatch_history", "ppu_state", "hw_state",
                                      "mapper_state", "read_oam", "save_slot_path"};
    for (const char* name : no_context)
        EXPECT_EQ(ask(std::string("{\"cmd\":\"") + name + "\",\"id\":6}"), "{\"id\":6,\"ok\":false,\"error\":\"no context\"}")
            << name;
    // These commands also complain about a missing address, so one is given here to leave the
    // missing machine as the only reason.
    const char* const with_addr[] = {"peek", "read_vram", "read_io"};
    for (const char* name : with_addr)
        EXPECT_EQ(ask(std::string("{\"cmd\":\"") + name + "\",\"addr\":\"C000\",\"id\":6}"),
                  "{\"id\":6,\"ok\":false,\"error\":\"no context\"}")
            << name;
    EXPECT_EQ(ask("{\"cmd\":\"save_state\",\"slot\":1,\"id\":6}"), "{\"id\":6,\"ok\":false,\"error\":\"no context\"}");
    EXPECT_EQ(ask("{\"cmd\":\"load_state\",\"slot\":1,\"id\":6}"), "{\"id\":6,\"ok\":false,\"error\":\"no context\"}");
    // read_mem has one message for both causes, so it reads the same here as it does without an
    // address.
    EXPECT_EQ(ask("{\"cmd\":\"read_mem\",\"addr\":0,\"id\":6}"),
              "{\"id\":6,\"ok\":false,\"error\":\"missing context/addr\"}");
    EXPECT_EQ(ask("{\"cmd\":\"screenshot\",\"id\":6}"), "{\"id\":6,\"ok\":false,\"error\":\"no frame available\"}");
    EXPECT_EQ(ask("{\"cmd\":\"rewind\",\"id\":6}"), "{\"id\":6,\"ok\":false,\"error\":\"rewind unavailable\"}");
    // Bus reads and writes answer without a machine; the general commands need none.
    EXPECT_EQ(ask("{\"cmd\":\"read_ram\",\"addr\":\"C000\",\"len\":2,\"id\":6}"),
              "{\"id\":6,\"ok\":true,\"addr\":\"0xC000\",\"len\":2,\"hex\":\"0000\"}");
    EXPECT_EQ(ask("{\"cmd\":\"write_ram\",\"addr\":\"C000\",\"val\":\"12\",\"id\":6}"), "{\"id\":6,\"ok\":true}");
    EXPECT_NE(ask("capabilities").find("\"phase\":\"launcher\""), std::string::npos);
    EXPECT_EQ(ask("{\"cmd\":\"rewind_info\",\"id\":6}"),
              "{\"id\":6,\"ok\":true,\"backend\":\"rb-engine\",\"count\":0,\"depth\":0,\"bytes\":0,\"byte_limit\":0,"
              "\"interval_frames\":3,\"captures\":0,\"restores\":0,\"failures\":0}");
}

// Picks bank numbers whose product with the bank size is exactly 2^32. Cut to 32 bits, the offset
// would be 0, where the marks of marked_machine lie; computed in full, it is far beyond the memory
// and the answer is 00.
TEST_F(DebugServer, PeekBanksAreMultipliedIn64Bits)
{
    struct Case {
        const char* addr;
        std::string banks;
        const char* hex;
    };
    const Case cases[] = {
        {"4000", ",\"rom_bank\":1", "11"},
        {"4000", ",\"rom_bank\":262144", "00"}, // 0x40000 * 0x4000 = 2^32, not 0
        {"4000", ",\"rom_bank\":2147483647", "00"},
        {"4000", ",\"rom_bank\":2", "00"}, // beyond the 32 KiB image
        {"0000", "", "ab"},
        {"A000", ",\"ram_bank\":0", "cd"},
        {"A000", ",\"ram_bank\":524288", "00"}, // 0x80000 * 0x2000 = 2^32
        {"A000", ",\"ram_bank\":2147483647", "00"},
        {"E000", "", "00"},
        {"FFFF", "", "00"},
    };
    // A bank that does not exist is not an error: the reply is a success with zero bytes, and it
    // echoes the address but not the bank.
    for (const Case& c : cases)
        EXPECT_EQ(ask(std::string("{\"cmd\":\"peek\",\"len\":1,\"id\":8,\"addr\":\"") + c.addr + "\"" + c.banks + "}"),
                  std::string("{\"id\":8,\"ok\":true,\"addr\":\"0x") + c.addr +
                      "\",\"offset\":0,\"len\":1,\"total\":1,\"hex\":\"" + c.hex + "\"}")
            << c.addr << c.banks;
    // Work RAM bank 0 at 0xD000 means bank 1.
    ctx->wram[0x1000] = 0x5A;
    // The expected byte is at offset 0x1000, the start of bank 1. Taken literally, bank 0 would
    // read offset 0, which was not set to this value.
    EXPECT_NE(ask("{\"cmd\":\"peek\",\"addr\":\"D000\",\"len\":1,\"wram_bank\":0}").find("\"hex\":\"5a\""),
              std::string::npos);
}

// The commands differ in how they read an address and in what they do with a bad length: read_mem
// takes the base from the form and refuses, while read_ram takes hex and clamps. The stored bytes
// are chosen so that a wrong reading returns a different value.
TEST_F(DebugServer, MemoryReadsAndWrites)
{
    ctx->wram[0x0008] = 0x42;
    ctx->wram[0x0010] = 0x77;
    // read_mem takes the address's base from its form: 10 is decimal, 0x10 hex, 010 octal.
    ctx->rom[10] = 0xA1;
    // Offsets 10, 16 and 8 hold different bytes, so each base gives its own answer: the text 10
    // taken as hex would return b2, and 010 taken as decimal would return a1.
    ctx->rom[16] = 0xB2;
    ctx->rom[8] = 0xC3;
    EXPECT_EQ(ask("{\"cmd\":\"read_mem\",\"addr\":\"10\",\"id\":1}"),
              "{\"id\":1,\"ok\":true,\"addr\":10,\"len\":1,\"hex\":\"a1\"}");
    EXPECT_EQ(ask("{\"cmd\":\"read_mem\",\"addr\":\"0x10\",\"id\":1}"),
              "{\"id\":1,\"ok\":true,\"addr\":16,\"len\":1,\"hex\":\"b2\"}");
    EXPECT_EQ(ask("{\"cmd\":\"read_mem\",\"addr\":\"010\",\"id\":1}"),
              "{\"id\":1,\"ok\":true,\"addr\":8,\"len\":1,\"hex\":\"c3\"}");
    EXPECT_EQ(ask("{\"cmd\":\"read_mem\",\"addr\":\"0xFFFF\",\"id\":1}"),
              "{\"id\":1,\"ok\":true,\"addr\":65535,\"len\":1,\"hex\":\"00\"}");
    const std::string big = ask("{\"cmd\":\"read_mem\",\"addr\":\"0xC000\",\"len\":4096,\"id\":1}");
    // 4096 bytes are 8192 hex digits, so the reply is the empty reply's length plus 8192.
    EXPECT_EQ(big.size(), std::string("{\"id\":1,\"ok\":true,\"addr\":49152,\"len\":4096,\"hex\":\"\"}").size() + 8192);
    // read_ram reads hexadecimal addresses through the bus, clamping the length.
    EXPECT_EQ(ask("{\"cmd\":\"read_ram\",\"addr\":\"C008\",\"len\":0,\"id\":2}"),
              "{\"id\":2,\"ok\":true,\"addr\":\"0xC008\",\"len\":1,\"hex\":\"42\"}");
    // A length of 300 is cut to 256, as the 0 above was raised to 1.
    EXPECT_NE(ask("{\"cmd\":\"read_ram\",\"addr\":\"C000\",\"len\":300,\"id\":2}").find("\"len\":256,"), std::string::npos);
    // write_ram: pairs of hex digits; a final single digit is ignored.
    EXPECT_EQ(ask("{\"cmd\":\"write_ram\",\"addr\":\"C100\",\"hex\":\"0102030\",\"val\":\"FF\",\"id\":3}"),
              "{\"id\":3,\"ok\":true}");
    // The value 1 also shows that hex wins when both fields are given; val would have stored FF.
    EXPECT_EQ(ctx->wram[0x100], 1);
    EXPECT_EQ(ctx->wram[0x101], 2);
    EXPECT_EQ(ctx->wram[0x102], 3);
    EXPECT_EQ(ctx->wram[0x103], 0);
    EXPECT_EQ(ask("{\"cmd\":\"write_ram\",\"addr\":\"0xC104\",\"val\":\"1AB\"}"), "{\"id\":0,\"ok\":true}");
    // Only the low byte of the value is kept: 1AB becomes AB.
    EXPECT_EQ(ctx->wram[0x104], 0xAB);
    // dump_ram in chunks of 256 with offsets; the address wraps at 0xFFFF.
    ASSERT_TRUE(debug_send(&client, "{\"cmd\":\"dump_ram\",\"addr\":\"FF00\",\"len\":600,\"id\":4}"));
    // One request gives several reply lines here, so they are drained. 600 bytes make 256, 256 and
    // 88.
    const std::vector<std::string> chunks = drain(&client);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].rfind("{\"id\":4,\"ok\":true,\"addr\":\"0xFF00\",\"offset\":0,\"len\":256,", 0), 0u);
    // 0xFF00 plus 256 is 0x10000, which wraps to 0x0000.
    EXPECT_EQ(chunks[1].rfind("{\"id\":4,\"ok\":true,\"addr\":\"0x0000\",\"offset\":256,\"len\":256,", 0), 0u);
    EXPECT_EQ(chunks[2].rfind("{\"id\":4,\"ok\":true,\"addr\":\"0x0100\",\"offset\":512,\"len\":88,", 0), 0u);
    // read_vram always reads bank 0; read_io reads the stored register bytes only.
    ctx->vram[0x10] = 0x3C;
    // The same address in bank 1, 0x2000 further on. With bank 1 selected, a read that followed
    // the selection would return 99.
    ctx->vram[0x2010] = 0x99;
    ctx->vram_bank = 1;
    EXPECT_EQ(ask("{\"cmd\":\"read_vram\",\"addr\":\"8010\",\"len\":1}"),
              "{\"id\":0,\"ok\":true,\"addr\":\"0x8010\",\"len\":1,\"hex\":\"3c\"}");
    // FF80 is the first address past the register range, and the answer is 00 and not an error.
    EXPECT_EQ(ask("{\"cmd\":\"read_io\",\"addr\":\"FF80\"}"), "{\"id\":0,\"ok\":true,\"addr\":\"0xFF80\",\"len\":1,\"hex\":\"00\"}");
    // Index 40 is one past the last of the 40 sprites; it is not refused, and the reply covers the
    // whole table.
    EXPECT_NE(ask("{\"cmd\":\"read_oam\",\"index\":40}").find("\"count\":40,"), std::string::npos);
}

// The rows run in order against one server and share its state, so hold and release depend on the
// rows before them. Both the reply and the override that the emulator would read are checked.
TEST_F(DebugServer, ButtonTextsAndTheOverride)
{
    struct Case {
        const char* request;
        const char* buttons;
        // -1 stands for no override at all, 0 for an override with nothing pressed.
        int mask;
        int frames;
    };
    // Upper-case AB is two buttons, 0x10 and 0x20, but lower-case ab is the hex number 0xAB, whose
    // bits give RLDBS. Holding B after A adds up to 0x30. Releasing the last held button goes back
    // to -1, not to 0. A frame count below 1 becomes 1.
    const Case cases[] = {
        {"{\"cmd\":\"set_input\",\"buttons\":\"AB\"}", "AB", 0x30, 0},
        {"{\"cmd\":\"set_input\",\"buttons\":\"ST\"}", "TS", 0xC0, 0},
        {"{\"cmd\":\"set_input\",\"buttons\":\"0x81\"}", "RS", 0x81, 0},
        {"{\"cmd\":\"set_input\",\"buttons\":\"ab\"}", "RLDBS", 0xAB, 0},
        {"{\"cmd\":\"set_input\",\"buttons\":\"AA\"}", "A", 0x10, 0},
        {"{\"cmd\":\"set_input\",\"buttons\":\"-\"}", "-", 0, 0},
        {"{\"cmd\":\"set_input\",\"buttons\":\"\"}", "-", 0, 0},
        {"{\"cmd\":\"clear_input\"}", "-", -1, 0},
        {"{\"cmd\":\"hold\",\"buttons\":\"A\"}", "A", 0x10, 0},
        {"{\"cmd\":\"hold\",\"buttons\":\"B\"}", "AB", 0x30, 0},
        {"{\"cmd\":\"release\",\"buttons\":\"AB\"}", "-", -1, 0},
        {"{\"cmd\":\"release\",\"buttons\":\"A\"}", "-", -1, 0},
        {"{\"cmd\":\"press\",\"buttons\":\"U\",\"frames\":3}", "U", 0x04, 3},
        {"{\"cmd\":\"press\",\"buttons\":\"U\",\"frames\":-2}", "U", 0x04, 1},
    };
    for (const Case& c : cases) {
        const std::string reply = ask(c.request);
        char cmd[32];
        ASSERT_TRUE(gb_debug_json_get(c.request, "cmd", cmd, sizeof cmd));
        const std::string expected_head = std::string("{\"id\":0,\"ok\":true,\"cmd\":\"") + cmd + "\",\"buttons\":\"" +
                                          c.buttons + "\",\"mask\":" + std::to_string(c.mask) +
                                          ",\"frames\":" + std::to_string(c.frames) + ",\"frame\":";
        EXPECT_EQ(reply.rfind(expected_head, 0), 0u) << c.request << " -> " << reply;
        EXPECT_EQ(gb_debug_server_get_input_override(), c.mask) << c.request;
    }
    // A press of 3 frames lasts for the next 3 recorded frames.
    ask("{\"cmd\":\"press\",\"buttons\":\"A\",\"frames\":3}");
    for (int i = 0; i < 3; i++) {
        // The override is looked at before each frame is recorded, since recording is what counts
        // the press down: it must hold for three frames and be gone after the third.
        EXPECT_EQ(gb_debug_server_get_input_override(), 0x10);
        gb_debug_server_record_frame();
    }
    EXPECT_EQ(gb_debug_server_get_input_override(), -1);
    // The Advance's active-low key register: bit 0 A pressed gives the A bit of the override.
    EXPECT_EQ(ask("{\"cmd\":\"set_keyinput\",\"value\":1022}"), "{\"id\":0,\"ok\":true}");
    EXPECT_EQ(gb_debug_server_get_input_override(), 0x10);
    ask("{\"cmd\":\"set_keyinput\",\"value\":1023}");
    // 1023 has all ten bits set, so no key is pressed. That is still an override, hence 0 and not
    // -1.
    EXPECT_EQ(gb_debug_server_get_input_override(), 0);
    ask("{\"cmd\":\"set_keyinput\",\"value\":\"367\"}"); // Down (bit 7), Right (bit 4) and a shoulder key
    // 367 leaves bits 4, 7 and 9 clear. Bit 4 gives 0x01 and bit 7 gives 0x08, together 0x09; the
    // shoulder key has no counterpart and is left out.
    EXPECT_EQ(gb_debug_server_get_input_override(), 0x09);
    ask("clear_input");
}

// Frame numbers are counted from the value a ping reports at the start, so nothing here assumes
// that the server begins at 0. Five frames are recorded in all: one, then three for the step, then
// one that completes two requests together.
TEST_F(DebugServer, HistoryStepsAndRunTargets)
{
    EXPECT_EQ(ask("history"), "{\"id\":0,\"ok\":true,\"count\":0,\"oldest\":0,\"newest\":0}");
    const std::string pong = ask("ping");
    // Skips the 8 characters of the field name and colon; the conversion stops at the first
    // character after the digits.
    const unsigned long long start = std::stoull(pong.substr(pong.find("\"frame\":") + 8));
    ctx->f = 0;
    // Any non-zero flag counts as set, and 2 checks that it is not used as a bit value. Recording
    // packs the flags into f: 0x80 for zero and 0x10 for carry give 0x90.
    ctx->f_z = 2;
    ctx->f_c = 1;
    ctx->a = 0x12;
    ctx->rom_bank = 1;
    gb_debug_server_record_frame();
    EXPECT_EQ(ctx->f, 0x90);
    // The history holds 36000 frames. Until that many are recorded the oldest stays 0; after that
    // it is the count minus 36000.
    EXPECT_EQ(ask("history"), "{\"id\":0,\"ok\":true,\"count\":" + std::to_string(start + 1) + ",\"oldest\":" +
                                  std::to_string(start + 1 >= 36000 ? start + 1 - 36000 : 0) + ",\"newest\":" +
                                  std::to_string(start) + "}");
    const std::string frame = ask("{\"cmd\":\"get_frame\",\"frame\":" + std::to_string(start) + "}");
    EXPECT_NE(frame.find("\"cpu\":{\"A\":\"0x12\",\"F\":\"0x90\""), std::string::npos) << frame;
    EXPECT_NE(frame.find("\"game_data\":\"00000000000000000000000000000000\",\"last_func\":\"(none)\"}"),
              std::string::npos);
    // Packing leaves the separate flag as it was, so the 2 is still reported.
    EXPECT_NE(ask("get_registers").find("\"Z\":2,"), std::string::npos);

    // step 3 pauses after three recorded frames with its event.
    EXPECT_EQ(ask("{\"cmd\":\"step\",\"count\":3}"), "{\"id\":0,\"ok\":true,\"stepping\":3}");
    for (int i = 0; i < 3; i++)
        gb_debug_server_record_frame();
    std::string event;
    ASSERT_TRUE(debug_read_line_pumped(&client, &event, pump));
    // The event carries the number of the frame that comes next: one frame and then three more
    // were recorded, so it is start + 4.
    EXPECT_EQ(event, "{\"event\":\"step_done\",\"frame\":" + std::to_string(start + 4) + "}");
    EXPECT_NE(ask("run_status").find("\"running\":false,\"paused\":true"), std::string::npos);
    // step 0 means 1; a run-to target one ahead completes at the next frame.
    EXPECT_EQ(ask("{\"cmd\":\"step\",\"count\":0}"), "{\"id\":0,\"ok\":true,\"stepping\":1}");
    // start + 4 is the frame the server now stands at, and a target must lie ahead of it.
    EXPECT_EQ(ask("{\"cmd\":\"run_to_frame\",\"frame\":" + std::to_string(start + 4) + "}"),
              "{\"id\":0,\"ok\":false,\"error\":\"target frame already passed\"}");
    EXPECT_EQ(ask("{\"cmd\":\"run_to_frame\",\"frame\":" + std::to_string(start + 5) + "}"),
              "{\"id\":0,\"ok\":true,\"running_to\":" + std::to_string(start + 5) + "}");
    // Completes the pending step and the run target with the same frame; the step's event comes
    // first.
    gb_debug_server_record_frame();
    std::string a, b;
    ASSERT_TRUE(debug_read_line_pumped(&client, &a, pump));
    ASSERT_TRUE(debug_read_line_pumped(&client, &b, pump));
    EXPECT_EQ(a, "{\"event\":\"step_done\",\"frame\":" + std::to_string(start + 5) + "}");
    EXPECT_EQ(b, "{\"event\":\"run_to_done\",\"frame\":" + std::to_string(start + 5) + "}");
    ask("continue");

    // Ranges: 200 entries at most, frames not held come out as not available.
    const std::string range = ask("{\"cmd\":\"frame_range\",\"start\":" + std::to_string(start) +
                                  ",\"end\":" + std::to_string(start + 199) + "}");
    EXPECT_TRUE(gb_debug_json_valid(range.c_str()));
    size_t available = 0, missing = 0;
    // Each entry starts with its frame field. An entry that is not held ends in a 17-character
    // marker just before its closing brace, so looking back from the brace sorts the entry into
    // one count or the other.
    for (size_t at = 0; (at = range.find("{\"frame\":", at)) != std::string::npos; at++)
        (range.compare(range.find('}', at) - 17, 17, "\"available\":false") == 0 ? missing : available)++;
    EXPECT_EQ(available, 5u);
    EXPECT_EQ(missing, 195u);
    // A start after the end is not an error but an empty list.
    EXPECT_EQ(ask("{\"cmd\":\"frame_range\",\"start\":5,\"end\":4}"), "{\"id\":0,\"ok\":true,\"frames\":[]}");
    const std::string ts = ask("{\"cmd\":\"frame_timeseries\",\"start\":" + std::to_string(start) +
                               ",\"end\":" + std::to_string(start + 6) + "}");
    // Seven frames were asked for and five are held, so the last two entries are null; these 12
    // characters are the end of such a reply.
    EXPECT_EQ(ts.substr(ts.size() - 12), ",null,null]}") << ts;
    EXPECT_NE(ts.find("{\"f\":" + std::to_string(start) + ",\"a\":18,"), std::string::npos) << ts;
}

// A change is found by comparing values when the watchpoints are checked, not by catching writes.
// Each simulated frame is therefore a record followed by a check, in that order.
TEST_F(DebugServer, WatchpointsReportChangesOncePerFrame)
{
    ctx->wram[0x0200] = 1;
    EXPECT_EQ(ask("{\"cmd\":\"watch\",\"addr\":\"C200\"}"), "{\"id\":0,\"ok\":true,\"slot\":0,\"addr\":\"0xC200\"}");
    const std::string pong = ask("ping");
    const unsigned long long start = std::stoull(pong.substr(pong.find("\"frame\":") + 8));
    ctx->wram[0x0200] = 2;
    ctx->wram[0x0200] = 1; // changed and back within one frame: nothing
    gb_debug_server_record_frame();
    gb_debug_server_check_watchpoints();
    ctx->wram[0x0200] = 5;
    gb_debug_server_record_frame();
    gb_debug_server_check_watchpoints();
    const std::string frame = std::to_string(start + 2);
    std::string event;
    ASSERT_TRUE(debug_read_line_pumped(&client, &event, pump));
    // This is the first event to arrive, so the frame in which the value returned to 1 reported
    // nothing. The old value is the one from the time of the watch.
    EXPECT_EQ(event, "{\"event\":\"watchpoint\",\"addr\":\"0xC200\",\"old\":\"0x01\",\"new\":\"0x05\",\"frame\":" + frame + "}");
    EXPECT_EQ(ask("{\"cmd\":\"unwatch\",\"addr\":\"c200\"}"), "{\"id\":0,\"ok\":true}");
}

TEST_F(DebugServer, HelpListsTheTableInOrder)
{
    const std::string help = ask("help");
    EXPECT_TRUE(gb_debug_json_valid(help.c_str()));
    std::vector<std::string> names;
    for (size_t at = 0; (at = help.find("{\"name\":\"", at)) != std::string::npos;) {
        // Steps over the 9 characters that were matched; this is also what moves the search
        // forward.
        at += 9;
        names.push_back(help.substr(at, help.find('"', at) - at));
    }
    // Adding or removing a command changes this count on purpose, so that the list is looked at
    // again.
    ASSERT_EQ(names.size(), 51u);
    EXPECT_EQ(names.front(), "ping");
    EXPECT_EQ(names.back(), "quit");
    // Both spellings of the save command are entries of their own.
    EXPECT_EQ(std::count(names.begin(), names.end(), "savestate_save"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "save_state"), 1);
}

// The file commands with their own data folder (TRAVOK_STATE_DIR) and a folder outside it.
class DebugServerFiles : public DebugServer {
protected:
    void SetUp() override
    {
        // Writable arrays and not string constants, because mkdtemp puts the chosen name into the
        // buffer itself.
        char data_template[] = "/tmp/tambro_dbgdata_XXXXXX";
        char outside_template[] = "/tmp/tambro_dbgout_XXXXXX";
        ASSERT_NE(mkdtemp(data_template), nullptr);
        ASSERT_NE(mkdtemp(outside_template), nullptr);
        data = data_template;
        outside = outside_template;
        const char* old = getenv("TRAVOK_STATE_DIR");
        // Remembered apart from the value, since a variable that is set but empty must be restored
        // as such and not removed.
        had_state_dir = old != nullptr;
        old_state_dir = old ? old : "";
        // The variable is set and the remembered paths are dropped before the base fixture makes
        // the machine and the server, so neither can pick up the real data folder.
        setenv("TRAVOK_STATE_DIR", data.c_str(), 1);
        gb_host_paths_forget();
        DebugServer::SetUp();
        // The id becomes the start of the slot files' names, such as TAMBRO.state1, which the
        // tests look for.
        gb_context_set_save_id(ctx, "TAMBRO");
        // The game's own commands (the checkpoint command) as the game program wires them.
        tambro_install_hooks();
        game_on_init(ctx);
    }
    void TearDown() override
    {
        // Cleared here as well, so that a test which ends early does not leave its hook to later
        // tests.
        gb_atomic_write_hook = nullptr;
        game_options_reset_for_tests();
        gb_platform_set_hooks(nullptr);
        DebugServer::TearDown();
        if (had_state_dir)
            setenv("TRAVOK_STATE_DIR", old_state_dir.c_str(), 1);
        else
            unsetenv("TRAVOK_STATE_DIR");
        gb_host_paths_forget();
        // Runs after the server has stopped. Links are removed as links, not followed, so those
        // leading out of the data folder do no harm to their targets.
        std::filesystem::remove_all(data);
        std::filesystem::remove_all(outside);
    }
    // Joins the texts without resolving anything, so that a name with .. in it can be compared
    // with the path in a reply letter by letter.
    std::string in_data(const std::string& name) const { return data + "/" + name; }
    std::string request(const char* cmd, const std::string& path)
    {
        // The path becomes part of a JSON string, so quotes, backslashes and control characters in
        // it must be escaped. The id 3 is the one that error_reply expects.
        char escaped[JSON_ESCAPE_SIZE];
        json_escape(path.c_str(), escaped);
        return std::string("{\"cmd\":\"") + cmd + "\",\"path\":\"" + escaped + "\",\"id\":3}";
    }
    std::string error_reply(const char* text) const
    {
        return std::string("{\"id\":3,\"ok\":false,\"error\":\"") + text + "\"}";
    }
    std::string data, outside, old_state_dir;
    bool had_state_dir = false;
};

// A path a client names leads into the data folder or nowhere: relative paths are taken inside
// it, and one that leads out (absolute, "..", a link) is refused before any file is touched.
TEST_F(DebugServerFiles, PathsLeavingTheDataFolderAreRefused)
{
    namespace fs = std::filesystem;
    fs::create_directory(in_data("sub"));
    fs::create_directory_symlink(outside, in_data("way-out"));
    const std::string outside_error = error_reply("path outside the data folder");
    // One row for each way out: an absolute path, .. to a sibling folder, .. after a folder that
    // exists, and a link to a folder. Reading is refused in the same way as writing.
    const struct {
        const char* cmd;
        std::string path;
    } refused[] = {
        {"save_state", outside + "/abs.state"},
        {"save_state", "../" + fs::path(outside).filename().string() + "/up.state"},
        {"savestate_save", "sub/../../escape.state"},
        {"save_state", "way-out/linked.state"},
        {"screenshot", outside + "/shot.png"},
        {"screenshot", "way-out/shot.ppm"},
        {"load_state", "/etc/passwd"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ask(request(c.cmd, c.path)), outside_error);
    }
    EXPECT_TRUE(fs::is_empty(outside));
    // sub/../.. is the parent of the data folder, where this row's file would have appeared.
    EXPECT_FALSE(fs::exists(fs::path(data).parent_path() / "escape.state"));

    // Inside the folder, relative or absolute, the files are written where the reply says.
    const struct {
        const char* cmd;
        std::string path;
        // The reply gives the path as it was named and does not shorten it: sub/../again.state is
        // accepted, since it ends inside, and comes back with the .. still in it.
        std::string written;
    } accepted[] = {
        {"save_state", "inside.state", in_data("inside.state")},
        {"save_state", "sub/../again.state", in_data("sub/../again.state")},
        {"save_state", in_data("sub/abs.state"), in_data("sub/abs.state")},
        {"screenshot", "shot.png", in_data("shot.png")},
        {"screenshot", "sub/shot.ppm", in_data("sub/shot.ppm")},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.path);
        const std::string reply = ask(request(c.cmd, c.path));
        char path[1024] = "";
        EXPECT_TRUE(gb_debug_json_get(reply.c_str(), "path", path, sizeof path)) << reply;
        EXPECT_EQ(std::string(path), c.written);
        EXPECT_TRUE(fs::is_regular_file(c.written));
    }
    // Loads the state that the first accepted row saved, so the file is complete and not merely
    // present.
    EXPECT_EQ(ask(request("load_state", "inside.state")).rfind("{\"id\":3,\"ok\":true", 0), 0u);
}

// What is no regular file gets the command's own failure at once, and stays as it was.
TEST_F(DebugServerFiles, SpecialFilesGetTheCommandsFailure)
{
    namespace fs = std::filesystem;
    ASSERT_EQ(mkfifo(in_data("fifo").c_str(), 0600), 0);
    fs::create_directory(in_data("folder"));
    // A link whose target does not exist. Writing through it would create the target, which is
    // checked below.
    fs::create_symlink(in_data("nowhere"), in_data("dangling"));
    fs::create_symlink(in_data("fifo"), in_data("to-fifo"));
    const struct {
        const char* cmd;
        const char* path;
        const char* error;
    } cases[] = {
        {"load_state", "fifo", "load failed"},       {"save_state", "fifo", "save failed"},
        {"screenshot", "fifo", "write failed"},      {"load_state", "to-fifo", "load failed"},
        {"save_state", "to-fifo", "save failed"},    {"load_state", "folder", "load failed"},
        {"save_state", "folder", "save failed"},     {"screenshot", "folder", "write failed"},
        {"save_state", "dangling", "save failed"},   {"save_state", "missing-folder/a.state", "save failed"},
        {"screenshot", "folder/", "write failed"},   {"load_state", "absent.state", "load failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + " " + c.path);
        // Opening a FIFO blocks until the other end is opened. A command that did so would stop
        // this thread for good, and the server with it.
        HangWatchdog watchdog;
        EXPECT_EQ(ask(request(c.cmd, c.path)), error_reply(c.error));
    }
    EXPECT_TRUE(fs::is_fifo(in_data("fifo")));
    EXPECT_TRUE(fs::is_directory(in_data("folder")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(in_data("dangling"))));
    EXPECT_FALSE(fs::exists(in_data("nowhere")));
    // A FIFO at a slot's file neither hangs the slot commands nor is replaced by them.
    ASSERT_EQ(mkfifo(in_data("TAMBRO.state2").c_str(), 0600), 0);
    HangWatchdog watchdog;
    // Slot 1 is the file .state2. It counts as not existing although a FIFO stands there, since
    // only a regular file is a saved state.
    EXPECT_EQ(ask("{\"cmd\":\"save_slot_path\",\"slot\":1,\"id\":3}"),
              "{\"id\":3,\"ok\":true,\"slot\":1,\"path\":\"" + in_data("TAMBRO.state2") + "\",\"exists\":false}");
    EXPECT_EQ(ask("{\"cmd\":\"load_state\",\"slot\":1,\"id\":3}"), error_reply("load failed"));
    EXPECT_EQ(ask("{\"cmd\":\"save_state\",\"slot\":1,\"id\":3}"), error_reply("save failed"));
    EXPECT_TRUE(fs::is_fifo(in_data("TAMBRO.state2")));
}

// The slot text is read one way by every command: a whole number from 0 to 9 (files .state1 to
// .state10); anything else is refused, never clamped or cut at its first non-digit.
TEST_F(DebugServerFiles, SlotsAreReadOnceAndOutOfRangeSlotsRefused)
{
    const std::string bad = error_reply("slot must be 0-9");
    // A value that cannot be read as text at all is as wrong as any other, also where a missing
    // slot means the first one.
    for (const char* slot : {"\"1e5\"", "1e5", "12", "10", "-1", "\"3x\"", "\" 3\"", "2.0", "true", "99999999999",
                             "{\"n\":1}", "[1]", "\"0000000000000000000000000000000000000001\"", "null"}) {
        SCOPED_TRACE(slot);
        // All five commands are tried with each text, because the rule is that they agree.
        for (const char* cmd : {"save_slot_path", "save_state", "load_state", "savestate_save", "savestate_load"})
            EXPECT_EQ(ask(std::string("{\"cmd\":\"") + cmd + "\",\"slot\":" + slot + ",\"id\":3}"), bad) << cmd;
    }
    // This is the file of slot 1, which 1e5 would name if it were cut at its first non-digit.
    EXPECT_FALSE(std::filesystem::exists(in_data("TAMBRO.state2")));
    const struct {
        const char* slot;
        int number;
        const char* file;
    } good[] = {{"0", 0, "TAMBRO.state1"}, {"\"3\"", 3, "TAMBRO.state4"}, {"9", 9, "TAMBRO.state10"}};
    for (const auto& g : good) {
        SCOPED_TRACE(g.slot);
        const std::string path = in_data(g.file);
        EXPECT_EQ(ask(std::string("{\"cmd\":\"save_state\",\"slot\":") + g.slot + ",\"id\":3}")
                      .rfind("{\"id\":3,\"ok\":true,\"path\":\"" + path + "\"", 0),
                  0u);
        // Asks for the path only after the save, so the answer must say that the file exists.
        EXPECT_EQ(ask(std::string("{\"cmd\":\"save_slot_path\",\"slot\":") + g.slot + ",\"id\":3}"),
                  "{\"id\":3,\"ok\":true,\"slot\":" + std::to_string(g.number) + ",\"path\":\"" + path +
                      "\",\"exists\":true}");
    }
    // Without a slot the slot path is the first one's.
    EXPECT_EQ(ask("{\"cmd\":\"save_slot_path\",\"id\":3}"),
              "{\"id\":3,\"ok\":true,\"slot\":0,\"path\":\"" + in_data("TAMBRO.state1") + "\",\"exists\":true}");
}

// The checkpoint command's four operations read and write inside the data folder only, as the
// other file commands do: a path that leads out is refused before anything is read or written,
// though the files out there would be taken (a valid checkpoint, a battery image of the right
// size). Inside, each operation works; what is no plain file fails as the transfer would.
TEST_F(DebugServerFiles, CheckpointCommandStaysInTheDataFolder)
{
    namespace fs = std::filesystem;
    // Operation 1 writes a checkpoint and 2 loads one; 3 writes the battery RAM to a file and 4
    // reads it back in.
    auto request_op = [](int op, const std::string& path) {
        char escaped[JSON_ESCAPE_SIZE];
        json_escape(path.c_str(), escaped);
        return "{\"cmd\":\"features_save\",\"operation\":" + std::to_string(op) + ",\"path\":\"" + escaped +
               "\",\"id\":3}";
    };
    u8* blob = nullptr;
    size_t blob_size = 0;
    ASSERT_TRUE(gb_snapshot_serialize(ctx, &blob, &blob_size));
    // Copied with its explicit length before the buffer is freed; the serializer allocates it and
    // the caller owns it.
    const std::string checkpoint((const char*)blob, blob_size);
    free(blob);
    ASSERT_TRUE(write_text(outside + "/theirs.quilsave", checkpoint));
    ASSERT_TRUE(write_text(outside + "/theirs.sav", std::string(ctx->eram_size, '\xEE')));
    fs::create_directory_symlink(outside, in_data("way-out"));
    fs::create_symlink(outside + "/theirs.quilsave", in_data("linked.quilsave"));
    fs::create_symlink(outside + "/theirs.sav", in_data("linked.sav"));
    // Names and contents together, so an overwritten file is noticed as well as a new one. They
    // are sorted because a directory is listed in no particular order.
    auto outside_files = [&] {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& e : fs::directory_iterator(outside))
            files.push_back({e.path().filename().string(), read_text(e.path().string())});
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = outside_files();
    const std::string up = "../" + fs::path(outside).filename().string();
    const struct {
        int op;
        std::string path;
    } refused[] = {
        {1, outside + "/theirs.quilsave"}, {1, up + "/new.quilsave"},  {1, "way-out/new.quilsave"},
        {1, "linked.quilsave"},            {2, outside + "/theirs.quilsave"}, {2, up + "/theirs.quilsave"},
        {2, "way-out/theirs.quilsave"},    {2, "linked.quilsave"},     {3, outside + "/theirs.sav"},
        {3, up + "/new.sav"},              {3, "way-out/new.sav"},     {3, "linked.sav"},
        {4, outside + "/theirs.sav"},      {4, up + "/theirs.sav"},    {4, "way-out/theirs.sav"},
        {4, "linked.sav"},
    };
    // Set after the checkpoint was taken, so loading that checkpoint would undo it, and importing
    // the outside battery image would turn it into EE. Together with the 0xCD at offset 0, both
    // kinds of import would show.
    ctx->eram[1] = 0x77;
    for (const auto& c : refused) {
        SCOPED_TRACE(std::to_string(c.op) + " " + c.path);
        EXPECT_EQ(ask(request_op(c.op, c.path)),
                  "{\"id\":3,\"ok\":false,\"result\":-1,\"error\":\"path outside the data folder\"}");
    }
    EXPECT_EQ(outside_files(), before);
    EXPECT_EQ(ctx->eram[0], 0xCD) << "nothing was imported";
    EXPECT_EQ(ctx->eram[1], 0x77);
    EXPECT_FALSE(fs::exists(in_data("Save Backups")));

    // Inside the folder all four work.
    const struct {
        // The order matters: operation 1 writes the file that 2 loads, and 3 writes the one that 4
        // reads.
        int op;
        const char* path;
    } inside[] = {{1, "cp.quilsave"}, {2, "cp.quilsave"}, {3, "sub/b.sav"}, {4, "sub/b.sav"}};
    fs::create_directory(in_data("sub"));
    for (const auto& c : inside) {
        SCOPED_TRACE(std::to_string(c.op) + " " + c.path);
        EXPECT_EQ(ask(request_op(c.op, c.path)), "{\"id\":3,\"ok\":true,\"result\":1}");
    }
    EXPECT_EQ(read_text(in_data("sub/b.sav")).size(), ctx->eram_size);
    // After the import the game's own battery file holds the same bytes. The size check above
    // makes sure that these are not two files that failed to open.
    EXPECT_EQ(read_text(in_data("TAMBRO.sav")), read_text(in_data("sub/b.sav")));
    EXPECT_EQ(ctx->eram[1], 0x77);

    // What is no plain file: the transfer's own failures, at once.
    ASSERT_EQ(mkfifo(in_data("fifo").c_str(), 0600), 0);
    fs::create_directory(in_data("folder"));
    // Failed writes answer -2 and failed reads -1, as do an unknown operation and an empty path.
    // Unlike the refusals above, these replies carry no error text.
    const struct {
        int op;
        const char* path;
        int result;
    } failing[] = {{1, "fifo", -2}, {2, "fifo", -1}, {3, "folder", -2}, {4, "folder", -1},
                   {2, "absent.quilsave", -1}, {1, "no-such-folder/a.quilsave", -2}, {9, "cp.quilsave", -1},
                   {2, "", -1}};
    for (const auto& c : failing) {
        SCOPED_TRACE(std::to_string(c.op) + " " + c.path);
        HangWatchdog watchdog;
        EXPECT_EQ(ask(request_op(c.op, c.path)), "{\"id\":3,\"ok\":false,\"result\":" + std::to_string(c.result) + "}");
    }
    EXPECT_TRUE(fs::is_fifo(in_data("fifo")));
    EXPECT_EQ(outside_files(), before);
}

// A name that leaves no room for its temporary file's name is refused with a clear answer and
// nothing is written; the longest one that leaves room is saved.
TEST_F(DebugServerFiles, StateNamesTooLongForTheirTemporaryFileAreRefused)
{
    // The limit is asked of the folder itself, through an open descriptor, so the test does not
    // build in how long the temporary name is.
    const int folder = gb_open_folder(data.c_str());
    const size_t most = gb_atomic_name_max(folder);
    close(folder);
    // 255 bytes is the longest name Linux allows, so the file itself could exist; it is the longer
    // temporary name that does not fit.
    const std::string longest(most, 's'), too_long(255, 't');
    const std::string refusal = error_reply("file name too long (its temporary file's name would not fit)");
    EXPECT_EQ(ask(request("save_state", too_long)), refusal);
    EXPECT_EQ(ask(request("screenshot", too_long)), refusal);
    EXPECT_EQ(ask("{\"cmd\":\"features_save\",\"operation\":1,\"path\":\"" + too_long + "\",\"id\":3}"),
              "{\"id\":3,\"ok\":false,\"result\":-1,\"error\":\"file name too long (its temporary file's name would "
              "not fit)\"}");
    // Must stand before the save that succeeds: the folder is still empty here, so the refusals
    // left no temporary file behind.
    EXPECT_TRUE(std::filesystem::is_empty(data));
    EXPECT_EQ(ask(request("save_state", longest)).rfind("{\"id\":3,\"ok\":true", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(in_data(longest)));
}

// A folder on the way swapped for a link out of the data folder while a save is under way: the
// save stays in the folder that was walked to. First at a fixed point (the writer's first step),
// then against a thread that keeps swapping, for a bounded number of saves that the old
// check-then-reopen would have lost a good share of.
TEST_F(DebugServerFiles, SwappingAFolderForALinkNeverMovesASaveOut)
{
    namespace fs = std::filesystem;
    static std::string s_data, s_outside;
    // The hook captures nothing, so the folders reach it through static strings, filled in anew
    // when the test runs.
    s_data = data;
    s_outside = outside;
    fs::create_directory(in_data("sub"));
    gb_atomic_write_hook = [](GBAtomicStep step) {
        // Acts once only: at the first write the folder is moved away and a link put in its place,
        // after the path was walked but before anything is written. The second request then meets
        // the link from the start and is refused.
        if (step == GB_ATOMIC_BEGIN && !fs::exists(s_data + "/sub-moved")) {
            fs::rename(s_data + "/sub", s_data + "/sub-moved");
            fs::create_directory_symlink(s_outside, s_data + "/sub");
        }
        return true;
    };
    EXPECT_EQ(ask(request("save_state", "sub/at-once.state")).rfind("{\"id\":3,\"ok\":true", 0), 0u);
    EXPECT_EQ(ask("{\"cmd\":\"features_save\",\"operation\":1,\"path\":\"sub/cp.quilsave\",\"id\":3}"),
              "{\"id\":3,\"ok\":false,\"result\":-1,\"error\":\"path outside the data folder\"}");
    gb_atomic_write_hook = nullptr;
    // The file went with the folder that was opened, under its new name, and not to where the name
    // sub now leads.
    EXPECT_TRUE(fs::is_regular_file(in_data("sub-moved/at-once.state")));
    EXPECT_TRUE(fs::is_empty(outside));
    // Removes the link and not its target, so that the real folder can take its name back for the
    // second part.
    fs::remove(in_data("sub"));
    fs::rename(in_data("sub-moved"), in_data("sub"));

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            // The calls that take an error code do not throw. An exception leaving a thread would
            // end the program, and a step may well fail while the saves go on.
            std::error_code ec;
            fs::rename(in_data("sub"), in_data("sub-real"), ec);
            fs::create_directory_symlink(outside, in_data("sub"), ec);
            fs::remove(in_data("sub"), ec);
            fs::rename(in_data("sub-real"), in_data("sub"), ec);
        }
    });
    int saved = 0;
    for (int i = 0; i < 300; i++) {
        // States and pictures take turns with the same name, so both writers are raced and each
        // replaces the other's file.
        const std::string reply = ask(request(i % 2 ? "save_state" : "screenshot", "sub/raced"));
        saved += reply.rfind("{\"id\":3,\"ok\":true", 0) == 0;
        // Each outcome is allowed, depending on the moment: the real folder was there, the link
        // was there, or neither was. Only a file outside the folder is a failure, so the number of
        // successes is reported and not checked.
        EXPECT_TRUE(reply.rfind("{\"id\":3,\"ok\":true", 0) == 0 || reply == error_reply("path outside the data folder") ||
                    reply == error_reply("save failed") || reply == error_reply("write failed"))
            << reply;
    }
    stop = true;
    // The thread must be joined before the folders are looked at and removed, and a std::thread
    // destroyed while still joinable would end the program.
    swapper.join();
    EXPECT_TRUE(fs::is_empty(outside)) << "saved " << saved << " of 300";
}

// Uses no fixture, since the server must be started with port 0 for the variable to decide; no
// machine is attached.
TEST(DebugServerPort, EnvironmentChoosesThePortOnlyWhenValid)
{
    const char* old = getenv("TRAVOK_DEBUG_PORT");
    // Copied at once, because setenv may invalidate the pointer that getenv returned. Afterwards
    // the pointer only tells whether the variable was set.
    const std::string saved = old ? old : "";
    const int port = debug_free_port();
    setenv("TRAVOK_DEBUG_PORT", std::to_string(port).c_str(), 1);
    ASSERT_EQ(gb_debug_server_init(0), 1);
    DebugClient c;
    EXPECT_TRUE(debug_connect(&c, port));
    debug_close(&c);
    gb_debug_server_shutdown();
    // Invalid values leave the port as it was.
    for (const char* bad : {"0", "70000", "text", "12x", ""}) {
        setenv("TRAVOK_DEBUG_PORT", bad, 1);
        ASSERT_EQ(gb_debug_server_init(0), 1) << bad;
        // Each start with a bad value must listen on the port of the valid start before the loop:
        // a port number remains in force across a shutdown.
        EXPECT_TRUE(debug_connect(&c, port)) << bad;
        debug_close(&c);
        gb_debug_server_shutdown();
    }
    if (old)
        setenv("TRAVOK_DEBUG_PORT", saved.c_str(), 1);
    else
        unsetenv("TRAVOK_DEBUG_PORT");
}

TEST(DebugServerHelpers, HexNumbersIntegersAndEscapes)
{
    // A number past 32 bits gives 0xFFFFFFFF whatever its sign, while -1 wraps to the same value.
    // Reading stops at the first character that is no hex digit, so 12zz is 0x12. After a sign the
    // 0x prefix is not recognised, so -0x10 ends after its 0.
    const struct {
        const char* text;
        u32 value;
    } hex[] = {
        {"C000", 0xC000},     {"0xc000", 0xC000}, {"0X1f", 0x1F},          {"  1A", 0x1A},   {"+10", 0x10},
        {"-1", 0xFFFFFFFF},   {"-0x10", 0},       {"12zz", 0x12},          {"zz", 0},         {"", 0},
        {"0x", 0},            {"FFFFFFFF", 0xFFFFFFFF}, {"100000000", 0xFFFFFFFF}, {"-100000000", 0xFFFFFFFF},
    };
    for (const auto& c : hex)
        EXPECT_EQ(hex_to_u32(c.text), c.value) << c.text;

    // The default of -5 appears in no row as an input, so it can only mean that the field was not
    // accepted. The smallest 32-bit number is taken, one above the largest is not, and an object
    // without its closing brace yields nothing.
    const struct {
        const char* line;
        int value;
    } ints[] = {
        {"{\"n\":7}", 7},          {"{\"n\":\"7\"}", 7},        {"{\"n\":-2147483648}", INT32_MIN},
        {"{\"n\":2147483648}", -5}, {"{\"n\":7.5}", -5},        {"{\"n\":\"\"}", -5},
        {"{\"n\":\"7 \"}", -5},    {"{\"n\":true}", -5},       {"{\"m\":7}", -5},
        {"{\"n\":7", -5},
    };
    for (const auto& c : ints)
        EXPECT_EQ(json_get_int(c.line, "n", -5), c.value) << c.line;

    char out[JSON_ESCAPE_SIZE];
    json_escape("a\"b\\c\n\x01\xc3\xa9", out);
    EXPECT_STREQ(out, "a\\\"b\\\\c\\u000a\\u0001\xc3\xa9");
    // Output ends before the first item that does not fit whole.
    const std::string long_text = std::string(1098, 'x') + "\n";
    json_escape(long_text.c_str(), out);
    // One more plain character would have fitted, as the next check shows, but the escaped line
    // feed needs six and is left out whole, so an escape is never cut in half.
    EXPECT_EQ(std::string(out), std::string(1098, 'x'));
    json_escape(std::string(2000, 'y').c_str(), out);
    EXPECT_EQ(strlen(out), 1099u);
}

} // namespace
