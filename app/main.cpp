// The process entry: SDL does not wrap main on Linux, so a plain main hands over.
#include "app/tambro_game.h"

int main(int argc, char** argv) { return TAMBRO_main(argc, argv); }
