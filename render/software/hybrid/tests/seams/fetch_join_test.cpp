// The framebuffer-fetch self-check joined to the GPU side: started once per
// device set when the side is made, answered at later frames; a failed run
// turns fetch off on the device set and lets the side go so that it is made
// again without it. Its runs are scripted over lavapipe described as an
// integrated GPU (on a software driver the hybrid makes no check objects).
#include <gtest/gtest.h>

#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "testlib/logs/log_lines.hpp"

namespace fetch_join_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
namespace sc = pennon_render_software::hybrid::self_check;

class SeamsFetchRuns final : public sc::FetchRuns {
public:
    SeamsFetchRuns(std::vector<sc::Count> counts, int* made) : counts_(std::move(counts)) { ++*made; }
    Made made() override { return Made::Ready; }
    bool lost() override { return false; }
    void submit() override { polls_ = 0; }
    std::uint8_t answer() override { return ++polls_ >= 2 ? 1 : 0; }  // in at the second look
    std::optional<std::vector<sc::Count>> take() override { return counts_; }
    std::uint64_t bytes() const override { return 4096; }
    std::chrono::nanoseconds making() const override { return std::chrono::milliseconds(3); }
    void release() override {}

private:
    std::vector<sc::Count> counts_;
    int polls_ = 0;
};

struct SeamsFetchCase {
    const char* what;
    std::vector<sc::Count> counts;
    bool fails;
};

TEST(HybridFetchJoin, AFailedRunTurnsFetchOffAndLetsTheSideGoAPassKeepsIt) {
    const SeamsFetchCase cases[] = {
        {"passing", {{1, 0, 0, 0}, {4, 0, 0, 0}}, false},
        {"failing", {{1, 0, 0, 0}, {4, 0, 7, 2}}, true},
    };
    for (const auto& c : cases) {
        pennon::testing::LogLines lines("pennon_render_software::hybrid", pennon::testing::LogLines::AllLevels);
        auto d = open_integrated();
        ASSERT_TRUE(d);
        if (!d->fetch_supported) GTEST_SKIP() << "no framebuffer fetch on this device";
        Hybrid hybrid(32, 32, d);
        auto& b = *hybrid.backend;
        int made = 0;
        b.set_fetch_runs_for_test([&] { return std::make_unique<SeamsFetchRuns>(c.counts, &made); });
        auto bitmap = *b.register_bitmap(solid(8, 8, {255, 0, 0, 255}));
        b.set_side_for_test(hy::Side::Gpu);
        hybrid.frame(bitmap_frame(bitmap));
        ASSERT_EQ(made, 1) << c.what;
        ASSERT_TRUE(b.fetch_check_running()) << c.what;
        for (int i = 0; i < 10 && b.fetch_check_running(); ++i) hybrid.frame(bitmap_frame(bitmap));
        EXPECT_FALSE(b.fetch_check_running()) << c.what;
        EXPECT_EQ(d->fetch_failed.load(), c.fails) << c.what;
        std::size_t let_go = 0;
        for (const auto& l : lines.lines())
            let_go +=
                l.find("Let go of the GPU side: framebuffer fetch's self-check failed (KX-234)") != std::string::npos;
        EXPECT_EQ(let_go, c.fails ? 1u : 0u) << c.what;
        // Once per device set: a side made again starts no second check.
        b.release_gpu_now("a test");
        b.set_side_for_test(hy::Side::Gpu);
        hybrid.frame(bitmap_frame(bitmap));
        EXPECT_NE(b.gpu_side(), nullptr) << c.what;
        EXPECT_EQ(made, 1) << c.what;
    }
}

TEST(HybridFetchJoin, NoCheckObjectsAreMadeOnASoftwareDriver) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Hybrid hybrid(32, 32, d);
    auto& b = *hybrid.backend;
    auto bitmap = *b.register_bitmap(solid(8, 8, {255, 0, 0, 255}));
    b.set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(bitmap));
    ASSERT_NE(b.gpu_side(), nullptr);
    EXPECT_FALSE(b.fetch_check_running());
}

TEST(HybridAdvancedSwitch, AdvancedBlendEquationsStayOffUntilTheirVerdict) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->advanced_blends_on.load());  // a device set's own default
    Hybrid hybrid(32, 32, d);
    // No note folder: no verdict, so they stay off for this run.
    EXPECT_FALSE(d->advanced_blends_on.load());
}

}  // namespace

}  // namespace fetch_join_test
