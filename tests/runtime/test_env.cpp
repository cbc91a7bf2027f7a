// The table of the environment variables the game program reads: every variable once, read
// back as the environment holds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "runtime/gb_env.h"

namespace {

// Walks the table by index for unique names and non-empty meanings, then changes three real
// process variables to check that gb_env follows the environment at each call. GB_ENV_COUNT serves
// as both the loop bound and an index past the end.
TEST(EnvTable, EveryNameOnceAndReadAsSet)
{
    std::set<std::string> names;
    for (int i = 0; i < GB_ENV_COUNT; i++) {
        const GBEnvVar var = (GBEnvVar)i;
        const std::string name = gb_env_name(var);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
        EXPECT_STRNE(gb_env_meaning(var), "") << name;
    }
    struct Case {
        GBEnvVar var;
        const char* name;
    } cases[] = {{GB_ENV_TRAVOK_STRICT_STATIC, "TRAVOK_STRICT_STATIC"},
                 {GB_ENV_GB_LINK_CONNECT, "GB_LINK_CONNECT"},
                 {GB_ENV_PATH, "PATH"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(gb_env_name(c.var), c.name);
        const char* old = getenv(c.name);
        // Copied before setenv, which may invalidate the pointer getenv returned.
        const std::string saved = old ? old : "";
        setenv(c.name, "value-1", 1);
        EXPECT_STREQ(gb_env(c.var), "value-1");
        unsetenv(c.name);
        EXPECT_EQ(gb_env(c.var), nullptr);
        // A variable that was not set before stays unset.
        if (old)
            setenv(c.name, saved.c_str(), 1);
    }
    EXPECT_EQ(gb_env(GB_ENV_COUNT), nullptr);
    EXPECT_STREQ(gb_env_name(GB_ENV_COUNT), "");
}

} // namespace
