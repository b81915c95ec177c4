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

namespace pennon_gui {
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

}  // namespace
}  // namespace pennon_gui
