// The fixture of the home-bank tests: the synthetic cartridge, and a machine with the home
// stand-ins installed and the game's stack in place, destroyed after each test.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/bank00/home_rig.h"

class HomeTest : public ::testing::Test {
protected:
    std::vector<u8> rom = rig_cartridge();
    GBContext* ctx = nullptr;
    void SetUp() override { home_clear(); }
    void TearDown() override
    {
        drop();
        home_clear();
    }
    GBContext* machine()
    {
        ctx = rig_machine(rom);
        home_install();
        ctx->sp = 0xA8FF; // the game's stack, clear of the variables in HRAM
        return ctx;
    }
    void drop()
    {
        if (ctx)
            gb_context_destroy(ctx);
        ctx = nullptr;
    }
};
