// The map screen, a level and a song of the whole game's synthetic cartridge.
//
// The map is a small world on the overview of game state 0x0C: cursor position 0x00 is where the
// figure of a fresh save file stands when the file select hands over, a path leads right from it
// to the level node 0x03 (level 2) and on to node 0x04 (level 3). Level 2 is a playable level:
// its header, per-level tables, graphics, colours, block map and object list; every level number
// finds the same. Every song number plays one short song. The tables are plausible for the
// game's state machines, never random: a run from the map screen into the level and a few hundred
// frames of play read no byte of the cartridge that is neither code nor placed here or by the
// front's part.
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "tests/game/whole/whole_cart.h"
#include "tests/game/whole/whole_levels.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes filled(size_t n, uint8_t v) { return Bytes(n, v); }

void word(Bytes* b, uint16_t w)
{
    b->push_back((uint8_t)w);
    b->push_back((uint8_t)(w >> 8));
}

// ---- the game-state table ---------------------------------------------------------------------

// The state table at 0x02B0 as the game holds it: the handler (or bank-0 jump form) of each of the
// 36 states. The front's part of the generator places the same words; the map screen and the
// levels need every state from the file select's hand-over (0x15) on.
void state_table(WholeRom* rom)
{
    const uint16_t entries[36] = {
        0x2CC4, 0x2CDB, 0x03F1, 0x04F1, 0x05D5, 0x27AF, 0x02FE, 0x287E, 0x2756, 0x311A, 0x02FE, 0x2CE9,
        0x2C2E, 0x02FE, 0x02FE, 0x02FE, 0x2974, 0x29CA, 0x2CAE, 0x2CB9, 0x2C23, 0x353E, 0x3573, 0x35CD,
        0x3547, 0x2BE5, 0x2BF0, 0x2AD3, 0x2ADE, 0x2AD3, 0x2AE9, 0x2AF4, 0x2A80, 0x2A8B, 0x2C98, 0x03AF,
    };
    Bytes b;
    for (uint16_t e : entries)
        word(&b, e);
    whole_put(rom, 0, 0x02B0, b);
}

// ---- the map screen (game state 0x0C, overview) --------------------------------------------------

// Cursor positions of the overview that the synthetic map uses: the start, and two level nodes
// to its right. The figure's screen X grows by 8 per path step; none crosses the scrolling
// thresholds (X 0x4C), so the view stays where the node record puts it.
constexpr uint8_t kStartNode = kWholeStartNode, kLevelNode = kWholeLevelNode, kFarNode = 0x04;
constexpr uint8_t kNodeLevel = kWholeLevel, kFarLevel = 0x03;
constexpr uint16_t kViewX = kWholeMapViewX, kViewY = kWholeMapViewY;
constexpr uint8_t kNodeY = kWholeNodeY, kStartX = kWholeStartX, kLevelX = kWholeLevelX, kFarX = 0x48;

// 0F:650E: the location number of each cursor position (0xFE: none). The level nodes are
// locations 3 and 4; their progress bytes are 0xA84B and 0xA84C.
// 0F:4218: the level each cursor position starts (0xFE: none).
void map_tables(WholeRom* rom)
{
    Bytes locations = filled(0x83, 0xFE);
    locations[kLevelNode] = 0x03;
    locations[kFarNode] = 0x04;
    whole_put(rom, 0x0F, 0x650E, locations);
    Bytes levels = filled(0x82, 0xFE);
    levels[kLevelNode] = kNodeLevel;
    levels[kFarNode] = kFarLevel;
    whole_put(rom, 0x0F, 0x4218, levels);
    // 0F:4364, per location: the location whose progress bit it needs (the cursor handler's gated
    // exits on the scene screens). Each location needs only itself.
    Bytes needs(0x28);
    for (uint8_t l = 0; l < 0x28; l++)
        needs[l] = l;
    whole_put(rom, 0x0F, 0x4364, needs);
    // 0F:6591, per level: the held directions that leave a scene screen's level node. Up and down.
    whole_put(rom, 0x0F, 0x6591, filled(0x29, 0xC0));
}

// 18:5EE6: the node records (view X and Y big-endian, the figure's screen X and Y, two bytes
// unused), one per cursor position. Positions the map does not use share the start's view.
void node_records(WholeRom* rom)
{
    Bytes records;
    for (int p = 0; p < 0x7B; p++) {
        uint8_t x = p == kLevelNode ? kLevelX : p == kFarNode ? kFarX : kStartX;
        for (uint8_t b : {(uint8_t)(kViewX >> 8), (uint8_t)kViewX, (uint8_t)(kViewY >> 8), (uint8_t)kViewY, x, kNodeY,
                          (uint8_t)0, (uint8_t)0})
            records.push_back(b);
    }
    whole_put(rom, 0x18, 0x5EE6, records);
}

// Paths (bank 0x18): one movement code per step (1 right, 2 left), 0, the destination.
constexpr uint16_t kPathStartToLevel = 0x6800, kPathLevelToStart = 0x6808, kPathLevelToFar = 0x6810,
                   kPathFarToLevel = 0x6814;
void paths(WholeRom* rom)
{
    whole_put(rom, 0x18, kPathStartToLevel, {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, kLevelNode});
    whole_put(rom, 0x18, kPathLevelToStart, {0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x00, kStartNode});
    whole_put(rom, 0x18, kPathLevelToFar, {0x01, 0x00, kFarNode});
    whole_put(rom, 0x18, kPathFarToLevel, {0x02, 0x00, kLevelNode});
    // The fixed walk from positions 0x0C and 0x1E: one step down, back to where it started.
    whole_put(rom, 0x18, 0x5BF6, {0x08, 0x00, 0x0C});
    // 38:563A: per cursor position the paths right, left, up, down (0xFFFF: none).
    Bytes pointers;
    for (int p = 0; p < 0x7B; p++) {
        uint16_t right = 0xFFFF, left = 0xFFFF;
        if (p == kStartNode)
            right = kPathStartToLevel;
        if (p == kLevelNode) {
            right = kPathLevelToFar;
            left = kPathLevelToStart;
        }
        if (p == kFarNode)
            left = kPathFarToLevel;
        word(&pointers, right);
        word(&pointers, left);
        word(&pointers, 0xFFFF);
        word(&pointers, 0xFFFF);
    }
    whole_put(rom, 0x38, 0x563A, pointers);
}

// The cursor figure: 16 pictures of four sprites (tiles of the 0x200-byte block at VRAM 0x8000,
// four per picture; the left-walking ones are the right-walking ones flipped), the style
// records, and the two free-scroll pictures.
void figure(WholeRom* rom)
{
    auto picture = [](uint8_t first, bool flip) {
        const uint8_t attr = flip ? 0x20 : 0x00;
        if (flip)
            return Bytes{(uint8_t)(first + 1), attr, first, attr, (uint8_t)(first + 3), attr,
                         (uint8_t)(first + 2), attr};
        return Bytes{first, attr, (uint8_t)(first + 1), attr, (uint8_t)(first + 2), attr, (uint8_t)(first + 3), attr};
    };
    Bytes pointers, records;
    for (int p = 0; p < 16; p++) {
        word(&pointers, (uint16_t)(0x4AF7 + 8 * p));
        // 0-2 left (the right pictures flipped), 4-6 right, 8-11 up, 12-15 down and standing.
        const uint8_t first = (uint8_t)(p < 4 ? 0x04 + 4 * (p & 3) : 4 * p);
        Bytes r = picture((uint8_t)(first & 0x3F), p < 4);
        records.insert(records.end(), r.begin(), r.end());
    }
    whole_put(rom, 0x0F, 0x4AD7, pointers);
    whole_put(rom, 0x0F, 0x4AF7, records);
    // Styles: 0F:4B77/4B7F (style 8), 0F:4B87, 0F:4B8F + 8k and 0F:4BAF + 8k (walking left and
    // right), 0F:4BCF + the offsets at 0F:498C (standing).
    Bytes styles;
    for (int k = 0; k < 3; k++) {
        Bytes r = picture((uint8_t)(0x40 + 4 * k), false);
        styles.insert(styles.end(), r.begin(), r.end());
    }
    for (int k = 0; k < 4; k++) {
        Bytes r = picture((uint8_t)(0x4C + 4 * (k & 1)), true);
        styles.insert(styles.end(), r.begin(), r.end());
    }
    for (int k = 0; k < 4; k++) {
        Bytes r = picture((uint8_t)(0x4C + 4 * (k & 1)), false);
        styles.insert(styles.end(), r.begin(), r.end());
    }
    for (int k = 0; k < 3; k++) {
        Bytes r = picture((uint8_t)(0x54 + 4 * k), false);
        styles.insert(styles.end(), r.begin(), r.end());
    }
    whole_put(rom, 0x0F, 0x4B77, styles);
    whole_put(rom, 0x0F, 0x498C, {0x00, 0x08, 0x10, 0x08});
    // Free scroll: five sprites each (a 2x2 figure and a marker), the second block's last entry
    // ending in the code that follows it.
    whole_put(rom, 0x0F, 0x4A11,
              {0x50, 0x50, 0x60, 0x00, 0x50, 0x58, 0x61, 0x00, 0x58, 0x50, 0x62, 0x00, 0x58, 0x58, 0x63, 0x00,
               0x48, 0x54, 0x64, 0x00, 0x50, 0x50, 0x65, 0x00, 0x50, 0x58, 0x66, 0x00, 0x58, 0x50, 0x67, 0x00});
}

// The screen objects of the overview: the initial list (18 entries: X/Y high nibbles, X low,
// Y low, layout), the layout pointers and layouts (one sprite each, ended by a 0xFF tile), the
// flag pointers of entries 4-9 (progress bytes of locations 5-10) and the twinkle positions.
void screen_objects(WholeRom* rom)
{
    Bytes list;
    for (int k = 0; k < 18; k++) {
        const uint8_t layout = k == 0 ? 0x00 : k <= 3 ? 0x01 : k <= 9 ? 0x02 : k == 14 ? 0x05 : 0xFF;
        list.insert(list.end(),
                    {(uint8_t)0x00, (uint8_t)(0x20 + 0x10 * (k % 8)), (uint8_t)(0x30 + 0x10 * (k / 8)), layout});
    }
    whole_put(rom, 0x0F, 0x4BFD, list);
    constexpr int kLayouts = 16;
    Bytes pointers, layouts;
    const uint16_t first = (uint16_t)(0x4C4D + 2 * kLayouts);
    for (int n = 0; n < kLayouts; n++) {
        word(&pointers, (uint16_t)(first + 8 * n));
        layouts.insert(layouts.end(), {0x00, 0x00, (uint8_t)(0x68 + n), 0x01, 0x00, 0x00, 0xFF, 0x00});
    }
    whole_put(rom, 0x0F, 0x4C4D, pointers);
    whole_put(rom, 0x0F, first, layouts);
    Bytes flags;
    for (uint16_t a = 0xA84D; a < 0xA853; a++)
        word(&flags, a);
    whole_put(rom, 0x0F, 0x4E37, flags);
    Bytes twinkles;
    for (int p = 0; p < 16; p++)
        twinkles.insert(twinkles.end(), {(uint8_t)(0x18 + 0x14 * (p & 7)), (uint8_t)(0x20 + 0x0C * p)});
    whole_put(rom, 0x0F, 0x4FA8, twinkles);
}

// The shades of the fades: 0F:6A54-6A57 the OBJ shade per fade-out step (E = 1-4, darkest
// first), 0F:6A5C-6A63 the OBJ pair per fade-in step.
// The status sprites at 0F:7251: nine entries along the window row (a heart, a cross, two
// digits; a coin, a digit and a cross, two digits).
void shades_and_status(WholeRom* rom)
{
    whole_put(rom, 0x0F, 0x6A53, {0x00, 0x00, 0x40, 0x90, 0xD0});
    whole_put(rom, 0x0F, 0x6A5C, {0x00, 0x00, 0x40, 0x04, 0x90, 0x18, 0xD0, 0x39});
    Bytes status;
    const uint8_t tiles[9] = {0x6A, 0x6B, 0x6C, 0x70, 0x70, 0x6D, 0x6E, 0x70, 0x70};
    for (int i = 0; i < 9; i++)
        status.insert(status.end(),
                      {(uint8_t)0x9C, (uint8_t)(0x18 + 8 * i + (i >= 5 ? 0x18 : 0)), tiles[i], (uint8_t)0x00});
    whole_put(rom, 0x0F, 0x7251, status);
}

// Graphics of the overview: 0x180 tiles at 0D:4000 (VRAM 0x8000-0x97FF), each a two-colour
// pattern of its number; the map in four 32x32 quarters at 0D:7000 (top left), 7400 (top right),
// 7800 (bottom left), 7C00 (bottom right): grass (tile 0x80) with a border of trees (0x81), and a
// road (0x82) along map row 15 with stones (0x83) at the nodes. The 0x200-byte sprite blocks at
// 24:7400 and 24:7600 (the colour variants) are the figure's tiles.
Bytes tile_pattern(int count, uint8_t salt)
{
    Bytes t;
    for (int n = 0; n < count; n++)
        for (int r = 0; r < 8; r++) {
            t.push_back((uint8_t)(n + salt + r));
            t.push_back((uint8_t)((n >> 1) ^ (r * 0x11)));
        }
    return t;
}

void map_graphics(WholeRom* rom)
{
    whole_put(rom, 0x0D, 0x4000, tile_pattern(0x180, 0));
    for (int q = 0; q < 4; q++) {
        Bytes quarter;
        const int top = q >= 2 ? 32 : 0, left = (q & 1) ? 32 : 0;
        for (int r = 0; r < 32; r++)
            for (int c = 0; c < 32; c++)
                quarter.push_back(whole_map_tile(top + r, left + c));
        whole_put(rom, 0x0D, (uint16_t)(0x7000 + 0x400 * q), quarter);
    }
    whole_put(rom, 0x24, 0x7400, tile_pattern(0x20, 0x40));
    whole_put(rom, 0x24, 0x7600, tile_pattern(0x20, 0x80));
}

// The map screen's colours: BG sets 26:6380 and 26:63C0 (the second beyond view X 0xE7), OBJ
// sets 26:6400 and 26:6440 (the second for colour variant 1), 8 palettes of 4 colours each; and
// the tile-to-attribute table 29:6542 (palette by tile: trees 1, road 2, stones 3, others 0).
Bytes palettes(uint16_t tint)
{
    Bytes p;
    for (int pal = 0; pal < 8; pal++)
        for (uint16_t c :
             {(uint16_t)0x7FFF, (uint16_t)(0x5294 ^ tint), (uint16_t)(0x294A ^ (pal << 5)), (uint16_t)0x0000})
            word(&p, c);
    return p;
}

void map_colours(WholeRom* rom)
{
    whole_put(rom, 0x26, 0x6380, palettes(0x0000));
    whole_put(rom, 0x26, 0x63C0, palettes(0x0210));
    whole_put(rom, 0x26, 0x6400, palettes(0x4000));
    whole_put(rom, 0x26, 0x6440, palettes(0x4210));
    Bytes attrs(0x100, 0x00);
    attrs[0x81] = 0x01;
    attrs[0x82] = 0x02;
    attrs[0x83] = 0x03;
    whole_put(rom, 0x29, 0x6542, attrs);
}

// ---- the sound driver's data (bank 04) -----------------------------------------------------------

// (The sound effects' start and step tables are placed by the front's part of the generator.)
// The music's tables: vibrato offsets (04:5ACC, 20 big-endian words), note frequencies
// (04:5AF4, 32 words: a rising scale of semitones from C3), the wave patterns (04:5B86, eight
// of 16 bytes: triangles of falling loudness), the noise instruments (04:5C06) and the release
// envelopes (04:5CAC, one NRx2 value per release number: softer and faster with the number).
// Every song number plays one short song (04:6000): a four-note phrase on the pulse channel 1
// over a held bass on channel 2, repeated for ever; each song's panning record (04:52F7) keeps
// both channels on both sides.
constexpr uint16_t kSong = 0x6000, kLengths = 0x6010, kSecondLengths = 0x6020, kOrder1 = 0x6030, kOrder2 = 0x6038,
                   kPattern1 = 0x6040, kPattern2 = 0x6060;

void music(WholeRom* rom)
{
    Bytes vibrato;
    for (int i = 0; i < 20; i++) {
        const int16_t v = (int16_t)((i % 4 < 2 ? 1 : -1) * (1 + i / 4));
        vibrato.push_back((uint8_t)((uint16_t)v >> 8));
        vibrato.push_back((uint8_t)v);
    }
    whole_put(rom, 0x04, 0x5ACC, vibrato);
    Bytes frequencies;
    for (int n = 0; n < 32; n++) {
        // 2048 - 131072 / Hz, C3 = 130.81 Hz, twelve steps per octave.
        const double hz = 130.81 * __builtin_pow(2.0, n / 12.0);
        word(&frequencies, (uint16_t)(2048 - (int)(131072.0 / hz + 0.5)));
    }
    whole_put(rom, 0x04, 0x5AF4, frequencies);
    Bytes waves;
    for (int w = 0; w < 8; w++)
        for (int i = 0; i < 16; i++) {
            const int hi = i < 8 ? 2 * i : 2 * (15 - i), lo = hi + 1;
            waves.push_back((uint8_t)(((hi >> (w / 3)) << 4) | (lo >> (w / 3))));
        }
    whole_put(rom, 0x04, 0x5B86, waves);
    Bytes noise;
    for (int n = 0; n < 0x40; n++)
        noise.push_back((uint8_t)(n % 5 == 0   ? 0xA1
                                  : n % 5 == 1 ? 0x00
                                  : n % 5 == 2 ? 0x3F
                                  : n % 5 == 3 ? 0x30 + n
                                               : 0x80));
    whole_put(rom, 0x04, 0x5C06, noise);
    Bytes release;
    for (int m = 1; m <= 256; m++)
        release.push_back((uint8_t)(0xA1 + ((m - 1) & 0x07) - 0x10 * ((m - 1) & 0x07)));
    whole_put(rom, 0x04, 0x5CAC, release);

    Bytes song = {0x00};
    word(&song, kLengths);
    word(&song, kSecondLengths);
    word(&song, kOrder1);
    word(&song, kOrder2);
    word(&song, 0x0000);
    word(&song, 0x0000);
    whole_put(rom, 0x04, kSong, song);
    Bytes lengths, second;
    for (int i = 0; i < 16; i++) {
        lengths.push_back((uint8_t)(6 * (i + 1)));
        second.push_back((uint8_t)(5 * (i + 1)));
    }
    whole_put(rom, 0x04, kLengths, lengths);
    whole_put(rom, 0x04, kSecondLengths, second);
    // Order lists: the pattern, then a jump back to the list's start.
    for (auto [list, pattern] : {std::pair<uint16_t, uint16_t>{kOrder1, kPattern1}, {kOrder2, kPattern2}}) {
        Bytes order;
        word(&order, pattern);
        word(&order, 0xFF00);
        word(&order, list);
        whole_put(rom, 0x04, list, order);
    }
    // Channel 1: instrument (envelope 0xB3, release after half the note with envelope 2, duty
    // 50 % and vibrato), then four notes up and down a chord and a rest. Channel 2: a soft
    // instrument, the root held and the fifth.
    whole_put(rom, 0x04, kPattern1,
              {0x9D, 0xB3, 0x82, 0x81, 0xA1, 0x1C, 0xA1, 0x22, 0xA1, 0x2A, 0xA1, 0x22, 0xA1, 0x01, 0x00});
    whole_put(rom, 0x04, kPattern2, {0x9D, 0x84, 0x01, 0x40, 0xA5, 0x00, 0xA3, 0x0E, 0x00});
    Bytes table, panning;
    for (int n = 1; n <= 42; n++) {
        word(&table, kSong);
        panning.insert(panning.end(), {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    whole_put(rom, 0x04, 0x5244, table);
    whole_put(rom, 0x04, 0x52F7, panning);
}

// ---- level 2 ---------------------------------------------------------------------------------------

// Level 2 is a field of grass over solid ground: the player starts standing on the ground and can
// walk or run right for several screens. Its block map lies in level bank 0x3B, its block
// definitions in bank 08, its header in bank 01.
constexpr uint8_t kLevel = kNodeLevel, kLevelBank = kWholeLevelBank, kDefsBank = kWholeDefsBank;
constexpr uint16_t kDefs = kWholeDefs;
constexpr uint16_t kCamY = kWholeCamY, kCamX = kWholeCamX, kPlayerY = kWholePlayerY, kPlayerX = kWholePlayerX;

// 01:55CB: the header of each level, a pointer per level into bank 01 (all levels share level
// 2's); the header: start position Y and X, start camera Y and X (little-endian words), three
// bytes the level start does not read, the block definitions' address and bank, the level bank,
// the song, the three DMG palettes, the map number and the time.
// 0x377B: the eight bytes of the alternative start per level (the same position and camera).
void level_header(WholeRom* rom)
{
    constexpr uint16_t kHeader = 0x6600;
    const Bytes header = {
        (uint8_t)kPlayerY,
        (uint8_t)(kPlayerY >> 8),
        (uint8_t)kPlayerX,
        (uint8_t)(kPlayerX >> 8), // start position
        (uint8_t)kCamY,
        (uint8_t)(kCamY >> 8),
        (uint8_t)kCamX,
        (uint8_t)(kCamX >> 8), // start camera
        0x00,
        0x00,
        0x00,
        (uint8_t)kDefs,
        (uint8_t)(kDefs >> 8),
        kLevelBank, // block definitions, bank
        kWholeSong,
        0xE4,
        0xD2,
        0x93,
        0x00,
        0x03, // song, palettes, map, time
    };
    whole_put(rom, 0x01, kHeader, header);
    Bytes pointers, alternative;
    for (int l = 0; l < 32; l++) {
        word(&pointers, kHeader);
        alternative.insert(alternative.end(), header.begin(), header.begin() + 8);
    }
    whole_put(rom, 0x01, 0x55CB, pointers);
    whole_put(rom, 0, 0x377B, Bytes(alternative.begin(), alternative.begin() + 0xF8));
}

// The per-level bytes of the home bank, 32 levels each: 0x1F51 (level-start byte into sA2D9),
// 0x1F71 and 0x1F91 (region bits and flags: none), 0x35EA (animated tiles: none, 0xFF), 0x360A
// (the graphics byte: set 1 in the high nibble; a low nibble of 2 or more selects the second
// metasprite table of banks 0x2C/0x2D, which the front's screens leave to the levels); the two
// copies per level of 0x362A and 0x36AA (bank, unused, source address): banks 0x32 and 0x33.
// 0x0763: the sources of the four graphics sets in bank 07.
constexpr uint8_t kGraphics = 0x12;
void level_tables(WholeRom* rom)
{
    whole_put(rom, 0, 0x1F51, filled(0x20, 0x3C));
    whole_put(rom, 0, 0x1F71, filled(0x20, 0x00));
    whole_put(rom, 0, 0x1F91, filled(0x20, 0x00));
    whole_put(rom, 0, 0x35EA, filled(0x20, 0xFF));
    whole_put(rom, 0, 0x360A, filled(0x20, kGraphics));
    Bytes first, second;
    for (int l = 0; l < 32; l++) {
        first.insert(first.end(), {0x32, 0x00, 0x00, 0x50});
        second.insert(second.end(), {0x33, 0x00, 0x00, 0x60});
    }
    whole_put(rom, 0, 0x362A, first);
    whole_put(rom, 0, 0x36AA, second);
    Bytes sets;
    for (uint16_t s : {0x4000, 0x4400, 0x4800, 0x4C00})
        word(&sets, s);
    whole_put(rom, 0, 0x0763, sets);
}

// The levels' metasprites (the second pointer table of banks 0x2C and 0x2D, records from
// 0x6200): metasprite n is a 2x2 block of sprites, tiles n .. n + 3, around its point, so the
// player and the objects show as 16x16 figures.
void level_metasprites(WholeRom* rom)
{
    Bytes pointers, records;
    for (int n = 0; n < 256; n++) {
        word(&pointers, (uint16_t)(0x6200 + 17 * n));
        const uint8_t t = (uint8_t)n;
        for (uint8_t b : {(uint8_t)0xF0, (uint8_t)0xF8, t, (uint8_t)0x00, (uint8_t)0xF0, (uint8_t)0x00,
                          (uint8_t)(t + 1), (uint8_t)0x00, (uint8_t)0xF8, (uint8_t)0xF8, (uint8_t)(t + 2),
                          (uint8_t)0x00, (uint8_t)0xF8, (uint8_t)0x00, (uint8_t)(t + 3), (uint8_t)0x00, (uint8_t)0x80})
            records.push_back(b);
    }
    for (uint16_t bank : {0x2C, 0x2D}) {
        whole_put(rom, bank, 0x6000, pointers);
        whole_put(rom, bank, 0x6200, records);
    }
}

// The level's graphics: four sets of 0x380 bytes in bank 07, the status digits and level tiles
// of sets 1-3 (0x300 each from 1B:7300; set 0's are the front's), the level's own tiles at 32:5000 (0x380) and 33:6000
// (0x600); the block definitions at 08:5000 (kind k shows tiles 4k .. 4k + 3, 128 kinds). Level bank 0x3B: the pointers
// to the screens' flag bytes (0x4100) and scripts (0x4200), none set; map 0 (0x42F0 holds its address) at 0x4400, 48
// rows of 256 blocks, all literal.
void level_graphics(WholeRom* rom)
{
    for (uint16_t s : {0x4000, 0x4400, 0x4800, 0x4C00})
        whole_put(rom, 0x07, s, tile_pattern(0x38, (uint8_t)(s >> 8)));
    whole_put(rom, 0x1B, 0x7300, tile_pattern(0x90, 0x30));
    whole_put(rom, 0x32, 0x5000, tile_pattern(0x38, 0x50));
    whole_put(rom, 0x33, 0x6000, tile_pattern(0x60, 0x70));
    Bytes defs(0x200);
    for (int i = 0; i < 0x200; i++)
        defs[i] = (uint8_t)i;
    whole_put(rom, kDefsBank, kDefs, defs);
    whole_put(rom, kLevelBank, 0x4000, {0x00, 0x41, 0x00, 0x42});
    whole_put(rom, kLevelBank, 0x4100, filled(0x30, 0x00));
    whole_put(rom, kLevelBank, 0x4200, filled(0x30, 0x00));
    whole_put(rom, kLevelBank, 0x42F0, {0x00, 0x44});
    Bytes map;
    for (int r = 0; r < 48; r++)
        for (int c = 0; c < 256; c++)
            map.push_back(whole_level_block(r, c));
    whole_put(rom, kLevelBank, 0x4400, map);
}

// The speed tables (01:4000, and 01:42E4 for colour variant 1; the home bank's at 0x1AFF): the
// pixels of each frame phase from the speed byte on, 0 around rest (0x80), up to 3 a frame at
// the running speeds. The vertical tables of bank 01 (normal 0x4200, movement mode 0x424C,
// region 0x4298; the variant's 0x2E4 bytes on), by the action counter: the signed step, rising
// from 6 pixels a frame at the jump's start (0x4B) to 1 at 0x19, then falling 1 to 5 a frame
// as the counter runs down to 0.
// Bank 3's object lists (0x6037: a pointer per level): two objects far right of where the player
// can walk in a few hundred frames, so the list is read and none comes into view.
// Bank 26's palettes of the level (26:4000 + 0x40 n BG, 26:5000 + 0x40 n OBJ).
void level_play(WholeRom* rom)
{
    Bytes speeds(0x100);
    for (int i = 0; i < 0x100; i++)
        speeds[i] = (uint8_t)((i - 0x80) / 0x28);
    whole_put(rom, 0x01, 0x4000, speeds);
    whole_put(rom, 0x01, 0x42E4, speeds);
    whole_put(rom, 0, 0x1AFF, speeds);
    Bytes vertical;
    for (int i = 0; i < 0x4C; i++)
        vertical.push_back((uint8_t)(i < 0x19 ? 1 + (0x18 - i) / 6 : -1 - (i - 0x19) / 10));
    for (uint16_t t : {0x4200, 0x424C, 0x4298}) {
        whole_put(rom, 0x01, t, vertical);
        whole_put(rom, 0x01, (uint16_t)(t + 0x2E4), vertical);
    }
    Bytes lists;
    for (int l = 0; l < 32; l++)
        word(&lists, 0x7000);
    whole_put(rom, 0x03, 0x6037, lists);
    whole_put(rom, 0x03, 0x7000, {0x2A, 0x45, 0xA3, 0x9C, 0xFF, 0x7F, 0xFF});
    whole_put(rom, 0x26, (uint16_t)(0x4000 + 0x40 * kLevel), palettes(0x0008));
    whole_put(rom, 0x26, (uint16_t)(0x5000 + 0x40 * kLevel), palettes(0x4008));
}

// The level's colours beyond its palettes. 21:4000 + 0x100 n: the tile-to-attribute table of
// level n (ground tiles palette 1, the sky 0). Bank 24: the VRAM-bank-1 tile set
// 0 (24:4000, 0xD00 bytes), the attribute-row pointers per level (24:6000) to one window row
// (24:6100, 20 bytes: palette 7 over the status bar), the status bar's tiles (24:7C24) and the
// three per-level tables that the colour start-up copies to 0xA540: the colour-variant flags
// (24:7D00, 0xFF: keep the variant), the deceleration steps (24:7D20, 0xFF: the default) and the
// automatic scroll steps (24:7D40, 0: none). Banks 2A and 2B (the two
// colour variants): the tile blocks that the tile-set request loads (four for VRAM bank 0, one
// for bank 1, 0x800 bytes each from 0x4200).
void level_colours(WholeRom* rom)
{
    Bytes attrs(0x100, 0x00);
    for (int t = 0x40; t < 0x48; t++)
        attrs[t] = 0x01;
    whole_put(rom, 0x21, (uint16_t)(0x4000 + 0x100 * kLevel), attrs);
    whole_put(rom, 0x24, 0x4000, tile_pattern(0xD0, 0x11));
    Bytes rows;
    for (int l = 0; l < 32; l++)
        word(&rows, 0x6100);
    whole_put(rom, 0x24, 0x6000, rows);
    whole_put(rom, 0x24, 0x6100, filled(20, 0x07));
    Bytes bar(0x20, 0x8A);
    for (int i = 0; i < 20; i++)
        bar[i] = (uint8_t)(i % 5 == 0 ? 0x8B : 0x8A);
    whole_put(rom, 0x24, 0x7C24, bar);
    Bytes per_level = filled(0x40, 0xFF);
    per_level.resize(0x60, 0x00);
    whole_put(rom, 0x24, 0x7D00, per_level);
    for (uint16_t bank : {0x2A, 0x2B})
        whole_put(rom, bank, 0x4200, tile_pattern(0x280, (uint8_t)bank));
}

// The sound effect the map screen plays when a level is chosen (0x16 of the pulse channel):
// one step of sweep off, half duty, a falling envelope, a high note, six frames.
void choice_effect(WholeRom* rom) { whole_put(rom, 0x04, 0x45DC, {0x00, 0x80, 0xF3, 0xC0, 0x86, 0x06}); }

} // namespace

// The overview's map: grass with a border of trees, and a road along map row 15 with stones at
// the three nodes' places.
uint8_t whole_map_tile(int row, int col)
{
    if (row == 0 || col == 0 || row == 63 || col == 63)
        return kWholeTree;
    if (row == 15)
        return (col == 9 || col == 15 || col == 16) ? kWholeStone : (col >= 9 && col <= 16) ? kWholeRoad : kWholeGrass;
    return kWholeGrass;
}

// Level 2's blocks. Below 0x38 a block is solid for the side probes, below 0x48 ground for the
// feet; 0x48-0x57 are items, exits, mode switches, hazards and regions, 0x58-0x7D plain air,
// which the sky uses in a pattern that differs along rows and columns.
uint8_t whole_level_block(int row, int col)
{
    if (row > kWholeGroundRow)
        return kWholeGround;
    if (row == kWholeGroundRow)
        return kWholeTopsoil;
    return (uint8_t)(0x58 + (row * 5 + col * 3) % 0x26);
}

void whole_cart_levels(WholeRom* rom)
{
    state_table(rom);
    map_tables(rom);
    node_records(rom);
    paths(rom);
    figure(rom);
    screen_objects(rom);
    shades_and_status(rom);
    map_graphics(rom);
    map_colours(rom);
    music(rom);
    level_header(rom);
    level_tables(rom);
    level_metasprites(rom);
    level_graphics(rom);
    level_play(rom);
    level_colours(rom);
    choice_effect(rom);
}
