// Writes the whole game's synthetic cartridge to a file: make_whole_cart OUT.gbc
#include <cstdio>

#include "tests/game/whole/whole_cart.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_whole_cart OUT.gbc\n");
        return 2;
    }
    WholeRom rom = whole_cart_rom();
    FILE* f = fopen(argv[1], "wb");
    if (!f || fwrite(rom.data(), 1, rom.size(), f) != rom.size()) {
        fprintf(stderr, "make_whole_cart: cannot write %s\n", argv[1]);
        if (f)
            fclose(f);
        return 1;
    }
    return fclose(f) == 0 ? 0 : 1;
}
