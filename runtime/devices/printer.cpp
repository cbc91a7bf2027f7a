// Game Boy Printer: the packet state machine, band assembly and page files.
#include "runtime/devices/printer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/gb_atomic_file.h"
#include "runtime/gb_timing.h"

#include <stb_image_write.h>

// Feeds serial bytes through a packet state machine and turns print commands into numbered PNG
// pages. A packet's data goes to the band buffer or the print arguments, and its command runs when
// the closing status byte arrives. A print decodes the buffered tiles onto a pending image that
// can span several prints, until a bottom margin sends it to disk. A page is written to a
// temporary file first and then moved to a number that is still free.
enum {
    ST_IDLE, ST_MAGIC, ST_COMMAND, ST_COMPRESSION, ST_LENGTH_LO, ST_LENGTH_HI, ST_DATA,
    ST_CHECKSUM_LO, ST_CHECKSUM_HI, ST_KEEPALIVE, ST_STATUS,
};

enum { CMD_INIT = 0x01, CMD_PRINT = 0x02, CMD_DATA = 0x04 };
enum { ARG_MARGINS = 1, ARG_PALETTE = 2 };
enum { TILES_PER_BAND = 40, TILES_PER_ROW = 20, BAND_ROWS = 16, PATH_MAX_LEN = 700 };

static const u32 kShadeToRgba[4] = {0xFFFFFFFFu, 0xFFAAAAAAu, 0xFF555555u, 0xFF000000u};

GBPrinter* gb_printer_create(void)
{
    // Zeroed memory is a valid start: ST_IDLE is 0, nothing is pending and the numbering is not
    // looked up yet.
    GBPrinter* p = (GBPrinter*)calloc(1, sizeof(GBPrinter));
    if (!p)
        return nullptr;
    snprintf(p->folder, sizeof p->folder, "%s", "prints");
    snprintf(p->prefix, sizeof p->prefix, "%s", "print");
    return p;
}

void gb_printer_destroy(GBPrinter* printer)
{
    if (!printer)
        return;
    free(printer->pending);
    free(printer);
}

void gb_printer_set_output(GBPrinter* printer, const char* folder, const char* prefix)
{
    if (!printer)
        return;
    if (folder && *folder)
        snprintf(printer->folder, sizeof printer->folder, "%s", folder);
    if (prefix && *prefix)
        snprintf(printer->prefix, sizeof printer->prefix, "%s", prefix);
    printer->numbering_ready = 0;
}

// ---------------------------------------------------------------------------------------------
// Bands

// Decodes whole bands of the buffer onto the bottom of the pending image.
static void append_bands(GBPrinter* p)
{
    // Only whole bands count: 1300 bytes give 2 bands, and print_buffer then drops the 20 left
    // over.
    const int bands = (int)(p->data_fill / GB_PRINTER_BAND_BYTES);
    if (bands == 0)
        return;
    const int height = p->pending_height + bands * BAND_ROWS;
    u32* grown = (u32*)realloc(p->pending, (size_t)height * GB_PRINTER_WIDTH * sizeof(u32));
    // realloc keeps the old block on failure, so the image so far stays valid.
    if (!grown) {
        fprintf(stderr, "[PRINTER] OOM growing pending image to %dx%d\n", GB_PRINTER_WIDTH, height);
        return;
    }
    p->pending = grown;
    const u8 palette = p->args[ARG_PALETTE];
    for (int t = 0; t < bands * TILES_PER_BAND; ++t) {
        const u8* tile = p->data + t * 16;
        // A band is two rows of 20 tiles. Tile 65 is number 25 of band 1, so half is 1 and column
        // is 5 * 8 = 40.
        const int band = t / TILES_PER_BAND, half = (t % TILES_PER_BAND) / TILES_PER_ROW;
        const int column = ((t % TILES_PER_BAND) % TILES_PER_ROW) * 8;
        for (int r = 0; r < 8; ++r) {
            const int y = p->pending_height + band * BAND_ROWS + half * 8 + r;
            u32* row = p->pending + (size_t)y * GB_PRINTER_WIDTH + column;
            for (int x = 0; x < 8; ++x) {
                const int bit = 7 - x;
                // Two bytes hold a pixel row, low bit plane first, leftmost pixel in bit 7. With
                // palette 0xE4, colour 1 gives (0xE4 >> 2) & 3 = 1, light grey.
                const int c = ((tile[2 * r] >> bit) & 1) | (((tile[2 * r + 1] >> bit) & 1) << 1);
                row[x] = kShadeToRgba[(palette >> (2 * c)) & 3];
            }
        }
    }
    p->pending_height = height;
}

// ---------------------------------------------------------------------------------------------
// Page files

static void make_folders(const char* folder)
{
    char path[GB_PRINTER_FOLDER_MAX];
    snprintf(path, sizeof path, "%s", folder);
    // Starting at the second character keeps an absolute path's leading slash whole. For a/b/c the
    // loop makes a and a/b, the last call a/b/c; an existing folder is no problem, as results are
    // ignored.
    for (char* s = path + 1; *s; ++s) {
        if (*s != '/')
            continue;
        *s = 0;
        mkdir(path, 0755);
        *s = '/';
    }
    mkdir(path, 0755);
}

// The number of a page file "<prefix>_<digits>.png", or -1 for any other name.
static i64 page_number(const char* name, const char* prefix)
{
    const size_t n = strlen(prefix);
    if (strncmp(name, prefix, n) != 0 || name[n] != '_')
        return -1;
    const char* s = name + n + 1;
    u64 value = 0;
    int digits = 0;
    for (; *s >= '0' && *s <= '9'; ++s, ++digits) {
        value = value * 10 + (u64)(*s - '0');
        // The limit lets find_next_number add 1 and still fit a u32, and keeps the u64 from
        // overflowing on long names.
        if (value >= 0xFFFFFFFFull)
            return -1;
    }
    if (digits == 0 || strcmp(s, ".png") != 0)
        return -1;
    return (i64)value;
}

static void find_next_number(GBPrinter* p)
{
    // An empty or missing folder starts at page 1. Gaps stay: pages 1 and 3 lead to 4.
    i64 highest = 0;
    if (DIR* dir = opendir(p->folder)) {
        while (dirent* entry = readdir(dir)) {
            const i64 n = page_number(entry->d_name, p->prefix);
            if (n > highest) highest = n;
        }
        closedir(dir);
    }
    p->next_number = (u32)(highest + 1);
    p->numbering_ready = 1;
}

struct FileSink {
    int fd;
    bool ok;
};

// stb_image_write's callback returns nothing, so a failure is kept in ok for write_temp_png. write
// may take fewer bytes than asked, hence the loop.
static void write_to_fd(void* context, void* data, int size)
{
    FileSink* sink = (FileSink*)context;
    const u8* bytes = (const u8*)data;
    while (sink->ok && size > 0) {
        const ssize_t n = write(sink->fd, bytes, (size_t)size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            sink->ok = false;
            break;
        }
        bytes += n;
        size -= (int)n;
    }
}

// The pending image as a complete, synced temporary file.
static bool write_temp_png(const GBPrinter* p, const char* temp)
{
    const int fd = gb_create_temp_file(temp);
    if (fd < 0)
        return false;
    FileSink sink = {fd, true};
    const int encoded = stbi_write_png_to_func(write_to_fd, &sink, GB_PRINTER_WIDTH,
                                               p->pending_height, 4, p->pending,
                                               GB_PRINTER_WIDTH * 4);
    // Both results are stored before they are tested so that close runs even when fsync fails. The
    // sync comes before the rename so that a page name does not point at unwritten data.
    const bool synced = fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (encoded && sink.ok && synced && closed)
        return true;
    unlink(temp);
    return false;
}

// Moves the temporary file to `path` unless a file of that name exists. errno tells why not.
static bool publish_no_replace(const char* temp, const char* path)
{
    if (renameat2(AT_FDCWD, temp, AT_FDCWD, path, RENAME_NOREPLACE) == 0)
        return true;
    // These errors mean the rename flag is not supported; others, such as EEXIST, go back to
    // save_page in errno.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link fails just the same on a taken name.
    if (link(temp, path) != 0)
        return false;
    unlink(temp);
    return true;
}

static void sync_folder(const char* folder)
{
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

static void format_page_path(const GBPrinter* p, u32 number, char* path)
{
    snprintf(path, PATH_MAX_LEN, "%s/%s_%04u.png", p->folder, p->prefix, number);
}

// Writes the pending page under the next free number; an existing page is never replaced.
static void save_page(GBPrinter* p)
{
    make_folders(p->folder);
    if (!p->numbering_ready)
        find_next_number(p);
    char path[PATH_MAX_LEN], temp[PATH_MAX_LEN + 8];
    format_page_path(p, p->next_number, path);
    snprintf(temp, sizeof temp, "%s.tmp", path);
    bool saved = write_temp_png(p, temp);
    if (saved) {
        saved = false;
        // The temporary file keeps its name while the number moves up: if 5 and 6 were taken since
        // the scan, the page becomes 7. Errors other than EEXIST are not about a taken number and
        // end the search.
        for (int attempt = 0; attempt < 10000; ++attempt) {
            format_page_path(p, p->next_number, path);
            if (publish_no_replace(temp, path)) {
                saved = true;
                break;
            }
            if (errno != EEXIST)
                break;
            p->next_number++;
        }
        if (!saved)
            unlink(temp);
        else
            sync_folder(p->folder);
    }
    if (saved) {
        fprintf(stderr, "[PRINTER] Saved %s (%dx%d)\n", path, GB_PRINTER_WIDTH, p->pending_height);
        p->next_number++;
        p->pages_saved++;
    } else {
        fprintf(stderr, "[PRINTER] Failed to save %s\n", path);
    }
}

static void print_buffer(GBPrinter* p)
{
    append_bands(p);
    p->data_fill = 0;
    // A zero low nibble means no feed after the print, so the page stays open for the next one:
    // 0x10 continues it, 0x13 saves it.
    if ((p->args[ARG_MARGINS] & 0x0F) == 0 || p->pending_height <= 0)
        return;
    save_page(p);
    free(p->pending);
    p->pending = nullptr;
    p->pending_height = 0;
}

// ---------------------------------------------------------------------------------------------
// Packet protocol

static void data_byte(GBPrinter* p, u8 byte)
{
    // Surplus bytes are dropped but still counted, so the state machine keeps in step with the
    // packet's length.
    if (p->command == CMD_PRINT && p->arg_count < 4)
        p->args[p->arg_count++] = byte;
    else if (p->command == CMD_DATA && p->compression == 0 && p->data_fill < GB_PRINTER_BUFFER)
        p->data[p->data_fill++] = byte;
    if (++p->data_received >= p->data_length)
        p->state = ST_CHECKSUM_LO;
}

static void end_packet(GBPrinter* p)
{
    p->state = ST_IDLE;
    // INIT leaves the pending image alone; DATA needs nothing here, its bytes are already stored.
    if (p->command == CMD_INIT)
        p->data_fill = 0;
    else if (p->command == CMD_PRINT)
        print_buffer(p);
}

// One protocol step; returns the answer byte.
static u8 step(GBPrinter* p, u8 byte)
{
    switch (p->state) {
    case ST_MAGIC:
        // A repeated 0x88 keeps waiting for 0x33, so 88 88 33 still opens a packet.
        if (byte == 0x33) {
            p->state = ST_COMMAND;
            p->arg_count = 0;
        } else if (byte != 0x88) {
            p->state = ST_IDLE;
        }
        break;
    case ST_COMMAND: p->command = byte; p->state = ST_COMPRESSION; break;
    case ST_COMPRESSION: p->compression = byte; p->state = ST_LENGTH_LO; break;
    case ST_LENGTH_LO: p->data_length = byte; p->state = ST_LENGTH_HI; break;
    case ST_LENGTH_HI:
        p->data_length = (u16)(p->data_length | (byte << 8));
        p->data_received = 0;
        // data_byte counts before it compares, so an empty packet must skip ST_DATA or a checksum
        // byte would be taken as data.
        p->state = p->data_length ? ST_DATA : ST_CHECKSUM_LO;
        break;
    case ST_DATA: data_byte(p, byte); break;
    case ST_CHECKSUM_LO: p->state = ST_CHECKSUM_HI; break;
    case ST_CHECKSUM_HI: p->state = ST_KEEPALIVE; break;
    case ST_KEEPALIVE: p->state = ST_STATUS; return 0x81;
    case ST_STATUS: end_packet(p); break;
    default: p->state = ST_IDLE; break;
    }
    return 0x00;
}

bool gb_printer_on_serial_byte(GBPrinter* printer, GBContext* ctx, u8 byte)
{
    if (!printer || !ctx)
        return false;
    u8 answer = 0x00;
    if (printer->state == ST_IDLE) {
        // Between packets, anything but 0x88 is left to the caller; inside a packet every byte is
        // answered.
        if (byte != 0x88)
            return false;
        printer->state = ST_MAGIC;
    } else {
        answer = step(printer, byte);
    }
    gb_serial_complete_transfer(ctx, answer);
    ctx->serial_transfer.deferred = 1;
    return true;
}
