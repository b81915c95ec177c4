// The process-wide registry of players: a number each, an entry while alive.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "memory/player_registry.hpp"

namespace pennon_core::player_registry_test {
namespace {

// Works on one snapshot of the registry. An entry with the number but a non-zero first or second
// counts as not registered.
bool registered(std::uint64_t number) {
    const auto all = pennon_memory::memory_transient::players();
    return std::any_of(all.begin(), all.end(),
                       [&](const auto& e) { return e.number == number && e.first == 0.0 && e.second == 0.0; });
}

TEST(PlayerRegistry, EachPlayerTakesTheNextNumberAndLeavesAtTeardown) {
    auto a = PlayerBuilder{}.build();
    auto b = PlayerBuilder{}.build();
    const std::uint64_t na = a->player->player_number(), nb = b->player->player_number();
    // Only the distance is checked, because players built earlier in the same process have taken
    // numbers too.
    EXPECT_EQ(nb, na + 1);
    EXPECT_TRUE(registered(na));
    EXPECT_TRUE(registered(nb));
    a.reset();
    EXPECT_FALSE(registered(na));
    EXPECT_TRUE(registered(nb));
    // A number is not handed out again: na is free by now, yet the third player gets nb + 1.
    EXPECT_EQ(PlayerBuilder{}.build()->player->player_number(), nb + 1);
}

}  // namespace
}  // namespace pennon_core::player_registry_test
