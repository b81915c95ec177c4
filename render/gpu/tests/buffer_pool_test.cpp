// The generic pool of reusable resources, with a resource that counts itself:
// best fit by bytes to spare, given back by dropped entries (destroyed when
// the pool is gone), the oldest let go of first, ageing by frames.
#include "render/gpu/buffer_pool.hpp"
#include "render/gpu/readback.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::buffer_pool_test {
namespace {

// A resource whose live copies are counted, as counted memory would be.
struct Counted {
    explicit Counted(int* live, int id) : live(live), id(id) { ++*live; }
    Counted(Counted&& o) noexcept : live(std::exchange(o.live, nullptr)), id(o.id) {}
    Counted& operator=(Counted&& o) noexcept {
        if (live) --*live;
        live = std::exchange(o.live, nullptr);
        id = o.id;
        return *this;
    }
    ~Counted() {
        if (live) --*live;
    }
    int* live;
    int id;
};

// Made without a device: the context is a number.
using Pool = BufferPool<Counted, BufferDimensions, int>;

struct Made {
    int live = 0;
    int made = 0;
    Pool pool{[this](const int&, const BufferDimensions&) { return Counted(&live, ++made); },
              [](const BufferDimensions& idle, const BufferDimensions& wanted) -> std::optional<std::uint64_t> {
                  const std::uint64_t have = std::uint64_t{idle.padded_bytes_per_row} * idle.height;
                  const std::uint64_t need = std::uint64_t{wanted.padded_bytes_per_row} * wanted.height;
                  if (have < need) return std::nullopt;
                  return have - need;
              }};
};

constexpr int kNoDevice = 0;

BufferDimensions rows(std::uint32_t padded, std::uint32_t height) { return {padded / 4, height, padded, padded}; }

TEST(BufferPool, TheBestFitIsTheOneWithTheLeastToSpare) {
    Made m;
    {
        auto wide = m.pool.take(kNoDevice, rows(512, 8));
        auto tall = m.pool.take(kNoDevice, rows(256, 11));
    }
    EXPECT_EQ(m.pool.idle(), 2u);
    // 2560 bytes asked: 256 x 11 spares 256 bytes, 512 x 8 would spare 1536.
    auto fit = m.pool.take(kNoDevice, rows(256, 10));
    EXPECT_EQ(fit.item().id, 2);
    EXPECT_EQ(fit.description(), rows(256, 11));  // its own rows, larger than asked
    // 5120 bytes fit neither: a new one.
    auto big = m.pool.take(kNoDevice, rows(256, 20));
    EXPECT_EQ(big.item().id, 3);
    EXPECT_EQ(m.pool.live_count(), 3u);
    big.detach();  // not given back: destroyed with its entry
    EXPECT_EQ(m.pool.live_count(), 2u);
    { auto gone = std::move(big); }
    EXPECT_EQ(m.live, 2);
    EXPECT_EQ(m.pool.idle(), 1u);
}

TEST(BufferPool, EntriesOutlivingThePoolDestroyTheirResource) {
    int live = 0;
    Pool::Entry kept;
    {
        Pool pool([&](const int&, const BufferDimensions&) { return Counted(&live, 1); },
                  [](const BufferDimensions&, const BufferDimensions&) { return std::optional<std::uint64_t>(0); });
        kept = pool.take(kNoDevice, rows(256, 1));
        auto idle = pool.take(kNoDevice, rows(256, 1));
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 1);  // the idle one went with the pool
    kept = Pool::Entry();
    EXPECT_EQ(live, 0);
}

TEST(BufferPool, TheOldestGoesFirstAndIdleOnesAgeByFrames) {
    Made m;
    EXPECT_FALSE(m.pool.release_oldest());
    EXPECT_EQ(m.pool.live_count(), 0u);
    {
        m.pool.set_frame(5);
        auto a = m.pool.take(kNoDevice, rows(256, 1));
        auto b = m.pool.take(kNoDevice, rows(256, 2));
        b = Pool::Entry();  // back at frame 5
        m.pool.set_frame(9);
    }  // a back at frame 9
    EXPECT_TRUE(m.pool.release_oldest());
    EXPECT_EQ(m.pool.take(kNoDevice, rows(256, 1)).item().id, 1);  // b went
    // Back again at frame 9: idle 120 frames is kept, 121 is not.
    m.pool.end_frame(129, 120);
    EXPECT_EQ(m.pool.idle(), 1u);
    m.pool.end_frame(130, 120);
    EXPECT_EQ(m.pool.idle(), 0u);
    EXPECT_EQ(m.live, 0);
}

TEST(BufferPool, WithoutADescriptionEveryIdleResourceFits) {
    int live = 0, made = 0;
    BufferPool<Counted, AlwaysCompatible, int> pool(
        [&](const int&, const AlwaysCompatible&) { return Counted(&live, ++made); },
        [](const AlwaysCompatible&, const AlwaysCompatible&) { return std::optional<std::uint64_t>(0); });
    { auto first = pool.take(kNoDevice, {}); }
    EXPECT_TRUE(pool.has_idle());
    EXPECT_EQ(pool.take(kNoDevice, {}).item().id, 1);
    pool.release_all();
    EXPECT_FALSE(pool.has_idle());
    EXPECT_EQ(live, 0);
}

}  // namespace
}  // namespace pennon_render_gpu::buffer_pool_test
