// Rewind and snapshot ring owned by the machine context.
#pragma once
#include "runtime/gb_context.h"

// Drops every held snapshot (a new cartridge or boot ROM makes them meaningless).
void gb_rewind_clear(GBContext* ctx);
// Releases the ring; the context no longer has one.
void gb_rewind_destroy(GBContext* ctx);
