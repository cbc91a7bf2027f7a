// Piecewise parallel compression of snapshot bodies.
//
// zlib's level-1 compressor spends most of its time sliding its 32 KiB window, which caps it
// near 500 MB/s; a 400 KB body then costs close to a millisecond. Pieces compressed side by
// side keep a capture well below that.
#include "runtime/gb_snapshot_deflate.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

static const size_t kPiece = 65536;
static const unsigned kMaxWorkers = 7;

struct Piece {
    const u8* data;
    size_t size;
    bool last;
    std::vector<u8>* out; // raw deflate data of the piece (kept between calls for reuse)
    size_t out_size;
    u32 crc;
    u32 adler;
    bool ok;
};

// A raw deflate stream that each thread keeps for reuse (its tables are large to set up).
struct ThreadDeflater {
    z_stream z{};
    bool ready = false;
    ~ThreadDeflater()
    {
        if (ready)
            deflateEnd(&z);
    }
    bool start()
    {
        if (ready)
            return deflateReset(&z) == Z_OK;
        ready = deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        return ready;
    }
};

static void compress_piece(Piece* p)
{
    thread_local ThreadDeflater deflater;
    p->ok = false;
    if (!deflater.start())
        return;
    z_stream& z = deflater.z;
    // A sync flush ends the piece on a byte boundary with an empty stored block (5 bytes).
    size_t room = deflateBound(&z, (uLong)p->size) + 16;
    if (p->out->size() < room)
        p->out->resize(room);
    z.next_in = (Bytef*)p->data;
    z.avail_in = (uInt)p->size;
    z.next_out = p->out->data();
    z.avail_out = (uInt)room;
    int rc = deflate(&z, p->last ? Z_FINISH : Z_SYNC_FLUSH);
    bool done = p->last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0 && z.avail_out > 0);
    if (!done)
        return;
    p->out_size = room - z.avail_out;
    p->crc = (u32)crc32(0L, p->data, (uInt)p->size);
    p->adler = (u32)adler32(1L, p->data, (uInt)p->size);
    p->ok = true;
}

// ---------------------------------------------------------------------------------------
// Worker pool. Workers are started once and live until the process ends (detached, blocked
// on a condition variable). The calling thread works on pieces too. After a fork the child
// has no workers, so it compresses everything itself.

struct Job {
    Piece* pieces;
    u32 count;
    std::atomic<u32> next{0};
};

struct Pool {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    Job* job = nullptr;
    u64 generation = 0;
    u32 busy = 0;
    unsigned workers = 0;
    pid_t pid = 0;
};

static void run_pieces(Job* job)
{
    for (;;) {
        u32 i = job->next.fetch_add(1);
        if (i >= job->count)
            return;
        compress_piece(&job->pieces[i]);
    }
}

static void worker_main(Pool* pool)
{
    u64 seen = 0;
    std::unique_lock<std::mutex> guard(pool->lock);
    for (;;) {
        pool->wake.wait(guard, [&] { return pool->generation != seen; });
        seen = pool->generation;
        Job* job = pool->job;
        if (!job)
            continue;
        pool->busy++;
        guard.unlock();
        run_pieces(job);
        guard.lock();
        pool->busy--;
        pool->idle.notify_all();
    }
}

static Pool* pool_get(void)
{
    static Pool* pool = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        pool = new Pool();
        pool->pid = getpid();
        unsigned cores = std::thread::hardware_concurrency();
        unsigned want = cores > 1 ? cores - 1 : 0;
        if (want > kMaxWorkers)
            want = kMaxWorkers;
        for (unsigned i = 0; i < want; i++) {
            std::thread t(worker_main, pool);
            t.detach();
            pool->workers++;
        }
    });
    return pool;
}

static void compress_all(Piece* pieces, u32 count)
{
    Job job;
    job.pieces = pieces;
    job.count = count;
    Pool* pool = count > 1 ? pool_get() : nullptr;
    if (!pool || pool->workers == 0 || pool->pid != getpid()) {
        run_pieces(&job);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(pool->lock);
        pool->job = &job;
        pool->generation++;
    }
    pool->wake.notify_all();
    run_pieces(&job);
    std::unique_lock<std::mutex> guard(pool->lock);
    pool->job = nullptr; // workers that wake from now on leave the job alone
    pool->idle.wait(guard, [&] { return pool->busy == 0; });
}

// ---------------------------------------------------------------------------------------

static void put_be32(u8* p, u32 v)
{
    p[0] = (u8)(v >> 24);
    p[1] = (u8)(v >> 16);
    p[2] = (u8)(v >> 8);
    p[3] = (u8)v;
}

// The whole body through one compress2 call, for the rare body that pieces would not fit.
static bool deflate_whole(const u8* body, size_t size, size_t prefix, u8** out_buffer, size_t* out_total)
{
    uLongf packed = compressBound((uLong)size);
    u8* buffer = (u8*)malloc(prefix + packed);
    if (!buffer)
        return false;
    if (compress2(buffer + prefix, &packed, body, (uLong)size, 1) != Z_OK) {
        free(buffer);
        return false;
    }
    u8* shrunk = (u8*)realloc(buffer, prefix + packed);
    *out_buffer = shrunk ? shrunk : buffer;
    *out_total = prefix + packed;
    return true;
}

bool gb_deflate_body(const u8* body, size_t size, size_t prefix, u8** out_buffer, size_t* out_total, u32* out_crc)
{
    *out_buffer = nullptr;
    *out_total = 0;
    if (!body || size == 0 || size > 0xFFFFFFFFu)
        return false;
    u32 count = (u32)((size + kPiece - 1) / kPiece);
    // The pieces' output buffers stay allocated between calls: fresh memory for every capture
    // would cost more in page faults than the copying it holds.
    thread_local std::vector<std::vector<u8>> outputs;
    if (outputs.size() < count)
        outputs.resize(count);
    std::vector<Piece> pieces(count);
    for (u32 i = 0; i < count; i++) {
        size_t at = (size_t)i * kPiece;
        pieces[i].data = body + at;
        pieces[i].size = size - at < kPiece ? size - at : kPiece;
        pieces[i].last = i + 1 == count;
        pieces[i].out = &outputs[i];
    }
    compress_all(pieces.data(), count);
    size_t stream = 2 + 4;
    u32 crc = 0, adler = 1;
    for (const Piece& p : pieces) {
        if (!p.ok)
            return false;
        stream += p.out_size;
        crc = (u32)crc32_combine(crc, p.crc, (z_off_t)p.size);
        adler = (u32)adler32_combine(adler, p.adler, (z_off_t)p.size);
    }
    *out_crc = crc;
    if (stream > compressBound((uLong)size))
        return deflate_whole(body, size, prefix, out_buffer, out_total);
    u8* buffer = (u8*)malloc(prefix + stream);
    if (!buffer)
        return false;
    u8* w = buffer + prefix;
    *w++ = 0x78; // deflate, 32 KiB window
    *w++ = 0x01; // fastest level; header check bits make 0x7801 a multiple of 31
    for (const Piece& p : pieces) {
        memcpy(w, p.out->data(), p.out_size);
        w += p.out_size;
    }
    put_be32(w, adler);
    // A body far larger than a machine's usual one (a big extension block) does not keep its
    // buffers.
    if (count > 64)
        outputs.clear();
    *out_buffer = buffer;
    *out_total = prefix + stream;
    return true;
}
