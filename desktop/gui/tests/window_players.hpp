/*
 * Gives a test a real SDL window with a Vulkan GuiController on the software driver, and a
 * PlayerController whose renderers draw into that controller's movie targets. SetUp builds these
 * in order of dependence and writes three plain movies, which a test opens through url() and
 * checks through drawn_texel. One event queue serves the controller, the task pool and the
 * players. TearDown lets go of them in the opposite order, with the window last.
 */
#pragma once
// A window's controller with players on it (Xvfb, lavapipe), for the tests of
// movie creation and of recovery with players: plain movies written to a
// folder, the players' pictures read back from their views.
#include <gtest/gtest.h>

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
#include "testlib/vulkan/texel.hpp"

#include <SDL.h>

#include "desktop/gui/tests/sdl_video.hpp"

#include <array>
#include <fstream>
#include <string>

namespace pennon_gui::testing {

// A 200 x 100 movie on a plain background.
inline std::vector<std::uint8_t> plain_movie(swfbuild::Rgba background) {
    swfbuild::MovieBuilder m(10);
    m.stage(200, 100).frame_rate(30).background(background);
    // One empty frame is enough, since the background is the whole picture.
    m.show_frame();
    m.end();
    return m.build();
}

using pennon_testlib::texel;

struct WindowPlayers : ::testing::Test {
    explicit WindowPlayers(const char* name) : dir(name) {}

    // Owned by the fixture: made in SetUp and destroyed in TearDown.
    SDL_Window* window = nullptr;
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
    std::shared_ptr<pennon_player::TaskPool> tasks;
    std::unique_ptr<GuiController> controller;
    std::unique_ptr<pennon_player::PlayerController> players;
    testlib::TempFolder dir;

    // A failed ASSERT leaves SetUp early with the later members still null. GoogleTest runs
    // TearDown even then, hence its null checks.
    void SetUp() override {
        using namespace pennon_webgpu;
        // Has to come before try_graphics, which opens the device.
        pennon_testlib::use_software_driver();
        ASSERT_TRUE(sdl_video_for_run()) << SDL_GetError();
        window = SDL_CreateWindow("players test", 0, 0, 320, 200, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        auto handle = window_handle(window);
        ASSERT_TRUE(handle);
        auto outcome = try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 320, 200);
        ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome));
        controller =
            std::make_unique<GuiController>(window, pennon_desktop::EventLoopProxy(queue), nullptr,
                                            GuiController::Graphics{std::get<TryDrew>(std::move(outcome)), {}});
        tasks = std::make_shared<pennon_player::TaskPool>(pennon_desktop::EventLoopProxy(queue));
        // The renderer maker is tied to the controller, so the players must not outlive it.
        players = std::make_unique<pennon_player::PlayerController>(
            pennon_player::PlayerController::Shared{pennon_desktop::EventLoopProxy(queue),
                                                    nullptr,
                                                    tasks,
                                                    controller->movie_targets().renderer_maker(*controller),
                                                    {}});
        write("main.swf", plain_movie({10, 20, 30, 255}));
        write("chat.swf", plain_movie({200, 100, 50, 255}));
        write("list.swf", plain_movie({0, 90, 0, 255}));
    }
    void TearDown() override {
        // The players go first, while the controller and the targets they draw into still exist.
        players.reset();
        tasks.reset();
        // The device is reached through the controller, so this can't move below its reset.
        if (controller) controller->descriptors()->device.poll(true);
        controller.reset();
        if (window) SDL_DestroyWindow(window);
    }
    void write(const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir.path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    pennon_url::Url url(const char* name) const {
        return *pennon_url::Url::parse("file://" + (dir.path / name).string());
    }
    // The player's picture drawn after one frame (its background comes with
    // it), then its view's texel.
    std::array<std::uint8_t, 4> drawn_texel(std::size_t index, std::uint32_t x, std::uint32_t y) {
        // The same index picks the player here and its movie target below, so the two lists must
        // run in step. It must name an existing player, as it isn't checked.
        auto& p = *players->players()[index];
        {
            // Held over both the tick and the drawing, and released before the texture is read.
            auto lock = p.lock();
            // About 33.3 ms, one frame at the movies' rate of 30.
            p.player().tick(1000.0 / 30.0);
            p.player().render_at(0);
        }
        const MovieTarget* target = controller->movie_targets().at(index);
        // Without a target the result is four zeros, which can't be mistaken for a plain movie's
        // opaque background.
        if (!target) return {};
        auto& d = *controller->descriptors();
        return texel(d.device, d.queue, target->presenter.target().texture(), x, y);
    }
};

}  // namespace pennon_gui::testing
