// The steps before a CPU frame is drawn: what prepares the GPU side ahead, and
// moves that need the side ready.
#include <gtest/gtest.h>

#include <vector>

#include "render/software/hybrid/router/before_drawing.hpp"
#include "render/software/hybrid/tests/router/script.hpp"

namespace before_drawing_test {

namespace {

using namespace pennon_router_testing;

struct Prepared {
    bool ready = true;
    std::vector<std::pair<bool, bool>> asked;  // (jump, escape) of each call

    hy::BeforeDrawing with(Estimate e, std::optional<std::string> reason = std::nullopt) {
        hy::BeforeDrawing in;
        in.estimate = e;
        in.gpu_reason = std::move(reason);
        in.prepare = [this](bool jump, bool escape) {
            asked.emplace_back(jump, escape);
            return std::pair{ready, 2.5f};
        };
        return in;
    }
};

TEST(RouterBeforeDrawing, ASlowCpuPreparesTheSideAndMovesWhenItIsReady) {
    for (bool ready : {true, false}) {
        Script s;
        Prepared side;
        side.ready = ready;
        s.cpu_frames(2, 100);
        const auto out = hy::route_before_drawing(s.router, side.with(kFrame), s.now());
        // One call also when the side isn't ready: the decision still stands, but frames stay on
        // the CPU.
        EXPECT_EQ(side.asked, (std::vector<std::pair<bool, bool>>{{false, false}}));  // once, getting slow
        EXPECT_TRUE(out.decided);
        EXPECT_EQ(out.cpu_prepare_ms, 2.5f);
        EXPECT_EQ(out.to_gpu, ready);
        EXPECT_EQ(s.router.side(), ready ? hy::Side::Gpu : hy::Side::Cpu);
    }
}

TEST(RouterBeforeDrawing, AJumpInWorkMovesAtOnceToAReadySide) {
    Script s;
    Prepared side;
    s.cpu_frames(5, 10);
    // The frames before took only 10 ms, so it is the new frame's estimate alone that sets off the
    // move.
    const auto out = hy::route_before_drawing(s.router, side.with(Estimate{2000000, 2000000, 0, 0, 0}), s.now());
    EXPECT_TRUE(out.jump);
    EXPECT_TRUE(out.to_gpu);
    EXPECT_EQ(side.asked, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_EQ(s.router.side(), hy::Side::Gpu);
}

TEST(RouterBeforeDrawing, AMeasureDuePreparesUnlessHeldBack) {
    for (bool held_back : {false, true}) {
        Script s;
        Prepared side;
        s.cpu_frames(5, 30);
        s.router.around().refresh_ms = 16.7f;
        s.router.around().in_between_at = s.now();
        auto in = side.with(kFrame);
        // A measure that is due prepares the side even with may_prepare off; held_back is what
        // stops it.
        in.may_prepare = false;
        in.held_back = held_back;
        const auto out = hy::route_before_drawing(s.router, in, s.now());
        EXPECT_EQ(side.asked.size(), held_back ? 0u : 1u);
        EXPECT_EQ(out.to_gpu, !held_back);  // the decision asks for a verified try; only a ready side takes it
    }
}

TEST(RouterBeforeDrawing, NothingIsPreparedWhenTheGpuCannotDraw) {
    Script s;
    Prepared side;
    s.cpu_frames(2, 100);
    // With a reason against the GPU the callback is never reached, though a slow CPU would
    // otherwise call it, as in the first test.
    const auto out = hy::route_before_drawing(s.router, side.with(kFrame, "a software adapter"), s.now());
    EXPECT_TRUE(side.asked.empty());
    EXPECT_TRUE(out.decided);
    EXPECT_FALSE(out.to_gpu);
}

}  // namespace

}  // namespace before_drawing_test
