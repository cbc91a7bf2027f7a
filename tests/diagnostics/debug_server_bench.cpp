// Round-trip time of debug requests against the running game program: "ping" and "read_mem"
// of 4096 bytes, each sent and answered in turn while the game runs. Prints the figures.
//
//   debug_server_bench [--count N] [PROGRAM] ROM
//
// PROGRAM defaults to the test variant of the game program built with the tests.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "debug_client.h"
#include "host_test_support.h"

namespace {

// All values are in microseconds.
struct Figures {
    double mean, median, p99, min, max;
};

// Sorts its own copy and needs at least one sample. With 500 samples the median is element 250 and
// p99 element 495; with a single sample all five figures are that sample.
Figures figures(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us)
        sum += v;
    return {sum / us.size(), us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)], us.front(),
            us.back()};
}

// Sends the next request only after the reply to the last one, so the first line that starts with
// an id belongs to the request just sent. Events in between are skipped, but their time counts
// towards the sample.
bool measure(DebugClient* c, const std::string& request, int count, std::vector<double>* out)
{
    std::string line;
    for (int i = 0; i < count; i++) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!debug_send(c, request) || !debug_read_until(c, "{\"id\":", &line, 10000))
            return false;
        // The clock stops before the reply is examined, so the check is not measured.
        const auto t1 = std::chrono::steady_clock::now();
        if (line.find("\"ok\":true") == std::string::npos) {
            fprintf(stderr, "unexpected reply: %.200s\n", line.c_str());
            return false;
        }
        out->push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return true;
}

void print(const char* name, const Figures& f, int count)
{
    printf("%s: count=%d mean_us=%.1f median_us=%.1f p99_us=%.1f min_us=%.1f max_us=%.1f\n", name, count, f.mean,
           f.median, f.p99, f.min, f.max);
}

} // namespace

int main(int argc, char** argv)
{
    int count = 500;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; i++) {
        // At least 1, because figures() cannot work on an empty list; atoi gives 0 for text that
        // is no number, which becomes 1 too.
        if (strcmp(argv[i], "--count") == 0 && i + 1 < argc)
            count = std::max(1, atoi(argv[++i]));
        else
            positional.push_back(argv[i]);
    }
    if (positional.empty() || positional.size() > 2) {
        fprintf(stderr, "usage: %s [--count N] [PROGRAM] ROM\n", argv[0]);
        return 2;
    }
    // The ROM is the last argument in either form; a program is named only when there are two.
    const std::string program = positional.size() == 2 ? positional[0] : TAMBRO_TESTROM_EXE;
    const std::string rom = positional.back();
    TempDir dir("debugbench");
    const int port = debug_free_port();
    const std::vector<std::string> env = {
        "TRAVOK_STATE_DIR=" + dir.path, "TRAVOK_ASSET_DIR=" + dir.path, "TRAVOK_ROM_PATH=" + rom,
        "TRAVOK_DEBUG_PORT=" + std::to_string(port), "TRAVOK_HEADLESS=1", "TRAVOK_BENCHMARK", "TRAVOK_NO_LAUNCHER",
        "DISPLAY", "WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"};
    const int pid = start_process({program}, env, dir.path, dir.file("stdout.log"), dir.file("stderr.log"));
    DebugClient client;
    // Retries for up to 30 seconds, as the new process needs time before it listens. If it never
    // does, its captured error output is printed to show why.
    if (pid <= 0 || !debug_connect_retry(&client, port, 30)) {
        fprintf(stderr, "the program did not start its debug server\n%s", read_file(dir.file("stderr.log")).c_str());
        if (pid > 0)
            wait_process(pid, 0);
        return 1;
    }
    std::vector<double> ping, read;
    // A few requests first so the program is past its start-up.
    std::vector<double> warm;
    // The first failure skips the remaining measurements, but the program is still told to quit
    // below.
    bool ok = measure(&client, "{\"cmd\":\"ping\",\"id\":1}", 20, &warm) &&
              measure(&client, "{\"cmd\":\"ping\",\"id\":1}", count, &ping) &&
              measure(&client, "{\"cmd\":\"read_mem\",\"addr\":\"0xC000\",\"len\":4096,\"id\":2}", count, &read);
    std::string line;
    // Asked after the measurements, so it adds nothing to their times; it stays empty when the
    // request fails.
    const std::string status = ok && debug_send(&client, "{\"cmd\":\"run_status\",\"id\":3}") &&
                                       debug_read_until(&client, "{\"id\":3", &line, 10000)
                                   ? line
                                   : "";
    if (ok) {
        print("ping", figures(ping), count);
        print("read_mem_4096", figures(read), count);
        printf("run_status: %s\n", status.c_str());
    }
    // Sent after a failed run as well, so that the program gets a chance to end by itself. The
    // reply is read but not judged.
    debug_send(&client, "{\"cmd\":\"quit\",\"id\":4}");
    debug_read_until(&client, "{\"id\":4", &line, 10000);
    debug_close(&client);
    const int exit_status = wait_process(pid, 20);
    // Success takes both complete measurements and a program that exited with status 0.
    return ok && exit_status == 0 ? 0 : 1;
}
