// zenity, the desktop's file chooser, started without a shell so that no file name is ever read
// as a command.
#pragma once
#include <string>
#include <vector>

// The zenity executable on PATH, when there is one.
bool gb_zenity_find(std::string* found);
// Runs it with standard input from /dev/null; collects what it prints and its exit status
// (-1 when it did not exit normally). False when it could not be started.
bool gb_zenity_run(const std::string& zenity, const std::vector<std::string>& args, std::string* output,
                   int* status);
