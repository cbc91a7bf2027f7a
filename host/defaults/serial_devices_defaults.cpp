// Until the printer, the link cable and LAN discovery are part of the build: no printer, no
// link, no discovery; the machine completes every transfer itself.
#include "host/host_neighbours.h"

#if !HOST_HAVE_SERIAL_DEVICES
#define STAND_IN __attribute__((weak))

STAND_IN void gb_sgb_set_display_palettes(GBSgb*, bool) {}
STAND_IN void gb_sgb_set_display_border(GBSgb*, bool) {}
STAND_IN GBPrinter* gb_printer_create(void) { return nullptr; }
STAND_IN void gb_printer_set_output(GBPrinter*, const char*, const char*) {}
STAND_IN bool gb_printer_on_serial_byte(GBPrinter*, GBContext*, u8) { return false; }
STAND_IN void gb_serial_link_init_from_env(void) {}
STAND_IN void gb_serial_link_shutdown(void) {}
STAND_IN bool gb_serial_link_is_active(void) { return false; }
STAND_IN void gb_serial_link_on_serial_byte(GBContext*, u8) {}
STAND_IN void gb_serial_link_tick(GBContext*) {}
STAND_IN void gb_lan_set_prefs_hooks(const GBLanPrefsHooks*) {}
STAND_IN void gb_lan_init(void) {}
STAND_IN void gb_lan_set_advertised_port(u16) {}
STAND_IN bool gb_lan_set_enabled(bool) { return false; }
STAND_IN const char* gb_lan_self_nickname(void) { return ""; }
STAND_IN void gb_lan_shutdown(void) {}
#endif
