// The process's event queue and the window loop's waker.
#include "desktop/event_loop.hpp"

#include <gtest/gtest.h>

namespace pennon_desktop::event_queue_test {
namespace {

TEST(EventQueue, AWakerIsCalledForEachPostAndAtOnceForEventsAlreadyWaiting) {
    EventQueue queue;
    queue.post(PennonEvent::CompanionSized);  // before any window: kept for it
    int wakes = 0;
    queue.set_waker([&] { ++wakes; });
    EXPECT_EQ(wakes, 1) << "the waiting event would stay unseen until the next post";
    queue.post(PennonEvent::PollTask);
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(queue.try_take(), PennonEvent::CompanionSized);
    EXPECT_EQ(queue.try_take(), PennonEvent::PollTask);
    // An empty queue doesn't wake a new waker.
    int later = 0;
    queue.set_waker([&] { ++later; });
    EXPECT_EQ(later, 0);
}

}  // namespace
}  // namespace pennon_desktop::event_queue_test
