// The memory check through the backend on lavapipe's device set, described as
// an integrated GPU, with a memory report the test gives it: the budget's
// level holds strips short and sheds, and a replaced device set forgets it.
#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "render/software/hybrid/memory/device_memory.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/strip/strip_cache.hpp"
#include "render/software/tests/env_var.hpp"
#include "testlib/logs/log_lines.hpp"

namespace device_memory_test {

namespace {

namespace hy = pennon_render_software::hybrid;
namespace gpu = pennon_render_gpu;
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

pennon_render::CommandList rect_frame(std::uint8_t shade) {
    pennon_render::CommandList list;
    pennon_render::Matrix m;
    m.a = 4;
    m.d = 2;
    list.draw_rect(swf::Color{shade, 0, 0, 255}, m);
    return list;
}

TEST(HybridDeviceMemory, TheBudgetsLevelFromTheDevicesReportAndAReplacedDevice) {
    pennon_render_software::testing::EnvVar inline_drawing("PENNON_RASTER_THREAD", "0");
    auto first = hy::testing::open_integrated();
    auto second = hy::testing::open_integrated();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(hy::gpu_memory_is_ram(*first));  // not Metal
    first->memory_report = [] { return std::optional(gpu::MemoryReport{1000 * MiB, 900 * MiB, 0, true}); };

    pennon_platform::ManualClock clock;
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    auto backend = hy::HybridRenderBackend::with_raster_thread_bench(16, 8, std::nullopt);
    backend->attach_device(first);
    backend->submit_frame(swf::Color{0, 0, 0, 255}, rect_frame(1), {});
    EXPECT_EQ(backend->memory().os().os_memory(), hy::OsMemory::Tight);
    EXPECT_TRUE(pennon_render_software::strip_cache::is_short());
    EXPECT_EQ(lines
                  .starting("GPU memory: 900 of the system's 1000 MB budget in use (OS pressure Fine) (Tight), let go "
                            "of 0 textures and 0 shapes the last two frames didn't draw; PENNON_OS_BUDGET=0 turns this "
                            "off")
                  .size(),
              1u);

    backend->attach_device(second);  // the window moved to another device set
    EXPECT_EQ(backend->memory().os().os_memory(), hy::OsMemory::Fine);
    clock.advance(std::chrono::seconds(1));
    backend->submit_frame(swf::Color{0, 0, 0, 255}, rect_frame(2), {});
    EXPECT_EQ(backend->memory().os().os_memory(), hy::OsMemory::Fine);
    EXPECT_FALSE(pennon_render_software::strip_cache::is_short());
}

}  // namespace

}  // namespace device_memory_test
