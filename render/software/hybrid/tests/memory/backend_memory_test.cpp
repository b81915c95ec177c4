/*
 * Checks how the backend answers when the app's memory nears its ceiling: what it lets go of after
 * a frame, how long it holds the shape strips short, and what it tells a caller who asks. The
 * ceiling's limit, use and level are process-wide figures, which the tests set directly and
 * CeilingFigures clears at the end. Frames are drawn inline, so the effects can be read as soon as
 * submit_frame returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "memory/memory_ceiling.hpp"
#include "platform/clock.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/strip/strip_cache.hpp"
#include "render/software/tests/env_var.hpp"
#include "testlib/logs/log_lines.hpp"

namespace backend_memory_test {

namespace {

namespace hy = pennon_render_software::hybrid;
namespace mc = pennon_memory::memory_ceiling;
using pennon_render_software::testing::EnvVar;

pennon_render::CommandList rect_frame(std::uint8_t shade) {
    pennon_render::CommandList list;
    pennon_render::Matrix m;
    m.a = 4;
    m.d = 2;
    list.draw_rect(swf::Color{shade, 0, 0, 255}, m);
    return list;
}

// The process's ceiling figures as a test sets them, put back after.
struct CeilingFigures {
    CeilingFigures(std::uint64_t limit, std::uint64_t used) {
        mc::set_limit(limit);
        mc::set_used(used);
    }
    // Clears the level too, although the constructor doesn't set it: the tests raise it
    // themselves, and this runs even if one of them stops early.
    ~CeilingFigures() {
        mc::set_limit(0);
        mc::set_used(0);
        mc::set_level(0);
    }
};

TEST(HybridMemory, TheCeilingsLevelShedsAfterTheFrameAndHoldsStripsUntilItFalls) {
    EnvVar inline_drawing("PENNON_RASTER_THREAD", "0");
    pennon_platform::ManualClock clock;
    // A limit of 1024 MB with 900 MB in use, the two numbers the log line below repeats.
    const CeilingFigures figures(std::uint64_t{1} << 30, std::uint64_t{900} << 20);
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    auto backend = hy::HybridRenderBackend::with_raster_thread_bench(16, 8, std::nullopt);
    backend->submit_frame(swf::Color{0, 0, 0, 255}, rect_frame(1), {});
    EXPECT_FALSE(pennon_render_software::strip_cache::is_short());

    mc::set_level(1);  // near the ceiling: the GPU's memory being RAM, memory is tight
    // The rise is acted on at the very next frame, 16 ms on; only the way back waits for the
    // second.
    clock.advance(std::chrono::milliseconds(16));
    backend->submit_frame(swf::Color{0, 0, 0, 255}, rect_frame(2), {});
    EXPECT_TRUE(pennon_render_software::strip_cache::is_short());
    EXPECT_EQ(
        lines
            .starting("Memory: the app's memory nears its ceiling or rose fast near it, or the OS asked for less: "
                      "let go of the shape strips, ")
            .size(),
        1u);
    EXPECT_EQ(
        lines
            .starting("Memory: 900 MB of the app's 1024 MB ceiling in use (OS pressure Tight, ours 1) (Tight), let "
                      "go of 0 textures and 0 shapes the last two frames didn't draw")
            .size(),
        1u);

    // The last weighing was at 16 ms. The frame at 516 ms comes too soon, so the strips stay short
    // though the level is already 0; the one at 1016 ms is a full second later and frees them.
    mc::set_level(0);
    clock.advance(std::chrono::milliseconds(500));
    backend->submit_frame(swf::Color{0, 0, 0, 255}, rect_frame(3), {});
    EXPECT_TRUE(pennon_render_software::strip_cache::is_short());  // weighed once a second
    clock.advance(std::chrono::milliseconds(500));
    backend->submit_frame(swf::Color{0, 0, 0, 255}, rect_frame(4), {});
    EXPECT_FALSE(pennon_render_software::strip_cache::is_short());
    // The count of short renderers is shared by the process, so it is read once the backend is
    // gone, to see that none is left in it.
    backend.reset();
    EXPECT_EQ(hy::short_renderers(), 0);
}

// The player's collector asks whether memory is tight every frame: the
// backend answers by the shortness signals, not always yes.
TEST(HybridMemory, TightAndShortFollowTheShortnessSignals) {
    EnvVar inline_drawing("PENNON_RASTER_THREAD", "0");
    const CeilingFigures figures(0, 0);
    auto backend = hy::HybridRenderBackend::with_raster_thread_bench(16, 8, std::nullopt);
    // Asked through the base class, the way a caller that knows only the interface would.
    const pennon_render::RenderBackend& as_renderer = *backend;
    // An unknown GPU memory size counts as tight. With a known size and nothing held the answer is
    // no, until the ceiling's level alone turns it back to yes.
    struct Case {
        const char* what;
        std::optional<std::uint64_t> gpu_size;
        std::uint8_t level;
        bool tight;
    };
    for (const Case& c : {
             Case{"no GPU memory size known", std::nullopt, 0, true},
             Case{"8 GiB of GPU memory, nothing held", std::uint64_t{8} << 30, 0, false},
             Case{"near the ceiling", std::uint64_t{8} << 30, 1, true},
         }) {
        // No frame is submitted between the cases, so the answers have to follow the figures as
        // they stand when asked.
        backend->memory().policy().gpu.size = c.gpu_size;
        mc::set_level(c.level);
        EXPECT_EQ(as_renderer.memory_is_tight(), c.tight) << c.what;
        EXPECT_EQ(as_renderer.memory_is_short(), c.tight) << c.what;
    }
}

}  // namespace

}  // namespace backend_memory_test
