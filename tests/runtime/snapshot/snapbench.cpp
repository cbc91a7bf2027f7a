// snapbench: the cost of one rewind capture and one restore on a running machine. It prints
// figures; it never judges them.
//   snapbench [--frames N] [--samples K] [ROM]
// The ROM defaults to the colour acid test of the public test-ROM folder. Between samples the
// machine runs three frames, as the game program runs between two captures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "runtime/gb_interp.h"
#include "runtime/gb_rewind.h"
#include "runtime/gb_run.h"
#include "runtime/gb_snapshot.h"
#include "runtime/gb_timing.h"
#include "tests/support/rom_run.h"

// The steady clock never steps back when the system time is changed. Its starting point is
// arbitrary, so only differences between two readings mean anything.
static double now_us()
{
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

struct Figures {
    double median, mean, worst;
};

// Takes a copy because sorting reorders it, and needs at least one value. For an even count the
// median is the upper of the middle two: 1, 2, 3 and 10 give median 3, mean 4 and worst 10.
static Figures summarise(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    return {v[v.size() / 2], sum / v.size(), v.back()};
}

int main(int argc, char** argv)
{
    int frames = 600, samples = 200;
    std::string rom = tambro_testrom_dir() + "/acid2/cgb-acid2.gbc";
    for (int i = 1; i < argc; i++) {
        // An option given last, without its value, fails this test and ends at the usage message,
        // since it starts with a dash.
        if (!strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--samples") && i + 1 < argc)
            samples = atoi(argv[++i]);
        else if (argv[i][0] != '-')
            rom = argv[i];
        else {
            fprintf(stderr, "usage: snapbench [--frames N] [--samples K] [ROM]\n");
            return 2;
        }
    }
    // At least one sample is needed, as summarise indexes and divides by the number of values.
    if (samples < 1)
        samples = 1;
    TambroRomRun run;
    if (!tambro_run_rom(rom.c_str(), -1, 0, &run)) {
        fprintf(stderr, "snapbench: cannot read ROM '%s'\n", rom.c_str());
        return 2;
    }
    GBContext* ctx = run.ctx;
    gbrt_interp_fallback_logging = 0;
    // These frames run before rewind is enabled, so the samples start from a machine already past
    // its first frames.
    for (int f = 0; f < frames; f++)
        tambro_run_frame(ctx);
    if (!gb_rewind_enable(ctx, 600, 64ull << 20)) {
        fprintf(stderr, "snapbench: cannot enable rewind\n");
        return 1;
    }
    std::vector<double> capture, restore, crc, deflate, inflate;
    u64 blob_bytes = 0;
    for (int s = 0; s < samples; s++) {
        for (int f = 0; f < 3; f++)
            tambro_run_frame(ctx);
        double t0 = now_us();
        bool ok = gb_rewind_capture(ctx);
        // The clock is read before the result is checked, which keeps the error branch out of the
        // measured time.
        double t1 = now_us();
        if (!ok) {
            fprintf(stderr, "snapbench: capture failed\n");
            return 1;
        }
        capture.push_back(t1 - t0);
        const rbe_snap_ring* ring = ctx->rewind->ring;
        u64 size = 0;
        // The pointer is used only within this pass, before the next capture can change the ring.
        const u8* blob = rbe_snap_ring_peek(ring, rbe_snap_ring_newest_tick(ring), &size);
        blob_bytes = size;
        // A restore of the newest snapshot costs what a rewind step costs, without dropping any.
        double t2 = now_us();
        // This puts the machine back to the state captured a moment ago, so the following samples
        // carry on from the same point.
        ok = gb_snapshot_deserialize(ctx, blob, (size_t)size);
        double t3 = now_us();
        if (!ok) {
            fprintf(stderr, "snapbench: restore failed\n");
            return 1;
        }
        restore.push_back(t3 - t2);
        // Where the time goes: the body's CRC-32, its compression and its inflation alone.
        u8 header[GB_SNAPSHOT_HEADER_SIZE];
        state_header(ctx, header);
        // The inflated size has to be known before the buffers are made. compressBound gives the
        // largest size zlib can need for that body, so the compression below has room even if the
        // data does not shrink.
        uLongf body_size = gb_snapshot_body_size(header);
        std::vector<u8> body(body_size), packed(compressBound(body_size));
        double t4 = now_us();
        // The compressed body follows the header directly, hence the offset and the reduced
        // length. Inflation comes first because it produces the bytes that the checksum and the
        // compression are then timed on.
        uncompress(body.data(), &body_size, blob + GB_SNAPSHOT_HEADER_SIZE, (uLong)size - GB_SNAPSHOT_HEADER_SIZE);
        double t5 = now_us();
        // Being volatile, the result must be stored, so the compiler cannot drop the checksum as
        // unused and leave nothing to time.
        volatile uLong sum = crc32(0L, body.data(), (uInt)body.size());
        (void)sum;
        double t6 = now_us();
        // zlib reads this as the room available and overwrites it with the size used, so it is set
        // to the full buffer on every pass.
        uLongf packed_size = packed.size();
        // Level 1 is zlib's fastest. The output is discarded; only the time counts.
        compress2(packed.data(), &packed_size, body.data(), body.size(), 1);
        double t7 = now_us();
        inflate.push_back(t5 - t4);
        crc.push_back(t6 - t5);
        deflate.push_back(t7 - t6);
    }
    u8 header[GB_SNAPSHOT_HEADER_SIZE];
    state_header(ctx, header);
    Figures c = summarise(capture), r = summarise(restore);
    // The blob size is that of the last sample, not an average, and it changes with how well the
    // state compresses.
    printf("rom=%s body_bytes=%u blob_bytes=%llu samples=%d\n", rom.c_str(), gb_snapshot_body_size(header),
           (unsigned long long)blob_bytes, samples);
    printf("capture_us median=%.1f mean=%.1f worst=%.1f\n", c.median, c.mean, c.worst);
    printf("restore_us median=%.1f mean=%.1f worst=%.1f\n", r.median, r.mean, r.worst);
    GBRewindInfo info = gb_rewind_info(ctx);
    Figures k = summarise(crc), d = summarise(deflate), n = summarise(inflate);
    printf("parts_us crc32=%.1f deflate=%.1f inflate=%.1f (medians)\n", k.median, d.median, n.median);
    printf("ring count=%u bytes_used=%llu\n", info.count, (unsigned long long)info.bytes_used);
    // The context belongs to the run, so the ring's figures are read before this call.
    tambro_rom_run_free(&run);
    return 0;
}
