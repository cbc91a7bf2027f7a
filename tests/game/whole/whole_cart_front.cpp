// The front of the whole game's cartridge: what power-on, the colour start-up, the start screen
// (with its attract demo) and the file select read from the cartridge. Pictures are made of
// tiles that each carry their own number in their rows, so a tile out of place changes what
// the screen shows; the tables that steer the game (state table, jump table, demo recordings)
// hold what the game's state machines expect.
#include <cstdio>
#include <cstdlib>

#include "tests/game/whole/whole_cart.h"

namespace {

using Bytes = std::vector<uint8_t>;

void words(Bytes* out, std::initializer_list<uint16_t> list)
{
    for (uint16_t w : list) {
        out->push_back((uint8_t)w);
        out->push_back((uint8_t)(w >> 8));
    }
}

// `count` tiles of 2 bits per pixel: a frame, a diagonal that moves with the tile's number and
// the number itself as the shade of each row, so every tile differs from the others.
Bytes tiles(unsigned first, unsigned count)
{
    Bytes out;
    for (unsigned t = first; t < first + count; t++) {
        for (unsigned r = 0; r < 8; r++) {
            uint8_t lo = r == 0 || r == 7 ? 0xFF : (uint8_t)(0x81 | (0x80 >> ((t + r) & 7)));
            uint8_t hi = (t >> r) & 1 ? 0x7E : 0x00;
            out.push_back(lo);
            out.push_back(hi);
        }
    }
    return out;
}

// A 32 x 32 background map: the 20 x 18 visible cells numbered from `first` row by row, the
// cells off the screen `blank`.
Bytes picture(uint8_t first, uint8_t blank)
{
    Bytes out(0x400, blank);
    for (unsigned y = 0; y < 18; y++)
        for (unsigned x = 0; x < 20; x++)
            out[y * 32 + x] = (uint8_t)(first + y * 20 + x);
    return out;
}

// `cells` attribute bytes of rows of 32: palette by band of three rows, the lower rows' tiles
// from VRAM bank 1.
Bytes attributes(unsigned cells, unsigned bank1_from_row)
{
    Bytes out;
    for (unsigned i = 0; i < cells; i++) {
        unsigned row = i / 32;
        out.push_back((uint8_t)(((row / 3) & 7) | (row >= bank1_from_row ? 0x08 : 0x00)));
    }
    return out;
}

// Eight palettes of four 15-bit colours, lightest first, each tinted its own way.
Bytes palettes(unsigned tint)
{
    Bytes out;
    for (unsigned p = 0; p < 8; p++) {
        for (unsigned c = 0; c < 4; c++) {
            unsigned level = 31 - c * 10;
            unsigned r = level, g = level, b = level;
            unsigned k = (p + tint) % 3;
            unsigned shade = (unsigned)(c == 0 ? 0 : (p + 1) * 2);
            if (k == 0)
                g = g > shade ? g - shade : 0;
            else if (k == 1)
                b = b > shade ? b - shade : 0;
            else
                r = r > shade ? r - shade : 0;
            uint16_t colour = (uint16_t)(r | g << 5 | b << 10);
            out.push_back((uint8_t)colour);
            out.push_back((uint8_t)(colour >> 8));
        }
    }
    return out;
}

// Metasprite n of the front screens: two sprites side by side, tiles 2n and 2n + 1, relative to
// the figure's point; the pointer table at 0x4000 (chosen while the graphics set's high nibble
// is 0, as on the start screen and the file select) leads to the records at 0x4200.
void metasprites(WholeRom* rom, uint16_t bank)
{
    Bytes pointers, records;
    for (unsigned n = 0; n < 256; n++) {
        uint16_t at = (uint16_t)(0x4200 + 9 * n);
        words(&pointers, {at});
        uint8_t tile = (uint8_t)(2 * n);
        for (uint8_t b : {(uint8_t)0xF8, (uint8_t)0xF8, tile, (uint8_t)0x00, (uint8_t)0xF8, (uint8_t)0x00,
                          (uint8_t)(tile + 1), (uint8_t)0x00, (uint8_t)0x80})
            records.push_back(b);
    }
    whole_put(rom, bank, 0x4000, pointers);
    whole_put(rom, bank, 0x4200, records);
}

// Demo n: the buttons of a short walk in its level, (buttons, frames) pairs ended by 0xFF.
Bytes demo(unsigned n)
{
    Bytes out = {0x00, 30, 0x10, 90, 0x11, 12, 0x10, 60, 0x20, (uint8_t)(20 + 10 * n), 0x01, 8, 0x00, 60, 0xFF};
    out.resize(0x100, 0xFF);
    return out;
}

// A channel-1 step record (sweep off, half duty, a falling envelope, the note with its restart
// bit, then the step's frames) and a noise step record (length, falling envelope, the noise,
// restart, frames).
Bytes pulse(uint16_t note, uint8_t frames)
{
    return {0x00, 0x80, 0xF3, (uint8_t)note, (uint8_t)(0x80 | ((note >> 8) & 7)), frames};
}

Bytes noise(uint8_t kind, uint8_t frames) { return {0x00, 0xF2, kind, 0x80, frames}; }

// `count` records of `make(k)`, placed after a table of their addresses at `table`.
template <typename Make>
void record_table(WholeRom* rom, uint16_t table, unsigned count, unsigned size, Make make)
{
    Bytes words_out, records;
    uint16_t at = (uint16_t)(table + 2 * count);
    for (unsigned k = 0; k < count; k++) {
        words(&words_out, {(uint16_t)(at + size * k)});
        Bytes r = make(k);
        records.insert(records.end(), r.begin(), r.end());
    }
    whole_put(rom, 0x04, table, words_out);
    whole_put(rom, 0x04, at, records);
}

// The steps of the sound effects the file select asks for (bank 04): channel-1 effects 1 (a
// step of the figure), 5 (into a file: the release record, then a rising run of four notes), 8
// (erase mode switched: three falling notes) and noise effects 4 (the erase mode's tick) and 5
// (an erased file: a hiss that thins out over seven short records).
void sound_records(WholeRom* rom)
{
    whole_put(rom, 0x04, 0x4134, pulse(0x783, 4));
    whole_put(rom, 0x04, 0x46C6, {0x00, 0x80, 0x31, 0x83, 0x87, 0x02});
    record_table(rom, 0x41D3, 4, 6, [](unsigned k) { return pulse((uint16_t)(0x700 + 0x20 * k), 3); });
    whole_put(rom, 0x04, 0x4259, pulse(0x7A0, 4));
    record_table(rom, 0x4253, 3, 6, [](unsigned k) { return pulse((uint16_t)(0x780 - 0x30 * k), 4); });
    whole_put(rom, 0x04, 0x4F7D, noise(0x55, 2));
    whole_put(rom, 0x04, 0x4FAB, noise(0x40, 3));
    record_table(rom, 0x4F9D, 7, 3, [](unsigned k) { return Bytes{(uint8_t)(0x41 + 0x10 * k), 0x80, 3}; });
}

} // namespace

void whole_cart_front(WholeRom* rom)
{
    // 00:02B0, the state table: the handler of each game state 0x00-0x23 (the main loop runs
    // the entry of hFF9B every frame). Bank-0 handlers, or the jump forms that map a bank and
    // jump into it.
    Bytes states;
    words(&states, {0x2CC4, 0x2CDB, 0x03F1, 0x04F1, 0x05D5, 0x27AF, 0x02FE, 0x287E, 0x2756, 0x311A, 0x02FE, 0x2CE9,
                    0x2C2E, 0x02FE, 0x02FE, 0x02FE, 0x2974, 0x29CA, 0x2CAE, 0x2CB9, 0x2C23, 0x353E, 0x3573, 0x35CD,
                    0x3547, 0x2BE5, 0x2BF0, 0x2AD3, 0x2ADE, 0x2AD3, 0x2AE9, 0x2AF4, 0x2A80, 0x2A8B, 0x2C98, 0x03AF});
    whole_put(rom, 0, 0x02B0, states);

    // The sound driver's effect engines (bank 04), asked for by the screens from the file select
    // on: the start and the continue routine of each effect, by effect number from 1. Channel 1
    // (24 effects: 04:407E, 04:40AE), the wave channel (24: 04:46FA, 04:472A) and the noise
    // channel (11: 04:4E64, 04:4E7A).
    Bytes ch1_start, ch1_continue, wave_start, wave_continue, noise_start, noise_continue;
    words(&ch1_start, {0x4127, 0x413A, 0x415E, 0x4188, 0x41A9, 0x41F3, 0x4217, 0x4238, 0x4271, 0x42B0, 0x42B2, 0x42E2,
                       0x434E, 0x438E, 0x43DC, 0x4408, 0x4465, 0x446B, 0x449C, 0x44D8, 0x4560, 0x459B, 0x45F1, 0x462C});
    words(&ch1_continue,
          {0x412D, 0x4140, 0x416A, 0x4193, 0x41B4, 0x41F9, 0x421D, 0x423E, 0x427F, 0x42B1, 0x42B8, 0x42F0,
           0x435C, 0x4399, 0x43E5, 0x4419, 0x44AA, 0x4471, 0x44AA, 0x44DE, 0x456E, 0x45A1, 0x45FF, 0x463A});
    words(&wave_start,
          {0x475A, 0x480A, 0x489C, 0x48F7, 0x4932, 0x4994, 0x49F9, 0x4A34, 0x4AAF, 0x4AEA, 0x4AEA, 0x4B95,
           0x4BC2, 0x4C2F, 0x4B1A, 0x4C48, 0x4C72, 0x4C8F, 0x4E42, 0x4CE1, 0x4D38, 0x4D6C, 0x4DAE, 0x4DEB});
    words(&wave_continue,
          {0x4768, 0x4813, 0x48AA, 0x4908, 0x4943, 0x49B2, 0x4A0A, 0x4A45, 0x4AC0, 0x4AF6, 0x4AF6, 0x4B9D,
           0x4BD6, 0x4C3B, 0x4B2B, 0x4C5B, 0x4C78, 0x4C98, 0x4E42, 0x4CF5, 0x4D41, 0x4D7D, 0x4DC2, 0x4D41});
    words(&noise_start, {0x4EB3, 0x4EEB, 0x4F4B, 0x4F6A, 0x4F82, 0x4FC5, 0x5008, 0x5030, 0x5086, 0x50DC, 0x511C});
    words(&noise_continue, {0x4EB9, 0x4EF6, 0x4F56, 0x4F76, 0x4F88, 0x4FCB, 0x5014, 0x5036, 0x508C, 0x50E7, 0x5122});
    whole_put(rom, 0x04, 0x407E, ch1_start);
    whole_put(rom, 0x04, 0x40AE, ch1_continue);
    whole_put(rom, 0x04, 0x46FA, wave_start);
    whole_put(rom, 0x04, 0x472A, wave_continue);
    whole_put(rom, 0x04, 0x4E64, noise_start);
    whole_put(rom, 0x04, 0x4E7A, noise_continue);
    sound_records(rom);

    // The colour start-up (game state 0): 20:4000-4FFF, the start screen's 256 tiles for VRAM
    // bank 0 at 0x8800; 20:5000-5FFF, 256 more for VRAM bank 1 (stored with their last 48
    // first); 20:6800-6A3F, the attributes of the picture's 18 rows.
    whole_put(rom, 0x20, 0x4000, tiles(0, 256));
    whole_put(rom, 0x20, 0x5000, tiles(0x130, 208));
    whole_put(rom, 0x20, 0x5D00, tiles(0x100, 48));
    whole_put(rom, 0x20, 0x6800, attributes(18 * 32, 12));
    // 26:7870 and 26:78B0: the background and sprite palettes it asks for.
    whole_put(rom, 0x26, 0x7870, palettes(0));
    whole_put(rom, 0x26, 0x78B0, palettes(1));
    // 2A:4200-51FF: the sprite tiles the follow-up request copies to 0x8000 of both VRAM banks
    // while the graphics set selector is 0 (as after power-on); 2B the same for the other
    // colour variant.
    for (uint16_t bank : {0x2A, 0x2B}) {
        whole_put(rom, bank, 0x4200, tiles(0x200, 128));
        whole_put(rom, bank, 0x4A00, tiles(0x280, 128));
    }
    // The start-up's other road: a machine without colour gets a monochrome screen instead and
    // stays there. 30:4000-549F, its 330 tiles for 0x8000; 30:54A0-56DF, its map's 18 rows.
    whole_put(rom, 0x30, 0x4000, tiles(0x500, 330));
    Bytes mono;
    for (unsigned y = 0; y < 18; y++)
        for (unsigned x = 0; x < 32; x++)
            mono.push_back(x < 20 ? (uint8_t)(y * 14 + x) : 0x00);
    whole_put(rom, 0x30, 0x54A0, mono);

    // The start screen (bank 05): 05:59E5, its background map; 05:4121, the level of each
    // demo; 05:7C00-7FFF, the four demo recordings (demo n at 0x(7F - n)00).
    whole_put(rom, 0x05, 0x59E5, picture(0x80, 0xFF));
    whole_put(rom, 0x05, 0x4121, {0x02, 0x02, 0x02, 0x02});
    for (unsigned n = 0; n < 4; n++)
        whole_put(rom, 0x05, (uint16_t)((0x7F - n) << 8), demo(n));

    // The front's metasprites in both colour variants' banks.
    metasprites(rom, 0x2C);
    metasprites(rom, 0x2D);

    // The file select (game states 0x19 and 0x1A, bank 0C). Its tiles, copied by 0x2B8B with
    // the LCD off: 06:4000 (sprites, 0x8000), 1B:7000 (0x8800), 0C:6ACA (0x8B00), 07:6A00
    // (0x8E80) and 07:5E00 (0x9200).
    whole_put(rom, 0x06, 0x4000, tiles(0x300, 128));
    whole_put(rom, 0x1B, 0x7000, tiles(0x380, 48));
    whole_put(rom, 0x0C, 0x6ACA, tiles(0x3B0, 56));
    whole_put(rom, 0x07, 0x6A00, tiles(0x3E8, 56));
    whole_put(rom, 0x07, 0x5E00, tiles(0x420, 96));
    // 0C:4A52, its background map.
    whole_put(rom, 0x0C, 0x4A52, picture(0x90, 0x7F));
    // 0C:412A, the erase figure's phase by (frame counter >> 2) & 3.
    whole_put(rom, 0x0C, 0x412A, {0x00, 0x01, 0x02, 0x01});
    // 0C:4132, the figure's sub-state handlers 0-6: drop in, stand, walk right, walk left,
    // jump, into a file, out of an erased file.
    Bytes figure;
    words(&figure, {0x43D6, 0x4326, 0x42F1, 0x42C8, 0x426D, 0x41C6, 0x4140});
    whole_put(rom, 0x0C, 0x4132, figure);
    // 0C:41C2, the metasprites of the figure popping out of an erased file.
    whole_put(rom, 0x0C, 0x41C2, {0x0B, 0x0C, 0x0D, 0x0C});
    // 25:4000-4233, the file select's attribute map (rows 0-16 and 20 cells of row 17), and
    // 26:7D17, its background palettes.
    whole_put(rom, 0x25, 0x4000, attributes(17 * 32 + 20, 18));
    whole_put(rom, 0x26, 0x7D17, palettes(2));
}
