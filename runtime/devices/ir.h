// Infrared port (RP, 0xFF56): the LED, the read enable and the light-received line. Nothing
// else shines at the port, so reads answer "no light" unless a loaded snapshot says otherwise.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

typedef void (*GBIrLedObserver)(void* user, bool led_on);

struct GBIr {
    u8 led_on;          // 0 or 1
    u8 light_received;  // 0 or 1
    u8 read_enable;     // the written bits 6-7
    GBIrLedObserver observer;
    void* observer_user;
};

enum { GB_IR_STATE_SIZE = 3 };

GBIr* gb_ir_create(void);
void gb_ir_destroy(GBIr* ir);
u8 gb_ir_read_rp(GBIr* ir);
void gb_ir_write_rp(GBIr* ir, u8 value);
// Optional observer of LED changes (null removes it).
void gb_ir_set_led_observer(GBIr* ir, GBIrLedObserver observer, void* user);

// Snapshot block: LED on, light received, read enable.
size_t gb_ir_state_size(void);
bool gb_ir_save_state(const GBIr* ir, void* destination, size_t size);
bool gb_ir_load_state(GBIr* ir, const void* source, size_t size);
