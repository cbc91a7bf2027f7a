/* peer_bench: the same measurement as gbbench, run by a peer emulator library from Debian
 * (libmgba-dev), so the two can be compared on one machine in the same minutes. A test-time
 * tool only: scripts/peer_compare.sh builds and runs it; nothing of the project links it.
 *   peer_bench [--model cgb] [--frames N] [--sram FILE] [--watch ADDR] [--frame-log] ROM
 * Runs the CGB model (the comparisons are made in CGB mode) and prints "frames=N seconds=S
 * fps=F" like gbbench. Sound is produced and drained every frame. --sram loads the battery RAM
 * before the reset; --frame-log prints before the summary one line per frame, "f CPU_NS BYTE
 * LIT": the processor time of the frame, the byte at ADDR (--watch) after it and whether the
 * LCD is on, which the whole-game benchmark books to the parts of its road. */
#include <mgba/core/blip_buf.h>
#include <mgba/core/config.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba-util/vfs.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void quiet_log(struct mLogger* logger, int category, enum mLogLevel level, const char* format, va_list args)
{
    (void)logger; (void)category; (void)level; (void)format; (void)args;
}

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static unsigned long long thread_cpu_ns(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (unsigned long long)ts.tv_sec * 1000000000ull + (unsigned long long)ts.tv_nsec;
}

/* The whole file, when it holds 1 to `limit` bytes. */
static void* read_file(const char* path, size_t limit, size_t* size)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    void* data = malloc(limit);
    *size = data ? fread(data, 1, limit, f) : 0;
    int more = fgetc(f) != EOF;
    fclose(f);
    if (!data || *size == 0 || more) {
        free(data);
        return NULL;
    }
    return data;
}

int main(int argc, char** argv)
{
    const char* rom = NULL;
    const char* sram = NULL;
    int frames = 3600, frame_log = 0;
    unsigned long watch = 0;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--model") && i + 1 < argc && !strcmp(argv[i + 1], "cgb")) {
            i++;
        } else if (!strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = atoi(argv[++i]);
        } else if (!strcmp(argv[i], "--sram") && i + 1 < argc) {
            sram = argv[++i];
        } else if (!strcmp(argv[i], "--watch") && i + 1 < argc) {
            watch = strtoul(argv[++i], NULL, 0) & 0xFFFF;
        } else if (!strcmp(argv[i], "--frame-log")) {
            frame_log = 1;
        } else if (argv[i][0] != '-' && !rom) {
            rom = argv[i];
        } else {
            rom = NULL;
            break;
        }
    }
    if (!rom || frames <= 0) {
        fprintf(stderr, "usage: peer_bench [--model cgb] [--frames N] [--sram FILE] [--watch ADDR] [--frame-log]"
                        " ROM\n");
        return 2;
    }
    static struct mLogger logger = {.log = quiet_log};
    mLogSetDefaultLogger(&logger);
    struct mCore* core = mCoreFind(rom);
    if (!core || !core->init(core)) {
        fprintf(stderr, "peer_bench: no core for '%s'\n", rom);
        return 2;
    }
    mCoreInitConfig(core, NULL);
    mCoreConfigSetOverrideValue(&core->config, "gb.model", "CGB");
    mCoreConfigSetOverrideValue(&core->config, "cgb.model", "CGB");
    core->loadConfig(core, &core->config);
    static color_t video[256 * 224];
    core->setVideoBuffer(core, video, 256);
    core->setAudioBufferSize(core, 4096);
    if (!mCoreLoadFile(core, rom)) {
        fprintf(stderr, "peer_bench: cannot load '%s'\n", rom);
        return 2;
    }
    if (sram) {
        size_t size = 0;
        void* data = read_file(sram, 128 * 1024, &size);
        if (!data || !core->savedataRestore(core, data, size, false)) {
            fprintf(stderr, "peer_bench: cannot load the battery RAM '%s'\n", sram);
            free(data);
            return 2;
        }
        free(data);
    }
    core->reset(core);
    static short samples[8192 * 2];
    double t0 = now();
    for (int i = 0; i < frames; i++) {
        unsigned long long c0 = frame_log ? thread_cpu_ns() : 0;
        core->runFrame(core);
        for (int ch = 0; ch < 2; ch++) {
            blip_t* b = core->getAudioChannel(core, ch);
            int n = blip_samples_avail(b);
            while (n > 0) {
                int got = blip_read_samples(b, samples, n < 8192 ? n : 8192, 0);
                if (got <= 0)
                    break;
                n -= got;
            }
        }
        if (frame_log) {
            unsigned long long c1 = thread_cpu_ns();
            printf("f %llu %u %u\n", c1 - c0, (unsigned)(core->rawRead8(core, (uint32_t)watch, -1) & 0xFF),
                   (unsigned)(core->rawRead8(core, 0xFF40, -1) >> 7 & 1));
        }
    }
    double seconds = now() - t0;
    printf("frames=%d seconds=%.3f fps=%.1f\n", frames, seconds, frames / seconds);
    core->deinit(core);
    return 0;
}
