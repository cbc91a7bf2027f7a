// Input actions and bindings, the joypad masks and their interrupt, the event pump and its
// runtime actions, and game controllers (through SDL's virtual joystick).
#include <cstring>
#include <string>
#include <vector>

#include "host/audio_out.h"
#include "host/gb_platform.h"
#include "host/host_internal.h"
#include "host/input.h"
#include "host/platform_state.h"
#include "host_fixture.h"

namespace {

// Builds a key event by hand. The tests pass such events straight to handle_runtime_event, with no
// window and no real queue, and then read the host's global masks, bindings and flags to see what
// the event did. The repeat flag matters: the host treats a repeated key-down differently from a
// new press, so tests set it to imitate a key held down.
SDL_Event key_event(SDL_Scancode sc, bool down, bool repeat = false)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Fills in only the event type and the button. The device id stays 0, so these events also serve
// tests in which no controller is open.
SDL_Event button_event(int button, bool down)
{
    SDL_Event e = {};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = (Uint8)button;
    return e;
}

// The value is cut to the signed 16-bit range SDL uses, so a test must pass -32768 to 32767.
SDL_Event axis_event(int axis, int value)
{
    SDL_Event e = {};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = (Uint8)axis;
    e.caxis.value = (Sint16)value;
    return e;
}

// Gives each test a context whose joypad interrupt flag is clear and whose CPU is marked halted,
// so that a raised interrupt shows in both places.
class Input : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ctx = make_context();
        ctx->io[IO_IF] = 0;
        ctx->halted = 1;
    }
    // Bit 4 of the interrupt flag register, 0x10, is the joypad interrupt.
    bool irq() const { return (ctx->io[IO_IF] & 0x10) != 0; }
    // handle_runtime_event answers true while the program should go on, so an event that ends it
    // cannot go through here. A failed ASSERT leaves just this helper, and the test body carries
    // on.
    void send(const SDL_Event& e) { ASSERT_TRUE(handle_runtime_event(&e, ctx)); }
    GBContext* ctx = nullptr;
};

TEST_F(Input, DefaultBindingsAndNames)
{
    EXPECT_EQ(g_keyboard_bindings[GB_ACTION_A][0].code, SDL_SCANCODE_Z);
    EXPECT_EQ(g_keyboard_bindings[GB_ACTION_SELECT][1].code, SDL_SCANCODE_RSHIFT);
    EXPECT_EQ(g_keyboard_bindings[GB_ACTION_START][1].kind, GB_BINDING_NONE);
    EXPECT_EQ(g_keyboard_bindings[GB_ACTION_TOGGLE_MAX_SPEED][0].code, SDL_SCANCODE_GRAVE);
    // The Game Boy A is on the controller's east button, the B on its south button.
    EXPECT_EQ(g_controller_bindings[GB_ACTION_A][0].code, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(g_controller_bindings[GB_ACTION_B][0].code, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(g_controller_bindings[GB_ACTION_UP][1].kind, GB_BINDING_AXIS_NEGATIVE);
    EXPECT_EQ(g_controller_bindings[GB_ACTION_FAST_FORWARD][0].kind, GB_BINDING_AXIS_POSITIVE);
    EXPECT_EQ(g_controller_bindings[GB_ACTION_FAST_FORWARD][0].code, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    EXPECT_STREQ(input_action_config_name(GB_ACTION_PREVIOUS_STATE_SLOT), "previous_state_slot");
    // The number 18 lies outside the named actions and must give a fixed text rather than read
    // past the names.
    EXPECT_STREQ(input_action_config_name(18), "unknown");
    int action = -1;
    EXPECT_TRUE(parse_input_action_name("toggle_menu", &action));
    EXPECT_EQ(action, GB_ACTION_TOGGLE_MENU);
    // Names are matched with their exact case, so a config line with a capital letter is not
    // recognised.
    EXPECT_FALSE(parse_input_action_name("Toggle_menu", &action));
}

// Checks the two texts of a binding. The config text depends on the binding alone, while the label
// of a button also depends on the label profile: button 1 reads "Circle (Right)" under profile 2.
// Codes without a name, such as scancode 500, button 20 or axis 9, still get a usable label.
TEST_F(Input, BindingTextsAndLabels)
{
    struct Case {
        GBInputBinding binding;
        int profile;
        const char* config;
        const char* label;
    };
    const Case cases[] = {
        {{GB_BINDING_KEY, SDL_SCANCODE_Z}, 0, "key:29", "Z"},
        {{GB_BINDING_KEY, 500}, 0, "key:500", "Scancode 500"},
        {{GB_BINDING_BUTTON, 0}, 1, "button:0", "A (Bottom)"},
        {{GB_BINDING_BUTTON, 1}, 2, "button:1", "Circle (Right)"},
        {{GB_BINDING_BUTTON, 4}, 3, "button:4", "-"},
        {{GB_BINDING_BUTTON, 9}, 0, "button:9", "Left Shoulder"},
        {{GB_BINDING_BUTTON, 10}, 2, "button:10", "R1"},
        {{GB_BINDING_BUTTON, 14}, 1, "button:14", "D-Pad Right"},
        {{GB_BINDING_BUTTON, 20}, 1, "button:20", "Controller Button"},
        {{GB_BINDING_AXIS_POSITIVE, 5}, 0, "axis:5:+", "Right Trigger"},
        {{GB_BINDING_AXIS_NEGATIVE, 1}, 0, "axis:1:-", "Left Stick Up"},
        {{GB_BINDING_AXIS_NEGATIVE, 9}, 0, "axis:9:-", "Axis -"},
        {{GB_BINDING_NONE, 0}, 0, "none", "Unbound"},
    };
    for (const Case& c : cases) {
        g_controller_label_profile = c.profile;
        char text[64];
        binding_to_config_value(c.binding, text);
        EXPECT_STREQ(text, c.config);
        EXPECT_EQ(binding_display_label(c.binding), c.label);
    }
    // The profile is a global, so it goes back to 0 before other tests build labels.
    g_controller_label_profile = 0;
}

// Each case puts one key in two slots and expects exactly one of them to be emptied. A slot that
// differs from its default beats one that still holds its default; if both differ, the slot number
// decides first and the action second.
TEST_F(Input, ConflictKeeperRules)
{
    struct Case {
        const char* name;
        int a1, s1, a2, s2; // two slots given the key Q (or a default key)
        SDL_Scancode key;
        int kept_action, kept_slot;
    };
    const Case cases[] = {
        // Z is the default of a slot 0; start slot 1 moved to it: the moved slot is kept.
        {"moved slot wins over a default", GB_ACTION_A, 0, GB_ACTION_START, 1, SDL_SCANCODE_Z, GB_ACTION_START, 1},
        // Both moved: the lower slot number, then the lower action.
        {"lower slot number", GB_ACTION_LEFT, 1, GB_ACTION_UP, 0, SDL_SCANCODE_Q, GB_ACTION_UP, 0},
        {"lower action on equal slots", GB_ACTION_START, 1, GB_ACTION_LEFT, 1, SDL_SCANCODE_Q, GB_ACTION_LEFT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left one slot emptied and one moved. Without fresh defaults that would
        // change which slots count as moved here.
        set_default_input_bindings();
        // In the first case this writes Z over the Z that A already has in slot 0, so that slot
        // still equals its default and loses to start slot 1.
        g_keyboard_bindings[c.a1][c.s1] = {GB_BINDING_KEY, (u16)c.key};
        g_keyboard_bindings[c.a2][c.s2] = {GB_BINDING_KEY, (u16)c.key};
        testing::internal::CaptureStderr();
        // The result is the number of slots cleared, one for a single duplicate.
        EXPECT_EQ(sanitise_binding_conflicts(g_keyboard_bindings, g_default_keyboard_bindings, "key"), 1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_keyboard_bindings[c.kept_action][c.kept_slot].code, c.key);
        // Picks whichever of the two slots was not kept. In the second case up slot 0 is kept and
        // is not the first pair, so the dropped one is the first pair, left slot 1.
        const int dropped_a = c.kept_action == c.a1 && c.kept_slot == c.s1 ? c.a2 : c.a1;
        const int dropped_s = c.kept_action == c.a1 && c.kept_slot == c.s1 ? c.s2 : c.s1;
        EXPECT_EQ(g_keyboard_bindings[dropped_a][dropped_s].kind, GB_BINDING_NONE);
    }
}

TEST_F(Input, AssigningAKeyClearsItsOtherSlot)
{
    testing::internal::CaptureStderr();
    // Z is the default key of A in slot 0, so giving it to B takes it away from A. The message
    // counts slots from 1, which is why index 0 appears as slot 1.
    assign_binding_slot(GB_CAPTURE_KEYBOARD, GB_ACTION_B, 0, {GB_BINDING_KEY, SDL_SCANCODE_Z});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[SDL] Input conflict: key \"Z\" was also bound to Game Boy A slot 1; cleared it (it now drives "
                   "Game Boy B only)\n");
    EXPECT_EQ(g_keyboard_bindings[GB_ACTION_A][0].kind, GB_BINDING_NONE);
    // Just the slot with the duplicate key is cleared; the second key of A keeps working.
    EXPECT_EQ(g_keyboard_bindings[GB_ACTION_A][1].code, SDL_SCANCODE_J);
    // The assignment is written to the preferences file at once, with Z stored as its scancode,
    // 29.
    EXPECT_NE(read_file(path("runtime_prefs.ini")).find("keyboard.b.0=key:29\n"), std::string::npos);
    // Clearing a slot reports nothing and still saves.
    testing::internal::CaptureStderr();
    assign_binding_slot(GB_CAPTURE_KEYBOARD, GB_ACTION_B, 0, {GB_BINDING_NONE, 0});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(read_file(path("runtime_prefs.ini")).find("keyboard.b.0=none\n"), std::string::npos);
}

// A stick direction counts as pressed from 16000 on, that value included, in either sign: 16000
// presses right, 15999 does not, and -16000 presses left.
TEST_F(Input, AxisThresholds)
{
    struct Case {
        int axis, value;
        int action;
        bool pressed;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 16000, GB_ACTION_RIGHT, true},
        {SDL_CONTROLLER_AXIS_LEFTX, 15999, GB_ACTION_RIGHT, false},
        {SDL_CONTROLLER_AXIS_LEFTX, -16000, GB_ACTION_LEFT, true},
        {SDL_CONTROLLER_AXIS_LEFTX, -15999, GB_ACTION_LEFT, false},
        {SDL_CONTROLLER_AXIS_LEFTY, -20000, GB_ACTION_UP, true},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, GB_ACTION_REWIND, true},
    };
    for (const Case& c : cases) {
        // Axis values are remembered between events. Clearing them keeps a stick pushed by one
        // case from still counting in the next.
        memset(g_controller_axis_values, 0, sizeof g_controller_axis_values);
        send(axis_event(c.axis, c.value));
        EXPECT_EQ(input_action_is_pressed(c.action), c.pressed) << c.axis << " " << c.value;
    }
}

// The masks are active low: a 0 bit is a held button. An interrupt needs a bit that goes from 1 to
// 0 in a group selected by the joypad register, where a 0 in bit 4 selects the directions and a 0
// in bit 5 the buttons. So 0x10 selects the buttons, and a change from 0xFF to 0xF7 there, bit 3
// for start, raises it.
TEST_F(Input, JoypadInterruptRule)
{
    struct Case {
        u8 joyp;
        u8 dpad_before, dpad_after, buttons_before, buttons_after;
        bool irq;
    };
    const Case cases[] = {
        {0x00, 0xFF, 0xFE, 0xFF, 0xFF, true},  // both groups selected, right pressed
        {0x30, 0xFF, 0xFE, 0xFF, 0xFE, false}, // no group selected
        {0x10, 0xFF, 0xFE, 0xFF, 0xFF, false}, // only buttons selected, a direction pressed
        {0x10, 0xFF, 0xFF, 0xFF, 0xF7, true},  // only buttons selected, start pressed
        {0x20, 0xFE, 0xFE, 0xFF, 0xFF, false}, // held, not newly pressed
        {0x20, 0xFE, 0xFF, 0xFF, 0xFF, false}, // released
    };
    for (const Case& c : cases) {
        ctx->io[IO_IF] = 0;
        ctx->halted = 1;
        // Bits 6 and 7 of the joypad register are unused and read as 1, hence the 0xC0.
        ctx->io[IO_P1] = (u8)(0xC0 | c.joyp);
        request_joypad_interrupt(ctx, c.dpad_before, c.dpad_after, c.buttons_before, c.buttons_after);
        EXPECT_EQ(irq(), c.irq);
        // The same call that raises the interrupt also ends the halt; without an interrupt the CPU
        // stays halted.
        EXPECT_EQ(ctx->halted, c.irq ? 0 : 1);
    }
    request_joypad_interrupt(nullptr, 0xFF, 0x00, 0xFF, 0x00); // without a context nothing happens
}

TEST_F(Input, KeysDriveTheMasksAndTheInterrupt)
{
    ctx->io[IO_P1] = 0xC0 | 0x10; // buttons selected
    send(key_event(SDL_SCANCODE_Z, true));
    // A is bit 0 of the buttons mask, so pressing it turns 0xFF into 0xFE.
    EXPECT_EQ(g_joypad_buttons, 0xFE);
    EXPECT_TRUE(irq());
    // Clears the flag left by the first press, so the next check sees just what the repeat does.
    ctx->io[IO_IF] = 0;
    send(key_event(SDL_SCANCODE_Z, true, true)); // auto-repeat: no new interrupt
    EXPECT_FALSE(irq());
    send(key_event(SDL_SCANCODE_Z, false));
    EXPECT_EQ(g_joypad_buttons, 0xFF);
    send(key_event(SDL_SCANCODE_RIGHT, true)); // directions are not selected
    // The mask follows the key even when its group is not selected; only the interrupt is held
    // back.
    EXPECT_EQ(g_joypad_dpad, 0xFE);
    EXPECT_FALSE(irq());
    // With the settings menu shown both masks read released; closing it restores the held keys.
    g_show_menu = true;
    // The menu flag is set directly here, so the masks have to be recomputed by hand for it to
    // take effect.
    update_effective_joypad_state();
    EXPECT_EQ(g_joypad_dpad, 0xFF);
    g_show_menu = false;
    update_effective_joypad_state();
    EXPECT_EQ(g_joypad_dpad, 0xFE);
}

TEST_F(Input, EscapeTogglesTheMenuOnceAndDrivesNoBinding)
{
    // Escape gets a binding of its own, so the test can show that the menu key never reaches the
    // bindings.
    g_keyboard_bindings[GB_ACTION_START][1] = {GB_BINDING_KEY, SDL_SCANCODE_ESCAPE};
    // One press and five repeats follow. If repeats toggled too, six toggles would leave the menu
    // closed, and the check for an open menu would fail.
    send(key_event(SDL_SCANCODE_ESCAPE, true));
    for (int i = 0; i < 5; i++)
        send(key_event(SDL_SCANCODE_ESCAPE, true, true));
    send(key_event(SDL_SCANCODE_ESCAPE, false));
    EXPECT_TRUE(g_show_menu);
    EXPECT_FALSE(g_keyboard_binding_pressed[GB_ACTION_START][1]);
    // The Back key toggles the same menu as Escape, so it closes what Escape opened, and the Guide
    // button then opens it again.
    send(key_event(SDL_SCANCODE_AC_BACK, true));
    EXPECT_FALSE(g_show_menu);
    send(button_event(SDL_CONTROLLER_BUTTON_GUIDE, true));
    EXPECT_TRUE(g_show_menu);
}

TEST_F(Input, RuntimeActionsOnNewPresses)
{
    // F6 steps to the previous slot and wraps from 0 to 9. The slot is stored from 0 but shown
    // from 1, so slot 9 is announced as slot 10.
    send(key_event(SDL_SCANCODE_F6, true));
    EXPECT_EQ(g_savestate_slot, 9);
    EXPECT_STREQ(g_savestate_status, "Selected slot 10");
    send(key_event(SDL_SCANCODE_F6, true, true)); // still held: nothing more
    EXPECT_EQ(g_savestate_slot, 9);
    send(key_event(SDL_SCANCODE_F6, false));
    // F7 steps forward and wraps from 9 back to 0. The stored preference holds the index, not the
    // number shown to the player.
    send(key_event(SDL_SCANCODE_F7, true));
    send(key_event(SDL_SCANCODE_F7, false));
    EXPECT_EQ(g_savestate_slot, 0);
    EXPECT_NE(read_file(path("runtime_prefs.ini")).find("savestate.slot=0\n"), std::string::npos);
    send(key_event(SDL_SCANCODE_M, true));
    EXPECT_TRUE(g_audio_muted.load());
    EXPECT_NE(read_file(path("runtime_prefs.ini")).find("audio.muted=1\n"), std::string::npos);
    send(key_event(SDL_SCANCODE_F1, true));
    EXPECT_TRUE(g_show_overlay);
    send(key_event(SDL_SCANCODE_GRAVE, true));
    EXPECT_TRUE(g_max_speed_mode);
    EXPECT_EQ(gb_platform_features_speed_get(), 500);
}

// Fast forward runs at 250 percent or at the set speed if that is higher. From 300 the speed stays
// 300 and the audio position is left alone; from 100 it rises to 250 and the position goes back to
// 0.
TEST_F(Input, FastForwardResetsAudioOnlyWhenTheSpeedChanges)
{
    struct Case {
        int speed;
        bool reset;
    };
    for (const Case c : {Case{300, false}, Case{100, true}}) {
        set_default_input_bindings();
        g_speed_percent = c.speed;
        // A nonzero mark, so that a reset to 0 can be told from no reset.
        g_audio_write_pos = 5;
        send(key_event(SDL_SCANCODE_TAB, true));
        EXPECT_TRUE(g_fast_forward_active);
        EXPECT_EQ(gb_platform_features_speed_get(), c.speed > 250 ? c.speed : 250);
        EXPECT_EQ(g_audio_write_pos.load() == 0, c.reset) << c.speed;
        // Released so that the next round starts with a new press rather than a key already held.
        send(key_event(SDL_SCANCODE_TAB, false));
    }
}

TEST_F(Input, BindingCapture)
{
    // While a capture is active, the next fitting key-down becomes the binding and is used up by
    // the capture, so it neither presses a button nor opens the menu.
    begin_binding_capture(GB_CAPTURE_KEYBOARD, GB_ACTION_SELECT, 1);
    send(key_event(SDL_SCANCODE_Q, false)); // key-up events are ignored
    EXPECT_TRUE(g_binding_capture_active);
    send(key_event(SDL_SCANCODE_Q, true));
    EXPECT_FALSE(g_binding_capture_active);
    EXPECT_EQ(g_keyboard_bindings[GB_ACTION_SELECT][1].code, SDL_SCANCODE_Q);
    EXPECT_EQ(g_joypad_buttons, 0xFF); // the capturing key drives nothing

    begin_binding_capture(GB_CAPTURE_KEYBOARD, GB_ACTION_SELECT, 1);
    // Escape cancels a keyboard capture. The menu stays closed and the slot keeps the Q from the
    // capture before.
    send(key_event(SDL_SCANCODE_ESCAPE, true));
    EXPECT_FALSE(g_binding_capture_active);
    EXPECT_FALSE(g_show_menu);
    EXPECT_EQ(g_keyboard_bindings[GB_ACTION_SELECT][1].code, SDL_SCANCODE_Q);

    begin_binding_capture(GB_CAPTURE_CONTROLLER, GB_ACTION_START, 1);
    send(key_event(SDL_SCANCODE_ESCAPE, true)); // keys do not reach a controller capture
    // A capture uses the same threshold of 16000 as play, so a stick slightly off centre is not
    // taken for a choice.
    send(axis_event(SDL_CONTROLLER_AXIS_RIGHTY, 15999));
    EXPECT_TRUE(g_binding_capture_active);
    // The sign of the value picks the kind of binding: -16000 gives a negative-axis binding on the
    // right stick.
    send(axis_event(SDL_CONTROLLER_AXIS_RIGHTY, -16000));
    EXPECT_FALSE(g_binding_capture_active);
    EXPECT_EQ(g_controller_bindings[GB_ACTION_START][1].kind, GB_BINDING_AXIS_NEGATIVE);
    EXPECT_EQ(g_controller_bindings[GB_ACTION_START][1].code, SDL_CONTROLLER_AXIS_RIGHTY);

    begin_binding_capture(GB_CAPTURE_CONTROLLER, GB_ACTION_START, 0);
    // Guide cancels a controller capture as Escape does for the keyboard, so the slot keeps its
    // default, the Start button.
    send(button_event(SDL_CONTROLLER_BUTTON_GUIDE, true));
    EXPECT_FALSE(g_binding_capture_active);
    EXPECT_EQ(g_controller_bindings[GB_ACTION_START][0].code, SDL_CONTROLLER_BUTTON_START);
}

TEST_F(Input, QuitAndWindowClose)
{
    SDL_Event e = {};
    e.type = SDL_QUIT;
    // Called directly and not through send, since false is the expected answer here: it tells the
    // caller to end the program.
    EXPECT_FALSE(handle_runtime_event(&e, ctx));
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = 7;
    EXPECT_FALSE(handle_runtime_event(&e, ctx)); // no window of the host: any close ends
}

// Controllers, through SDL's virtual joystick.
class Controller : public Input {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because it makes the context the events act on.
        Input::SetUp();
        // SDL reads the video driver when it starts, so this has to come before SDL_Init. The
        // dummy driver needs no display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0)
            GTEST_SKIP() << SDL_GetError();
    }
    // Undoes the set-up from the inside out: the host lets go of its controller while SDL still
    // runs, then the virtual devices go, and SDL stops last. It also runs after a skipped set-up,
    // when no device is attached.
    void TearDown() override
    {
        clear_controller_state();
        // The stored numbers are positions in the device list, and removing a device moves the
        // later ones down. Detaching the newest first keeps the remaining numbers right.
        for (auto it = attached.rbegin(); it != attached.rend(); ++it)
            SDL_JoystickDetachVirtual(*it);
        SDL_Quit();
        Input::TearDown();
    }
    // Adds a virtual controller and returns its device index, or a negative number on failure; a
    // failed one is not remembered for tear-down. Six axes and 15 buttons cover axis 5, the right
    // trigger, and button 14, the right of the D-pad.
    int attach(const char* name)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 6;
        desc.nbuttons = 15;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0)
            attached.push_back(index);
        return index;
    }
    // Device indices in the order of attaching, kept for tear-down.
    std::vector<int> attached;
};

TEST_F(Controller, OpensTheFirstUsableControllerAndReadsIt)
{
    // Attached first, so the search meets the keyboard-like device before the usable pad and has
    // to pass over it.
    const int keyboard_like = attach("USB Keyboard Pad");
    ASSERT_GE(keyboard_like, 0) << SDL_GetError();
    open_first_available_controller();
    EXPECT_EQ(g_controller, nullptr) << "a device that names itself a keyboard is never opened";

    testing::internal::CaptureStderr();
    const int pad = attach("Virtual Xbox Pad");
    ASSERT_GE(pad, 0) << SDL_GetError();
    open_first_available_controller();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(g_controller, nullptr);
    EXPECT_EQ(g_controller_name, "Virtual Xbox Pad");
    EXPECT_EQ(g_controller_label_profile, 1); // by name, the type being virtual
    EXPECT_NE(err.find("[SDL] Controller: Virtual Xbox Pad ["), std::string::npos) << err;
    EXPECT_TRUE(gb_platform_features_controller());
    EXPECT_EQ(gb_platform_features_controller_id(), active_controller_instance_id());
    EXPECT_GE(active_controller_instance_id(), 0);

    ctx->io[IO_P1] = 0xC0 | 0x10;
    // The east button drives the Game Boy A by default, so bit 0 of the buttons mask falls to 0.
    send(button_event(SDL_CONTROLLER_BUTTON_B, true));
    EXPECT_EQ(g_joypad_buttons, 0xFE);
    EXPECT_TRUE(irq());
    send(button_event(SDL_CONTROLLER_BUTTON_B, false));
    // A trigger rests at 0 and counts as pressed above the threshold, so 30000 holds fast forward
    // and 0 ends it.
    send(axis_event(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000));
    EXPECT_TRUE(g_fast_forward_active);
    send(axis_event(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0));
    EXPECT_FALSE(g_fast_forward_active);

    // Removal of the open controller closes it.
    SDL_Event removed = {};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // A removal event carries the instance id, not the device index that attaching returned, so
    // the id is read while the controller is still open.
    removed.cdevice.which = active_controller_instance_id();
    SDL_JoystickDetachVirtual(pad);
    // The pad was the last one attached; taking it off the list keeps tear-down from detaching it
    // again.
    attached.pop_back();
    send(removed);
    EXPECT_EQ(g_controller, nullptr);
    EXPECT_EQ(g_controller_name, "");
}

} // namespace
