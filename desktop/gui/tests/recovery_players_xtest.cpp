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

#include "desktop/gui/tests/sdl_video.hpp"

#include <fstream>

namespace pennon_gui {
namespace {

using namespace pennon_webgpu;
namespace fs = std::filesystem;

std::vector<std::uint8_t> recovery_plain_movie(swfbuild::Rgba background) {
    swfbuild::MovieBuilder m(10);
    m.stage(200, 100).frame_rate(30).background(background);
    m.show_frame();
    m.end();
    return m.build();
}

std::array<std::uint8_t, 4> recovery_texel(const Device& device, const Queue& queue, const Texture& texture,
                                           std::uint32_t x, std::uint32_t y) {
    auto buffer = device.create_buffer({"", 256, BufferCopyDst | BufferMapRead});
    auto encoder = device.create_command_encoder();
    encoder.copy_texture_to_buffer({texture, 0, {x, y, 0}}, {buffer, {0, 256, 1}}, {1, 1, 1});
    queue.submit({encoder.finish()});
    bool mapped = false;
    buffer_map_async(buffer, MapMode::Read, 0, 256, [&](MapResult r) { mapped = r == MapResult::Success; });
    device.poll(true);
    std::array<std::uint8_t, 4> out{};
    if (!mapped) return out;
    auto bytes = buffer_mapped_range(buffer, 0, 4);
    std::copy(bytes.begin(), bytes.begin() + 4, out.begin());
    buffer_unmap(buffer);
    return out;
}

struct RecoveryPlayers : ::testing::Test {
    SDL_Window* window = nullptr;
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
    std::shared_ptr<pennon_player::TaskPool> tasks;
    std::unique_ptr<GuiController> controller;
    std::unique_ptr<pennon_player::PlayerController> players;
    testlib::TempFolder dir{"recovery-players"};

    void SetUp() override {
        pennon_testlib::use_software_driver();
        ASSERT_TRUE(testing::sdl_video_for_run()) << SDL_GetError();
        window = SDL_CreateWindow("recovery players test", 0, 0, 320, 200, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        auto handle = window_handle(window);
        ASSERT_TRUE(handle);
        auto outcome = try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 320, 200);
        ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome));
        controller =
            std::make_unique<GuiController>(window, pennon_desktop::EventLoopProxy(queue), nullptr,
                                            GuiController::Graphics{std::get<TryDrew>(std::move(outcome)), {}});
        tasks = std::make_shared<pennon_player::TaskPool>(pennon_desktop::EventLoopProxy(queue));
        players = std::make_unique<pennon_player::PlayerController>(
            pennon_player::PlayerController::Shared{pennon_desktop::EventLoopProxy(queue),
                                                    nullptr,
                                                    tasks,
                                                    controller->movie_targets().renderer_maker(*controller),
                                                    {}});
        write("main.swf", recovery_plain_movie({10, 20, 30, 255}));
        write("chat.swf", recovery_plain_movie({200, 100, 50, 255}));
    }
    void TearDown() override {
        players.reset();
        tasks.reset();
        if (controller) controller->descriptors()->device.poll(true);
        controller.reset();
        if (window) SDL_DestroyWindow(window);
    }
    void write(const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir.path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    pennon_url::Url url(const char* name) { return *pennon_url::Url::parse("file://" + (dir.path / name).string()); }
    std::array<std::uint8_t, 4> drawn_texel(std::size_t index) {
        auto& p = *players->players()[index];
        {
            auto lock = p.lock();
            p.player().tick(1000.0 / 30.0);
            p.player().render_at(0);
        }
        const MovieTarget* target = controller->movie_targets().at(index);
        if (!target) return {};
        auto& d = *controller->descriptors();
        return recovery_texel(d.device, d.queue, target->presenter.target().texture(), 160, 100);
    }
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
