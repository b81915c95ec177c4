/*
 * Limits how many received bytes a socket's sender may have outstanding. A sender takes room from
 * the flow before it puts a SocketReceived on the channel, by blocking or by polling, and
 * release() gives room back and wakes it. Opened and Closed messages skip the flow. One mutex
 * guards the counts, the closed flag and the stored waker.
 */
#include "core/backend/socket_action.hpp"

#include <utility>

namespace pennon_core {

bool SocketFlow::acquire(std::uint64_t n) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    // With a limit of 8 MiB and 6 held, a 3 MiB chunk waits until at most 5 are held. The zero
    // test lets in a chunk above the limit, which would otherwise wait until the close.
    room_.wait(lock, [&] { return closed_ || held_ == 0 || held_ + n <= limit_; });
    --waiting_;
    if (closed_) return false;
    held_ += n;
    return true;
}

pennon::Poll<bool> SocketFlow::poll_acquire(std::uint64_t n, const pennon::Waker& waker) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    if (held_ == 0 || held_ + n <= limit_) {
        held_ += n;
        return true;
    }
    // Stored under the same lock as the failed test, so a release can't slip in between and be
    // missed.
    if (!waker_.will_wake(waker)) waker_ = waker;
    return pennon::pending;
}

void SocketFlow::release(std::uint64_t n) {
    pennon::Waker waker;
    {
        std::lock_guard lock(mutex_);
        // Stops at zero, since the unsigned count would otherwise wrap to a huge value and block
        // senders.
        held_ = n > held_ ? 0 : held_ - n;
        waker = std::exchange(waker_, pennon::Waker());
    }
    room_.notify_all();
    // Outside the lock: a wake may poll at once.
    waker.wake();
}

void SocketFlow::close() {
    pennon::Waker waker;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        waker = std::exchange(waker_, pennon::Waker());
    }
    room_.notify_all();
    waker.wake();
}

int SocketFlow::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

std::uint64_t SocketFlow::held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

std::optional<SocketAction> SocketActionSender::send(SocketAction action) {
    if (flow_)
        if (const auto* r = std::get_if<SocketReceived>(&action))
            if (!flow_->acquire(r->bytes.size())) return action;
    return channel_.send(std::move(action));
}

// Named, not anonymous: the coroutine frame of send_when_room, which has
// linkage, holds one.
namespace socket_action_waits {

// Room in a socket's flow, awaited.
struct SocketFlowRoom {
    SocketFlow& flow;
    std::uint64_t n;
    pennon::Poll<bool> poll(const pennon::Waker& waker) { return flow.poll_acquire(n, waker); }
};

}  // namespace socket_action_waits
using socket_action_waits::SocketFlowRoom;

pennon::Future<std::optional<SocketAction>> SocketActionSender::send_when_room(SocketAction action) {
    if (flow_)
        if (const auto* r = std::get_if<SocketReceived>(&action))
            if (!co_await SocketFlowRoom{*flow_, r->bytes.size()})
                co_return std::optional<SocketAction>(std::move(action));
    co_return channel_.send(std::move(action));
}

}  // namespace pennon_core
