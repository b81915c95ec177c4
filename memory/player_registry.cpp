/*
 * Keeps one list of players under one mutex and publishes a single total, TRANSIENT, from it.
 * Bytes gather in an entry's `first` and a roll moves them to `second`, so a player counts with
 * the larger of its two latest pictures. A number that isn't in the list changes no entry. The
 * drawn flag stands apart: it's thread-local and needs no lock.
 */
#include "memory/player_registry.hpp"

#include <algorithm>
#include <limits>
#include <mutex>

#include "memory/state_internal.hpp"

namespace pennon_memory::memory_transient {
namespace {

std::mutex& players_mutex() {
    static std::mutex m;
    return m;
}
std::vector<PlayerEntry>& player_list() {
    static std::vector<PlayerEntry> list;
    return list;
}

thread_local bool t_drawn = false;

// TRANSIENT: the sum of each player's larger figure, saturating. Under the lock.
void publish_transient(const std::vector<PlayerEntry>& list) {
    constexpr double kTop = 18446744073709551615.0;
    double sum = 0.0;
    // Entries (30, 50) and (20, 10) add 50 + 20 = 70.
    for (const auto& e : list) sum += std::max(e.first, e.second);
    // As a double kTop is 2^64, which the integer can't hold, so equality must saturate too before
    // the cast.
    TRANSIENT.store(sum >= kTop ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(sum));
}

}  // namespace

std::uint64_t register_player() {
    const std::uint64_t number = NEXT_PLAYER.fetch_add(1);
    std::lock_guard lock(players_mutex());
    // Nothing to publish: two zeros leave the sum as it was.
    player_list().push_back(PlayerEntry{number, 0.0, 0.0});
    return number;
}

void unregister_player(std::uint64_t number) {
    std::lock_guard lock(players_mutex());
    std::erase_if(player_list(), [&](const PlayerEntry& e) { return e.number == number; });
    publish_transient(player_list());
}

void add_transient(std::uint64_t number, std::uint64_t bytes) {
    std::lock_guard lock(players_mutex());
    auto& list = player_list();
    auto it = std::find_if(list.begin(), list.end(), [&](const PlayerEntry& e) { return e.number == number; });
    if (it == list.end()) return;
    // Past 2^64 the published sum saturates anyway.
    it->first = std::min(it->first + static_cast<double>(bytes), 18446744073709551615.0);
    publish_transient(list);
}

void roll_transient(std::uint64_t number) {
    std::lock_guard lock(players_mutex());
    auto& list = player_list();
    auto it = std::find_if(list.begin(), list.end(), [&](const PlayerEntry& e) { return e.number == number; });
    if (it != list.end()) {
        // Copied before the reset: (30, 50) becomes (0, 30), and the player then counts with 30
        // instead of 50.
        it->second = it->first;
        it->first = 0.0;
    }
    publish_transient(list);
}

void set_drawn() noexcept { t_drawn = true; }
void clear_drawn() noexcept { t_drawn = false; }
bool drawn() noexcept { return t_drawn; }

std::vector<PlayerEntry> players() {
    std::lock_guard lock(players_mutex());
    return player_list();
}

}  // namespace pennon_memory::memory_transient
