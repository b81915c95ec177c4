// The hybrid's reports in their formats: the route summary, the debug text
// with the window adapter's lines and the performance report with the GPU
// side's items; on lavapipe described as an integrated GPU.
#include <gtest/gtest.h>

#include <regex>

#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"

namespace reports_test {

namespace {

using namespace pennon_render_software::hybrid::testing;

bool seams_has_item(const pennon_render::PerfReport& r, std::string_view name) {
    for (const auto& [n, v] : r.memory)
        if (n == name) return true;
    return false;
}

TEST(HybridReports, RouteSummaryDebugInfoAndPerfReport) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Hybrid hybrid(32, 24, d);
    auto& b = *hybrid.backend;
    auto bitmap = *b.register_bitmap(solid(8, 8, {0, 0, 255, 255}));
    hybrid.frame(bitmap_frame(bitmap));

    const std::regex summary(
        R"(route=Cpu cpu_ms=[0-9.]+ gpu_ms=0 frames=1/0 switches_left=6 scale=1 cache_copies/frame=[0-9.]+ resident=\d+ retained_MB=[0-9.]+)");
    EXPECT_TRUE(std::regex_match(b.route_summary(), summary)) << b.route_summary();

    const std::string info = b.debug_info();
    EXPECT_EQ(info.rfind("Renderer: CPU raster (", 0), 0u) << info;
    for (const char* line : {"\nAdapter Backend: Vulkan", "\nAdapter Name: \"", "\nAdapter Device Type: IntegratedGpu",
                             "\nAdapter Driver Name: \"", "\nAdapter Driver Info: \"", "\nPicture size: 32x24"}) {
        EXPECT_NE(info.find(line), std::string::npos) << line << " in " << info;
    }

    auto cpu_report = b.take_perf_report();
    ASSERT_TRUE(cpu_report.has_value());
    for (const char* item : {"bitmaps", "uploaded", "pipelines", "belt_trims", "gpu"})
        EXPECT_TRUE(seams_has_item(*cpu_report, item)) << item;
    EXPECT_FALSE(seams_has_item(*cpu_report, "gpu_side"));

    b.set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(bitmap));
    hybrid.frame(bitmap_frame(bitmap));
    EXPECT_EQ(b.route_summary().rfind("route=Gpu ", 0), 0u) << b.route_summary();
    const auto gpu_report = b.take_perf_report();
    ASSERT_TRUE(gpu_report.has_value());
    EXPECT_TRUE(seams_has_item(*gpu_report, "gpu_side"));
    // The counters were taken: the next report starts from nothing uploaded.
    const auto next = b.take_perf_report();
    for (const auto& [n, v] : next->memory)
        if (n == "uploaded") {
            EXPECT_EQ(v, 0u);
        }
}

}  // namespace

}  // namespace reports_test
