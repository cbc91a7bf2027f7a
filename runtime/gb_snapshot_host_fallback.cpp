// The extended-view layer of the host re-applies its margins after every restore. Builds
// without the host (tests, tools) have no such layer: this weak no-op stands in, and the
// host's definition replaces it at link time.
#include "runtime/gb_snapshot.h"

__attribute__((weak)) void gb_ws_reapply(GBContext*) {}
