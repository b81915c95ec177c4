// Frame textures of every player: each player's figure for the picture it
// draws and the one before, TRANSIENT the sum of each player's larger one.
#include <gtest/gtest.h>

#include <thread>

#include "memory/memory_ceiling.hpp"
#include "memory/player_registry.hpp"

namespace transient_figure_test {

namespace {

namespace mt = pennon_memory::memory_transient;

TEST(TransientFigure, TheSumOfEachPlayersLargerFigureRolledPerPlayer) {
    const std::uint64_t a = mt::register_player(), b = mt::register_player();
    mt::add_transient(a, 4000);
    mt::add_transient(a, 1000);
    mt::add_transient(b, 300);
    EXPECT_EQ(mt::transient(), 5300u);
    // A's next render: its 5000 are the picture before's, still counted.
    mt::roll_transient(a);
    EXPECT_EQ(mt::transient(), 5300u);
    mt::add_transient(a, 200);
    EXPECT_EQ(mt::transient(), 5300u) << "max(200, 5000) + 300";
    // A second roll of A alone: B keeps its figure.
    mt::roll_transient(a);
    EXPECT_EQ(mt::transient(), 500u) << "max(0, 200) + 300";
    mt::roll_transient(b);
    mt::roll_transient(b);
    mt::roll_transient(a);
    EXPECT_EQ(mt::transient(), 0u);
    // An unknown number adds nothing; a player leaving takes its figure along.
    mt::add_transient(~std::uint64_t{0}, 77);
    mt::add_transient(b, 900);
    EXPECT_EQ(mt::transient(), 900u);
    mt::unregister_player(b);
    EXPECT_EQ(mt::transient(), 0u);
    mt::add_transient(a, ~std::uint64_t{0});
    mt::add_transient(a, ~std::uint64_t{0});
    EXPECT_EQ(mt::transient(), ~std::uint64_t{0}) << "saturates";
    mt::unregister_player(a);
    EXPECT_EQ(mt::transient(), 0u);
}

TEST(TransientFigure, TheDrawnFlagIsPerThread) {
    mt::clear_drawn();
    mt::set_drawn();
    bool other = true;
    std::thread([&] { other = mt::drawn(); }).join();
    EXPECT_FALSE(other);
    EXPECT_TRUE(mt::drawn());
    mt::clear_drawn();
    EXPECT_FALSE(mt::drawn());
}

}  // namespace

}  // namespace transient_figure_test
