// A frame with a filter the GPU side does not draw (ConvolutionFilter) goes
// to the CPU while the router chooses, said once; a pin to the GPU keeps it
// there, and a filter the GPU draws stays on the GPU.
#include <gtest/gtest.h>

#include "render/filters.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/tests/env_var.hpp"
#include "testlib/logs/log_lines.hpp"

namespace undrawn_filter_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
using pennon_render_software::testing::EnvVar;

constexpr const char* kLine = "A frame with a ConvolutionFilter draws on the CPU";

std::shared_ptr<const pennon_render::Filter> convolution() {
    swf::types::ConvolutionFilter c;
    c.num_matrix_rows = 1;
    c.num_matrix_cols = 1;
    c.matrix = {1.0f};
    c.divisor = 1.0f;
    return std::make_shared<pennon_render::Filter>(pennon_render::Filter{c});
}

std::shared_ptr<const pennon_render::Filter> blur() {
    swf::types::BlurFilter b;
    return std::make_shared<pennon_render::Filter>(pennon_render::Filter{b});
}

enum class Drawn { Gpu, Cpu, Dropped };

// One frame whose cache holds `filter`: the side that drew it, or dropped (the
// first CPU frame after GPU ones, whose caches the GPU held, is not drawn).
Drawn drawn_by(Hybrid& hybrid, const pennon_render::BitmapHandle& cache, const pennon_render::BitmapHandle& fill,
               std::shared_ptr<const pennon_render::Filter> filter) {
    auto& b = *hybrid.backend;
    std::vector<pennon_render::BitmapCacheEntry> entries;
    entries.push_back({cache, bitmap_frame(fill), swf::Color{0, 0, 0, 0}, {std::move(filter)}});
    b.submit_frame(swf::Color{255, 255, 255, 255}, bitmap_frame(cache), std::move(entries));
    b.finish_frame_in_flight();
    b.show_drawn();
    if (b.take_dropped_frame()) return Drawn::Dropped;
    return b.inspect().drew_on_gpu ? Drawn::Gpu : Drawn::Cpu;
}

TEST(HybridUndrawnFilter, AFrameTheGpuCannotDrawGoesToTheCpuUnlessPinned) {
    for (const bool pinned : {false, true}) {
        std::optional<EnvVar> pin;
        if (pinned) pin.emplace("PENNON_ROUTE", "gpu");
        auto d = open_integrated();
        ASSERT_TRUE(d);
        pennon::testing::LogLines lines("pennon_render_software::hybrid");
        Hybrid hybrid(32, 32, d);
        auto& b = *hybrid.backend;
        const auto cache = *b.create_empty_texture(16, 16);
        const auto fill = *b.register_bitmap(solid(16, 16, {0, 128, 0, 255}));
        b.set_side_for_test(hy::Side::Gpu);
        EXPECT_EQ(drawn_by(hybrid, cache, fill, blur()), Drawn::Gpu) << pinned;
        const Drawn first = drawn_by(hybrid, cache, fill, convolution());
        EXPECT_EQ(first, pinned ? Drawn::Gpu : Drawn::Dropped);
        EXPECT_EQ(drawn_by(hybrid, cache, fill, convolution()), pinned ? Drawn::Gpu : Drawn::Cpu);
        EXPECT_EQ(lines.starting(kLine).size(), pinned ? 0u : 1u);
        EXPECT_EQ(drawn_by(hybrid, cache, fill, blur()), Drawn::Gpu) << pinned;
    }
}

}  // namespace

}  // namespace undrawn_filter_test
