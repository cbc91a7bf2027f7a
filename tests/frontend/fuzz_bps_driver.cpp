// Stand-alone driver for the BPS fuzz target where libFuzzer is not available: runs every seed
// file, then a fixed number of deterministic mutations of them.
//   fuzz_bps_standalone [-runs=N] SEED_DIR...
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

typedef std::vector<uint8_t> Input;

// Must not be zero: the three xor-shifts would then give zero for good. The fixed start makes a
// run repeat the same mutations, provided the seeds load in the same order.
static uint64_t s_rng = 0x9E3779B97F4A7C15ull;

static uint64_t next_random(void)
{
    s_rng ^= s_rng << 13;
    s_rng ^= s_rng >> 7;
    s_rng ^= s_rng << 17;
    return s_rng;
}

// Appends one input per directory entry whose name does not begin with a dot, which also drops "."
// and "..". A folder that cannot be opened adds nothing; main notices that when no seed was loaded
// at all.
static void load_seeds(const char* folder, std::vector<Input>* seeds)
{
    DIR* dir = opendir(folder);
    if (!dir)
        return;
    while (struct dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(std::string(folder) + "/" + entry->d_name, std::ios::binary);
        seeds->push_back(Input(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    closedir(dir);
}

// One to four edits: overwrite, insert, erase, or a byte with interesting number bits.
static Input mutate(const std::vector<Input>& seeds)
{
    // A copy, so edits do not build up in the seeds. The list must not be empty, or the modulo
    // would divide by zero.
    Input input = seeds[next_random() % seeds.size()];
    int edits = 1 + (int)(next_random() % 4);
    for (int e = 0; e < edits; e++) {
        // An edit may have erased the last byte. Position 0 then avoids a modulo by zero and is
        // still valid for the insert, the one edit that works on an empty input.
        size_t pos = input.empty() ? 0 : next_random() % input.size();
        switch (next_random() % 5) {
        case 0:
            if (!input.empty())
                input[pos] = (uint8_t)next_random();
            break;
        case 1:
            input.insert(input.begin() + pos, (uint8_t)next_random());
            break;
        case 2:
            if (!input.empty())
                input.erase(input.begin() + pos);
            break;
        case 3:
            if (!input.empty())
                input[pos] ^= 0x80; // ends or continues a number
            break;
        default:
            // Gives 0x7F or 0xFF: seven set value bits, with the high bit choosing whether the
            // number continues or ends. Several in a row push a decoded number towards overflow.
            if (!input.empty())
                input[pos] = (uint8_t)(0x7F | (next_random() & 0x80));
            break;
        }
    }
    return input;
}

int main(int argc, char** argv)
{
    long runs = 100000;
    std::vector<Input> seeds;
    for (int i = 1; i < argc; i++) {
        if (strncmp(argv[i], "-runs=", 6) == 0)
            runs = atol(argv[i] + 6);
        else
            load_seeds(argv[i], &seeds);
    }
    if (seeds.empty()) {
        fprintf(stderr, "fuzz_bps_standalone: no seed inputs\n");
        return 2;
    }
    for (const Input& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (long i = 0; i < runs; i++) {
        Input input = mutate(seeds);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    printf("fuzz_bps_standalone: %zu seeds, %ld mutated runs\n", seeds.size(), runs);
    return 0;
}
