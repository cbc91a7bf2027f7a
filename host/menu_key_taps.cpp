/*
 * The filter notes each key pressed since the last frame end and keeps back the release of a noted
 * key; the frame end hands those releases out and empties both lists. A release whose press came
 * in an earlier frame passes straight through.
 */
#include "host/menu_key_taps.h"

#include <cstring>

namespace {

int find_pressed(const MenuKeyTaps* taps, SDL_Scancode code)
{
    for (int i = 0; i < taps->pressed_count; i++)
        if (taps->pressed[i] == code)
            return i;
    return -1;
}

void drop_held(MenuKeyTaps* taps, SDL_Scancode code)
{
    // Compacts the list in place: kept never passes i, so no entry is overwritten before it is
    // read, and the order stays.
    int kept = 0;
    for (int i = 0; i < taps->held_count; i++)
        if (taps->held[i].key.keysym.scancode != code)
            taps->held[kept++] = taps->held[i];
    taps->held_count = kept;
}

} // namespace

void menu_key_taps_reset(MenuKeyTaps* taps)
{
    memset(taps, 0, sizeof *taps);
}

bool menu_key_taps_filter(MenuKeyTaps* taps, const SDL_Event* event)
{
    if (event->type == SDL_KEYDOWN) {
        const SDL_Scancode code = event->key.keysym.scancode;
        // Down again before the frame: the held release is out of date.
        drop_held(taps, code);
        if (find_pressed(taps, code) < 0 && taps->pressed_count < MENU_KEY_TAPS_MAX)
            taps->pressed[taps->pressed_count++] = code;
        return true;
    }
    if (event->type == SDL_KEYUP) {
        const SDL_Scancode code = event->key.keysym.scancode;
        // With the hold list full, the release is passed on at once, because dropping it would
        // leave the key down in the menu.
        if (find_pressed(taps, code) < 0 || taps->held_count >= MENU_KEY_TAPS_MAX)
            return true;
        taps->held[taps->held_count++] = *event;
        return false;
    }
    return true;
}

int menu_key_taps_frame_end(MenuKeyTaps* taps, SDL_Event* out)
{
    const int n = taps->held_count;
    memcpy(out, taps->held, sizeof(SDL_Event) * (size_t)n);
    taps->held_count = 0;
    taps->pressed_count = 0;
    return n;
}
