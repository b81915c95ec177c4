// The companion beside the main movie in the main window, end to end: a main
// movie whose script calls the page ("javascript:toggleSbS()") makes room
// for its companion to its right, both movies drawn in one window at the
// same height; the pointer, a right press and its menu go to the pane under
// them; hiding the companion gives the whole window back to the main movie.
#include <gtest/gtest.h>

#include "core/input/input_intake.hpp"
#include "core/player/player.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/gui/side_window/companion_window.hpp"
#include "desktop/gui/tests/sdl_video.hpp"
#include "desktop/gui/tests/shown_pixel.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/controller.hpp"
#include "desktop/window/main_window.hpp"
#include "desktop/window/window_session.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace pennon_gui {
namespace {

namespace fs = std::filesystem;

// The menu bar's band above the movies.
constexpr std::uint32_t kBar = 24;

// ActionGetURL of `url` into no window, then the end of the actions.
std::vector<std::uint8_t> beside_get_url(const std::string& url) {
    std::vector<std::uint8_t> a{0x83};
    const std::size_t length = url.size() + 2;
    a.push_back(static_cast<std::uint8_t>(length & 0xff));
    a.push_back(static_cast<std::uint8_t>(length >> 8));
    a.insert(a.end(), url.begin(), url.end());
    a.push_back(0);
    a.push_back(0);
    a.push_back(0);
    return a;
}

// Frame 1 shows the pane; when `hide_at` is given, that frame calls the same
// toggle again (hiding it) and the movie stops there.
void write_beside_movie(const fs::path& path, swfbuild::Rgba background, std::optional<std::string> page_call,
                        std::optional<int> hide_at = std::nullopt) {
    swfbuild::MovieBuilder mb(8);
    mb.stage(400, 300).frame_rate(30).background(background);
    if (page_call) mb.do_action(beside_get_url("javascript:" + *page_call));
    mb.show_frame();
    if (hide_at && page_call) {
        for (int f = 2; f < *hide_at; ++f) mb.show_frame();
        auto hide = beside_get_url("javascript:" + *page_call);
        hide.insert(hide.end() - 1, 0x07);  // and stop
        mb.do_action(hide);
        mb.show_frame();
    }
    mb.end();
    const auto bytes = mb.build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct BesidePaneApp : ::testing::Test {
    testlib::TempFolder home{"beside-pane-app"};
    std::optional<pennon_desktop::GlobalPreferences> prefs;
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();

    void start(std::optional<int> hide_at, bool shows_pane = true) {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(testing::sdl_video_for_run()) << SDL_GetError();
        write_beside_movie(home.path / "main.swf", {10, 20, 30, 255},
                           shows_pane ? std::optional<std::string>("toggleSbS()") : std::nullopt, hide_at);
        write_beside_movie(home.path / "chat.swf", {200, 100, 50, 255}, std::nullopt);
        pennon_desktop::Opt opt;
        opt.config = home.path;
        opt.movie = *pennon_url::Url::parse("file://" + (home.path / "main.swf").string());
        opt.companions.push_back(*pennon_url::Url::parse("file://" + (home.path / "chat.swf").string()));
        opt.companion_beside = true;
        auto loaded = pennon_desktop::GlobalPreferences::load(opt);
        ASSERT_TRUE(loaded);
        prefs.emplace(std::move(*loaded));
    }
    template <typename F>
    bool turn_until(pennon_window::WindowSession& s, F done) {
        for (int i = 0; i < 400 && !done(); ++i) s.turn(std::chrono::milliseconds(20));
        return done();
    }
};

TEST_F(BesidePaneApp, TheCompanionSharesTheWindowAndGetsThePointerAndPressesOverIt) {
    start(std::nullopt);
    auto started = pennon_window::WindowSession::start(*prefs, *queue);
    ASSERT_TRUE(started) << started.error().error.message();
    auto& s = **started;
    auto& w = s.window();
    // Two 400 x 300 movies side by side at their natural height.
    ASSERT_TRUE(
        turn_until(s,
                   [&] {
                       return w.panes().side.has_value() && w.inner_size() == pennon_window::Size{800, 300 + kBar};
                   }))
        << w.inner_size().first << "x" << w.inner_size().second;
    EXPECT_EQ(w.companion()->window(), nullptr) << "beside, not in a window of its own";
    EXPECT_DOUBLE_EQ(w.panes().main->end, 0.5);
    EXPECT_EQ(w.panes().side->width, 400u);
    EXPECT_EQ(w.panes().side->height, 300u);
    // Each movie in its half, as the X server shows it.
    EXPECT_TRUE(turn_until(s,
                           [&] {
                               return testing::shown_pixel(w.window(), 200, 150) == std::array<int, 3>{10, 20, 30} &&
                                      testing::shown_pixel(w.window(), 600, 150) == std::array<int, 3>{200, 100, 50};
                           }))
        << testing::shown_pixel(w.window(), 200, 150)[0] << " " << testing::shown_pixel(w.window(), 600, 150)[0];

    // The pointer over each half reaches that half's movie, at its own coordinates.
    auto& players = *s.controller().players()[0];
    auto& companion = *s.controller().players()[1];
    auto position_of = [](pennon_player::ActivePlayer& p) {
        auto lock = p.lock();
        const auto at = p.player().input_intake().mouse_position;
        return std::pair{at.x / 20, at.y / 20};
    };
    const auto handle = window_handle(w.window());
    ASSERT_TRUE(handle.has_value());
    const std::string xid = std::to_string(handle->xlib_window);
    auto xdotool = [](const std::string& args) { (void)std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); };
    xdotool("mousemove --window " + xid + " 100 " + std::to_string(120 + kBar));
    ASSERT_TRUE(turn_until(s, [&] { return position_of(players) == std::pair{100, 120}; }));
    xdotool("mousemove --window " + xid + " 650 " + std::to_string(80 + kBar));
    ASSERT_TRUE(turn_until(s,
                           [&] {
                               return position_of(companion) == std::pair{250, 80};
                           }))
        << position_of(companion).first << "," << position_of(companion).second;
    EXPECT_EQ(position_of(players), (std::pair{100, 120})) << "the main movie kept its last position";

    // A right press over the companion opens its menu, owned by the pane beside.
    xdotool("click --window " + xid + " 3");
    ASSERT_TRUE(turn_until(s, [&] { return w.gui().gui().context_menu.has_value(); }));
    EXPECT_EQ(w.gui().gui().context_menu->owner, MenuOwner::Beside);
    xdotool("key --window " + xid + " Escape");
    ASSERT_TRUE(turn_until(s, [&] { return !w.gui().gui().context_menu.has_value(); }));
}

TEST_F(BesidePaneApp, HidingTheCompanionGivesTheWholeWidthToTheMainMovie) {
    start(10);
    auto started = pennon_window::WindowSession::start(*prefs, *queue);
    ASSERT_TRUE(started) << started.error().error.message();
    auto& s = **started;
    auto& w = s.window();
    ASSERT_TRUE(turn_until(s, [&] { return w.panes().side.has_value(); }));
    // Frame 10 calls the toggle again: the pane goes and the main movie
    // takes the whole width. The window keeps its room for the companion,
    // which the page showed beside last.
    ASSERT_TRUE(turn_until(s, [&] { return !w.panes().side.has_value(); }));
    EXPECT_EQ(w.inner_size(), (pennon_window::Size{800, 300 + kBar}));
    EXPECT_DOUBLE_EQ(w.panes().main->end, 1.0);
    EXPECT_EQ(w.panes().main->width, 800u);
    // The 400 x 300 movie centred in it; the companion's colour is gone.
    EXPECT_TRUE(turn_until(s, [&] {
        return testing::shown_pixel(w.window(), 400, 150) == std::array<int, 3>{10, 20, 30} &&
               testing::shown_pixel(w.window(), 650, 150) != std::array<int, 3>{200, 100, 50};
    })) << testing::shown_pixel(w.window(), 650, 150)[0];
}

// A companion to be shown beside gets its room from the start, hidden until
// the page shows it: the main movie is drawn alone, centred in the width.
TEST_F(BesidePaneApp, AHiddenCompanionHasItsRoomFromTheStart) {
    start(std::nullopt, false);
    auto started = pennon_window::WindowSession::start(*prefs, *queue);
    ASSERT_TRUE(started) << started.error().error.message();
    auto& s = **started;
    auto& w = s.window();
    ASSERT_TRUE(turn_until(s,
                           [&] {
                               return w.inner_size() == pennon_window::Size{800, 300 + kBar};
                           }))
        << w.inner_size().first << "x" << w.inner_size().second;
    EXPECT_FALSE(w.panes().side.has_value());
    EXPECT_TRUE(turn_until(s, [&] {
        return testing::shown_pixel(w.window(), 400, 150) == std::array<int, 3>{10, 20, 30};
    }));
    EXPECT_NE(testing::shown_pixel(w.window(), 650, 150), (std::array<int, 3>{200, 100, 50}));
}

}  // namespace
}  // namespace pennon_gui
