#pragma once
// A game socket's two channels with the player, as its task uses them: the
// blocks the movie writes, relayed from the player's blocking channel onto
// the task's thread, and the reports into the player's action channel.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/channel.hpp"
#include "core/backend/socket_action.hpp"
#include "frontend-utils/navigator/tcp/task_loop.hpp"

namespace pennon_navigator::tcp {

using Block = std::vector<std::uint8_t>;

// The movie's blocks. A relay thread waits on the player's channel and hands
// each block over; the socket's task takes them without waiting and is
// notified on its own thread when one arrives or the channel closes.
class BlockInbox {
public:
    // Starts relaying on the calling coroutine's thread's executor.
    static std::shared_ptr<BlockInbox> start(const asio::any_io_executor& ex, pennon::ChannelReceiver<Block> outgoing);
    explicit BlockInbox(const asio::any_io_executor& ex) : signal_(ex) {}

    // The next block already waiting, if any.
    std::optional<Block> try_take();
    // The movie closed its socket and every block was taken.
    bool closed();
    // Waits until a block waits or the channel closes, or the clock reaches the deadline.
    Task<void> wait(std::optional<pennon_platform::Instant> deadline);
    // Wakes a waiter (the task is ending).
    void interrupt() { signal_.notify(); }

private:
    std::mutex mutex_;
    std::deque<Block> blocks_;
    bool closed_ = false;
    Signal signal_;
};

// Hands one report to the player, waiting while its share of the socket's
// bytes is full. False when the player is gone or closed the socket (a
// warning is logged).
bool send_action(pennon_core::SocketActionSender& actions, pennon_core::SocketAction action);

}  // namespace pennon_navigator::tcp
