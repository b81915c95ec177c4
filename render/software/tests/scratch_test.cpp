// Raster scratch memory: limits by RAM, best-fit takes within four times the
// request, eviction at give-back, ageing by frames and by time, guards that give
// buffers back.
#include <gtest/gtest.h>

#include <stdexcept>

#include "render/software/backend/scratch.hpp"

namespace pennon_render_software::scratch::scratch_test {
namespace {

using namespace std::chrono_literals;

// Reserving first means resize doesn't have to grow the vector; the tests compare capacities and
// byte totals against exactly the size asked for.
std::vector<std::uint8_t> bytes_of(std::size_t capacity, std::uint8_t fill = 0) {
    std::vector<std::uint8_t> v;
    v.reserve(capacity);
    v.resize(capacity, fill);
    return v;
}

// The machine's RAM for one test; the pools left empty afterwards.
class Ram {
public:
    // Swaps in the pretended RAM size and remembers the old one. The destructor empties the pools
    // before restoring it, so buffers kept under one test's limits don't reach the next.
    explicit Ram(std::uint64_t bytes) : old_(SYSTEM_MEMORY.exchange(bytes)) {}
    ~Ram() {
        release();
        SYSTEM_MEMORY = old_;
    }

private:
    std::uint64_t old_;
};

// Each step includes its boundary, so one byte less falls to the lower step. Either counter above
// zero drops the limits to nothing whatever the RAM; both are global and are lowered again for
// later tests.
TEST(Scratch, LimitsFollowTheMemory) {
    const std::uint64_t gib = std::uint64_t{1} << 30;
    EXPECT_EQ(limits_for(0), Limits{});
    EXPECT_EQ(limits_for(LOW_RAM - 1), Limits{});
    EXPECT_EQ(limits_for(LOW_RAM), (Limits{64 * MIB, 32 * MIB, 24 * MIB, 32 * MIB}));  // exactly 4.5 GiB
    EXPECT_EQ(limits_for(MID_RAM - 1).parts, 64 * MIB);
    EXPECT_EQ(limits_for(MID_RAM), (Limits{88 * MIB, 48 * MIB, 32 * MIB, 32 * MIB}));  // exactly 7 GiB
    Ram ram(16 * gib);
    EXPECT_EQ(limits().parts, 88 * MIB);
    SHORT_HOLDS.fetch_add(1);
    EXPECT_EQ(limits(), Limits{});
    SHORT_HOLDS.fetch_sub(1);
    JOINS.fetch_add(1);
    EXPECT_EQ(limits(), Limits{});
    JOINS.fetch_sub(1);
}

TEST(Scratch, TakesFitWithinFourTimesTheRequest) {
    const Instant now = std::chrono::steady_clock::now();
    // The cases agree with one rule: capacity / 4, rounded down, may not exceed the larger of the
    // request and 4096. For 4 bytes, 16387 / 4 = 4096 fits and 16388 / 4 = 4097 doesn't; for
    // 100000, a capacity of 400000 fits and 400004 doesn't. So small requests may get far more
    // than four times their size.
    struct Case {
        std::size_t capacity, need;
        bool fits;
    } cases[] = {
        {16000, 1000, true}, {16400, 1000, false}, {400000, 100000, true}, {400004, 100000, false},
        {999, 1000, false},  {1000, 1000, true},   {16387, 4, true},       {16388, 4, false},
    };
    for (const auto& c : cases) {
        Pool<std::uint8_t> pool;
        pool.give(bytes_of(c.capacity, 7), 1 << 30);
        auto got = pool.take(c.need, now);
        EXPECT_EQ(got.has_value(), c.fits) << c.capacity << " for " << c.need;
        if (got) {
            EXPECT_EQ(got->size(), c.need);
            EXPECT_EQ(got->capacity(), c.capacity);
            // A taken buffer leaves the pool's byte count at once; its new owner has to give it
            // back.
            EXPECT_EQ(pool.bytes(), 0u);
        }
    }
}

TEST(Scratch, BestFitThenOldestAndTheTailZeroed) {
    const Instant now = std::chrono::steady_clock::now();
    // The fill values identify the buffers, since 2 and 3 have the same capacity and differ just
    // in the order they were given.
    Pool<std::uint8_t> pool;
    pool.give(bytes_of(8000, 1), 1 << 30);
    pool.give(bytes_of(5000, 2), 1 << 30);
    pool.give(bytes_of(5000, 3), 1 << 30);
    pool.give(bytes_of(6000, 4), 1 << 30);
    auto a = pool.take(4500, now);
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[0], 2);  // smallest capacity, first given back
    auto b = pool.take(4500, now);
    ASSERT_TRUE(b);
    EXPECT_EQ((*b)[0], 3);
    // A buffer given back shorter than its capacity: kept bytes stay, the rest is zeroed.
    auto shorter = bytes_of(6000, 9);
    shorter.resize(100);
    Pool<std::uint8_t> other;
    other.give(std::move(shorter), 1 << 30);
    auto c = other.take(200, now);
    ASSERT_TRUE(c);
    // Bytes 99 and 100 stand on either side of the old size, so an error of one in where zeroing
    // starts would show.
    EXPECT_EQ((*c)[99], 9);
    EXPECT_EQ((*c)[100], 0);
    EXPECT_EQ((*c)[199], 0);
}

TEST(Scratch, GivingBackEvictsTheOldest) {
    Pool<std::uint8_t> pool;
    const std::uint64_t limit = 64 * MIB;
    for (int i = 0; i < 3; ++i) pool.give(bytes_of(10 * MIB), limit);
    EXPECT_EQ(pool.bytes(), 30 * MIB);
    // 30 MiB are kept and 64 - 40 leaves room for 24, so dropping one 10 MiB entry is enough: 20 +
    // 40 = 60.
    pool.give(bytes_of(40 * MIB), limit);  // 24 MiB room: one old entry goes
    EXPECT_EQ(pool.bytes(), 60 * MIB);
    EXPECT_EQ(pool.entries(), 3u);
    // A buffer that can't fit even alone is freed without evicting anything for it.
    pool.give(bytes_of(65 * MIB), limit);  // alone over the limit: freed
    EXPECT_EQ(pool.bytes(), 60 * MIB);
    // A limit of zero refuses the new buffer but leaves the kept entries in place; giving back
    // isn't a way to empty a pool.
    pool.give(bytes_of(1 * MIB), 0);
    EXPECT_EQ(pool.entries(), 3u);
}

TEST(Scratch, EntriesAgeByFrames) {
    Pool<std::uint8_t> pool;
    const Instant t = std::chrono::steady_clock::now();
    (void)pool.take(1, t);  // a take now keeps the time rule out
    for (int i = 0; i < 100; ++i) pool.end_frame(t);
    pool.give(bytes_of(4096), 1 << 30);  // stamped 100
    // At frame 160 the entry is 60 frames old and stays; the next frame makes it 61 and drops it.
    for (int i = 0; i < 60; ++i) pool.end_frame(t);
    EXPECT_EQ(pool.frames(), 160u);
    EXPECT_EQ(pool.entries(), 1u);
    pool.end_frame(t);
    EXPECT_EQ(pool.entries(), 0u);
}

TEST(Scratch, IdlePoolsAreEmptied) {
    const Instant t = std::chrono::steady_clock::now();
    {
        // A pool nobody has taken from counts as idle, so its first end_frame empties it.
        Pool<float> never_taken;
        never_taken.give(std::vector<float>(100), 1 << 30);
        never_taken.end_frame(t);
        EXPECT_EQ(never_taken.entries(), 0u);
    }
    Pool<float> pool;
    (void)pool.take(1, t);
    pool.give(std::vector<float>(100), 1 << 30);
    // One millisecond short of two seconds, both calls keep the entry; at exactly two seconds it
    // goes.
    pool.idle(t + 1999ms);
    pool.end_frame(t + 1999ms);
    EXPECT_EQ(pool.entries(), 1u);
    pool.idle(t - 5s);  // a clock behind the last take frees nothing
    EXPECT_EQ(pool.entries(), 1u);
    pool.end_frame(t + 2s);  // young, but nothing was taken for two seconds
    EXPECT_EQ(pool.entries(), 0u);
    pool.give(std::vector<float>(100), 1 << 30);
    // Giving a buffer back doesn't restart the clock. The last take is still at t, so the fresh
    // entry is dropped straight away.
    pool.idle(t + 2s);
    EXPECT_EQ(pool.bytes(), 0u);
}

// With zero limits a given buffer is freed and KEPT doesn't move. The two takes differ when
// nothing is kept: surface returns empty, while planes still delivers a zeroed vector of the
// requested length.
TEST(Scratch, SmallMachinesKeepNothing) {
    Ram ram(LOW_RAM - 1);
    const std::uint64_t kept = KEPT.load();
    give_surface(bytes_of(4096));
    give_plane(std::vector<float>(1024));
    EXPECT_EQ(KEPT.load(), kept);
    EXPECT_FALSE(surface(16, 16));
    EXPECT_EQ(planes(10), std::vector<float>(10, 0.0f));
}

TEST(Scratch, SurfacesAndPlanesComeBackAndKeptCounts) {
    Ram ram(8 * (std::uint64_t{1} << 30));
    // KEPT covers the whole process, so the checks compare against its value at the start and not
    // against zero.
    const std::uint64_t kept = KEPT.load();
    give_surface(bytes_of(16 * 16 * 4, 5));
    EXPECT_EQ(KEPT.load(), kept + 1024);
    // An empty surface gets no buffer, even with one waiting in the pool.
    EXPECT_FALSE(surface(0, 16));
    auto s = surface(16, 16);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size(), 1024u);
    EXPECT_EQ(KEPT.load(), kept);
    give_plane(std::vector<float>(5000, 1.0f));
    auto p = planes(4000);
    EXPECT_EQ(p.size(), 4000u);
    EXPECT_EQ(p[0], 1.0f);  // reused, not cleared: the blur overwrites it
    EXPECT_EQ(KEPT.load(), kept);
}

TEST(Scratch, HeldBuffersGoBackWhenTheHolderThrows) {
    Ram ram(8 * (std::uint64_t{1} << 30));
    const std::uint64_t kept = KEPT.load();
    try {
        // Both holders are destroyed while the exception unwinds, and that is what returns the
        // buffers: 2048 floats of 4 bytes plus 4096 bytes, 12288 in all.
        Held<float> plane(planes(2048));
        Held<std::uint8_t> pixels(bytes_of(4096));
        throw std::runtime_error("blur failed");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(KEPT.load(), kept + 2048 * 4 + 4096);
    EXPECT_EQ(PLANES.entries(), 1u);
    EXPECT_EQ(PIXELS.entries(), 1u);
    {
        Held<std::uint8_t> out(bytes_of(4096));
        // Moves the buffer out of the holder, whose destructor then has nothing to give back; the
        // entry count below stays at 1.
        std::vector<std::uint8_t> mine = out.release();  // taken out: not given back
        EXPECT_EQ(mine.size(), 4096u);
    }
    EXPECT_EQ(PIXELS.entries(), 1u);
    // The free function empties both pools and reports the bytes it freed, so a second call
    // reports zero.
    EXPECT_EQ(release(), 2048u * 4 + 4096);
    EXPECT_EQ(KEPT.load(), kept);
    EXPECT_EQ(release(), 0u);
}

TEST(Scratch, ApplyTrimsToNewLimits) {
    Ram ram(8 * (std::uint64_t{1} << 30));
    give_surface(bytes_of(MIB));
    give_plane(std::vector<float>(1024));
    EXPECT_EQ(PIXELS.entries(), 1u);
    // The raised counter takes the limits to zero, but the kept buffers stay until apply trims the
    // pools to them.
    JOINS.fetch_add(1);
    apply();
    EXPECT_EQ(PIXELS.bytes(), 0u);
    EXPECT_EQ(PLANES.bytes(), 0u);
    JOINS.fetch_sub(1);
    apply();
    EXPECT_EQ(PIXELS.bytes(), 0u);  // nothing refilled
}

}  // namespace
}  // namespace pennon_render_software::scratch::scratch_test
