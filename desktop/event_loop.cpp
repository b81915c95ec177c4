/*
 * Hands events from posting threads to the one that takes them, first in, first out, through a
 * deque guarded by one mutex. The kind-only takers call the payload ones and drop the payload. A
 * proxy holds the queue weakly, so it never keeps the queue alive and its send reports whether the
 * queue was still there.
 */
#include "desktop/event_loop.hpp"

namespace pennon_desktop {

void EventQueue::post(PennonEvent e, std::uint64_t value) { post(UserEvent{e, value}); }

void EventQueue::post(UserEvent e) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
        // Runs with the mutex held, so a waker must not call back into this queue: it would
        // deadlock.
        if (waker_) waker_();
    }
    ready_.notify_one();
}

PennonEvent EventQueue::wait() { return wait_event().kind; }

UserEvent EventQueue::wait_event() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !events_.empty(); });
    UserEvent e = std::move(events_.front());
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
    UserEvent e = std::move(events_.front());
    events_.pop_front();
    return e;
}

void EventQueue::set_waker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
    // Events posted before there was a waker would otherwise wait for the next post.
    if (waker_ && !events_.empty()) waker_();
}

bool EventLoopProxy::send_event(PennonEvent e, std::uint64_t value) const { return send_event(UserEvent{e, value}); }

bool EventLoopProxy::send_event(UserEvent e) const {
    auto q = queue_.lock();
    if (!q) return false;
    q->post(std::move(e));
    return true;
}

}  // namespace pennon_desktop
