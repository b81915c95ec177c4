// "PENNON_RENDERER=gpu" on a real window (Xvfb, lavapipe): the window's maker
// gives each player a GPU renderer drawing straight into its view (no
// presenter), the window's frame shows that view, and after a GPU loss the
// renderer moves onto the new device with a new view and draws again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/panic.hpp"
#include "core/player/player.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/gui/tests/window_players.hpp"

namespace pennon_gui::gpu_path_players_xtest {
namespace {

// Runs the window and player fixture with the GPU renderer chosen through the environment. The
// variable is process-wide, so it must not outlive the test.
struct GpuPathPlayers : testing::WindowPlayers {
    GpuPathPlayers() : WindowPlayers("gpu-path-players") {}
    void SetUp() override {
        ::setenv("PENNON_RENDERER", "GPU", 1);
        // The base set-up comes after the variable is set, so whatever it builds already sees the
        // choice.
        WindowPlayers::SetUp();
    }
    void TearDown() override {
        WindowPlayers::TearDown();
        ::unsetenv("PENNON_RENDERER");
    }
    // The player's frame drawn, then its view's texel.
    std::array<std::uint8_t, 4> view_texel(std::size_t index, std::uint32_t x, std::uint32_t y) {
        // The player is locked only while it ticks and draws; the read-back below needs no lock on
        // it. Without a view the result is four zeros, which can't match an expected colour with
        // alpha 255.
        auto& p = *players->players()[index];
        {
            auto lock = p.lock();
            p.player().set_viewport_dimensions({320, 200, 1.0});
            p.player().tick(1000.0 / 30.0);
            p.player().render_at(0);
        }
        const auto& source = controller->movie_targets().gpu_view(index);
        if (!source) return {};
        auto& d = *controller->descriptors();
        return testing::texel(d.device, d.queue, source->view().texture(), x, y);
    }
};

TEST_F(GpuPathPlayers, APlayerDrawsStraightIntoItsViewAndMovesOntoANewDevice) {
    controller->create_movie(*players, {}, {url("main.swf"), std::nullopt});
    // Runs the scheduled tasks until a round reports none, so the movie's loading is done before
    // anything is checked.
    while (tasks->run_scheduled([&](pennon_player::PlayerId id) { return players->has_player(id); }) > 0) {}
    ASSERT_EQ(players->players().size(), 1u);
    EXPECT_EQ(controller->movie_targets().at(0), nullptr);
    // A reference, not a copy: after the recovery below, the same name must lead to the new view.
    const auto& source = controller->movie_targets().gpu_view(0);
    ASSERT_TRUE(source);
    EXPECT_EQ(players->players()[0]->player().renderer().name(), "webgpu");
    EXPECT_EQ(players->players()[0]->cpu_renderer(), nullptr);
    const std::array<std::uint8_t, 4> colour{10, 20, 30, 255};
    EXPECT_EQ(view_texel(0, 160, 100), colour);
    {
        auto lock = players->players()[0]->lock();
        const auto frame = controller->movie_targets().frame(0, *players->players()[0]);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->view, &source->view());
        EXPECT_EQ(std::pair(frame->drawn_width, frame->drawn_height), std::pair(320u, 200u));
        EXPECT_FALSE(frame->renderer_change.has_value());
    }

    // The old texture's handle is kept, so the new texture can't be mistaken for it when the two
    // are compared.
    const auto before = source->view().texture();
    controller->descriptors()->device.lose_for_test("Device is lost");
    ASSERT_TRUE(controller->recover_at_redraw(*players));
    ASSERT_FALSE(controller->device_lost());
    EXPECT_NE(source->view().texture(), before);
    EXPECT_EQ(view_texel(0, 160, 100), colour);
    // The frame is copied out under the player's lock, and the lock is let go of before the window
    // is rendered.
    std::vector<MovieFrame> frames;
    {
        auto lock = players->players()[0]->lock();
        auto frame = controller->movie_targets().frame(0, *players->players()[0]);
        ASSERT_TRUE(frame);
        frames.push_back(*frame);
    }
    EXPECT_TRUE(controller->render(&frames[0], nullptr, false));
}

TEST_F(GpuPathPlayers, AWindowPastTheLargestTextureIsFatal) {
    // A reference into the live descriptors: lowering it changes what the controller sees. The 320
    // x 200 view then exceeds 100 pixels on both sides.
    auto& limits = controller->descriptors()->limits;
    const auto kept = limits.max_texture_dimension_2d;
    limits.max_texture_dimension_2d = 100;
    std::string message;
    // The panic is caught here so that the real limit is put back before the fixture is torn down.
    // If nothing is thrown, the message stays empty and the comparison fails.
    try {
        controller->create_movie(*players, {}, {url("main.swf"), std::nullopt});
    } catch (const pennon::Panic& p) {
        message = p.message();
    }
    limits.max_texture_dimension_2d = kept;
    EXPECT_EQ(message,
              "Couldn't create the GPU rendering backend: Render target texture cannot be larger than 100px on either "
              "dimension (requested 320 x 200)");
}

}  // namespace
}  // namespace pennon_gui::gpu_path_players_xtest
