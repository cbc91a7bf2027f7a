#include "tests/game/whole/whole_cart.h"

void whole_cart_front(WholeRom*) {}
