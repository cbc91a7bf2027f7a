#include "app/tambro_game.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/rom_cartridge.h"
#include "frontend/rom_provision.h"
#include "host/host_paths.h"

unsigned char* rom_data = nullptr;
size_t rom_size = 0;

static const GBConfig config = {
    1,   // model: CGB
    0,   // cgb_compatibility_mode
    1,   // cgb_supported
    1,   // cgb_only
    0,   // sgb_supported
    0,   // reserved
    1,   // reserved
    1,   // serial_enabled
    0,   // reserved
    100, // reserved_value
};

const GBConfig* TAMBRO_default_config(void) { return &config; }

void TAMBRO_init(GBContext* ctx)
{
    // ROM provisioning looks for the patch and keeps its files in the host's folders.
    launcher_set_folder_source(gb_host_state_dir, gb_host_asset_dir);
    u8* image = nullptr;
    size_t size = 0;
    if (!launcher_provide_rom(ctx, launcher_build_expected_sha256(), &image, &size))
        exit(1);
    free(rom_data);
    rom_data = image;
    rom_size = size;
    // The reset clears the clock chip, but the clock record was just read from the player's
    // ".rtc" file with the cartridge; losing it here would write a zeroed clock back later.
    const GBRtc clock = ctx->rtc;
    gb_context_reset(ctx, true);
    ctx->rtc = clock;
}
