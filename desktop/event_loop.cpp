#include "desktop/event_loop.hpp"

namespace pennon_desktop {

void EventQueue::post(PennonEvent e, std::uint64_t value) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back({e, value});
        if (waker_) waker_();
    }
    ready_.notify_one();
}

PennonEvent EventQueue::wait() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !events_.empty(); });
    PennonEvent e = events_.front().kind;
    events_.pop_front();
    return e;
}

std::optional<PennonEvent> EventQueue::try_take() {
    auto e = try_take_event();
    if (!e) return std::nullopt;
    return e->kind;
}

std::optional<UserEvent> EventQueue::try_take_event() {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    UserEvent e = events_.front();
    events_.pop_front();
    return e;
}

void EventQueue::set_waker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

bool EventLoopProxy::send_event(PennonEvent e, std::uint64_t value) const {
    auto q = queue_.lock();
    if (!q) return false;
    q->post(e, value);
    return true;
}

}  // namespace pennon_desktop
