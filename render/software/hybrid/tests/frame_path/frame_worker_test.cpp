// The frame worker: jobs in order, a wait that returns once all posted ran,
// and a thread where GPU copies dropped are handed over rather than freed.
#include <atomic>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "render/software/backend/pool.hpp"
#include "render/software/hybrid/frame_path/frame_worker.hpp"

namespace frame_worker_test {

namespace {

namespace hy = pennon_render_software::hybrid;

TEST(HybridFrameWorker, RunsJobsInOrderAndWaitsForAll) {
    hy::FrameWorker worker;
    worker.wait_idle();  // nothing posted, no thread: returns at once
    EXPECT_EQ(worker.ran(), 0u);
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) worker.post([&order, i] { order.push_back(i); });
    worker.wait_idle();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(worker.ran(), 100u);
}

TEST(HybridFrameWorker, DropsOffTheDrawingThreadAsARasterThreadDoes) {
    hy::FrameWorker worker;
    bool raster_flag = false;
    std::atomic<bool> dropped_here{false};
    struct Owned {
        std::atomic<bool>* seen;
        ~Owned() { seen->store(pennon_render_software::engine::RASTER_THREAD); }
    };
    auto owned = std::make_unique<Owned>(Owned{&dropped_here});
    worker.post([&raster_flag] { raster_flag = pennon_render_software::engine::RASTER_THREAD; });
    worker.post([o = std::move(owned)]() mutable { o.reset(); });
    worker.wait_idle();
    EXPECT_TRUE(raster_flag);
    EXPECT_TRUE(dropped_here.load());
    EXPECT_FALSE(pennon_render_software::engine::RASTER_THREAD);
}

TEST(HybridFrameWorker, JobsPostedBeforeItGoesStillRun) {
    std::atomic<int> ran{0};
    {
        hy::FrameWorker worker;
        for (int i = 0; i < 20; ++i) worker.post([&ran] { ran.fetch_add(1); });
    }
    EXPECT_EQ(ran.load(), 20);
}

}  // namespace

}  // namespace frame_worker_test
