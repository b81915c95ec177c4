/*
 * Checks how a bitmap stores colours, which sizes it accepts, and how its CPU pixels and GPU copy
 * are kept in step. The sync tests mark one side as ahead with set_cpu_dirty or set_gpu_dirty,
 * then count the uploads and read-backs that later calls cause in the RecordingRenderer. FakeSync
 * supplies the bytes of a GPU draw. The lifecycle tests cover disposal, cloning and the pruning of
 * dead viewers.
 */
#include <gtest/gtest.h>

#include "core/bitmap/bitmap_data.hpp"
#include "core/bitmap/pixel_ops.hpp"
#include "fake_renderer.hpp"

namespace pennon_bitmap::storage_test {
namespace {

using pennon_bitmap_test::FakeSync;
using pennon_bitmap_test::RecordingRenderer;

TEST(ReciprocalTable, GivenRowsAndBounds) {
    const auto& t = reciprocal_table();
    // Entries are close to 255 / a in 16.16 fixed point: entry 2 is 0x7F4000, or 127.25, which is
    // 254.5 / 2.
    const std::pair<int, std::uint32_t> rows[] = {
        {0, 0},        {1, 0xFE8000}, {2, 0x7F4000}, {3, 0x54D556},  {4, 0x3FA000}, {5, 0x32E667}, {6, 0x2A6AAB},
        {7, 0x246AAB}, {9, 0x1C5000}, {128, 130552}, {141, 0x1CDF7}, {200, 83450},  {254, 65791},  {255, 65408}};
    for (auto [a, v] : rows) EXPECT_EQ(t[a], v) << a;
    for (std::uint64_t a = 1; a < 256; ++a) {
        // A channel equal to its alpha thus scales to between 254 and 255 and cannot exceed a
        // byte. Alpha 0 is left out because its entry is 0.
        EXPECT_GE(t[a] * a, 254u * 65536u) << a;
        EXPECT_LE(t[a] * a, 255u * 65536u) << a;
    }
    // The tuned entries read a full channel back as 255 at most alphas, 254 at some.
    EXPECT_EQ(unpremultiply_channel(128, 128), 255);
    // 141 * 0x1CDF7 / 65536 is about 254.44, while 128 * 130552 / 65536 is about 254.98 and reads
    // as 255.
    EXPECT_EQ(unpremultiply_channel(141, 141), 254);
}

TEST(ColorRules, StoredAndReadBack) {
    const Color c = premultiply(0x80FF8000, true);
    EXPECT_EQ(c, (Color{128, 64, 0, 128}));
    EXPECT_EQ(to_argb(unpremultiply(c)), 0x80FF7F00u);
    EXPECT_EQ(premultiply(0x00FF0000, false), (Color{255, 0, 0, 255}));
    EXPECT_EQ(premultiply(0x00FF0000, true), (Color{0, 0, 0, 0}));
    EXPECT_EQ(unpremultiply(Color{9, 9, 9, 0}), (Color{0, 0, 0, 0}));
    // An alpha-only difference of 0x40 shown as white reads 0x40FFFFFF.
    EXPECT_EQ(to_argb(unpremultiply(premultiply(0x40FFFFFF, true))), 0x40FFFFFFu);
}

TEST(AllowsSize, BySwfVersion) {
    struct Case {
        std::uint8_t v;
        std::uint32_t w, h;
        // Both the sides and the area count: at version 10, 8191 x 8191 fails on area, while 4096
        // x 4095 passes. At version 12, one more row makes 16777216 pixels and is refused. The
        // square of 107374182 does not fit in 32 bits.
        bool ok;
    } cases[] = {{9, 2880, 2880, true},     {9, 2881, 1, false},
                 {10, 8191, 8191, false},   {10, 4096, 4095, true},
                 {12, 4096, 4096, false},   {13, 107374182, 5, true},
                 {13, 107374183, 1, false}, {13, 0, 5, false},
                 {9, 5, 0, false},          {13, 107374182, 107374182, false},
                 {13, 23170, 23170, true}};
    for (const auto& c : cases) EXPECT_EQ(allows_size(c.v, c.w, c.h), c.ok) << int(c.v) << " " << c.w << "x" << c.h;
}

struct CountingViewer : BitmapViewer {
    int invalidated = 0;
    void invalidate_cached_bitmap() override { ++invalidated; }
};

TEST(SyncStates, CpuWritesMergeAndInvalidateOnce) {
    RecordingRenderer r;
    auto bd = *BitmapData::try_new(8, 8, true, 0);
    auto viewer = std::make_shared<CountingViewer>();
    bd->add_viewer(viewer);
    ASSERT_TRUE(bd->bitmap_handle(r));
    EXPECT_EQ(r.registered, 1);
    EXPECT_EQ(r.last_registered_bytes, 8u * 8 * 4);
    bd->set_cpu_dirty({0, 0, 1, 1});
    // The region grows to the box around both writes, {0, 0, 6, 6}. The viewer is told only once,
    // as the bitmap was already CpuAhead.
    bd->set_cpu_dirty({5, 5, 6, 6});
    EXPECT_EQ(bd->sync_state(), SyncState::CpuAhead);
    EXPECT_EQ(bd->dirty_region().x_min, 0u);
    EXPECT_EQ(bd->dirty_region().y_max, 6u);
    EXPECT_EQ(viewer->invalidated, 1);
    // Asking for the handle again uploads the dirty box and reuses the registered texture.
    ASSERT_TRUE(bd->bitmap_handle(r));
    ASSERT_EQ(r.updates.size(), 1u);
    EXPECT_EQ(r.updates[0].x_max, 6u);
    EXPECT_EQ(bd->sync_state(), SyncState::InSync);
    EXPECT_EQ(r.registered, 1);
}

std::unique_ptr<FakeSync> gpu_pixels(std::uint32_t w, std::uint32_t h, Color c) {
    auto s = std::make_unique<FakeSync>();
    s->stride = w * 4 + 8;  // rows padded past their pixels
    s->rows.assign(std::size_t{s->stride} * h, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) std::memcpy(&s->rows[y * s->stride + x * 4], &c, 4);
    return s;
}

TEST(SyncStates, ReadBackOnlyWhenTouched) {
    RecordingRenderer r;
    auto bd = *BitmapData::try_new(10, 10, true, 0xFF000000);
    bd->set_gpu_dirty(gpu_pixels(2, 2, Color{1, 2, 3, 4}), {4, 4, 6, 6});
    EXPECT_EQ(get_pixel32(r, bd, 0, 0), 0xFF000000u);
    EXPECT_EQ(r.readbacks, 0);
    EXPECT_EQ(bd->sync_state(), SyncState::GpuAhead);
    // (5, 5) lies inside the drawn region and forces the read-back; (6, 6) is outside, since the
    // maxima are exclusive.
    get_pixel32(r, bd, 5, 5);
    EXPECT_EQ(r.readbacks, 1);
    EXPECT_EQ(bd->sync_state(), SyncState::InSync);
    EXPECT_EQ(bd->pixel(5, 5), (Color{1, 2, 3, 4}));
    EXPECT_EQ(bd->pixel(6, 6), (Color{0, 0, 0, 255}));
}

TEST(SyncStates, WholeGpuDrawFreesAndRestores) {
    RecordingRenderer r;
    auto bd = *BitmapData::try_new(4, 3, false, 0xFF102030);
    // The draw covers the whole bitmap, so no CPU pixel is still current and the buffer is
    // released until sync needs it.
    bd->set_gpu_dirty(gpu_pixels(4, 3, Color{7, 8, 9, 10}), {0, 0, 4, 3});
    EXPECT_TRUE(bd->pixels().empty());
    bd->sync(r);
    ASSERT_EQ(bd->pixels().size(), 12u);
    EXPECT_EQ(bd->pixel(3, 2), (Color{7, 8, 9, 255}));  // opaque: alpha forced
}

TEST(SyncStates, FailedReadBackKeepsGpuContent) {
    RecordingRenderer r;
    r.fail_readback = true;
    auto bd = *BitmapData::try_new(4, 4, true, 0);
    bd->set_gpu_dirty(gpu_pixels(4, 4, Color{}), {0, 0, 4, 4});
    // After a failed read-back the state still returns to InSync and the buffer has its full size
    // again; gpu_content_only records that the picture exists only on the GPU.
    bd->sync(r);
    EXPECT_TRUE(bd->gpu_content_only());
    EXPECT_EQ(bd->sync_state(), SyncState::InSync);
    EXPECT_EQ(bd->pixels().size(), 16u);
}

TEST(SyncStates, WholeFillCancelsReadBack) {
    RecordingRenderer r;
    auto bd = *BitmapData::try_new(4, 4, true, 0);
    bd->set_gpu_dirty(gpu_pixels(4, 4, Color{}), {0, 0, 4, 4});
    // Every pixel is overwritten, so fetching the GPU's version first would be wasted.
    fill_rect(r, bd, {0, 0, 4, 4}, 0xFFFFFFFF);
    EXPECT_EQ(r.readbacks, 0);
    EXPECT_EQ(bd->sync_state(), SyncState::CpuAhead);
    EXPECT_EQ(get_pixel32(r, bd, 3, 3), 0xFFFFFFFFu);
}

TEST(Lifecycle, DisposeAndClone) {
    RecordingRenderer r;
    auto bd = *BitmapData::try_new(5, 5, true, 0x80FF0000);
    auto copy = *bd.clone_data(r);
    EXPECT_FALSE(copy == bd);
    EXPECT_EQ(copy->pixel(4, 4), bd->pixel(4, 4));
    // Taken after the clone, so the drop of 100 is the 5 * 5 * 4 bytes of bd alone.
    const auto before = bitmap_data_bytes();
    bd->dispose();
    EXPECT_TRUE(bd->disposed());
    EXPECT_EQ(bd->width(), 0u);
    EXPECT_EQ(bitmap_data_bytes(), before - 100);
    auto copy2 = *bd.clone_data(r);
    EXPECT_TRUE(copy2->disposed());
    EXPECT_EQ(copy2->width(), 0u);
    EXPECT_FALSE(bd->bitmap_handle(r));
}

TEST(Lifecycle, ViewerListPrunedAtTwiceLive) {
    auto bd = *BitmapData::try_new(1, 1, true, 0);
    auto keep = std::make_shared<CountingViewer>();
    bd->add_viewer(keep);
    for (int i = 0; i < 1000; ++i) {
        // Each viewer dies at the end of its round and leaves a dead slot behind; without pruning
        // the list would reach 1001.
        auto gone = std::make_shared<CountingViewer>();
        bd->add_viewer(gone);
    }
    EXPECT_LE(bd->viewer_slots(), 64u);
    std::vector<std::shared_ptr<CountingViewer>> live;
    for (int i = 0; i < 100; ++i) {
        live.push_back(std::make_shared<CountingViewer>());
        bd->add_viewer(live.back());
    }
    for (int i = 0; i < 1000; ++i) bd->add_viewer(std::make_shared<CountingViewer>());
    // 101 viewers are alive, keep and the 100 in live, so the bound is 203 slots. The
    // notifications below show that pruning kept live ones.
    EXPECT_LE(bd->viewer_slots(), 2u * 101 + 1);
    bd->set_cpu_dirty({0, 0, 1, 1});
    EXPECT_EQ(keep->invalidated, 1);
    EXPECT_EQ(live[99]->invalidated, 1);
}

}  // namespace
}  // namespace pennon_bitmap::storage_test
