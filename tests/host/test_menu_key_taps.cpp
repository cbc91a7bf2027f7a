// Key taps shorter than a menu frame: the release of a key pressed within the same frame waits
// for the frame's end, so the menu sees the key down for one frame; everything else passes.
#include <gtest/gtest.h>

#include <vector>

#include "host/menu_key_taps.h"

namespace {

SDL_Event key(Uint32 type, SDL_Scancode code)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

std::vector<SDL_Scancode> frame_end(MenuKeyTaps* taps)
{
    SDL_Event out[MENU_KEY_TAPS_MAX];
    const int n = menu_key_taps_frame_end(taps, out);
    std::vector<SDL_Scancode> codes;
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(out[i].type, (Uint32)SDL_KEYUP);
        codes.push_back(out[i].key.keysym.scancode);
    }
    return codes;
}

TEST(MenuKeyTaps, ATapWithinOneFrameIsReleasedAfterIt)
{
    MenuKeyTaps taps;
    menu_key_taps_reset(&taps);
    SDL_Event down = key(SDL_KEYDOWN, SDL_SCANCODE_DOWN), up = key(SDL_KEYUP, SDL_SCANCODE_DOWN);
    EXPECT_TRUE(menu_key_taps_filter(&taps, &down));
    EXPECT_FALSE(menu_key_taps_filter(&taps, &up));
    EXPECT_EQ(frame_end(&taps), std::vector<SDL_Scancode>{SDL_SCANCODE_DOWN});
    EXPECT_TRUE(frame_end(&taps).empty());
}

TEST(MenuKeyTaps, AReleaseInALaterFramePassesAtOnce)
{
    MenuKeyTaps taps;
    menu_key_taps_reset(&taps);
    SDL_Event down = key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), up = key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    EXPECT_TRUE(menu_key_taps_filter(&taps, &down));
    EXPECT_TRUE(frame_end(&taps).empty());
    EXPECT_TRUE(menu_key_taps_filter(&taps, &up));
    // A release with no press seen (the key was down before the menu started) passes too.
    SDL_Event other = key(SDL_KEYUP, SDL_SCANCODE_A);
    EXPECT_TRUE(menu_key_taps_filter(&taps, &other));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_TRUE(menu_key_taps_filter(&taps, &motion));
    EXPECT_TRUE(frame_end(&taps).empty());
}

TEST(MenuKeyTaps, PressedAgainBeforeTheFrameStaysDown)
{
    MenuKeyTaps taps;
    menu_key_taps_reset(&taps);
    SDL_Event down = key(SDL_KEYDOWN, SDL_SCANCODE_UP), up = key(SDL_KEYUP, SDL_SCANCODE_UP);
    SDL_Event down_b = key(SDL_KEYDOWN, SDL_SCANCODE_B), up_b = key(SDL_KEYUP, SDL_SCANCODE_B);
    EXPECT_TRUE(menu_key_taps_filter(&taps, &down));
    EXPECT_TRUE(menu_key_taps_filter(&taps, &down_b));
    EXPECT_FALSE(menu_key_taps_filter(&taps, &up));
    EXPECT_FALSE(menu_key_taps_filter(&taps, &up_b));
    EXPECT_TRUE(menu_key_taps_filter(&taps, &down)); // held again: its release is forgotten
    EXPECT_EQ(frame_end(&taps), std::vector<SDL_Scancode>{SDL_SCANCODE_B});
    // In the next frame its release passes.
    EXPECT_TRUE(menu_key_taps_filter(&taps, &up));
}

TEST(MenuKeyTaps, MoreTapsThanItHoldsPassUnheld)
{
    MenuKeyTaps taps;
    menu_key_taps_reset(&taps);
    int held = 0, passed = 0;
    for (int i = 0; i < MENU_KEY_TAPS_MAX + 8; i++) {
        SDL_Event down = key(SDL_KEYDOWN, (SDL_Scancode)(SDL_SCANCODE_A + i));
        SDL_Event up = key(SDL_KEYUP, (SDL_Scancode)(SDL_SCANCODE_A + i));
        EXPECT_TRUE(menu_key_taps_filter(&taps, &down));
        (menu_key_taps_filter(&taps, &up) ? passed : held)++;
    }
    EXPECT_EQ(held, MENU_KEY_TAPS_MAX);
    EXPECT_EQ(passed, 8);
    EXPECT_EQ(frame_end(&taps).size(), (size_t)MENU_KEY_TAPS_MAX);
}

} // namespace
