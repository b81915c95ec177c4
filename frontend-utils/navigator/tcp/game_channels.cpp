/*
 * Carries outgoing blocks from a blocking channel to a coroutine on the socket's executor. A
 * detached thread receives each block, queues it under the inbox's mutex and posts a notify; the
 * coroutine side waits, then drains the queue with try_take until closed() holds. Actions for the
 * player go the other way through send_action.
 */
#include "frontend-utils/navigator/tcp/game_channels.hpp"

#include <boost/asio/post.hpp>

#include <thread>

#include "base/log.hpp"
#include "platform/thread.hpp"

namespace pennon_navigator::tcp {

std::shared_ptr<BlockInbox> BlockInbox::start(const asio::any_io_executor& ex,
                                              pennon::ChannelReceiver<Block> outgoing) {
    auto inbox = std::make_shared<BlockInbox>(ex);
    // A weak reference keeps the relay from prolonging the inbox's life; it sees that the inbox is
    // gone after its next recv returns.
    std::weak_ptr<BlockInbox> weak = inbox;
    // The relay ends when the movie closes its socket (or the player is gone).
    std::thread([weak, ex, keep = socket_context(), outgoing = std::move(outgoing)]() mutable {
        (void)pennon_platform::set_current_thread_name("pennon-sock-out");
        for (;;) {
            auto block = outgoing.recv();
            auto inbox = weak.lock();
            if (!inbox) return;
            {
                std::lock_guard lock(inbox->mutex_);
                if (block) inbox->blocks_.push_back(std::move(*block));
                else inbox->closed_ = true;
            }
            asio::post(ex, [weak] {
                if (auto i = weak.lock()) i->signal_.notify();
            });
            if (!block) return;
        }
    }).detach();
    return inbox;
}

std::optional<Block> BlockInbox::try_take() {
    std::lock_guard lock(mutex_);
    if (blocks_.empty()) return std::nullopt;
    Block b = std::move(blocks_.front());
    blocks_.pop_front();
    return b;
}

bool BlockInbox::closed() {
    std::lock_guard lock(mutex_);
    // Closed counts only once the queue is empty, so blocks sent before the close are still taken.
    return closed_ && blocks_.empty();
}

// May also return at the deadline with nothing queued, so callers have to check again. The lock is
// released before suspending, or the relay could not add a block.
Task<void> BlockInbox::wait(std::optional<pennon_platform::Instant> deadline) {
    {
        std::lock_guard lock(mutex_);
        if (!blocks_.empty() || closed_) co_return;
    }
    co_await wait_on(signal_, deadline);
}

bool send_action(pennon_core::SocketActionSender& actions, pennon_core::SocketAction action) {
    // send yields something truthy on failure, hence the inverted test.
    if (!actions.send(std::move(action))) return true;
    PENNON_WARN("pennon_frontend_utils::backends::navigator", "Failed to send SocketAction: {}",
                "sending into a closed channel");
    return false;
}

}  // namespace pennon_navigator::tcp
