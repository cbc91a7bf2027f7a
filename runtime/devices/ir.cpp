// Infrared port: register rules and the 3-byte snapshot block.
#include "runtime/devices/ir.h"

#include <cstdlib>

// Keeps the infrared port as one register split over three fields. Writes report LED changes to an
// optional observer, reads merge the fields again, and a snapshot carries the fields but not the
// observer. The zeroed allocation means LED off, reading disabled and no observer.
GBIr* gb_ir_create(void) { return (GBIr*)calloc(1, sizeof(GBIr)); }

void gb_ir_destroy(GBIr* ir) { free(ir); }

u8 gb_ir_read_rp(GBIr* ir)
{
    if (!ir)
        return 0xFF;
    // Light shows only while both enable bits are set, and it pulls bit 1 low: with the LED on,
    // 0xFD with light and 0xFF without.
    const bool light = ir->read_enable == 0xC0 && ir->light_received;
    return (u8)(ir->led_on | ir->read_enable | (light ? 0x3C : 0x3E));
}

void gb_ir_write_rp(GBIr* ir, u8 value)
{
    if (!ir)
        return;
    ir->read_enable = value & 0xC0;
    const u8 led = value & 1;
    if (led == ir->led_on)
        return;
    ir->led_on = led;
    if (ir->observer)
        ir->observer(ir->observer_user, led != 0);
}

void gb_ir_set_led_observer(GBIr* ir, GBIrLedObserver observer, void* user)
{
    if (!ir)
        return;
    ir->observer = observer;
    ir->observer_user = user;
}

size_t gb_ir_state_size(void) { return GB_IR_STATE_SIZE; }

bool gb_ir_save_state(const GBIr* ir, void* destination, size_t size)
{
    if (!ir || !destination || size != GB_IR_STATE_SIZE)
        return false;
    u8* out = (u8*)destination;
    out[0] = ir->led_on;
    out[1] = ir->light_received;
    out[2] = ir->read_enable;
    return true;
}

bool gb_ir_load_state(GBIr* ir, const void* source, size_t size)
{
    if (!ir || !source || size != GB_IR_STATE_SIZE)
        return false;
    const u8* in = (const u8*)source;
    // Checked before anything is stored, so a refused block leaves the port unchanged.
    if (in[0] > 1 || in[1] > 1 || (in[2] & 0x3F) != 0)
        return false;
    ir->led_on = in[0];
    ir->light_received = in[1];
    ir->read_enable = in[2];
    return true;
}
