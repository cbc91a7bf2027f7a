// Key taps shorter than a menu frame. The menu library reads the keyboard as "down now" once per
// frame, so a key pressed and released between two frames would never be seen. A release that
// arrives in the same frame as its press is therefore held back and handed on once the frame
// has been drawn: the menu sees the key down for exactly one frame.
#pragma once
#include <SDL2/SDL.h>

enum { MENU_KEY_TAPS_MAX = 32 };

struct MenuKeyTaps {
    SDL_Scancode pressed[MENU_KEY_TAPS_MAX]; // pressed since the last frame began
    int pressed_count;
    SDL_Event held[MENU_KEY_TAPS_MAX];       // releases waiting for the frame's end
    int held_count;
};

void menu_key_taps_reset(MenuKeyTaps* taps);
// Whether the event goes on to the menu now (false: a release held for the frame's end).
bool menu_key_taps_filter(MenuKeyTaps* taps, const SDL_Event* event);
// The frame has been drawn: copies the held releases to `out` (at most MENU_KEY_TAPS_MAX), in
// the order they arrived, and returns their count; the next frame starts.
int menu_key_taps_frame_end(MenuKeyTaps* taps, SDL_Event* out);
