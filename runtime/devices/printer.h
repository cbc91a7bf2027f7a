// Game Boy Printer on the serial port: answers the packet protocol like a printer that is
// always present, never busy and never out of paper, collects the image bands and writes every
// finished page as a PNG file ("<folder>/<prefix>_NNNN.png").
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

enum {
    GB_PRINTER_WIDTH = 160,
    GB_PRINTER_BUFFER = 5760, // one 160 x 144 image of 2-bit tiles
    GB_PRINTER_BAND_BYTES = 640, // 40 tiles, 160 x 16 pixels
    GB_PRINTER_FOLDER_MAX = 512,
    GB_PRINTER_PREFIX_MAX = 64,
};

struct GBPrinter {
    u32 state;             // packet state 0-10
    u8 command;
    u8 compression;
    u16 data_length;
    u16 data_received;
    u8 args[4];            // sheets, margins, palette, exposure
    u8 arg_count;
    u8 data[GB_PRINTER_BUFFER];
    u64 data_fill;
    u32* pending;          // owned, GB_PRINTER_WIDTH pixels per row
    i32 pending_height;
    char folder[GB_PRINTER_FOLDER_MAX];
    char prefix[GB_PRINTER_PREFIX_MAX];
    u32 next_number;
    u8 numbering_ready;
    u32 pages_saved;
};

GBPrinter* gb_printer_create(void);
void gb_printer_destroy(GBPrinter* printer);
// Non-empty texts replace the folder and the file prefix; the numbering is looked up again.
void gb_printer_set_output(GBPrinter* printer, const char* folder, const char* prefix);
// One byte that the game sends with the internal clock. True when the printer answered: it has
// completed the machine's transfer with its answer and marked it deferred.
bool gb_printer_on_serial_byte(GBPrinter* printer, GBContext* ctx, u8 byte);
