// What the map screen and level 2 of the whole game's synthetic cartridge hold, for the tests
// that run them (whole_cart_levels.cpp places it).
#pragma once
#include <cstdint>

// The overview: the figure's start (cursor position 0) and the level node (position 3, level 2)
// on map row 15 under the view (0x40, 0x40); the map's tiles.
constexpr uint16_t kWholeMapViewX = 0x0040, kWholeMapViewY = 0x0040;
constexpr uint8_t kWholeStartNode = 0x00, kWholeLevelNode = 0x03, kWholeLevel = 0x02;
constexpr uint8_t kWholeStartX = 0x10, kWholeLevelX = 0x40, kWholeNodeY = 0x48;
constexpr uint8_t kWholeGrass = 0x80, kWholeTree = 0x81, kWholeRoad = 0x82, kWholeStone = 0x83;
uint8_t whole_map_tile(int row, int col);

// Level 2: the header's start position (standing on the ground) and camera, its banks, and the
// block of its map at (row, column): a patterned sky of neutral air blocks (0x58-0x7D), the top
// soil in row 27 and ground below. Block kind k is drawn as tiles 4k .. 4k + 3.
constexpr uint16_t kWholeCamY = 0x0148, kWholeCamX = 0x0180, kWholePlayerY = 0x0194, kWholePlayerX = 0x01C0;
constexpr uint8_t kWholeLevelBank = 0x3B, kWholeDefsBank = 0x08, kWholeSong = 0x21;
constexpr uint16_t kWholeDefs = 0x5000;
constexpr int kWholeGroundRow = 27;
constexpr uint8_t kWholeGround = 0x10, kWholeTopsoil = 0x11;
uint8_t whole_level_block(int row, int col);
