// romrun: runs a ROM headless in the interpreter and prints what it sent through the serial
// port, whether it executed the LD B,B marker, its registers and the frames run; optionally
// writes the last complete frame as PPM or PNG.
//   romrun [--model dmg|cgb] [--frames N] [--ppm FILE | --png FILE] ROM
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <stb_image_write.h>

#include "tests/support/rom_run.h"

// Parses the arguments into locals, loads the ROM into a string, has tambro_run_rom_image fill one
// TambroRomRun, then prints and writes images from that struct before releasing it. Bad arguments,
// or a ROM that fails to load or run, exit with 2. An image that cannot be written only adds a
// line to stderr, and the exit status stays 0.
static int usage()
{
    fprintf(stderr, "usage: romrun [--model dmg|cgb] [--frames N] [--ppm FILE | --png FILE] ROM\n");
    return 2;
}

static bool write_ppm(const char* path, const u8* rgb)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    fprintf(f, "P6\n160 144\n255\n");
    bool ok = fwrite(rgb, 1, 160 * 144 * 3, f) == 160 * 144 * 3;
    // fclose comes first so the file is closed even after a short write, and a failed final flush
    // also counts as failure.
    return fclose(f) == 0 && ok;
}

int main(int argc, char** argv)
{
    // model stays -1 when --model is not given.
    int model = -1, frames = 600;
    const char *ppm = nullptr, *png = nullptr, *rom = nullptr;
    for (int i = 1; i < argc; i++) {
        // An option that comes last has no value, so it falls through to the '-' test below and
        // ends in usage.
        bool more = i + 1 < argc;
        if (!strcmp(argv[i], "--model") && more) {
            const char* m = argv[++i];
            if (!strcmp(m, "dmg"))
                model = 0;
            else if (!strcmp(m, "cgb"))
                model = 1;
            else
                return usage();
        } else if (!strcmp(argv[i], "--frames") && more) {
            // atoi yields 0 for text such as "abc", which the check below rejects, but "10x"
            // passes as 10.
            frames = atoi(argv[++i]);
            if (frames <= 0)
                return usage();
        } else if (!strcmp(argv[i], "--ppm") && more) {
            ppm = argv[++i];
        } else if (!strcmp(argv[i], "--png") && more) {
            png = argv[++i];
        } else if (argv[i][0] == '-' || rom) {
            return usage();
        } else {
            rom = argv[i];
        }
    }
    if (!rom)
        return usage();
    std::string image;
    TambroRomRun run;
    if (!tambro_read_file(rom, &image) || !tambro_run_rom_image(image, model, frames, &run)) {
        fprintf(stderr, "romrun: cannot read ROM '%s'\n", rom);
        return 2;
    }
    std::string text, hex;
    for (unsigned char ch : run.serial) {
        char buf[8];
        // Backslash is doubled so escapes stay unambiguous: byte 0x0A prints as \x0A, a real
        // backslash as two.
        if (ch >= 0x20 && ch < 0x7F && ch != '\\')
            text.push_back((char)ch);
        else if (ch == '\\')
            text += "\\\\";
        else {
            snprintf(buf, sizeof buf, "\\x%02X", ch);
            text += buf;
        }
        snprintf(buf, sizeof buf, hex.empty() ? "%02X" : " %02X", ch);
        hex += buf;
    }
    const GBContext* c = run.ctx;
    // Packs the separate flags into bits 7 to 4; Z and C set gives 0x90.
    u8 f = (u8)(c->f_z << 7 | c->f_n << 6 | c->f_h << 5 | c->f_c << 4);
    printf("serial_text: %s\n", text.c_str());
    printf("serial_hex: %s\n", hex.c_str());
    printf("ld_bb: %s\n", run.ld_bb ? "yes" : "no");
    printf("regs: A=%02X F=%02X B=%02X C=%02X D=%02X E=%02X H=%02X L=%02X SP=%04X PC=%04X\n", c->a, f, c->b, c->c,
           c->d, c->e, c->h, c->l, c->sp, c->pc);
    printf("frames: %d\n", run.frames);
    if (ppm && !write_ppm(ppm, run.rgb))
        fprintf(stderr, "romrun: cannot write '%s'\n", ppm);
    if (png && !stbi_write_png(png, 160, 144, 3, run.rgb, 160 * 3))
        fprintf(stderr, "romrun: cannot write '%s'\n", png);
    tambro_rom_run_free(&run);
    return 0;
}
