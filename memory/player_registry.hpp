#pragma once
// The process-wide registry of players: each player built takes the next
// number and an entry with its two figures; the player removes its entry
// when it is torn down.
#include <atomic>
#include <cstdint>
#include <vector>

namespace pennon_memory::memory_transient {

inline std::atomic<std::uint64_t> NEXT_PLAYER{0};

// `first`: bytes of frame textures of the picture being drawn; `second`:
// of the picture before.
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

// A frame texture of `bytes` made for the player's picture: its figure grows
// and TRANSIENT is published again.
void add_transient(std::uint64_t number, std::uint64_t bytes);
// A render of the player starts: its figure becomes the previous one, the new
// one starts at 0, and TRANSIENT is published again.
void roll_transient(std::uint64_t number);

// This thread drew into a frame texture since its render started; the
// renderer reads it when the picture is submitted.
void set_drawn() noexcept;
void clear_drawn() noexcept;
bool drawn() noexcept;

}  // namespace pennon_memory::memory_transient
