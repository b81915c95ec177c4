// Movie creation on a real window (Xvfb, lavapipe): each player made draws
// into a view of its own through the hybrid renderer's presenter; the old
// players and views go first; companions run as tabs or beside the main
// movie; the GUI's volume reaches every new player.
#include <gtest/gtest.h>

#include "core/audio/backend.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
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

// A 200 x 100 movie on a plain background.
std::vector<std::uint8_t> plain_movie(swfbuild::Rgba background) {
    swfbuild::MovieBuilder m(10);
    m.stage(200, 100).frame_rate(30).background(background);
    m.show_frame();
    m.end();
    return m.build();
}

pennon_url::Url file_url(const fs::path& p) { return *pennon_url::Url::parse("file://" + p.string()); }

std::array<std::uint8_t, 4> texel(const Device& device, const Queue& queue, const Texture& texture, std::uint32_t x,
                                  std::uint32_t y) {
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

struct MovieCreation : ::testing::Test {
    SDL_Window* window = nullptr;
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
    std::shared_ptr<pennon_player::TaskPool> tasks;
    std::unique_ptr<GuiController> controller;
    std::unique_ptr<pennon_player::PlayerController> players;
    testlib::TempFolder dir{"movie-creation"};

    void SetUp() override {
        pennon_testlib::use_software_driver();
        ASSERT_TRUE(testing::sdl_video_for_run()) << SDL_GetError();
        window = SDL_CreateWindow("movie creation test", 0, 0, 320, 200, 0);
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
        write("main.swf", plain_movie({10, 20, 30, 255}));
        write("chat.swf", plain_movie({200, 100, 50, 255}));
        write("list.swf", plain_movie({0, 90, 0, 255}));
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
    pennon_player::ContentDescriptor movie(const char* name) { return {file_url(dir.path / name), std::nullopt}; }
    void load_all() {
        while (tasks->run_scheduled([&](pennon_player::PlayerId id) { return players->has_player(id); }) > 0) {}
    }
    // The player's picture drawn, then its view's texel (the 200 x 100 stage
    // is letterboxed in the 320 x 200 view: the middle is the movie's).
    std::array<std::uint8_t, 4> drawn_texel(std::size_t index, std::uint32_t x, std::uint32_t y) {
        auto& p = *players->players()[index];
        {
            auto lock = p.lock();
            // One frame run first: the movie's background comes with it.
            p.player().tick(1000.0 / 30.0);
            p.player().render_at(0);
        }
        const MovieTarget* target = controller->movie_targets().at(index);
        if (!target) return {};
        auto& d = *controller->descriptors();
        return texel(d.device, d.queue, target->presenter.target().texture(), x, y);
    }
    bool on_a_bus(std::size_t index) {
        auto& p = *players->players()[index];
        auto lock = p.lock();
        bool member = false;
        p.player().mutate_with_update_context(
            [&](pennon_core::UpdateContext& ctx) { member = ctx.root.local_connections.bus_member.has_value(); });
        return member;
    }
};

TEST_F(MovieCreation, AMovieAloneDrawsIntoItsOwnViewWithNoTabsNoBusAndABlackClear) {
    controller->gui().movie_tab_names = {std::string("old"), std::string("tabs")};
    controller->gui().selected_movie_tab = 1;
    controller->clear_color = {1, 1, 1, 1};
    controller->create_movie(*players, {}, movie("main.swf"));
    load_all();
    ASSERT_EQ(players->players().size(), 1u);
    ASSERT_EQ(controller->movie_targets().size(), 1u);
    EXPECT_TRUE(controller->gui().movie_tab_names.empty());
    EXPECT_EQ(controller->gui().selected_movie_tab, 0u);
    EXPECT_EQ(controller->clear_color, (std::array<double, 4>{0, 0, 0, 1}));
    EXPECT_FALSE(players->side_pane_beside());
    EXPECT_FALSE(on_a_bus(0));
    // The hybrid's CPU picture reached the view, sized to the window surface.
    const auto& view = controller->movie_targets().at(0)->presenter.target();
    EXPECT_EQ(view.width(), 320u);
    EXPECT_EQ(view.height(), 200u);
    EXPECT_EQ(drawn_texel(0, 160, 100), (std::array<std::uint8_t, 4>{10, 20, 30, 255}));
    auto lock = players->players()[0]->lock();
    const auto frame = controller->movie_targets().frame(0, *players->players()[0]);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->view, &view);
    // The player's viewport made smaller: the drawn size follows it.
    players->players()[0]->player().set_viewport_dimensions({160, 100, 1.0});
    const auto smaller = controller->movie_targets().frame(0, *players->players()[0]);
    ASSERT_TRUE(smaller);
    EXPECT_EQ(std::pair(smaller->drawn_width, smaller->drawn_height), std::pair(160u, 100u));
    // No change of course yet: the window raises no notice for it.
    EXPECT_FALSE(frame->renderer_change);
}

TEST_F(MovieCreation, CompanionsRunAsTabsOrTheFirstBesideAndEachDrawsIntoItsView) {
    struct Case {
        bool beside;
        pennon_player::Role second, third;
        std::size_t tabs;
    };
    for (const Case c : {Case{false, pennon_player::Role::Tab, pennon_player::Role::Tab, 3},
                         Case{true, pennon_player::Role::Side, pennon_player::Role::Tab, 0}}) {
        SCOPED_TRACE(c.beside ? "beside" : "tabs");
        pennon_player::LaunchOptions launch;
        launch.companion_beside = c.beside;
        launch.companions.push_back({file_url(dir.path / "chat.swf"), std::string("Chat")});
        launch.companions.push_back(
            {*pennon_url::Url::parse(file_url(dir.path / "list.swf").href() + "?a=1&b=x%20y&a=2"), std::nullopt});
        controller->create_movie(*players, launch, movie("main.swf"));
        load_all();
        const auto& list = players->players();
        ASSERT_EQ(list.size(), 3u);
        // The old generation's views went with its players.
        ASSERT_EQ(controller->movie_targets().size(), 3u);
        EXPECT_EQ(list[0]->role(), pennon_player::Role::Main);
        EXPECT_EQ(list[1]->role(), c.second);
        EXPECT_EQ(list[2]->role(), c.third);
        EXPECT_EQ(players->side_pane_beside(), c.beside);
        EXPECT_EQ(list[1]->options().title, std::optional<std::string>("Chat"));
        EXPECT_FALSE(list[2]->options().title);
        EXPECT_EQ(list[2]->options().player.parameters,
                  (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "x y"}, {"a", "2"}}));
        const auto& tabs = controller->gui().movie_tab_names;
        ASSERT_EQ(tabs.size(), c.tabs);
        if (!tabs.empty()) {
            EXPECT_EQ(tabs[1], std::optional<std::string>("Chat"));
            EXPECT_EQ(tabs[0], std::optional<std::string>(list[0]->name()));
        }
        EXPECT_EQ(controller->clear_color[0], c.beside ? 83.0 / 255.0 : 0.0);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(on_a_bus(i)) << i;
        EXPECT_EQ(drawn_texel(0, 160, 100), (std::array<std::uint8_t, 4>{10, 20, 30, 255}));
        EXPECT_EQ(drawn_texel(1, 160, 100), (std::array<std::uint8_t, 4>{200, 100, 50, 255}));
        EXPECT_EQ(drawn_texel(2, 160, 100), (std::array<std::uint8_t, 4>{0, 90, 0, 255}));
    }
}

TEST_F(MovieCreation, TheGuisVolumeReachesEveryNewPlayer) {
    pennon_player::LaunchOptions launch;
    launch.companions.push_back({file_url(dir.path / "chat.swf"), std::nullopt});
    for (const auto& [controls, expected] :
         {std::pair{VolumeControls{true, 80.0f}, 0.0f}, std::pair{VolumeControls{false, 50.0f}, 0.5f}}) {
        controller->volume_controls = controls;
        controller->create_movie(*players, launch, movie("main.swf"));
        for (const auto& p : players->players()) {
            auto lock = p->lock();
            EXPECT_FLOAT_EQ(p->player().audio().volume(), expected);
        }
    }
}

}  // namespace
}  // namespace pennon_gui
