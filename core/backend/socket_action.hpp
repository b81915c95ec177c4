#pragma once
// What a script socket's connection task tells the player: one Opened with
// the outcome of the connection attempt, then the bytes received in order,
// then Closed. Each message names its socket by key.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "base/channel.hpp"
#include "base/future.hpp"

namespace pennon_core {

// A socket's place in the player's socket table: its slot and the slot's
// generation, so that a late message for a closed socket finds nothing.
struct SocketKey {
    std::uint32_t index = 0;
    std::uint32_t version = 0;
    bool operator==(const SocketKey&) const = default;
};

// Refused: no socket policy of the host grants the port to a remote movie
// (the player's own answer; no connection was tried).
enum class ConnectOutcome : std::uint8_t { Connected, Failed, TimedOut, Refused };

struct SocketOpened {
    SocketKey key;
    ConnectOutcome outcome = ConnectOutcome::Failed;
};
struct SocketReceived {
    SocketKey key;
    std::vector<std::uint8_t> bytes;
};
struct SocketClosed {
    SocketKey key;
};
using SocketAction = std::variant<SocketOpened, SocketReceived, SocketClosed>;

// Bytes one socket has on the action channel that the player has not taken
// yet. A peer sending faster than the player drains makes the connection
// task wait here, so TCP pushes back instead of memory filling up.
class SocketFlow {
public:
    static constexpr std::uint64_t kLimit = std::uint64_t{8} << 20;
    explicit SocketFlow(std::uint64_t limit = kLimit) : limit_(limit) {}

    // Waits until `n` more bytes fit (a chunk larger than the limit goes
    // alone); false once the player has closed the socket.
    bool acquire(std::uint64_t n);
    // The same without blocking, for a sender on the player's own thread:
    // ready with true once the room is taken, false once closed; pending
    // keeps the waker (one waiting sender) for the next release or the close.
    pennon::Poll<bool> poll_acquire(std::uint64_t n, const pennon::Waker& waker);
    void release(std::uint64_t n);
    // The player is done with the socket: waiting senders give up.
    void close();
    std::uint64_t held() const;
    // Senders waiting for room now.
    int waiting() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::uint64_t held_ = 0;
    std::uint64_t limit_;
    int waiting_ = 0;
    bool closed_ = false;
    pennon::Waker waker_;
};

// The action channel's sending end as a connection task holds it: received
// bytes wait for room in the socket's flow (without one, nothing waits).
class SocketActionSender {
public:
    SocketActionSender(pennon::ChannelSender<SocketAction> channel,  // NOLINT: a plain channel has no flow
                       std::shared_ptr<SocketFlow> flow = nullptr)
        : channel_(std::move(channel)), flow_(std::move(flow)) {}
    // Gives the action back when the player is gone or closed the socket.
    std::optional<SocketAction> send(SocketAction action);
    // The same as a future that waits for room without blocking: a sender
    // on the player's own thread (a replay) would otherwise stop the very
    // tick that makes room. The sender must outlive the future.
    pennon::Future<std::optional<SocketAction>> send_when_room(SocketAction action);
    const std::shared_ptr<SocketFlow>& flow() const { return flow_; }

private:
    pennon::ChannelSender<SocketAction> channel_;
    std::shared_ptr<SocketFlow> flow_;
};

}  // namespace pennon_core
