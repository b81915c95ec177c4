#include "desktop/event_loop.hpp"

namespace pennon_desktop {

void EventQueue::post(PennonEvent e) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(e);
    }
    ready_.notify_one();
}

PennonEvent EventQueue::wait() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !events_.empty(); });
    PennonEvent e = events_.front();
    events_.pop_front();
    return e;
}

bool EventLoopProxy::send_event(PennonEvent e) const {
    auto q = queue_.lock();
    if (!q) return false;
    q->post(e);
    return true;
}

}  // namespace pennon_desktop
