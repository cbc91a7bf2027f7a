// The game's debug commands through the real debug server (in this process, a client over
// 127.0.0.1): the state reply with its cheat count and enabled mask, the checkpoint transfer,
// and the settings command.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>

#include "diagnostics/gb_debug_server.h"
#include "frontend/game_hooks.h"
#include "frontend/game_options.h"
#include "frontend/gb_ui_i18n.h"
#include "frontend/save_transfer.h"
#include "host_fixture.h"
#include "runtime/gb_cheats.h"
#include "../diagnostics/debug_client.h"

namespace {

// The server moves forward when it is polled from this thread. ask() hands this function to the
// client's read, since a plain wait would block on a reply that the server had no turn to write.
void pump() { gb_debug_server_poll(); }

class GameDebug : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Writing to a socket whose other end has closed would by default end the whole test
        // process; now the write returns an error.
        signal(SIGPIPE, SIG_IGN);
        gb_ui_forget_language();
        quil_reset_for_tests();
        game_options_reset_for_tests();
        ctx = make_context();
        game_on_init(ctx);
        gb_debug_server_set_context(ctx);
        // A port free when looked at may be taken by a test running beside before the server
        // binds it: then another is tried.
        bool listening = false;
        // port is assigned inside the call, so after the loop it holds the number that was bound,
        // the one the client connects to. Twenty failures in a row end the set-up.
        for (int tries = 0; tries < 20 && !listening; tries++)
            listening = gb_debug_server_init(port = debug_free_port()) == 1;
        ASSERT_TRUE(listening);
        ASSERT_TRUE(debug_connect(&client, port));
        for (int i = 0; i < 3; i++)
            pump();
    }
    void TearDown() override
    {
        debug_close(&client);
        gb_debug_server_shutdown();
        gb_debug_server_set_context(nullptr);
        game_options_reset_for_tests();
        // Loading a folder without cheats replaces the list a test has loaded, so that it does not
        // reach the next one.
        gb_cheats_load_folder(path("no-cheats").c_str());
        gb_ui_forget_language();
        HostTest::TearDown();
    }
    std::string ask(const std::string& request)
    {
        // These expectations do not stop the test: after a failure the caller may get an empty
        // line, and its own checks then fail too.
        EXPECT_TRUE(debug_send(&client, request));
        std::string line;
        EXPECT_TRUE(debug_read_line_pumped(&client, &line, pump)) << request;
        return line;
    }
    GBContext* ctx = nullptr;
    int port = 0;
    DebugClient client;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(GameDebug, StateReportsCheatsAndTheEnabledMaskOfTheFirst32)
{
    std::string text;
    for (int i = 0; i < 40; i++)
        text += "cheat" + std::to_string(i) + "_desc = \"Cheat " + std::to_string(i) + "\"\ncheat" +
                std::to_string(i) + "_code = \"01FF34C1\"\n";
    mkdir(path("cheats").c_str(), 0755);
    ASSERT_TRUE(write_file(path("cheats/all.cht"), text));
    ASSERT_EQ(gb_cheats_load_folder(path("cheats").c_str()), 40);
    // Cheat 3 gives the mask 1 << 3 = 8. Cheat 35 lies past the 32 bits, so the mask does not show
    // it, while the count still says 40.
    gb_cheats_set_enabled(ctx, 35, true);
    gb_cheats_set_enabled(ctx, 3, true);
    const std::string reply = ask("{\"cmd\":\"features_state\",\"id\":5}");
    EXPECT_TRUE(has(reply, "\"id\":5,\"ok\":true,\"aspect\":0,\"width\":160")) << reply;
    EXPECT_TRUE(has(reply, "\"cheats\":40,\"enabled\":8,")) << reply;
    EXPECT_TRUE(has(reply, "\"virtual_id\":-1")) << reply;
    // With start position 0, rfind can match at the front alone, so this checks how the reply
    // begins.
    EXPECT_EQ(reply.rfind("{\"language\":0,", 0), 0u) << reply;
}

TEST_F(GameDebug, SaveTransferAndSettings)
{
    const std::string file = path("debug.quilsave");
    std::string reply = ask("{\"cmd\":\"features_save\",\"id\":6,\"operation\":1,\"path\":\"" + file + "\"}");
    EXPECT_EQ(reply, "{\"id\":6,\"ok\":true,\"result\":1}");
    EXPECT_TRUE(file_exists(file));
    // An unknown operation still gets an answer that carries its id.
    reply = ask("{\"cmd\":\"features_save\",\"id\":7,\"operation\":9,\"path\":\"" + file + "\"}");
    EXPECT_EQ(reply, "{\"id\":7,\"ok\":false,\"result\":-1}");
    reply = ask("{\"cmd\":\"features_set\",\"id\":8,\"aspect\":2,\"language\":1}");
    EXPECT_TRUE(has(reply, "\"aspect\":2")) << reply;
    EXPECT_EQ(reply.rfind("{\"language\":1,", 0), 0u) << reply;
    // The reply could merely echo the request; the getters show that the running process took both
    // values.
    EXPECT_EQ(game_options_aspect(), 2);
    EXPECT_EQ(gb_ui_language(), 1);
}

} // namespace
