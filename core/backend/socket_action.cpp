#include "core/backend/socket_action.hpp"

namespace pennon_core {

bool SocketFlow::acquire(std::uint64_t n) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    room_.wait(lock, [&] { return closed_ || held_ == 0 || held_ + n <= limit_; });
    --waiting_;
    if (closed_) return false;
    held_ += n;
    return true;
}

void SocketFlow::release(std::uint64_t n) {
    {
        std::lock_guard lock(mutex_);
        held_ = n > held_ ? 0 : held_ - n;
    }
    room_.notify_all();
}

void SocketFlow::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    room_.notify_all();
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

}  // namespace pennon_core
