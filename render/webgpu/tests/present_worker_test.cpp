// The present thread: the hand-over returns while a present still runs, the
// next waits for it, and the owner's wait ends only once it has run.
#include "render/webgpu/present_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

namespace pennon_webgpu::present_worker_test {
namespace {

TEST(PresentWorker, HandingOverDoesNotWaitForTheRunningPresent) {
    PresentWorker worker;
    std::promise<void> drawn;
    std::shared_future<void> drawn_future = drawn.get_future().share();
    std::promise<void> started;
    std::atomic<bool> shown{false};
    worker.hand([&] {
        started.set_value();
        drawn_future.wait();  // the frame's drawing, still going
        shown = true;
    });
    // Here the window's thread is free: the present waits on its own thread.
    started.get_future().wait();
    EXPECT_FALSE(shown.load());
    drawn.set_value();
    worker.wait_idle();
    EXPECT_TRUE(shown.load());
}

TEST(PresentWorker, PresentsRunOneAtATimeInTheirOrder) {
    PresentWorker worker;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    for (int i = 0; i < 5; ++i)
        worker.hand([&, i] {
            most = std::max(most.load(), ++running);
            order.push_back(i);
            --running;
        });
    worker.wait_idle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(most.load(), 1);
}

TEST(PresentWorker, StoppingFinishesTheHandedPresentAndAnotherStartsAgain) {
    std::atomic<int> shown{0};
    {
        PresentWorker worker;
        worker.hand([&] { ++shown; });
        worker.stop();
        EXPECT_EQ(shown.load(), 1);
        // A surface configured again presents again.
        worker.hand([&] { ++shown; });
        worker.hand([&] { ++shown; });
    }  // the destructor ends it after its last present
    EXPECT_EQ(shown.load(), 3);
}

TEST(PresentWorker, AnOfferReturnsAtOnceAndTheNewestWaitingOneRunsAfterTheRunningPresent) {
    PresentWorker worker;
    std::promise<void> started;
    std::promise<void> screen_free;
    std::shared_future<void> free_future = screen_free.get_future().share();
    std::vector<int> shown;
    worker.offer([&] {
        started.set_value();
        free_future.wait();  // a present held up by the screen
        shown.push_back(0);
    });
    started.get_future().wait();
    // Each offer returns on this thread while the present above still waits:
    // none of them waits for it, and each replaces the one before.
    for (int picture = 1; picture <= 3; ++picture) worker.offer([&, picture] { shown.push_back(picture); });
    screen_free.set_value();
    worker.wait_idle();
    EXPECT_EQ(shown, (std::vector<int>{0, 3}));
}

}  // namespace
}  // namespace pennon_webgpu::present_worker_test
