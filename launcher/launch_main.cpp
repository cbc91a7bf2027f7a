// Entry point of `Launch`. The expected digest is the build setting TAMBRO_ROM_SHA256.
//
// Compiled a second time for the tests only (target launch_testable, TAMBRO_LAUNCHER_TEST_HOOKS):
// that variant lets the environment replace the expected digest and the runtime-library list, so
// end-to-end tests can run with a ROM of their own and with a library that is missing. The
// delivered `Launch` has no such hooks.
#include "launch_flow.h"

#include <cstdlib>
#include <string>

#ifndef TAMBRO_ROM_SHA256
#define TAMBRO_ROM_SHA256 ""
#endif

int main(int argc, char** argv)
{
    launch::Config config;
    config.expected_digest = TAMBRO_ROM_SHA256;
    config.runtime_libraries = launch::default_runtime_libraries();
#ifdef TAMBRO_LAUNCHER_TEST_HOOKS
    if (const char* digest = std::getenv("TAMBRO_LAUNCHER_TEST_ROM_SHA256"))
        config.expected_digest = digest;
    if (const char* libraries = std::getenv("TAMBRO_LAUNCHER_TEST_LIBS")) {
        // Colon-separated names; an empty value checks none.
        config.runtime_libraries.clear();
        std::string list = libraries;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            if (end > start)
                config.runtime_libraries.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
#endif
    return launch::run(argc, argv, config);
}
