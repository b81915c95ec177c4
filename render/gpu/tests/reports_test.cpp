/*
 * Checks what the GPU renderer reports about itself: the adapter description, the performance
 * report and the cache copy summary, along with the quoting and number formatting they are written
 * with. Tests that need a renderer build a new one over a 40 x 30 picture target. The performance
 * report and the copy summary cover the time since they were last taken, so those tests take one
 * first as a baseline, do known work, and then read the next.
 */
#include "render/gpu/reports.hpp"

#include "base/quoted.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace pennon_render_gpu::reports_test {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
namespace wgpu = pennon_webgpu;

// Null when no descriptors open or the backend can't be created, so callers assert the result
// before using it. The 40 x 30 size comes back in the surface size line of the debug info.
std::unique_ptr<Backend> make_backend() {
    auto d = testing::open_descriptors();
    if (!d) return nullptr;
    auto made = Backend::create(d, PictureTarget(40, 30, wgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    return made ? std::move(*made) : nullptr;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(Reports, DebugInfoHasItsTwelveLines) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    b->set_quality(StageQuality::High8x8Linear);
    const std::string text = b->debug_info();
    // Checked on the raw text because lines() would hide a final newline: getline splits "a" and
    // "a\n" into the same single line.
    EXPECT_NE(text.back(), '\n');
    auto l = lines(text);
    ASSERT_EQ(l.size(), 12u);
    const std::string starts[] = {"Renderer: webgpu",
                                  "Adapter Backend: Vulkan",
                                  "Adapter Name: \"llvmpipe",
                                  "Adapter Device Type: Cpu",
                                  "Adapter Driver Name: \"",
                                  "Adapter Driver Info: \"Mesa",
                                  "Enabled features: Features(",
                                  "Available features: Features(",
                                  "Current limits: Limits { max_texture_dimension_1d: ",
                                  "Surface quality: 8x8linear",
                                  "Surface samples: 4",
                                  "Surface size: Extent3d { width: 40, height: 30, depth_or_array_layers: 1 }"};
    // Only the starts are compared, since the rest of several lines depends on the driver and the
    // machine.
    for (std::size_t i = 0; i < 12; ++i) EXPECT_TRUE(l[i].starts_with(starts[i])) << l[i];
    EXPECT_NE(l[6].find("PIPELINE_CACHE"), std::string::npos);
    EXPECT_EQ(l[7].find("PIPELINE_CACHE"), std::string::npos);
}

TEST(Reports, PerfReportTakesWhatWasCountedSinceTheLastOne) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    b->take_gpu_perf_report();
    // 8 x 4 pixels of 4 bytes make 128 bytes, the least that both the upload count and the bitmap
    // memory must show below.
    auto bitmap = b->register_bitmap(Bitmap::make(8, 4, BitmapFormat::Rgba, std::vector<std::uint8_t>(128, 7)));
    ASSERT_TRUE(bitmap);
    CommandList commands;
    Matrix m;
    m.a = 8;
    m.d = 8;
    commands.draw_rect({1, 2, 3, 255}, m);
    b->submit_frame({0, 0, 0, 255}, std::move(commands), {});
    auto first = b->take_gpu_perf_report();
    EXPECT_GE(first.uploaded, 128u);
    EXPECT_GT(first.pipelines, 0u);  // a new device makes its pipelines on its first frame
    ASSERT_EQ(first.memory.size(), 5u);
    const char* names[] = {"bitmaps", "pooled", "geometry", "buffers", "context3d"};
    std::uint64_t sum = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(first.memory[i].first, names[i]);
        sum += first.memory[i].second;
    }
    EXPECT_GE(first.memory[0].second, 128u);
    EXPECT_EQ(first.counted, sum);
    EXPECT_TRUE(first.gpu_ms.empty());
    EXPECT_TRUE(first.raster_ms.empty());
    EXPECT_FALSE(first.system_used);  // the layer gives no memory report
    // No work lies between the two reports, so the counters are back at zero, while memory is a
    // current level and stays the same.
    auto second = b->take_gpu_perf_report();
    EXPECT_EQ(second.uploaded, 0u);
    EXPECT_EQ(second.pipelines, 0u);
    EXPECT_EQ(second.memory, first.memory);
    auto core = b->take_perf_report();
    ASSERT_TRUE(core);
    EXPECT_EQ(core->memory.front().first, "bitmaps");
}

TEST(Reports, RouteSummaryGivesCopiesPerFrameSinceTheLastSummary) {
    // Each call compares with these and then stores its own counts, so the rows depend on their
    // order. The second row gives (6 - 0) / (4 - 0) = 1.5 copies and 1572864 / 1048576 = 1.5 MB.
    // The last gives (2 - 1) / (15 - 5) = 0.1, which holds only because the row before it stored
    // its lower count of 1.
    std::uint64_t last_copies = 0, last_frames = 0;
    const struct {
        std::uint64_t copies, frames, resident, retained;
        const char* expected;
    } cases[] = {
        {0, 0, 0, 0, "cache_copies/frame=0 resident=0 retained_MB=0"},
        {6, 4, 2, 1572864, "cache_copies/frame=1.5 resident=2 retained_MB=1.5"},
        {9, 4, 2, 1048576, "cache_copies/frame=3 resident=2 retained_MB=1"},  // no new frame: divided by 1
        {1, 5, 0, 0, "cache_copies/frame=0 resident=0 retained_MB=0"},        // a counter below its last value
        {2, 15, 0, 0, "cache_copies/frame=0.1 resident=0 retained_MB=0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(route_summary_line(c.copies, c.frames, c.resident, c.retained, last_copies, last_frames), c.expected);
    auto b = make_backend();
    ASSERT_TRUE(b);
    // Moves the baseline past the set-up, so only the two empty frames are counted, and they copy
    // nothing.
    b->route_summary();
    b->submit_frame({0, 0, 0, 255}, CommandList{}, {});
    b->submit_frame({0, 0, 0, 255}, CommandList{}, {});
    EXPECT_TRUE(b->route_summary().starts_with("cache_copies/frame=0 resident="));
}

TEST(Reports, QuotedNamesEscapeLikeStringLiterals) {
    EXPECT_EQ(pennon::debug_quoted("llvmpipe"), "\"llvmpipe\"");
    EXPECT_EQ(pennon::debug_quoted("a\"b\\c\nd"), "\"a\\\"b\\\\c\\nd\"");
    EXPECT_EQ(shortest_decimal(1.0), "1");
    EXPECT_EQ(shortest_decimal(0.1), "0.1");
    // Large values are written out in full, without an exponent.
    EXPECT_EQ(shortest_decimal(1e21), "1000000000000000000000");
}

}  // namespace
}  // namespace pennon_render_gpu::reports_test
