#include "memory/player_registry.hpp"

#include <algorithm>
#include <mutex>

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

}  // namespace

std::uint64_t register_player() {
    const std::uint64_t number = NEXT_PLAYER.fetch_add(1);
    std::lock_guard lock(players_mutex());
    player_list().push_back(PlayerEntry{number, 0.0, 0.0});
    return number;
}

void unregister_player(std::uint64_t number) {
    std::lock_guard lock(players_mutex());
    std::erase_if(player_list(), [&](const PlayerEntry& e) { return e.number == number; });
}

std::vector<PlayerEntry> players() {
    std::lock_guard lock(players_mutex());
    return player_list();
}

}  // namespace pennon_memory::memory_transient
