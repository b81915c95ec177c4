// GPU-loss recovery with players (Xvfb, lavapipe): each player's view moves
// onto the new device and its movie is drawn there as before the loss.
#include <gtest/gtest.h>

#include "core/player/player.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/controller.hpp"
#include "desktop/player/executor.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <SDL.h>

#include "desktop/gui/tests/window_players.hpp"

#include <fstream>

namespace pennon_gui::recovery_players_xtest {
namespace {

using namespace pennon_webgpu;
namespace fs = std::filesystem;

// Each player's texel in the middle of its view.
struct RecoveryPlayers : testing::WindowPlayers {
    RecoveryPlayers() : WindowPlayers("recovery-players") {}
    std::array<std::uint8_t, 4> drawn_texel(std::size_t index) { return WindowPlayers::drawn_texel(index, 160, 100); }
};

TEST_F(RecoveryPlayers, EachViewMovesOntoTheNewDeviceAndDrawsAgain) {
    pennon_player::LaunchOptions launch;
    launch.companions.push_back({url("chat.swf"), std::string("Chat")});
    controller->create_movie(*players, launch, {url("main.swf"), std::nullopt});
    while (tasks->run_scheduled([&](pennon_player::PlayerId id) { return players->has_player(id); }) > 0) {}
    ASSERT_EQ(players->players().size(), 2u);
    const std::array<std::uint8_t, 4> main_colour{10, 20, 30, 255}, chat_colour{200, 100, 50, 255};
    ASSERT_EQ(drawn_texel(0), main_colour);
    ASSERT_EQ(drawn_texel(1), chat_colour);

    const Texture before = controller->movie_targets().at(0)->presenter.target().texture();
    controller->descriptors()->device.lose_for_test("Device is lost");
    ASSERT_TRUE(controller->device_lost());
    // The redraw hands the window's players to recovery.
    ASSERT_TRUE(controller->recover_at_redraw(*players));
    ASSERT_FALSE(controller->device_lost());
    EXPECT_EQ(controller->replacements.replaced_count, 1u);

    for (std::size_t i = 0; i < 2; ++i) {
        const auto& view = controller->movie_targets().at(i)->presenter.target();
        EXPECT_EQ(view.width(), 320u) << i;
        EXPECT_EQ(view.height(), 200u) << i;
    }
    EXPECT_NE(controller->movie_targets().at(0)->presenter.target().texture(), before);
    EXPECT_EQ(drawn_texel(0), main_colour);
    EXPECT_EQ(drawn_texel(1), chat_colour);

    // The window draws its movies on the new device.
    std::vector<MovieFrame> frames;
    for (std::size_t i = 0; i < 2; ++i) {
        auto lock = players->players()[i]->lock();
        auto frame = controller->movie_targets().frame(i, *players->players()[i]);
        ASSERT_TRUE(frame);
        frames.push_back(*frame);
    }
    EXPECT_TRUE(controller->render(&frames[0], nullptr, false));
}

// A still movie: after its first frame nothing changes, so the CPU draws no
// new rectangles. The views made on the new device start empty, and the first
// frame there must still upload the whole picture, in the main window's
// player and the companion's alike.
TEST_F(RecoveryPlayers, AStillMovieIsDrawnWholeIntoTheNewViews) {
    pennon_player::LaunchOptions launch;
    launch.companions.push_back({url("chat.swf"), std::string("Chat")});
    controller->create_movie(*players, launch, {url("main.swf"), std::nullopt});
    while (tasks->run_scheduled([&](pennon_player::PlayerId id) { return players->has_player(id); }) > 0) {}
    ASSERT_EQ(players->players().size(), 2u);
    const std::array<std::pair<std::uint32_t, std::uint32_t>, 3> points{{{0, 0}, {160, 100}, {319, 199}}};
    std::array<std::array<std::array<std::uint8_t, 4>, 3>, 2> before{};
    for (std::size_t i = 0; i < 2; ++i) {
        (void)WindowPlayers::drawn_texel(i, 0, 0);
        // Still: a second frame changes nothing.
        for (std::size_t k = 0; k < points.size(); ++k)
            before[i][k] = WindowPlayers::drawn_texel(i, points[k].first, points[k].second);
        ASSERT_NE(before[i][1][3], 0) << i;
    }

    controller->descriptors()->device.lose_for_test("Device is lost");
    ASSERT_TRUE(controller->recover_at_redraw(*players));
    ASSERT_FALSE(controller->device_lost());

    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(WindowPlayers::drawn_texel(i, points[0].first, points[0].second), before[i][0]) << i;
        auto& d = *controller->descriptors();
        const auto& view = controller->movie_targets().at(i)->presenter.target();
        for (std::size_t k = 1; k < points.size(); ++k)
            EXPECT_EQ(testing::texel(d.device, d.queue, view.texture(), points[k].first, points[k].second),
                      before[i][k])
                << i << " at " << points[k].first << "," << points[k].second;
    }
}

}  // namespace
}  // namespace pennon_gui::recovery_players_xtest
