// The line that the CPU drew too few frames to weigh GPU frames by is said
// once for each count of CPU frames, not on every GPU frame.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "render/software/hybrid/tests/router/script.hpp"
#include "testlib/logs/log_lines.hpp"

namespace too_few_line_test {

namespace {

using namespace pennon_router_testing;

TEST(RouterTooFewLine, SaidOncePerCountOfCpuFrames) {
    pennon::testing::LogLines logs(std::string(hy::kRouterLogTarget));
    Script s;
    s.router.switch_to(hy::Side::Gpu, s.now(), "a test");
    for (int i = 0; i < 6; ++i) s.gpu(10.0f, kFrame, 100.0);
    auto said = logs.starting("Frames on the GPU are weighed by");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0],
              "Frames on the GPU are weighed by 0 frames the CPU drew, too few to learn its costs: "
              "not at all, they stay");

    // CPU frames more (the first ones back are left out): the new count is
    // said once too.
    s.wait(11000);
    s.router.switch_to(hy::Side::Cpu, s.now(), "a test");
    s.cpu_frames(4, 30.0f);
    const auto samples = s.router.cpu().sample_list().size();
    ASSERT_GE(samples, 1u);
    ASSERT_LE(samples, 4u);
    s.wait(11000);
    s.router.switch_to(hy::Side::Gpu, s.now(), "a test");
    for (int i = 0; i < 4; ++i) s.gpu(10.0f, kFrame, 100.0);
    said = logs.starting("Frames on the GPU are weighed by");
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(
        said[1].rfind(fmt::format("Frames on the GPU are weighed by {} frames the CPU drew, too few", samples), 0), 0u)
        << said[1];
}

}  // namespace

}  // namespace too_few_line_test
