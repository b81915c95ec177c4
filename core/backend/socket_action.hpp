#pragma once
// What a script socket's connection task tells the player: one Opened with
// the outcome of the connection attempt, then the bytes received in order,
// then Closed. Each message names its socket by key.
#include <cstdint>
#include <variant>
#include <vector>

namespace pennon_core {

// A socket's place in the player's socket table: its slot and the slot's
// generation, so that a late message for a closed socket finds nothing.
struct SocketKey {
    std::uint32_t index = 0;
    std::uint32_t version = 0;
    bool operator==(const SocketKey&) const = default;
};

enum class ConnectOutcome : std::uint8_t { Connected, Failed, TimedOut };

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

}  // namespace pennon_core
