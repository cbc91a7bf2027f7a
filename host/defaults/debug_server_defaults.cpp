// Until the debug server is part of the build: no server, no client, no override.
#include <cstdarg>

#include "host/diag_interface.h"

#define STAND_IN __attribute__((weak))

STAND_IN bool gb_debug_json_get(const char*, const char*, char* out, size_t size)
{
    if (out && size)
        out[0] = 0;
    return false;
}
STAND_IN void gb_debug_server_send_fmt(const char*, ...) {}
STAND_IN void gb_debug_server_set_context(GBContext*) {}
STAND_IN int gb_debug_server_init(int) { return -1; }
STAND_IN void gb_debug_server_poll(void) {}
STAND_IN void gb_debug_server_wait_if_paused(void) {}
STAND_IN int gb_debug_server_get_input_override(void) { return -1; }
STAND_IN void gb_debug_server_record_frame(void) {}
STAND_IN void gb_debug_server_check_watchpoints(void) {}
STAND_IN void gb_debug_server_shutdown(void) {}
