#pragma once
// The process-wide registry of players: each player built takes the next
// number and an entry with its two figures; the player removes its entry
// when it is torn down.
#include <atomic>
#include <cstdint>
#include <vector>

namespace pennon_memory::memory_transient {

inline std::atomic<std::uint64_t> NEXT_PLAYER{0};

struct PlayerEntry {
    std::uint64_t number = 0;
    double first = 0.0;
    double second = 0.0;
};

// Takes the next number and enters it with both figures 0.0. Any thread.
std::uint64_t register_player();
void unregister_player(std::uint64_t number);
// A copy of the entries, in the order the players were built.
std::vector<PlayerEntry> players();

}  // namespace pennon_memory::memory_transient
