// Snapshot blobs: the header and core block as laid out, round trips, and every refusal
// (nothing of the machine may change when a blob is refused).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <zlib.h>

#include "runtime/devices/audio.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_run.h"
#include "runtime/gb_snapshot.h"
#include "snapshot_support.h"

namespace {

// Checks machine snapshots byte by byte, with a fresh machine built for each fixture test and
// destroyed after it. A blob is a 216-byte header followed by one compressed body, and the body
// opens with the 272-byte core block, so the core offsets pinned by the layout test are the ones
// the table of spoiled blobs edits. Refusal tests take a good blob, then compare an image of the
// machine before and after the failed load. The extension tests work through a global pointer that
// their fixture sets and clears. The last test needs no machine and reads the compressor's output
// back with zlib.
struct MachineTest : ::testing::Test {
    GBContext* ctx = nullptr;
    void SetUp() override { ctx = snap_machine(true); }
    void TearDown() override { gb_context_destroy(ctx); }
};

using SnapshotHeader = MachineTest;

TEST_F(SnapshotHeader, DescribesTheMachine)
{
    u8 h[GB_SNAPSHOT_HEADER_SIZE];
    ASSERT_TRUE(state_header(ctx, h));
    // The string literal adds a ninth byte, its own terminator; the eight compared here end with
    // the explicit zero.
    EXPECT_EQ(0, memcmp(h, "GBRBE\r\n\0", 8));
    EXPECT_EQ(2u, get_le32(h + 8));
    // Written as a number and read back as little-endian, this word tells a reader that the byte
    // order matches; a swapped writer would give 0x04030201.
    EXPECT_EQ(0x01020304u, get_le32(h + 12));
    EXPECT_EQ(216u, get_le32(h + 16));
    EXPECT_EQ(1u, get_le32(h + 24));
    EXPECT_EQ(65536u, get_le32(h + 28));
    EXPECT_EQ(0u, get_le32(h + 32));
    EXPECT_EQ(1u, get_le32(h + 36));
    EXPECT_EQ(0u, get_le32(h + 40));
    EXPECT_EQ(272u, get_le32(h + 44));
    EXPECT_EQ(8192u, get_le32(h + 48));
    EXPECT_EQ(259072u, get_le32(h + 52));
    EXPECT_EQ(192u, get_le32(h + 56));
    // The devices' blocks are present exactly when the devices are (their sizes are fixed).
    EXPECT_EQ(ctx->sgb ? 61112u : 0u, get_le32(h + 60));
    EXPECT_EQ(ctx->ir ? 3u : 0u, get_le32(h + 64));
    // 49568 stands for the part of the body that has no size field of its own in the header.
    // Without either device the sum is 49568 + 272 + 8192 + 259072 + 192 = 317296; with both it
    // grows by 61112 + 3 to 378411.
    u32 expected_body = 49568 + 272 + 8192 + 259072 + 192 + get_le32(h + 60) + get_le32(h + 64);
    EXPECT_EQ(expected_body, get_le32(h + 68));
    // The compressed size and the CRC depend on the packed body, so a bare header leaves both
    // words zero and serializing fills them in.
    EXPECT_EQ(0u, get_le32(h + 72));
    EXPECT_EQ(0u, get_le32(h + 76));
    EXPECT_EQ(0, memcmp(h + 80, ctx->rom_sha256, 32));
    EXPECT_EQ(0, memcmp(h + 112, ctx->boot_rom_sha256, 32));
    for (int i = 144; i < 216; i++)
        EXPECT_EQ(0, h[i]) << "extension byte " << i;
}

TEST_F(SnapshotHeader, BlobIsHeaderThenOneZlibStreamOfTheBody)
{
    Bytes blob = serialize(ctx);
    ASSERT_GE(blob.size(), 216u);
    u8 h[GB_SNAPSHOT_HEADER_SIZE];
    ASSERT_TRUE(state_header(ctx, h));
    // The comparison skips bytes 72 to 79, the compressed size and CRC, since those two words
    // differ between a bare header and a finished blob.
    EXPECT_EQ(0, memcmp(blob.data(), h, 72));
    EXPECT_EQ(0, memcmp(blob.data() + 80, h + 80, 216 - 80));
    // Nothing may follow the stream: header plus compressed size is the exact length of the blob.
    EXPECT_EQ(blob.size(), 216u + get_le32(&blob[72]));
    Unpacked parts;
    ASSERT_TRUE(unpack(blob, &parts));
    EXPECT_EQ(get_le32(h + 68), parts.body.size());
    // The CRC covers the body before compression, not the packed bytes.
    EXPECT_EQ(get_le32(&blob[76]), (u32)crc32(0L, parts.body.data(), parts.body.size()));
    EXPECT_EQ(0, memcmp(parts.body.data() + body_offsets(ctx).wram, ctx->wram, GB_WRAM_SIZE));
}

TEST_F(SnapshotHeader, MachinesThatCannotBeSaved)
{
    u8 h[GB_SNAPSHOT_HEADER_SIZE];
    GBContext* empty = gb_context_create(nullptr); // no cartridge
    EXPECT_FALSE(state_header(empty, h));
    // Both outputs start with junk values, so the checks below prove that a refusal resets them
    // instead of leaving them untouched.
    u8* blob = (u8*)1;
    size_t size = 1;
    EXPECT_FALSE(gb_snapshot_serialize(empty, &blob, &size));
    EXPECT_EQ(nullptr, blob);
    EXPECT_EQ(0u, size);
    gb_context_destroy(empty);
    EXPECT_FALSE(state_header(nullptr, h));

    u64 ram = ctx->eram_size;
    // One byte more than 64 * 1024 * 1024 = 67108864. Only the recorded size changes, not the
    // block, so the real size must be put back before the later checks.
    ctx->eram_size = 67108865; // above 64 MiB
    EXPECT_FALSE(state_header(ctx, h));
    ctx->eram_size = ram;
    u8* kept = ctx->eram;
    ctx->eram = nullptr; // a size without the block
    EXPECT_FALSE(state_header(ctx, h));
    ctx->eram = kept;
    // With size and block both restored the same machine can be described again, which shows that
    // the two refusals came from those fields alone.
    EXPECT_TRUE(state_header(ctx, h));
}

// The core block's layout is part of the file format: a few fields at their documented places.
TEST_F(SnapshotHeader, CoreBlockLayout)
{
    // The values are chosen so that a field stored at the wrong place or in the wrong byte order
    // shows up: pc 0x1234, for instance, must appear as 0x34 at byte 10 and 0x12 at byte 11.
    ctx->a = 0xA1;
    ctx->l = 0x1B;
    ctx->sp = 0xBEEF;
    ctx->pc = 0x1234;
    ctx->boot_rom_mapped = 0;
    ctx->serial_cycles_remaining = -7;
    ctx->rom_bank = 0x0102;
    ctx->last_joypad = 0x5A;
    ctx->div_counter = 0xABCD;
    ctx->dma.cycles_remaining = 0x0280;
    ctx->hdma.dest = 0x8FF0;
    ctx->serial_transfer.cycles_remaining = 0x11223344;
    ctx->serial_transfer.slave_outgoing = 0x77;
    ctx->rtc.last_time = 0x0102030405060708ull;
    ctx->run_budget_start = 0xCAFEF00D;
    ctx->lcd_off = 1;
    ctx->total_lcd_spans = 0x99;
    ctx->frame_count = 0x1122334455667788ull;
    u8 core[GB_SNAPSHOT_CORE_SIZE];
    gbrt_save_core_state(ctx, core);
    EXPECT_EQ(0xA1, core[1]);
    EXPECT_EQ(0x1B, core[6]);
    EXPECT_EQ(0xBEEFu, core[8] | core[9] << 8);
    EXPECT_EQ(0x1234u, core[10] | core[11] << 8);
    // A negative count is stored in two's complement, so -7 reads back as 0xFFFFFFF9.
    EXPECT_EQ((u32)-7, get_le32(core + 24));
    // Nine bytes take in the terminator after the eight letters.
    EXPECT_EQ(0, memcmp(core + 52, "SNAPTEST", 9));
    EXPECT_EQ(0x0102u, core[116] | core[117] << 8);
    EXPECT_EQ(0x1A, core[121]); // the controller type
    EXPECT_EQ(0x5A, core[127]);
    EXPECT_EQ(0xABCDu, core[128] | core[129] << 8);
    EXPECT_EQ(0x0280u, core[136] | core[137] << 8);
    EXPECT_EQ(0x8FF0u, core[142] | core[143] << 8);
    EXPECT_EQ(0x11223344u, get_le32(core + 152));
    EXPECT_EQ(0x77, core[158]);
    // Just the low half of the 64-bit time is checked here; frame_count below is checked in both
    // halves, low word first.
    EXPECT_EQ(0x05060708u, get_le32(core + 176));
    EXPECT_EQ(0xCAFEF00Du, get_le32(core + 208));
    EXPECT_EQ(1, core[213]);
    EXPECT_EQ(0x99u, get_le32(core + 256));
    EXPECT_EQ(0x55667788u, get_le32(core + 264));
    EXPECT_EQ(0x11223344u, get_le32(core + 268));
    // Reserved bytes must be written as zero and not left as they were in the buffer, which is
    // uninitialized here; otherwise equal states could give different blocks.
    for (int reserved : {29, 30, 31, 131, 139, 147, 150, 151, 159, 171, 175, 185, 191, 214, 215})
        EXPECT_EQ(0, core[reserved]) << "reserved byte " << reserved;

    // The block goes into a second machine on which none of the values above were set, so an
    // identical second save shows that the restore carried every stored byte across.
    GBContext* other = snap_machine(true, 0x02, 0);
    gbrt_restore_core_state(other, core);
    u8 again[GB_SNAPSHOT_CORE_SIZE];
    gbrt_save_core_state(other, again);
    EXPECT_EQ(0, memcmp(core, again, sizeof core));
    EXPECT_EQ(0x1122334455667788ull, other->frame_count);
    gb_context_destroy(other);
}

// ---------------------------------------------------------------------------------------

using SnapshotRoundTrip = MachineTest;

TEST_F(SnapshotRoundTrip, RunningOnFromARestoredStateRepeatsTheRun)
{
    // The second pass goes on with the same machine. 12345 cycles are well short of the 70224 in
    // one frame, so that save falls inside a frame.
    for (bool mid_frame : {false, true}) {
        SCOPED_TRACE(mid_frame ? "saved in mid-frame" : "saved between frames");
        if (mid_frame)
            gb_run_cycles(ctx, 12345);
        Bytes saved = serialize(ctx);
        ASSERT_FALSE(saved.empty());
        run_frames(ctx, 7);
        Bytes first = body_of(ctx);
        // The machine being restored is seven frames ahead by now. A field that the blob missed
        // would keep its later value and could send the second run another way, which the
        // comparison of the two bodies would show.
        ASSERT_TRUE(gb_snapshot_deserialize(ctx, saved.data(), saved.size()));
        run_frames(ctx, 7);
        EXPECT_TRUE(first == body_of(ctx));
    }
}

TEST_F(SnapshotRoundTrip, CartridgeRamIsRestoredAndMarkedForSaving)
{
    ctx->eram[0x10] = 0x42;
    Bytes saved = serialize(ctx);
    ctx->eram[0x10] = 0x00;
    // Cleared after the save, so the 1 expected below must come from the load: the restored RAM
    // may differ from what was last written out, and the flag makes it be saved again.
    ctx->eram_dirty = 0;
    ASSERT_TRUE(gb_snapshot_deserialize(ctx, saved.data(), saved.size()));
    EXPECT_EQ(0x42, ctx->eram[0x10]);
    EXPECT_EQ(1, ctx->eram_dirty);
}

TEST_F(SnapshotRoundTrip, WithoutCartridgeRamNothingIsMarked)
{
    GBContext* plain = snap_machine(true, 0x00);
    ASSERT_EQ(0u, plain->eram_size);
    Bytes saved = serialize(plain);
    // The counterpart of the test above: with no cartridge RAM there is nothing to write out, so
    // the load has to leave the flag at 0.
    plain->eram_dirty = 0;
    ASSERT_TRUE(gb_snapshot_deserialize(plain, saved.data(), saved.size()));
    EXPECT_EQ(0, plain->eram_dirty);
    gb_context_destroy(plain);
}

TEST_F(SnapshotRoundTrip, StateOfTheLastDebugStepIsCleared)
{
    Bytes saved = serialize(ctx);
    // Set after the blob was taken, so a load that ignored this field would leave the 1 standing.
    ctx->step_took_interrupt = 1;
    ASSERT_TRUE(gb_snapshot_deserialize(ctx, saved.data(), saved.size()));
    EXPECT_EQ(0, ctx->step_took_interrupt);
}

static int s_custom_resets = 0;
// The hook is a plain function pointer and cannot carry state, hence the counter outside the test.
static void count_reset(GBContext*) { s_custom_resets++; }

TEST_F(SnapshotRoundTrip, ResetHookRunsAfterSuccessfulRestoresOnly)
{
    Bytes saved = serialize(ctx);
    s_custom_resets = 0;
    gb_custom_reset = count_reset;
    EXPECT_TRUE(gb_snapshot_deserialize(ctx, saved.data(), saved.size()));
    // One changed bit in the magic is enough for a refusal, and the hook must stay silent for it,
    // so the count ends at 1 after two loads.
    saved[0] ^= 1;
    EXPECT_FALSE(gb_snapshot_deserialize(ctx, saved.data(), saved.size()));
    // The hook is global: left in place, it would also be called by loads in later tests.
    gb_custom_reset = nullptr;
    EXPECT_EQ(1, s_custom_resets);
}

// ---------------------------------------------------------------------------------------
// State extension

struct ExtensionLog {
    u8 payload[5] = {1, 2, 3, 4, 5};
    // The answer that ext_load gives. Setting it to false makes the extension turn down a blob
    // that is otherwise good.
    bool accept = true;
    int saves = 0, loads = 0, post_loads = 0;
    u8 loaded[5] = {};
} s_ext;

static u64 ext_size(GBContext*, const GBStateExtension*) { return sizeof s_ext.payload; }
// Relies on size being the 5 bytes that ext_size reported; a larger value would read past the
// payload.
static bool ext_save(GBContext*, void* dst, u64 size)
{
    s_ext.saves++;
    memcpy(dst, s_ext.payload, size);
    return true;
}
// Counts and copies before it answers, so a test can tell a load that was refused here from one
// that never got this far.
static bool ext_load(GBContext*, const void* src, u64 size)
{
    s_ext.loads++;
    memcpy(s_ext.loaded, src, size);
    return s_ext.accept;
}
// Expected to run once after a successful load and not at all after a refused one.
static void ext_post_load(GBContext*, const void*, u64) { s_ext.post_loads++; }

static const GBStateExtension kExtension = {"test-extension", 7, ext_size, ext_save, ext_load, ext_post_load};

struct SnapshotExtension : MachineTest {
    void SetUp() override
    {
        MachineTest::SetUp();
        // The log outlives a single test, so it is replaced here to start the counters from zero
        // and accept from true.
        s_ext = ExtensionLog{};
        state_extension = &kExtension;
    }
    void TearDown() override
    {
        // Other tests expect zeros in the header's extension bytes, so the global pointer must not
        // outlast this fixture.
        state_extension = nullptr;
        MachineTest::TearDown();
    }
};

TEST_F(SnapshotExtension, TravelsAtTheEndOfTheBody)
{
    u8 h[GB_SNAPSHOT_HEADER_SIZE];
    ASSERT_TRUE(state_header(ctx, h));
    EXPECT_EQ(7u, get_le32(h + 144));
    EXPECT_EQ(5u, get_le32(h + 148));
    // The name field runs from byte 152 to the header's end at 216, which is 64 bytes, and holds a
    // terminated string.
    EXPECT_STREQ("test-extension", (const char*)h + 152);
    Bytes saved = serialize(ctx);
    // One save in total, although the header was also built separately above: describing the
    // extension takes its size but does not ask for its data.
    EXPECT_EQ(1, s_ext.saves);
    Unpacked parts;
    ASSERT_TRUE(unpack(saved, &parts));
    EXPECT_EQ(0, memcmp(parts.body.data() + parts.body.size() - 5, s_ext.payload, 5));
    ASSERT_TRUE(gb_snapshot_deserialize(ctx, saved.data(), saved.size()));
    EXPECT_EQ(0, memcmp(s_ext.loaded, s_ext.payload, 5));
    EXPECT_EQ(1, s_ext.post_loads);
}

TEST_F(SnapshotExtension, ItsRefusalRefusesTheBlob)
{
    Bytes saved = serialize(ctx);
    // Moves the machine away from the saved state. Without this, a load that wrongly restored
    // something before refusing could go unnoticed, as it would write back the same values.
    run_frames(ctx, 1);
    MachineImage before = take_image(ctx);
    s_ext.accept = false;
    EXPECT_FALSE(gb_snapshot_deserialize(ctx, saved.data(), saved.size()));
    EXPECT_TRUE(before == take_image(ctx));
    EXPECT_EQ(0, s_ext.post_loads);
}

TEST_F(SnapshotExtension, ABlobWithoutItIsRefused)
{
    state_extension = nullptr;
    Bytes plain = serialize(ctx);
    state_extension = &kExtension;
    EXPECT_FALSE(gb_snapshot_deserialize(ctx, plain.data(), plain.size()));
    // The mismatch has to be found before the extension is handed any data, since the blob holds
    // none for it.
    EXPECT_EQ(0, s_ext.loads);
}

// ---------------------------------------------------------------------------------------
// Refusals. Each case spoils a good blob of the machine in one way; the machine, run on
// after the blob was taken, must stay byte for byte as it is.

struct Refusal {
    const char* name;
    // Gets its own copies of the unpacked parts and of the blob. It may spoil the blob directly or
    // edit the parts and pack them again, but the result must end up in blob; ctx serves to find
    // offsets.
    std::function<void(GBContext* ctx, Unpacked* parts, Bytes* blob)> spoil;
};

// Overwrites a whole little-endian word, so the value given must differ from the true one for the
// case to test anything.
static void header32(Bytes* blob, int offset, u32 v) { put_le32(&(*blob)[offset], v); }
// Flipping a bit is sure to change the byte whatever it held, which suits fields whose value
// depends on the machine, such as digests and device block sizes.
static void header_xor(Bytes* blob, int offset) { (*blob)[offset] ^= 0x01; }
// Changes the body and packs it again with a matching CRC.
static void body_edit(Unpacked* parts, Bytes* blob, const std::function<void(Bytes&)>& edit)
{
    // With the CRC made to match again, the refusal must come from a check of the content and not
    // from the checksum.
    edit(parts->body);
    *blob = repack(*parts);
}

static const std::vector<Refusal>& refusals()
{
    static const std::vector<Refusal> cases = {
        {"empty", [](GBContext*, Unpacked*, Bytes* b) { b->clear(); }},
        {"shorter than a header", [](GBContext*, Unpacked*, Bytes* b) { b->resize(215); }},
        {"header alone", [](GBContext*, Unpacked*, Bytes* b) { b->resize(216); }},
        {"magic", [](GBContext*, Unpacked*, Bytes* b) { header_xor(b, 0); }},
        {"magic terminator", [](GBContext*, Unpacked*, Bytes* b) { header_xor(b, 7); }},
        {"version", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 8, 3); }},
        {"byte order", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 12, 0x04030201); }},
        {"header size", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 16, 217); }},
        {"build identifier", [](GBContext*, Unpacked*, Bytes* b) { header_xor(b, 20); }},
        {"reserved word", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 24, 0); }},
        {"ROM size", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 28, 32768); }},
        {"boot ROM size", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 32, 256); }},
        {"model", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 36, 0); }},
        {"AGB flag", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 40, 1); }},
        {"core block size", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 44, 271); }},
        {"cartridge RAM size", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 48, 32768); }},
        {"LCD block size", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 52, 0); }},
        {"sound block size", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 56, 191); }},
        {"Super Game Boy block size", [](GBContext*, Unpacked*, Bytes* b) { header_xor(b, 62); }},
        {"infrared block size", [](GBContext*, Unpacked*, Bytes* b) { header_xor(b, 65); }},
        {"body size", [](GBContext*, Unpacked*, Bytes* b) { header_xor(b, 68); }},
        {"ROM digest", [](GBContext*, Unpacked*, Bytes* b) { header_xor(b, 80 + 31); }},
        {"boot ROM digest", [](GBContext*, Unpacked*, Bytes* b) { header_xor(b, 112); }},
        {"extension version", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 144, 1); }},
        {"extension size", [](GBContext*, Unpacked*, Bytes* b) { header32(b, 148, 1); }},
        {"extension name", [](GBContext*, Unpacked*, Bytes* b) { (*b)[152] = 'x'; }},
        {"one byte cut", [](GBContext*, Unpacked*, Bytes* b) { b->pop_back(); }},
        {"one byte appended", [](GBContext*, Unpacked*, Bytes* b) { b->push_back(0); }},
        {"compressed size one larger", [](GBContext*, Unpacked*, Bytes* b) {
             header32(b, 72, get_le32(&(*b)[72]) + 1);
         }},
        {"compressed size beyond the bound, length to match", [](GBContext*, Unpacked* p, Bytes* b) {
             // Stays consistent on purpose: the blob is lengthened to exactly 216 plus the claimed
             // size, so the length check has nothing to object to and the upper bound on the size
             // is what gets tested.
             u32 too_long = (u32)compressBound(p->body.size()) + 1;
             b->resize(216 + too_long, 0);
             header32(b, 72, too_long);
         }},
        {"stream damaged", [](GBContext*, Unpacked*, Bytes* b) {
             // Starts after the header and changes every seventh byte, leaving the header and the
             // blob's length intact.
             for (size_t i = 216; i < b->size(); i += 7)
                 (*b)[i] ^= 0x5A;
         }},
        {"body CRC", [](GBContext*, Unpacked*, Bytes* b) { header_xor(b, 76); }},
        {"body CRC stale after a change", [](GBContext*, Unpacked* p, Bytes* b) {
             // Byte 300 lies past the 272-byte core block, and the extra argument to repack keeps
             // the old CRC.
             p->body[300] ^= 1;
             *b = repack(*p, true);
         }},
        {"body one byte short", [](GBContext*, Unpacked* p, Bytes* b) {
             body_edit(p, b, [](Bytes& body) { body.pop_back(); });
         }},
        {"body one byte long", [](GBContext*, Unpacked* p, Bytes* b) {
             body_edit(p, b, [](Bytes& body) { body.push_back(0); });
         }},
        {"save identifier", [](GBContext*, Unpacked* p, Bytes* b) {
             // The core block comes first in the body, so its offsets apply unchanged: 52 is the
             // first letter of the identifier.
             body_edit(p, b, [](Bytes& body) { body[52] = 'X'; });
         }},
        {"save identifier beyond its end", [](GBContext*, Unpacked* p, Bytes* b) {
             // 52 + 63 = 115 is the last byte before the ROM bank at 116. It lies after the
             // terminator, so comparing the identifiers as strings would miss this change.
             body_edit(p, b, [](Bytes& body) { body[52 + 63] = 'X'; });
         }},
        {"boot ROM mapped without one", [](GBContext*, Unpacked* p, Bytes* b) {
             // The test machine's header gives a boot ROM size of 0, so there is nothing that
             // could be mapped.
             body_edit(p, b, [](Bytes& body) { body[23] = 1; });
         }},
        {"boot ROM mapped flag 2", [](GBContext*, Unpacked* p, Bytes* b) {
             body_edit(p, b, [](Bytes& body) { body[23] = 2; });
         }},
        {"OAM DMA progress 161", [](GBContext*, Unpacked* p, Bytes* b) {
             // Sprite memory has 160 bytes, so a transfer cannot have got further than 160.
             body_edit(p, b, [](Bytes& body) { body[135] = 161; });
         }},
        {"work RAM bank 8", [](GBContext*, Unpacked* p, Bytes* b) {
             // Colour work RAM has banks 0 to 7 of 4 KiB; bank 8 would begin at 32768, just past
             // its end.
             body_edit(p, b, [](Bytes& body) { body[119] = 8; });
         }},
        {"VRAM bank 2", [](GBContext*, Unpacked* p, Bytes* b) {
             body_edit(p, b, [](Bytes& body) { body[120] = 2; });
         }},
        {"clock a second or more toward its next second", [](GBContext*, Unpacked* p, Bytes* b) {
             // 4194304 is the Game Boy's clock rate, so this is exactly one full second of cycles.
             body_edit(p, b, [](Bytes& body) { put_le32(&body[176], 4194304); });
         }},
        {"LCD controller more than a frame behind", [](GBContext*, Unpacked* p, Bytes* b) {
             // A frame is 154 lines of 456 cycles, 70224 in all, so this is one cycle more. The
             // subtraction is unsigned: even if it wraps below zero, the distance between the two
             // counters stays 70225.
             body_edit(p, b, [](Bytes& body) { put_le32(&body[200], get_le32(&body[192]) - 70225); });
         }},
        {"configuration names another model", [](GBContext*, Unpacked* p, Bytes* b) {
             // The header still names the right model, so the contradiction is within the blob
             // itself.
             body_edit(p, b, [](Bytes& body) { put_le32(&body[36], 0); });
         }},
        {"LCD mode 4", [](GBContext* c, Unpacked* p, Bytes* b) {
             // The LCD block is addressed by its place in the body plus the field's offset in
             // GBPpu, so these cases follow the struct if its fields move. Modes run from 0 to 3.
             size_t at = body_offsets(c).ppu + offsetof(GBPpu, mode);
             body_edit(p, b, [at](Bytes& body) { put_le32(&body[at], 4); });
         }},
        {"LCD line 154", [](GBContext* c, Unpacked* p, Bytes* b) {
             size_t at = body_offsets(c).ppu + offsetof(GBPpu, ly);
             body_edit(p, b, [at](Bytes& body) { body[at] = 154; });
         }},
        {"LCD view width 159", [](GBContext* c, Unpacked* p, Bytes* b) {
             size_t at = body_offsets(c).ppu + offsetof(GBPpu, view_width);
             body_edit(p, b, [at](Bytes& body) { put_le32(&body[at], 159); });
         }},
        {"LCD margin 49", [](GBContext* c, Unpacked* p, Bytes* b) {
             size_t at = body_offsets(c).ppu;
             body_edit(p, b, [at](Bytes& body) {
                 // Margin and width change together, 160 + 49 = 209, so that the width still fits
                 // the margin and the margin's own limit is what is tested.
                 put_le32(&body[at + offsetof(GBPpu, margin_left)], 49);
                 put_le32(&body[at + offsetof(GBPpu, view_width)], 160 + 49);
             });
         }},
        {"LCD sprite list of 11", [](GBContext* c, Unpacked* p, Bytes* b) {
             // The hardware picks at most ten sprites for a line, so a count of 11 would reach
             // past such a list.
             size_t at = body_offsets(c).ppu + offsetof(GBPpu, scanline_sprite_list_count);
             body_edit(p, b, [at](Bytes& body) { put_le32(&body[at], 11); });
         }},
        {"LCD cycles toward the current mode near the 32-bit end", [](GBContext* c, Unpacked* p, Bytes* b) {
             // This is 16 below 2 to the power of 32: adding 16 more cycles would wrap the counter
             // to 0.
             size_t at = body_offsets(c).ppu + offsetof(GBPpu, mode_cycles);
             body_edit(p, b, [at](Bytes& body) { put_le32(&body[at], 0xFFFFFFF0u); });
         }},
        {"sound duty position 8", [](GBContext* c, Unpacked* p, Bytes* b) {
             // A duty pattern has eight steps, numbered 0 to 7; likewise the 32 wave samples below
             // end at 31 and the four-bit volume at 15.
             size_t at = body_offsets(c).audio + offsetof(GBAudio, ch1_duty_pos);
             body_edit(p, b, [at](Bytes& body) { body[at] = 8; });
         }},
        {"sound wave position 32", [](GBContext* c, Unpacked* p, Bytes* b) {
             size_t at = body_offsets(c).audio + offsetof(GBAudio, ch3_position);
             body_edit(p, b, [at](Bytes& body) { body[at] = 32; });
         }},
        {"sound volume 16", [](GBContext* c, Unpacked* p, Bytes* b) {
             size_t at = body_offsets(c).audio + offsetof(GBAudio, ch2_volume);
             body_edit(p, b, [at](Bytes& body) { body[at] = 16; });
         }},
    };
    return cases;
}

using SnapshotRefusal = MachineTest;

TEST_F(SnapshotRefusal, EveryRefusedBlobLeavesTheMachineAlone)
{
    Bytes good = serialize(ctx);
    Unpacked good_parts;
    ASSERT_TRUE(unpack(good, &good_parts));
    // Puts the machine two frames past the good blob, so that even a partial restore would change
    // it.
    run_frames(ctx, 2);
    ctx->eram_dirty = 0;
    // One image serves all cases. Should a refused load alter the machine, the cases after it will
    // fail as well, so the first failure reported is the one to look at.
    MachineImage before = take_image(ctx);
    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.name);
        // Fresh copies for each case keep the damage of one from reaching the next.
        Unpacked parts = good_parts;
        Bytes blob = good;
        r.spoil(ctx, &parts, &blob);
        EXPECT_FALSE(gb_snapshot_deserialize(ctx, blob.data(), blob.size()));
        EXPECT_TRUE(before == take_image(ctx));
    }
    // The good blob itself still loads.
    EXPECT_TRUE(gb_snapshot_deserialize(ctx, good.data(), good.size()));
}

// Blobs of other machines: the header (or the save identifier) tells them apart.
TEST_F(SnapshotRefusal, BlobsOfOtherMachines)
{
    struct Other {
        const char* name;
        // Hands a new machine to the loop below, which destroys it.
        std::function<GBContext*()> make;
    };
    const Other others[] = {
        {"DMG model", [] { return snap_machine(false); }},
        {"cartridge without RAM", [] { return snap_machine(true, 0x00); }},
        {"larger cartridge RAM", [] { return snap_machine(true, 0x03); }},
        {"another cartridge", [] {
             GBContext* c = snap_machine(true);
             std::vector<u8> rom(c->rom, c->rom + c->rom_size);
             // The first byte of the second 16 KiB bank. The cartridge header at 0x0100 to 0x014F
             // and the ROM size stay the same, so the digest is what tells the two cartridges
             // apart.
             rom[0x4000] ^= 0xFF;
             gb_context_load_rom(c, rom.data(), rom.size());
             return c;
         }},
        {"a boot ROM", [] {
             GBContext* c = snap_machine(true);
             std::vector<u8> boot(2304, 0x00);
             gb_context_load_boot_rom(c, boot.data(), boot.size());
             return c;
         }},
        {"another save identifier", [] {
             GBContext* c = snap_machine(true);
             gb_context_set_save_id(c, "OTHER");
             return c;
         }},
    };
    ctx->eram_dirty = 0;
    MachineImage before = take_image(ctx);
    for (const Other& o : others) {
        SCOPED_TRACE(o.name);
        GBContext* other = o.make();
        ASSERT_NE(nullptr, other);
        Bytes blob = serialize(other);
        // An empty blob would be refused too, and the case would then pass without testing the
        // difference it names.
        ASSERT_FALSE(blob.empty());
        EXPECT_FALSE(gb_snapshot_deserialize(ctx, blob.data(), blob.size()));
        EXPECT_TRUE(before == take_image(ctx));
        gb_context_destroy(other);
    }
}

TEST_F(SnapshotRefusal, BootRomMappedIsAcceptedOnlyWithABootRom)
{
    std::vector<u8> boot(256, 0x00);
    ASSERT_TRUE(gb_context_load_boot_rom(ctx, boot.data(), boot.size()));
    // The accepted side of the refused case in the table. The boot ROM is loaded before the save,
    // so size and digest in the blob's header match the machine; the flag is then cleared to show
    // that the load brings it back.
    ctx->boot_rom_mapped = 1;
    Bytes blob = serialize(ctx);
    ctx->boot_rom_mapped = 0;
    ASSERT_TRUE(gb_snapshot_deserialize(ctx, blob.data(), blob.size()));
    EXPECT_EQ(1, ctx->boot_rom_mapped);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The body compressor: pieces joined into one stream that zlib itself reads back.

#include "runtime/gb_snapshot_deflate.h"

namespace {

TEST(BodyCompression, AnyBodyComesBackWhole)
{
    struct Case {
        const char* name;
        size_t size;
        int kind; // 0 zeros, 1 random (incompressible), 2 mixed
    };
    // Counted in pieces of 65536 bytes, the sizes cover a lone byte, an exact fit, and lengths
    // with a remainder: 200001 is three pieces and 3393 bytes, 5000000 is 76 pieces and a part of
    // one more.
    const Case cases[] = {{"one byte", 1, 1},          {"one piece exactly", 65536, 2},
                          {"zeros, odd size", 200001, 0}, {"random, several pieces", 300007, 1},
                          {"mixed, many pieces", 5000000, 2}};
    // The fixed seed gives the same bodies on every run, so a failure can be repeated.
    u64 rng = 12345;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes body(c.size);
        for (size_t i = 0; i < c.size; i++) {
            rng = rng * 6364136223846793005ull + 1442695040888963407ull;
            // Takes the top byte because the low bits of a generator that wraps at 64 bits repeat
            // after short periods.
            u8 r = (u8)(rng >> 56);
            // The mixed kind alternates runs of 1000 bytes: 0 to 999 climb slowly, each value
            // seven times, which packs well, and 1000 to 1999 are random.
            body[i] = c.kind == 0 ? 0 : c.kind == 1 ? r : ((i / 1000) % 2 ? r : (u8)(i / 7));
        }
        u8* out = nullptr;
        size_t total = 0;
        u32 crc = 0;
        // The 16 asks for that many bytes of room ahead of the stream. They are counted in total,
        // so the stream starts at out + 16 and is total - 16 bytes long.
        ASSERT_TRUE(gb_deflate_body(body.data(), body.size(), 16, &out, &total, &crc));
        size_t stream = total - 16;
        // Joining separately packed pieces must not cost more than zlib's own worst case, because
        // a blob whose compressed size is above this bound is refused on loading.
        EXPECT_LE(stream, compressBound(body.size()));
        EXPECT_EQ((u32)crc32(0L, body.data(), body.size()), crc);
        Bytes back(c.size);
        // uncompress takes the room available in size and replaces it with the length it produced,
        // hence the comparison with the original size afterwards.
        uLongf size = back.size();
        EXPECT_EQ(Z_OK, uncompress(back.data(), &size, out + 16, stream));
        EXPECT_EQ(c.size, size);
        EXPECT_TRUE(back == body);
        // The buffer belongs to the caller after a successful call and is released with free.
        free(out);
    }
}

} // namespace
