// The companion's own window under Xvfb (a screen 1920 wide) with lavapipe:
// page-script calls open "Fight Journal" beside the main window where the X
// server then shows it, it draws the companion, survives a device loss, draws
// nothing while zero in height, and its close button hides the companion.
#include <gtest/gtest.h>

#include "core/player/player.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/gui/side_window/companion_window.hpp"
#include "desktop/gui/tests/sdl_video.hpp"
#include "desktop/gui/tests/shown_pixel.hpp"
#include "desktop/gui/tests/window_players.hpp"
#include "desktop/player/controller.hpp"
#include "desktop/player/executor.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <SDL.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

namespace pennon_gui {
namespace {

using pennon_frontend::Placement;

// What a command printed; empty when it failed.
std::string side_command_output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
        if (::pclose(p) != 0) out.clear();
    }
    return out;
}

// The X server's windows named "Fight Journal".
std::vector<std::string> fight_journal_windows() {
    std::vector<std::string> ids;
    const std::string out = side_command_output("xdotool search --name '^Fight Journal$' 2>/dev/null");
    std::size_t at = 0;
    while (at < out.size()) {
        const auto end = out.find('\n', at);
        const auto line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty()) ids.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return ids;
}

// Its position as xdotool reads it from the server.
std::optional<std::pair<int, int>> window_position(const std::string& id) {
    const std::string out = side_command_output("xdotool getwindowgeometry " + id);
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("Position: (-?[0-9]+),(-?[0-9]+)"))) return std::nullopt;
    return std::pair{std::stoi(m[1]), std::stoi(m[2])};
}

SDL_Event side_window_event(std::uint32_t id, std::uint8_t kind, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

struct SideWindowOnScreen : ::testing::Test {
    SDL_Window* main_window = nullptr;
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
    std::shared_ptr<pennon_player::TaskPool> tasks;
    std::unique_ptr<GuiController> controller;
    std::unique_ptr<pennon_player::PlayerController> players;
    CompanionWindow companion;
    CompanionHost host;
    testlib::TempFolder dir{"side-window"};
    int refits = 0, layouts = 0, pane_menus_closed = 0;
    const std::array<int, 3> chat_colour{200, 100, 50};

    void SetUp() override {
        using namespace pennon_webgpu;
        pennon_testlib::use_software_driver();
        ASSERT_TRUE(testing::sdl_video_for_run()) << SDL_GetError();
        main_window = SDL_CreateWindow("side window test", 100, 50, 1000, 600, 0);
        ASSERT_NE(main_window, nullptr) << SDL_GetError();
        auto handle = window_handle(main_window);
        ASSERT_TRUE(handle);
        auto outcome = try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 1000, 600);
        ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome));
        controller =
            std::make_unique<GuiController>(main_window, pennon_desktop::EventLoopProxy(queue), nullptr,
                                            GuiController::Graphics{std::get<TryDrew>(std::move(outcome)), {}});
        tasks = std::make_shared<pennon_player::TaskPool>(pennon_desktop::EventLoopProxy(queue));
        players = std::make_unique<pennon_player::PlayerController>(
            pennon_player::PlayerController::Shared{pennon_desktop::EventLoopProxy(queue),
                                                    nullptr,
                                                    tasks,
                                                    controller->movie_targets().renderer_maker(*controller),
                                                    {}});
        write("main.swf", testing::plain_movie({10, 20, 30, 255}));
        write("chat.swf", testing::plain_movie({200, 100, 50, 255}));
        pennon_player::LaunchOptions launch;
        launch.companions.push_back({url("chat.swf"), std::string("Chat")});
        controller->create_movie(*players, launch, {url("main.swf"), std::nullopt});
        while (tasks->run_scheduled([&](pennon_player::PlayerId id) { return players->has_player(id); }) > 0) {}
        ASSERT_EQ(players->players().size(), 2u);

        companion.set_companion(true);
        companion.set_fitted_with_companion(true);
        host.main_window = main_window;
        host.gui = controller.get();
        host.players = players.get();
        host.proxy.emplace(queue);
        host.refit_window = [this] { ++refits; };
        host.fit_viewports = [this] { ++layouts; };
        host.close_pane_menu = [this] { ++pane_menus_closed; };
    }
    void TearDown() override {
        // The side window goes with the companion's pane, before the players.
        companion.set_companion(false);
        companion.side_moved(host);
        players.reset();
        tasks.reset();
        if (controller) controller->descriptors()->device.poll(true);
        controller.reset();
        if (main_window) SDL_DestroyWindow(main_window);
    }
    void write(const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir.path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    pennon_url::Url url(const char* name) const {
        return *pennon_url::Url::parse("file://" + (dir.path / name).string());
    }
    // The companion ticked one frame, then the side window's redraw.
    bool draw_side() {
        {
            auto& p = *players->players()[CompanionWindow::kCompanion];
            auto lock = p.lock();
            p.player().tick(1000.0 / 30.0);
        }
        companion.request_redraw();
        const bool drawn = companion.redraw(host, 0);
        controller->descriptors()->device.poll(true);
        return drawn;
    }
    // Read again, while the window is still black, when the server reports it
    // drawn: on a software adapter the present runs on a thread of its own and
    // lands a moment after the redraw.
    std::array<int, 3> side_pixel() {
        SideWindow* side = companion.window();
        if (side == nullptr) return {-1, -1, -1};
        const auto [w, h] = side->size();
        return testing::shown_pixel_past(side->window(), static_cast<int>(w / 2), static_cast<int>(h / 2), {0, 0, 0},
                                         std::chrono::seconds(20));
    }
};

TEST_F(SideWindowOnScreen, PageScriptsOpenItBesideTheMainWindowAndHideItAgain) {
    ASSERT_TRUE(fight_journal_windows().empty());
    // Beside the main movie first: no window of its own.
    ASSERT_TRUE(companion.run_script("toggleSbS()", host));
    EXPECT_EQ(companion.window(), nullptr);
    EXPECT_TRUE(shown_beside(companion.pane()));

    ASSERT_TRUE(companion.run_script(" toggleView ( ) ;", host));
    ASSERT_NE(companion.window(), nullptr);
    EXPECT_FALSE(shown_beside(companion.pane()));
    // The main window no longer keeps room for it, and was laid out again.
    EXPECT_EQ(refits, 1);
    EXPECT_FALSE(companion.fitted_with_companion());
    EXPECT_GE(layouts, 2);
    SDL_PumpEvents();

    const auto ids = fight_journal_windows();
    ASSERT_EQ(ids.size(), 1u);
    // Right of the main window (at 100, 1000 wide): at 1100, at the main window's top.
    EXPECT_EQ(window_position(ids[0]), (std::pair{1100, 50}));
    int w = 0, h = 0;
    SDL_GetWindowSize(companion.window()->window(), &w, &h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 700);

    // The companion's viewport is the side window.
    {
        auto& p = *players->players()[CompanionWindow::kCompanion];
        auto lock = p.lock();
        EXPECT_EQ(p.player().renderer().viewport_dimensions().width, 500u);
        EXPECT_EQ(p.player().renderer().viewport_dimensions().height, 700u);
    }
    ASSERT_TRUE(draw_side());
    EXPECT_EQ(side_pixel(), chat_colour);
    // The 200 x 100 movie letterboxed at 500 x 250 in the middle of the
    // 500 x 700 window, its view made again at the window's size.
    const std::array<int, 3> black{0, 0, 0};
    SDL_Window* side_sdl = companion.window()->window();
    for (int y : {10, 200, 500, 690}) EXPECT_EQ(testing::shown_pixel(side_sdl, 250, y), black) << y;
    for (int y : {240, 460}) EXPECT_EQ(testing::shown_pixel(side_sdl, 250, y), chat_colour) << y;
    EXPECT_EQ(companion.window()->view_share(), (std::array<float, 2>{1.0f, 1.0f}));
    // A script that isn't one of the pane's changes nothing.
    EXPECT_FALSE(companion.run_script("toggleEx(1)", host));
    EXPECT_NE(companion.window(), nullptr);

    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    EXPECT_EQ(companion.window(), nullptr);
    EXPECT_TRUE(fight_journal_windows().empty());
}

TEST_F(SideWindowOnScreen, LeftOfTheMainWindowWhenTheRightHasNoRoomThenTheSystemsChoice) {
    SDL_SetWindowPosition(main_window, 1000, 50);
    SDL_PumpEvents();
    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    ASSERT_NE(companion.window(), nullptr);
    auto ids = fight_journal_windows();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(window_position(ids[0]), (std::pair{500, 50}));
    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    ASSERT_EQ(companion.window(), nullptr);

    // A main window as wide as the screen: neither side has room, and the
    // window still opens where the system puts it.
    SDL_SetWindowPosition(main_window, 0, 0);
    SDL_SetWindowSize(main_window, 1920, 600);
    SDL_PumpEvents();
    EXPECT_EQ(side_window_position(main_window_frame(main_window), work_area_of(main_window)), std::nullopt);
    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    ASSERT_NE(companion.window(), nullptr);
    ids = fight_journal_windows();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(window_position(ids[0]));
    EXPECT_TRUE(draw_side());
}

TEST_F(SideWindowOnScreen, ItsCloseButtonHidesTheCompanion) {
    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    ASSERT_NE(companion.window(), nullptr);
    const std::uint32_t id = companion.window()->window_id();
    const auto close = side_window_event(id, SDL_WINDOWEVENT_CLOSE);
    ASSERT_TRUE(companion.owns(close));
    companion.handle_event(close, host);
    EXPECT_EQ(companion.window(), nullptr);
    ASSERT_TRUE(companion.pane());
    EXPECT_EQ(companion.pane()->placement, Placement::Hidden);
    EXPECT_TRUE(fight_journal_windows().empty());
    // "toggleEx" shows it in its own window again.
    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    EXPECT_NE(companion.window(), nullptr);
}

TEST_F(SideWindowOnScreen, AfterADeviceLossItDrawsAgainOnTheNewDevice) {
    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    ASSERT_NE(companion.window(), nullptr);
    ASSERT_TRUE(draw_side());
    ASSERT_EQ(side_pixel(), chat_colour);
    const auto before = companion.window()->descriptors();

    // Two losses in a row: each redraw replaces the device first, then the
    // side window moves onto it, its fonts made again there.
    for (std::uint32_t loss = 1; loss <= 2; ++loss) {
        controller->descriptors()->device.lose_for_test("Device is lost");
        ASSERT_TRUE(controller->device_lost());
        ASSERT_TRUE(draw_side()) << loss;
        EXPECT_FALSE(controller->device_lost());
        EXPECT_EQ(companion.window()->renewals(), loss);
        EXPECT_EQ(companion.window()->renewal_toggle(), loss % 2 == 1);
        EXPECT_EQ(companion.window()->descriptors(), controller->descriptors());
        EXPECT_EQ(side_pixel(), chat_colour) << loss;
    }
    EXPECT_NE(companion.window()->descriptors(), before);
}

TEST_F(SideWindowOnScreen, AReplacementOnANewInstanceGivesItANewSurface) {
    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    ASSERT_NE(companion.window(), nullptr);
    ASSERT_TRUE(draw_side());
    const auto generation = controller->surface_generation();
    auto made = controller->make_device(RungKind::Fresh, pennon_webgpu::api_bit(pennon_webgpu::Api::Vulkan),
                                        controller->descriptors()->instance, false);
    ASSERT_TRUE(made) << made.error().message();
    std::vector<pennon_player::ActivePlayer*> all;
    for (const auto& p : players->players()) all.push_back(p.get());
    controller->use_device(all, std::move(*made), "a new instance");
    ASSERT_NE(controller->surface_generation(), generation);

    ASSERT_TRUE(draw_side());
    EXPECT_FALSE(companion.window()->lost());
    EXPECT_EQ(companion.window()->renewals(), 1u);
    EXPECT_EQ(companion.window()->descriptors(), controller->descriptors());
    EXPECT_EQ(side_pixel(), chat_colour);
}

TEST_F(SideWindowOnScreen, ZeroHeightDrawsNothingUntilItIsRestored) {
    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    SideWindow* side = companion.window();
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(draw_side());
    const auto presented = side->frames_presented();

    // Zero in one direction is enough.
    companion.handle_event(side_window_event(side->window_id(), SDL_WINDOWEVENT_SIZE_CHANGED, 500, 0), host);
    EXPECT_TRUE(side->zero_size());
    EXPECT_FALSE(draw_side());
    EXPECT_EQ(side->frames_presented(), presented);
    EXPECT_EQ(side->size(), (std::array<std::uint32_t, 2>{500, 700}));

    // Restored at another size: configured and drawn on the same surface.
    SDL_SetWindowSize(side->window(), 400, 300);
    SDL_PumpEvents();
    companion.handle_event(side_window_event(side->window_id(), SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300), host);
    EXPECT_FALSE(side->zero_size());
    EXPECT_EQ(side->size(), (std::array<std::uint32_t, 2>{400, 300}));
    ASSERT_TRUE(draw_side());
    EXPECT_EQ(side->frames_presented(), presented + 1);
    EXPECT_EQ(side_pixel(), chat_colour);
    auto& p = *players->players()[CompanionWindow::kCompanion];
    auto lock = p.lock();
    EXPECT_EQ(p.player().renderer().viewport_dimensions().width, 400u);
    EXPECT_EQ(p.player().renderer().viewport_dimensions().height, 300u);
}

TEST_F(SideWindowOnScreen, AFailedOpeningShowsTheCompanionBesideForGood) {
    // Without the main window's device set no side window can be made.
    host.gui = nullptr;
    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    EXPECT_EQ(companion.window(), nullptr);
    ASSERT_TRUE(companion.pane());
    EXPECT_FALSE(companion.pane()->window_allowed);
    EXPECT_TRUE(shown_beside(companion.pane()));
    EXPECT_TRUE(fight_journal_windows().empty());
    host.gui = controller.get();
    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    EXPECT_EQ(companion.window(), nullptr);
}

// A menu standing in for the context menu: it counts its frames and closings.
struct CountingMenu final : SideMenu {
    int* frames;
    int* closings;
    ImGuiContext** drawn_in;
    int frames_left;
    CountingMenu(int* f, int* c, ImGuiContext** in, int left)
        : frames(f), closings(c), drawn_in(in), frames_left(left) {}
    bool show(const SideMenuFrame& frame) override {
        ++*frames;
        *drawn_in = frame.context;
        return --frames_left > 0;
    }
    pennon_core::PlayerEvent close_event() const override {
        ++*closings;
        return pennon_core::player_event::MouseUp{10, 10, pennon_core::MouseButton::Right};
    }
    bool item_chosen() const override { return false; }
};

TEST_F(SideWindowOnScreen, AnOpenMenuIsDrawnInTheSideGuiTakesTheButtonsAndClosesAgainstTheCompanion) {
    ASSERT_TRUE(companion.run_script("toggleEx()", host));
    SideWindow* side = companion.window();
    ASSERT_NE(side, nullptr);
    int frames = 0, closings = 0;
    ImGuiContext* drawn_in = nullptr;
    auto& active = *players->players()[CompanionWindow::kCompanion];
    {
        auto lock = active.lock();
        side->open_context_menu(std::make_unique<CountingMenu>(&frames, &closings, &drawn_in, 2), active.player(), 40,
                                40);
    }
    ASSERT_TRUE(side->menu_open());
    ASSERT_TRUE(draw_side());
    EXPECT_EQ(frames, 1);
    EXPECT_NE(drawn_in, nullptr);
    EXPECT_NE(drawn_in, controller->gui_context());

    // While it is open a right click is the GUI's, not the movie's.
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = side->window_id();
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 200;
    click.button.y = 200;
    EXPECT_EQ(side->handle_event(click), SideEvent::Taken);

    // Its second frame ends it: closed against the companion.
    ASSERT_TRUE(draw_side());
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(side->menu_open());
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(side->handle_event(click), SideEvent::ToMovie);

    // A menu still open when the companion leaves its window is closed first.
    {
        auto lock = active.lock();
        side->open_context_menu(std::make_unique<CountingMenu>(&frames, &closings, &drawn_in, 100), active.player(), 40,
                                40);
    }
    ASSERT_TRUE(companion.run_script("hideLog()", host));
    EXPECT_EQ(companion.window(), nullptr);
    EXPECT_EQ(closings, 2);
    // Hidden, not beside: the main GUI's menu of the pane is closed too.
    EXPECT_GE(pane_menus_closed, 1);
}

}  // namespace
}  // namespace pennon_gui
