// A fixture for tests of the host layer: a temporary state folder that is also the working
// folder, and the host's settings back at their program-start values.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "host_test_support.h"
#include "runtime/gb_context.h"

class HostTest : public ::testing::Test {
protected:
    HostTest();
    ~HostTest() override;
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string& name) const { return dir_.file(name); }
    // A context holding a small MBC1 cartridge with battery RAM (title HOSTTEST).
    GBContext* make_context(const std::string& rom = std::string());

    TempDir dir_;
    std::string old_cwd_;
    GBContext* ctx_ = nullptr;
};

// Puts every host setting, input table and counter back to its program-start value, with the
// game program's hooks installed as its main function installs them.
void reset_host_state(void);
