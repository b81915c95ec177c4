// apply_filter through the CPU renderer, through a renderer that draws
// nothing, and on a renderer without the filter.
#include <gtest/gtest.h>

#include "core/bitmap/filter_ops.hpp"
#include "fake_renderer.hpp"
#include "render/software/backend/software_backend.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_bitmap::filter_ops_test {
namespace {

using pennon_bitmap_test::RecordingRenderer;

// Red and blue exchanged.
pennon_render::Filter swap_red_blue() {
    // The matrix is rows of five, one row for each output channel: 2 is blue into red, 6 green
    // into green, 10 red into blue and 18 alpha into alpha. 0xFF102030 therefore becomes
    // 0xFF302010.
    swf::types::ColorMatrixFilter m;
    m.matrix[2] = 1;
    m.matrix[6] = 1;
    m.matrix[10] = 1;
    m.matrix[18] = 1;
    return pennon_render::Filter{m};
}

// Claims support for the filter but adds no drawing of its own, so apply_filter takes the filter
// path and gets no result back.
struct SupportingRenderer final : pennon_render::NullRenderer {
    SupportingRenderer() : NullRenderer({1, 1, 1.0}) {}
    bool is_filter_supported(const pennon_render::Filter&) const override { return true; }
};

TEST(ApplyFilter, RunsOnTheRendererIntoTheTarget) {
    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(8, 8);
    auto src = *BitmapData::try_new(4, 4, false, 0xFF102030);
    auto dst = *BitmapData::try_new(6, 6, false, 0xFF000000);
    // The rectangle is x, y, width and height, so 2 x 2 source pixels land on x 3 to 4 and y 2 to
    // 3 of the target. The state is checked before get_pixel32, which needs the drawn pixels on
    // the CPU side.
    apply_filter(*backend, dst, src, {1, 1, 2, 2}, 3, 2, swap_red_blue());
    EXPECT_EQ(dst->sync_state(), SyncState::GpuAhead);
    // The region reaches the full target width of 6, although the filtered pixels end before x 5.
    EXPECT_EQ(dst->dirty_region().x_max, 6u);
    EXPECT_EQ(get_pixel32(*backend, dst, 3, 2), 0xFF302010u);
    EXPECT_EQ(get_pixel32(*backend, dst, 4, 3), 0xFF302010u);
    EXPECT_EQ(get_pixel32(*backend, dst, 2, 2), 0xFF000000u);
    EXPECT_EQ(get_pixel32(*backend, dst, 5, 4), 0xFF000000u);
}

TEST(ApplyFilter, WithoutTheFilterCopiesUnfiltered) {
    RecordingRenderer r;
    auto src = *BitmapData::try_new(4, 4, true, 0xFF102030);
    auto dst = *BitmapData::try_new(4, 4, true, 0);
    // Source x -1 maps to target x 0 and source x 0 to target x 1, so only one of the two columns
    // has a pixel to give. It arrives with red and blue unswapped.
    apply_filter(r, dst, src, {-1, 0, 2, 1}, 0, 0, swap_red_blue());
    EXPECT_EQ(get_pixel32(r, dst, 0, 0), 0u) << "the column before the source is not copied";
    EXPECT_EQ(get_pixel32(r, dst, 1, 0), 0xFF102030u);
    EXPECT_EQ(get_pixel32(r, dst, 2, 0), 0u);
}

TEST(ApplyFilter, RendererThatDrawsNothingWarnsEachTime) {
    SupportingRenderer r;
    auto src = *BitmapData::try_new(2, 2, true, 0xFF102030);
    auto dst = *BitmapData::try_new(2, 2, true, 0x80FFFFFF);
    pennon::testing::LogLines log("bitmap");
    apply_filter(r, dst, src, {0, 0, 2, 2}, 0, 0, swap_red_blue());
    apply_filter(r, dst, src, {0, 0, 2, 2}, 0, 0, swap_red_blue());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& l : lines) EXPECT_NE(l.find("BitmapData.apply_filter: Renderer not yet implemented"), l.npos);
    // A filter that gave nothing must leave the target neither dirty nor changed.
    EXPECT_EQ(dst->sync_state(), SyncState::InSync);
    EXPECT_EQ(get_pixel32(r, dst, 1, 1), 0x80FFFFFFu);
    // A zero-size rectangle does nothing on any renderer.
    apply_filter(r, dst, src, {0, 0, 0, 2}, 0, 0, swap_red_blue());
    EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
}  // namespace pennon_bitmap::filter_ops_test
