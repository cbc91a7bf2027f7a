// The names of the environment variables the game program reads, from the one table.
#include "runtime/gb_env.h"

#include <cstdlib>

namespace {

struct EnvEntry {
    const char* name;
    const char* meaning;
};

const EnvEntry kEntries[GB_ENV_COUNT] = {
#define GB_ENV_ENTRY(name, meaning) {#name, meaning},
    GB_ENV_TABLE(GB_ENV_ENTRY)
#undef GB_ENV_ENTRY
};

bool known(GBEnvVar var) { return var >= 0 && var < GB_ENV_COUNT; }

} // namespace

const char* gb_env(GBEnvVar var) { return known(var) ? getenv(kEntries[var].name) : nullptr; }

const char* gb_env_name(GBEnvVar var) { return known(var) ? kEntries[var].name : ""; }

const char* gb_env_meaning(GBEnvVar var) { return known(var) ? kEntries[var].meaning : ""; }
