// The rewind ring is created by the host at registration; until then a context has none, and
// clearing or destroying a missing ring does nothing.
#include "runtime/gb_rewind.h"

void gb_rewind_clear(GBContext* ctx) { (void)ctx; }

void gb_rewind_destroy(GBContext* ctx)
{
    if (ctx)
        ctx->rewind = nullptr;
}
