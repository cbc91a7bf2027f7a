// Links the projection's routines as the game program links its own, so that the projection's
// figures include a link; it runs nothing.
#include "runtime/gb_run.h"

int main() { return gb_page_dispatch[0] != nullptr ? 0 : 1; }
