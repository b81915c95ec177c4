// Frames leaving the GPU by the router's decision: the queued GPU frames are
// dropped, and only a GPU over twice the budget with memory tight is taken as
// hopeless for these frames and let go of.
#include <gtest/gtest.h>

#include "render/software/hybrid/gpu_side/leave_gpu.hpp"
#include "render/software/hybrid/tests/router/script.hpp"

namespace leave_gpu_test {

namespace {

using namespace pennon_router_testing;

TEST(LeaveGpu, AHopelessGpuIsLetGoOfOnlyWithMemoryTight) {
    struct Case {
        bool tight;
        float gpu_ms;
        bool hopeless;
    };
    for (const Case c : {Case{true, 100.0f, true}, Case{false, 100.0f, false}, Case{true, 60.0f, false}}) {
        SCOPED_TRACE(testing::Message() << "tight " << c.tight << ", GPU " << c.gpu_ms << " ms");
        Script s;
        s.router.switch_to(hy::Side::Gpu, s.now(), "a test put them there");
        s.router.set_memory_tight(c.tight);
        for (int i = 0; i < 12; ++i) {
            s.wait(c.gpu_ms);
            s.router.note_gpu(s.now(), c.gpu_ms);
        }
        std::deque<hy::GpuFrame> frames(3);
        std::vector<std::string> released;
        const bool hopeless = hy::leave_gpu(s.router, &frames, s.now(), "the CPU fits",
                                            [&](std::string_view why) { released.emplace_back(why); });
        EXPECT_EQ(s.router.side(), hy::Side::Cpu);
        EXPECT_TRUE(frames.empty());
        EXPECT_EQ(hopeless, c.hopeless);
        EXPECT_EQ(s.router.around().gpu_hopeless, c.hopeless);
        EXPECT_EQ(released, c.hopeless ? std::vector<std::string>{"the GPU was hopeless for these frames"}
                                       : std::vector<std::string>{});
    }
}

}  // namespace

}  // namespace leave_gpu_test
