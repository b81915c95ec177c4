#include <gtest/gtest.h>

#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/tests/env_var.hpp"

namespace backend_timing_test {

namespace {

namespace pr = pennon_render;
namespace hy = pennon_render_software::hybrid;
using pennon_render_software::testing::EnvVar;

pr::CommandList rect_frame(int x) {
    pr::CommandList list;
    pr::Matrix m;
    m.a = 8;
    m.d = 8;
    m.tx = swf::Twips{20 * x};
    list.draw_rect(swf::Color{200, 0, 0, 255}, m);
    return list;
}

// Every CPU frame the backend draws is timed into the router's CPU records,
// drawn inline or on the raster thread (there a frame is timed at the next).
TEST(HybridCpuTiming, FramesOfTheBackendFillTheRoutersCpuRecords) {
    for (const char* thread : {"0", "1"}) {
        EnvVar raster_thread("PENNON_RASTER_THREAD", thread);
        auto backend = hy::HybridRenderBackend::with_raster_thread_bench(64, 48, std::nullopt);
        backend->set_leave_window(true);
        for (int i = 0; i < 6; ++i) backend->submit_frame(swf::Color{0, 0, 0, 255}, rect_frame(i), {});
        const auto& cpu = backend->router().cpu();
        EXPECT_EQ(cpu.times.size(), 4u) << thread;
        EXPECT_GE(cpu.samples.size(), 5u) << thread;
        EXPECT_TRUE(cpu.warm) << thread;
        for (float t : cpu.times) EXPECT_GE(t, 0.0f) << thread;
    }
}

}  // namespace

}  // namespace backend_timing_test
