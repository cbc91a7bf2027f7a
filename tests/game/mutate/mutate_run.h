// Running a test program for the fault-planting tool: one process with extra environment
// variables, its output in a file, killed when it runs past its time.
#pragma once
#include <string>
#include <vector>

struct MutRunResult {
    bool started = false;
    bool timed_out = false;
    int exit_code = -1; // when it exited
    int signal = 0;     // when a signal ended it
    double seconds = 0;
};

// Runs `argv` (argv[0] the program's path) with `env` ("NAME=value" each) added to this
// process's environment, standard output and error into `log`, for at most `timeout_s`.
MutRunResult mut_run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
                     double timeout_s);

// From now on SIGINT, SIGTERM and SIGHUP kill the programs mut_run has running before they end
// this process (a stopped run leaves no test program behind).
void mut_stop_children_with_this_process();

// The first test that the program's output names as failed ("[  FAILED  ] Suite.Name"), or "".
std::string mut_first_failure(const std::string& log_text);

// The whole file, or "" when it cannot be read.
std::string mut_read_file(const std::string& path);
