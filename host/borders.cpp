// Screen borders. Custom borders are decoded only after their size was read from the header
// (a border is always 256 x 224), so an oversized or broken file costs no large allocation.
// The cartridge border is rendered from the machine whenever its revision changes and written
// to the cache file, which the next start of the game loads before the machine sends anything.
#include "host/borders.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <GLES2/gl2.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include "host/host_internal.h"
#include "host/platform_state.h"
#include "runtime/devices/sgb.h"

int g_border_idx = 0;
bool g_sgb_cart_border_from_cache = false;
u32 g_sgb_cart_border_revision = 0;

namespace {

// Zero means no custom border is loaded. apply_border_change uses that to tell whether
// g_border_file names the picture on show or only asks for one.
GLuint s_border_texture = 0;
GLuint s_sgb_texture = 0;
// Holds the last border rendered from the machine, as the source of both the texture upload and
// the cache PNG. Loading from the cache file does not fill it.
std::vector<u32> s_sgb_pixels;

// With null pixels this only reserves 256 x 224 storage, which upload_sgb_pixels fills later. It
// leaves no texture bound.
GLuint create_border_texture(const void* pixels, bool nearest)
{
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    if (nearest) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // OpenGL ES 2.0 samples a texture whose side is not a power of two, such as the height of 224,
    // only with clamped edges; the default repeat mode would leave it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, BORDER_WIDTH, BORDER_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return tex;
}

// Overwrites the existing storage in place, so s_sgb_texture must already have been created at the
// full border size.
void upload_sgb_pixels(const void* pixels)
{
    glBindTexture(GL_TEXTURE_2D, s_sgb_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, BORDER_WIDTH, BORDER_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool decode_fixed_size(const std::string& path, std::vector<u8>* rgba, bool log)
{
    int w = 0, h = 0, n = 0;
    if (!stbi_info(path.c_str(), &w, &h, &n)) {
        if (log)
            fprintf(stderr, "[BORDER] stbi_load failed for %s: %s\n", path.c_str(), stbi_failure_reason());
        return false;
    }
    if (w != BORDER_WIDTH || h != BORDER_HEIGHT) {
        if (log)
            fprintf(stderr, "[BORDER] %s is %dx%d, expected %dx%d - skipping\n", path.c_str(), w, h, BORDER_WIDTH,
                    BORDER_HEIGHT);
        return false;
    }
    // Asking for 4 channels gives RGBA whatever the file holds, so the copy below takes 256 x 224
    // x 4 = 229376 bytes. On failure the caller's vector is left as it was.
    u8* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!pixels) {
        if (log)
            fprintf(stderr, "[BORDER] stbi_load failed for %s: %s\n", path.c_str(), stbi_failure_reason());
        return false;
    }
    // The header was read again by the decoder: a file changed in between is refused all the same.
    const bool ok = w == BORDER_WIDTH && h == BORDER_HEIGHT;
    if (ok)
        rgba->assign(pixels, pixels + (size_t)BORDER_WIDTH * BORDER_HEIGHT * 4);
    stbi_image_free(pixels);
    return ok;
}

} // namespace

bool border_decode_png(const std::string& path, std::vector<u8>* rgba) { return decode_fixed_size(path, rgba, true); }

bool border_write_png(const std::string& path, const u32* pixels)
{
    return stbi_write_png(path.c_str(), BORDER_WIDTH, BORDER_HEIGHT, 4, pixels, BORDER_WIDTH * 4) != 0;
}

bool png_write_rgba(const std::string& path, int width, int height, const void* rgba)
{
    return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

bool border_custom_shown(void) { return g_border_enabled && s_border_texture != 0; }

bool sgb_cart_border_active(void)
{
    if (!g_sgb_cart_border || !s_sgb_texture)
        return false;
    // While no machine or no Super Game Boy device is present, having a texture is enough;
    // otherwise the device decides whether its border is on display.
    return !g_registered_ctx || !g_registered_ctx->sgb || gb_sgb_is_display_border(g_registered_ctx->sgb);
}

// An empty result means there is no game id and so no cache; both the loader and the writer then
// skip the file. The path is relative to the working directory.
std::string sgb_cart_border_cache_path(void)
{
    if (!g_active_game_id[0])
        return std::string();
    return (std::filesystem::path("sgb_borders") / (std::string(g_active_game_id) + ".png")).string();
}

void unload_border_texture(void)
{
    // Texture names can only be deleted while a GL context exists. The handle is zeroed either
    // way, so a stale name is never drawn or deleted later.
    if (s_border_texture && g_gl_context)
        glDeleteTextures(1, &s_border_texture);
    s_border_texture = 0;
    g_border_file.clear();
}

void unload_sgb_cart_border_texture(void)
{
    if (s_sgb_texture && g_gl_context)
        glDeleteTextures(1, &s_sgb_texture);
    s_sgb_texture = 0;
    // Clearing the revision and the cache flag along with the handle makes
    // sgb_cart_border_texture_loaded report false.
    g_sgb_cart_border_revision = 0;
    g_sgb_cart_border_from_cache = false;
    s_sgb_pixels.clear();
}

bool sgb_cart_border_texture_loaded(void) { return g_sgb_cart_border_revision != 0 || g_sgb_cart_border_from_cache; }

unsigned border_texture_for_draw(void)
{
    if (sgb_cart_border_active())
        return s_sgb_texture;
    if (g_border_enabled)
        return s_border_texture;
    return 0;
}

// The loaded file's name is g_border_file (the preference "border.file"); while no texture is
// loaded a non-empty name is a request for that file.
void apply_border_change(void)
{
    if (!g_border_enabled || g_border_files.empty()) {
        unload_border_texture();
        apply_window_scale_preset();
        return;
    }
    // With files a.png and b.png and "b.png" requested, the index becomes 1. A name that is not in
    // the list leaves the index alone, and the request is dropped after this one search.
    if (!g_border_file.empty() && !s_border_texture) {
        for (size_t i = 0; i < g_border_files.size(); i++)
            if (g_border_files[i] == g_border_file)
                g_border_idx = (int)i;
        g_border_file.clear();
    }
    // Stepping past either end lands on the first entry: with three files, both 3 and -1 become 0.
    if (g_border_idx < 0 || g_border_idx >= (int)g_border_files.size())
        g_border_idx = 0;
    const std::string name = g_border_files[(size_t)g_border_idx];
    if (s_border_texture && name == g_border_file) {
        apply_window_scale_preset();
        return;
    }
    // This also clears g_border_file, so after a failed decode the name stays empty and the next
    // call tries the entry at g_border_idx again.
    unload_border_texture();
    if (!g_gl_context || name.empty() || g_border_dir.empty()) {
        apply_window_scale_preset();
        return;
    }
    std::vector<u8> rgba;
    if (border_decode_png(g_border_dir + "/" + name, &rgba)) {
        s_border_texture = create_border_texture(rgba.data(), false);
        g_border_file = name;
    }
    apply_window_scale_preset();
}

void sgb_cart_border_refresh(void)
{
    GBContext* ctx = g_registered_ctx;
    if (!ctx) {
        unload_sgb_cart_border_texture();
        return;
    }
    // Without the device, a texture that is already loaded stays as it is.
    if (!ctx->sgb)
        return;
    const GBSgb* sgb = ctx->sgb;
    if (gb_sgb_border_ready(sgb)) {
        const u32 revision = gb_sgb_border_revision(sgb);
        // The texture is checked too, because a matching revision is no use once the texture is
        // gone.
        if (revision == g_sgb_cart_border_revision && s_sgb_texture)
            return;
        s_sgb_pixels.assign((size_t)BORDER_WIDTH * BORDER_HEIGHT, 0u);
        // A failed rendering keeps the old texture and revision, so the next presentation tries
        // again.
        if (!gb_sgb_render_border(sgb, s_sgb_pixels.data()))
            return;
        const bool is_new = s_sgb_texture == 0;
        if (is_new)
            s_sgb_texture = create_border_texture(nullptr, false);
        upload_sgb_pixels(s_sgb_pixels.data());
        g_sgb_cart_border_revision = revision;
        g_sgb_cart_border_from_cache = false;
        const std::string path = sgb_cart_border_cache_path();
        if (!path.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
            if (border_write_png(path, s_sgb_pixels.data()))
                fprintf(stderr, "[SGB] Saved cart border cache (rev %u): %s\n", revision, path.c_str());
        }
        // The window is laid out again only when the border first appears; later revisions have
        // the same size and just replace the pixels.
        if (is_new && g_sgb_cart_border)
            apply_window_scale_preset();
    } else if (s_sgb_texture && !g_sgb_cart_border_from_cache) {
        // The machine no longer has a border ready, so its picture is dropped. One from the cache
        // file is exempt, as it has to stay until the machine sends its own.
        unload_sgb_cart_border_texture();
        apply_window_scale_preset();
    }
}

void sgb_border_cache_load(void)
{
    // Cleared first, so that each early return below leaves the border marked as not coming from
    // the cache.
    g_sgb_cart_border_from_cache = false;
    const std::string path = sgb_cart_border_cache_path();
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return;
    std::vector<u8> rgba;
    // Decoding runs without logging here, so an unreadable or wrongly sized cache picture is
    // passed over quietly.
    if (!decode_fixed_size(path, &rgba, false) || !g_gl_context)
        return;
    if (!s_sgb_texture)
        s_sgb_texture = create_border_texture(rgba.data(), true);
    else {
        upload_sgb_pixels(rgba.data());
    }
    // This flag keeps sgb_cart_border_refresh from unloading the texture while the machine's
    // border is not ready yet.
    g_sgb_cart_border_from_cache = true;
    fprintf(stderr, "[SGB] Loaded cart border cache: %s\n", path.c_str());
}
