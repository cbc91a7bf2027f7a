// Helpers of the host tests: temporary folders, files, child processes and small synthetic
// cartridges.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/cart_header.h"

// A new empty folder under the system's temporary folder, removed by the destructor.
struct TempDir {
    std::string path;
    explicit TempDir(const char* tag);
    ~TempDir();
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// Guards a call that must never block (a FIFO or a device in place of a file): should it
// hang, SIGALRM ends the test program after ten seconds instead of leaving the run waiting.
struct HangWatchdog {
    HangWatchdog();
    ~HangWatchdog();
};

// What may sit at a settings file's name in place of a plain file, each with the reason the
// settings reader gives for refusing it, and whether the atomic writer puts a plain file in its
// place (a link to a file is replaced, never written through; a FIFO, a folder or a device
// stays, and the write fails). `elsewhere` is a plain file outside the data folder that a link
// may lead to.
struct HostileFile {
    const char* what;
    const char* why;
    bool replaced_by_a_write;
    bool (*make)(const std::string& path, const std::string& elsewhere);
};
const std::vector<HostileFile>& hostile_settings_files();

bool file_exists(const std::string& path);
std::string read_file(const std::string& path);
bool write_file(const std::string& path, const std::string& data);

struct ProcessResult {
    int status = -1;       // exit status, or 128 + signal
    bool timed_out = false;
    std::string out, err;
};

// Runs a program with the given environment changes ("NAME=value" sets, "NAME" alone unsets)
// in the given folder; standard output and error are collected. Killed after the timeout.
ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& cwd, int timeout_seconds);
// Starts a program in the background with output to files; returns its process id.
int start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
                  const std::string& out_file, const std::string& err_file);
// Waits for the process up to the timeout; -1 when it is still running (then killed).
int wait_process(int pid, int timeout_seconds);
// The full path of a program found on PATH, or empty.
std::string find_on_path(const char* name);

// A 32 KiB cartridge whose code starts at 0x150; `pieces` gives code at fixed addresses
// (interrupt vectors). The header is test_rom_header()'s unless one is given.
struct RomPiece {
    uint16_t address;
    std::vector<uint8_t> bytes;
};
// "HOSTTEST", MBC1 with 8 KiB of battery-backed RAM, NOP; JP 0x0150 at the entry.
TambroCartHeader test_rom_header();
std::string build_test_rom(const std::vector<uint8_t>& code, const std::vector<RomPiece>& pieces = {},
                           const TambroCartHeader& header = test_rom_header());

// The public test ROMs' folder.
std::string testrom_dir();
