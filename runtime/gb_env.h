// Every environment variable the game program reads, named once, in the one table below: the
// launcher's contract (TRAVOK_*, QUIL_ASPECT), the machine's switches and traces (GBRT_*,
// ZORVEK_*), the link cable (GB_LINK_*), the tests' read-back hooks (TAMBRO_TEST_*) and the
// system's own (APPIMAGE, DISPLAY, WAYLAND_DISPLAY, PATH). Code reads a variable through gb_env.
#pragma once

// X(name, what it holds)
#define GB_ENV_TABLE(X)                                                                      \
    X(TRAVOK_ROM_PATH, "the cartridge image the launcher verified")                          \
    X(TRAVOK_STATE_DIR, "the data folder")                                                   \
    X(TRAVOK_ASSET_DIR, "the installation folder (patch, borders)")                          \
    X(TRAVOK_NO_LAUNCHER, "1: started without the launcher, no dialog while finding the ROM") \
    X(TRAVOK_STRICT_STATIC, "anything but 0: a dispatch fallback ends the program")          \
    X(TRAVOK_HEADLESS, "no window and no audio device")                                      \
    X(TRAVOK_BENCHMARK, "no pacing")                                                         \
    X(TRAVOK_DEBUG_PORT, "the debug server's port")                                          \
    X(QUIL_ASPECT, "the aspect preset the launcher was asked for")                           \
    X(ZORVEK_SCREEN, "the screen the colour correction imitates")                            \
    X(ZORVEK_SCREEN_DARKEN, "the colour correction's darkening")                             \
    X(ZORVEK_SCREEN_TARGET, "the colour correction's target gamut")                          \
    X(ZORVEK_PSG_SHADOW, "the sound unit's register shadow")                                 \
    X(ZORVEK_VIEW_WIDTH, "the extended view's width")                                        \
    X(ZORVEK_WS_WIP, "1: the extended view for any game")                                    \
    X(GBRT_PPU_TRACE, "the LCD controller's trace file")                                     \
    X(GBRT_PPU_TRACE_FRAMES, "the frames the LCD trace covers")                              \
    X(GBRT_REGS_LOG, "the file of the final registers")                                      \
    X(GBRT_SERIAL_LOG, "the file of the serial bytes")                                       \
    X(GBRT_RTC_EPOCH, "the clock chip's fixed wall time")                                    \
    X(GBRT_HARDWARE_MODE, "the model the cartridge runs on")                                 \
    X(GBRT_AUDIO_PCH, "the channels of the sound debug capture")                             \
    X(GB_LINK_LISTEN, "the link cable's port to listen on")                                  \
    X(GB_LINK_CONNECT, "the link cable's peer, host[:port]")                                 \
    X(GB_LINK_PORT, "the link cable peer's port")                                            \
    X(TAMBRO_TEST_READBACK_FRAME, "tests: the presentation to read back")                    \
    X(TAMBRO_TEST_READBACK_FILE, "tests: the file the read-back goes to")                    \
    X(APPIMAGE, "the AppImage file the program runs from")                                   \
    X(DISPLAY, "an X display for the file dialogs")                                          \
    X(WAYLAND_DISPLAY, "a Wayland display for the file dialogs")                             \
    X(PATH, "where the file-dialog program is looked for")

enum GBEnvVar {
#define GB_ENV_ENUM(name, meaning) GB_ENV_##name,
    GB_ENV_TABLE(GB_ENV_ENUM)
#undef GB_ENV_ENUM
        GB_ENV_COUNT
};

// The variable's value, or null when it is not set.
const char* gb_env(GBEnvVar var);
// The variable's name as the environment spells it, and what it holds.
const char* gb_env_name(GBEnvVar var);
const char* gb_env_meaning(GBEnvVar var);
