#pragma once
// The seam where the window event loop will be: events posted from any thread
// through a proxy, handled on the main thread. A proxy whose loop is gone drops
// its events.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace pennon_desktop {

enum class PennonEvent : std::uint8_t { TerminateRequested };

class EventQueue {
public:
    void post(PennonEvent e);
    // Blocks until an event arrives.
    PennonEvent wait();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<PennonEvent> events_;
};

class EventLoopProxy {
public:
    explicit EventLoopProxy(std::weak_ptr<EventQueue> queue) : queue_(std::move(queue)) {}
    // False when the loop is gone.
    bool send_event(PennonEvent e) const;

private:
    std::weak_ptr<EventQueue> queue_;
};

}  // namespace pennon_desktop
