// The application's side window end to end: a main movie whose script calls
// the page ("javascript:toggleEx()") opens its companion in "Fight Journal"
// beside the main window, drawn at the main loop's turns; closing it hides
// the companion again.
#include <gtest/gtest.h>

#include "core/player/player.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/gui/side_window/companion_window.hpp"
#include "desktop/gui/tests/sdl_video.hpp"
#include "desktop/gui/tests/shown_pixel.hpp"
#include "desktop/player/controller.hpp"
#include "desktop/window/main_window.hpp"
#include "desktop/window/window_session.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

namespace pennon_gui {
namespace {

namespace fs = std::filesystem;

// ActionGetURL of `url` into no window, then the end of the actions.
std::vector<std::uint8_t> get_url_actions(const std::string& url) {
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

void write_movie(const fs::path& path, swfbuild::Rgba background, std::optional<std::string> page_call) {
    swfbuild::MovieBuilder mb(8);
    mb.stage(400, 300).frame_rate(30).background(background);
    if (page_call) mb.do_action(get_url_actions("javascript:" + *page_call));
    mb.show_frame();
    mb.end();
    const auto bytes = mb.build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string app_command_output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
        if (::pclose(p) != 0) out.clear();
    }
    return out;
}

std::optional<std::pair<int, int>> journal_position() {
    const std::string id = app_command_output("xdotool search --name '^Fight Journal$' 2>/dev/null");
    if (id.empty()) return std::nullopt;
    const std::string out = app_command_output("xdotool getwindowgeometry " + id.substr(0, id.find('\n')));
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("Position: (-?[0-9]+),(-?[0-9]+)"))) return std::nullopt;
    return std::pair{std::stoi(m[1]), std::stoi(m[2])};
}

std::string journal_id() {
    const std::string id = app_command_output("xdotool search --name '^Fight Journal$' 2>/dev/null");
    return id.substr(0, id.find('\n'));
}

// The menu at the click (120, 120) read by OCR (bright text on a dark menu: negated).
std::string window_text(const std::string& xid, const fs::path& picture) {
    app_command_output("import -window " + xid + " -crop 320x240+110+110 +repage -negate -resize 200% " +
                       picture.string());
    // One thread: tesseract's OpenMP workers spin while they wait for work, many times its CPU on a busy machine.
    return app_command_output("OMP_THREAD_LIMIT=1 tesseract " + picture.string() + " - 2>/dev/null");
}

struct SideWindowApp : ::testing::Test {
    testlib::TempFolder home{"side-window-app"};
    std::optional<pennon_desktop::GlobalPreferences> prefs;
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();

    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(testing::sdl_video_for_run()) << SDL_GetError();
        write_movie(home.path / "main.swf", {10, 20, 30, 255}, "toggleEx()");
        write_movie(home.path / "chat.swf", {200, 100, 50, 255}, std::nullopt);
        pennon_desktop::Opt opt;
        opt.config = home.path;
        opt.movie = *pennon_url::Url::parse("file://" + (home.path / "main.swf").string());
        opt.companions.push_back(*pennon_url::Url::parse("file://" + (home.path / "chat.swf").string()));
        auto loaded = pennon_desktop::GlobalPreferences::load(opt);
        ASSERT_TRUE(loaded);
        prefs.emplace(std::move(*loaded));
    }
    template <typename F>
    bool turn_until(pennon_window::WindowSession& s, F done) {
        for (int i = 0; i < 400 && !done(); ++i) s.turn(std::chrono::milliseconds(20));
        return done();
    }
    // The X server shows a presented picture a little after the present,
    // later on a busy machine: read the menu until its items are there.
    std::string menu_text(pennon_window::WindowSession& s, const std::string& xid, const fs::path& picture) {
        std::string read;
        for (int i = 0; i < 20; ++i) {
            read = window_text(xid, picture);
            if (read.find("Smooth Motion") != std::string::npos && read.find("Report a problem") != std::string::npos)
                break;
            for (int k = 0; k < 5; ++k) s.turn(std::chrono::milliseconds(20));
        }
        return read;
    }
};

TEST_F(SideWindowApp, TheMoviesPageCallOpensItsCompanionBesideAndTheCloseButtonHidesIt) {
    auto started = pennon_window::WindowSession::start(*prefs, *queue);
    ASSERT_TRUE(started) << started.error().error.message();
    auto& s = **started;
    auto& w = s.window();
    ASSERT_TRUE(turn_until(s, [&] { return w.companion() != nullptr && w.companion()->window() != nullptr; }));
    SideWindow& side = *w.companion()->window();
    ASSERT_TRUE(turn_until(s, [&] { return side.frames_presented() >= 2; }));

    // Right of the main window, at its top, as the X server shows it.
    const auto main = main_window_frame(w.window());
    ASSERT_TRUE(main);
    const auto expected = side_window_position(main, work_area_of(w.window()));
    ASSERT_TRUE(expected);
    EXPECT_EQ(expected->x, main->x + main->outer_width);
    EXPECT_EQ(journal_position(), (std::pair{expected->x, expected->y}));
    // The 400 x 300 companion fills the window's width, letterboxed above
    // and below (500 x 375 of 500 x 700). The X server shows a presented
    // picture a little after the present, so wait until it is there.
    EXPECT_TRUE(turn_until(s, [&] {
        return testing::shown_pixel(side.window(), 250, 350) == std::array<int, 3>{200, 100, 50};
    }));
    for (auto [y, colour] :
         {std::pair{100, std::array<int, 3>{0, 0, 0}}, std::pair{350, std::array<int, 3>{200, 100, 50}},
          std::pair{650, std::array<int, 3>{0, 0, 0}}})
        EXPECT_EQ(testing::shown_pixel(side.window(), 250, y), colour) << y;

    // A right click in it opens the companion's menu in its own GUI, which
    // reads (OCR) before and after the main window's device is lost.
    const std::string xid = journal_id();
    ASSERT_FALSE(xid.empty());
    app_command_output("xdotool mousemove --window " + xid + " 120 120 click 3");
    ASSERT_TRUE(turn_until(s, [&] { return side.menu_open(); }));
    const auto opened_at = side.frames_presented();
    ASSERT_TRUE(turn_until(s, [&] { return side.frames_presented() >= opened_at + 2; }));
    std::string read = menu_text(s, xid, home.path / "menu.png");
    EXPECT_NE(read.find("Smooth Motion"), std::string::npos) << read;
    EXPECT_NE(read.find("Report a problem"), std::string::npos) << read;

    w.gui().descriptors()->device.lose_for_test("Device is lost");
    const auto lost_at = side.frames_presented();
    ASSERT_TRUE(turn_until(s, [&] { return side.renewals() >= 1 && side.frames_presented() >= lost_at + 2; }));
    ASSERT_TRUE(side.menu_open());
    read = menu_text(s, xid, home.path / "menu-after-loss.png");
    EXPECT_NE(read.find("Smooth Motion"), std::string::npos) << read;
    EXPECT_NE(read.find("Report a problem"), std::string::npos) << read;

    // One menu at a time: the main window's right click closes the side
    // window's menu, and the side window's closes the main one's.
    const auto main_handle = window_handle(w.window());
    ASSERT_TRUE(main_handle.has_value());
    const std::string main_xid = std::to_string(main_handle->xlib_window);
    app_command_output("xdotool mousemove --window " + main_xid + " 60 60 click 3");
    ASSERT_TRUE(turn_until(s, [&] { return w.gui().gui().context_menu.has_value(); }));
    EXPECT_FALSE(side.menu_open());
    app_command_output("xdotool mousemove --window " + xid + " 120 120 click 3");
    ASSERT_TRUE(turn_until(s, [&] { return side.menu_open(); }));
    EXPECT_FALSE(w.gui().gui().context_menu.has_value());

    // Escape closes it; the companion gets its release.
    app_command_output("xdotool key --window " + xid + " Escape");
    ASSERT_TRUE(turn_until(s, [&] { return !side.menu_open(); }));

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = side.window_id();
    SDL_PushEvent(&close);
    ASSERT_TRUE(turn_until(s, [&] { return w.companion()->window() == nullptr; }));
    ASSERT_TRUE(w.companion()->pane());
    EXPECT_EQ(w.companion()->pane()->placement, pennon_frontend::Placement::Hidden);
    EXPECT_EQ(journal_position(), std::nullopt);
    // The main window goes on drawing.
    const auto frames = w.gui().frames_rendered();
    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    expose.window.windowID = w.window_id();
    SDL_PushEvent(&expose);
    EXPECT_TRUE(turn_until(s, [&] { return w.gui().frames_rendered() > frames; }));
}

}  // namespace
}  // namespace pennon_gui
