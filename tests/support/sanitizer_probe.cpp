// Plants the two faults the sanitizer tree must go on reporting at its optimisation level: a
// heap write one past the end of a block, and a signed addition that overflows. The operands
// come from the command line, so the compiler can neither fold nor drop them.
//   sanitizer_probe heap-write N | signed-overflow N
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const int n = atoi(argv[2]);
    if (!strcmp(argv[1], "heap-write") && n > 0) {
        char* block = static_cast<char*>(malloc((size_t)n));
        static_cast<volatile char*>(block)[n] = 1;
        printf("wrote past a block of %d bytes\n", n);
        free(block);
        return 0;
    }
    if (!strcmp(argv[1], "signed-overflow")) {
        const int sum = INT_MAX + n;
        printf("INT_MAX + %d = %d\n", n, sum);
        return 0;
    }
    return 2;
}
