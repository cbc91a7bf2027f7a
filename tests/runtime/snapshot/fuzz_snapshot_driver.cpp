// Stand-alone driver for the snapshot fuzz target, for trees without libFuzzer (it runs under
// the tree's own sanitizers): a fixed number of deterministic random inputs of every mode.
//   fuzz_snapshot_standalone [-runs=N]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static uint64_t s_rng = 0x9E3779B97F4A7C15ull;

static uint64_t next_random(void)
{
    s_rng ^= s_rng << 13;
    s_rng ^= s_rng >> 7;
    s_rng ^= s_rng << 17;
    return s_rng;
}

int main(int argc, char** argv)
{
    long runs = 2000;
    for (int i = 1; i < argc; i++)
        if (strncmp(argv[i], "-runs=", 6) == 0)
            runs = atol(argv[i] + 6);
    for (long r = 0; r < runs; r++) {
        std::vector<uint8_t> input(1 + next_random() % 48);
        for (uint8_t& byte : input)
            byte = (uint8_t)next_random();
        // Mostly small changes of a good blob: one to four bytes after the selectors.
        if (input[0] % 4 == 1 && input.size() > 8)
            input.resize(5 + next_random() % 4);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    printf("fuzz_snapshot_standalone: %ld runs\n", runs);
    return 0;
}
