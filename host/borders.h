// Screen borders: custom 256 x 224 PNG pictures from a "borders" folder, and the border that the
// cartridge sends to the Super Game Boy, kept in a cache file so that it shows from the first
// frame of the next start. The cartridge border wins over a custom border.
#pragma once
#include <string>
#include <vector>

#include "runtime/gb_context.h"

enum { BORDER_WIDTH = 256, BORDER_HEIGHT = 224 };

extern int g_border_idx;                  // selected entry of g_border_files (outside: 0)
extern bool g_sgb_cart_border_from_cache; // the cartridge border texture came from the cache file
extern u32 g_sgb_cart_border_revision;    // the machine's border revision the texture shows

// Decodes a border PNG to 256 x 224 RGBA bytes. The size is checked before decoding; failures
// and other sizes are logged and give false.
bool border_decode_png(const std::string& path, std::vector<u8>* rgba);
// Writes 256 x 224 pixels (RGBA byte order) as a PNG; false when it cannot be written.
bool border_write_png(const std::string& path, const u32* pixels);
// Writes any RGBA picture (rows of width x 4 bytes) as a PNG.
bool png_write_rgba(const std::string& path, int width, int height, const void* rgba);

bool border_custom_shown(void);  // custom border enabled with its texture loaded
bool sgb_cart_border_active(void);
std::string sgb_cart_border_cache_path(void);
void unload_border_texture(void);
void unload_sgb_cart_border_texture(void);
// Brings the cartridge border texture up to date with the machine (a step of each presentation).
void sgb_cart_border_refresh(void);
// The texture to draw around the game, 0 for none.
unsigned border_texture_for_draw(void);
