// The main window on a virtual X screen (the test runs under xvfb-run, sound
// on SDL's dummy driver, the GPU on the system's Vulkan driver): fitted to the
// movie and drawn through the GUI controller, re-fitted on a resize, its size
// remembered on close, and ended by an exit request from another thread.
#include <gtest/gtest.h>

#include <array>

#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/player/player.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/gui/tests/sdl_video.hpp"
#include "desktop/gui/tests/shown_pixel.hpp"
#include "desktop/host/host_events.hpp"
#include "desktop/input/desktop_input.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/window_renderer.hpp"
#include "desktop/window/gpu_pacing.hpp"
#include "desktop/window/main_window.hpp"
#include "desktop/window/window_session.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/vulkan/texel.hpp"

namespace pennon_window::window_test {
namespace {

// The menu bar's band above the movie.
constexpr std::uint32_t kBar = 24;

namespace fs = std::filesystem;

struct Folder : testlib::TempFolder {
    Folder() : TempFolder("window") {}
};

using testlib::read_file;

void write_movie_550x400(const fs::path& path) {
    swfbuild::MovieBuilder mb(8);
    mb.stage_rect({0, 11000, 0, 8000}).frame_rate(30);
    mb.background({200, 40, 40, 255});
    mb.show_frame();
    const auto bytes = mb.build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A window of the movie as the application opens it (the session's players
// drawing into the GUI controller's views), seen as its main window.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NE(::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        // One connection to the X server for the run: the windows need its handles.
        ASSERT_TRUE(pennon_gui::testing::sdl_video_for_run()) << SDL_GetError();
        movie = home.path / "fitted.swf";
        write_movie_550x400(movie);
        pennon_desktop::Opt opt;
        opt.config = home.path;
        opt.cache_directory = home.path / "cache";
        opt.movie = *pennon_url::Url::parse("file://" + movie.string());
        auto loaded = pennon_desktop::GlobalPreferences::load(opt);
        ASSERT_TRUE(loaded);
        prefs.emplace(std::move(*loaded));
    }
    std::unique_ptr<WindowSession> open() {
        auto s = WindowSession::start(*prefs, *queue);
        EXPECT_TRUE(s) << (s ? "" : s.error().error.message());
        return s ? std::move(*s) : nullptr;
    }
    // Turns until `done`, each waiting at most 50 ms for the window system's events.
    template <typename F>
    bool turn_until(WindowSession& s, F done) {
        for (int i = 0; i < 200 && !done(); ++i) s.turn(std::chrono::milliseconds(50));
        return done();
    }

    Folder home;
    fs::path movie;
    std::optional<pennon_desktop::GlobalPreferences> prefs;
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
};

TEST_F(Window, OpensFittedToTheMovieAndPresentsItThroughTheGui) {
    auto s = open();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    // The movie's size, with the menu bar above it.
    EXPECT_EQ(w.inner_size(), (Size{550, 400 + kBar}));
    EXPECT_EQ(w.asked_size(), (Size{550, 400 + kBar}));
    ASSERT_TRUE(turn_until(*s, [&] { return w.schedule().counts.presents >= 3; }));
    EXPECT_GE(w.gui().frames_rendered(), 3u);
    EXPECT_EQ(w.gui().size(), (std::array<std::uint32_t, 2>{550, 400 + kBar}));
    // The player's view holds the movie's background, drawn at the window's size.
    auto& gui = w.gui();
    const auto* target = gui.movie_targets().at(0);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->presenter.drawn_size(), (std::pair<std::uint32_t, std::uint32_t>{550, 400}));
    const auto& d = *gui.descriptors();
    for (auto [x, y] : {std::pair{0u, 0u}, std::pair{549u, 399u}}) {
        const auto t = pennon_testlib::texel(d.device, d.queue, target->presenter.target().texture(), x, y);
        EXPECT_EQ((std::array<int, 3>{t[0], t[1], t[2]}), (std::array<int, 3>{200, 40, 40})) << x << "," << y;
    }
}

// The players hear the screens from the window: Xvfb's 1280x1024 screen is
// the screen resolution. The stage's full-screen size stays the player's own,
// as in the headless player, whatever the display.
TEST_F(Window, ThePlayerIsToldTheScreenUnderTheWindow) {
    auto s = open();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    ASSERT_TRUE(w.has_player());
    std::lock_guard lock(w.player().shared().mutex);
    const auto& system = w.player().shared().player->system_properties();
    using P = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(system.full_screen_size, std::nullopt);
    EXPECT_EQ(system.screen_size, (P{1280, 1024}));
    EXPECT_EQ(system.second_screen_size, (P{1280, 1024}));
}

// This X server runs no window manager, as a kiosk or a bare X session:
// full screen covers the screen all the same (the movie letterboxed across
// its width), and leaving it gives the window back its place and size.
TEST_F(Window, FullScreenWithoutAWindowManagerCoversTheScreen) {
    auto s = open();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    ASSERT_TRUE(turn_until(*s, [&] { return w.schedule().counts.presents >= 1; }));
    auto set_fullscreen = [&](bool on) {
        std::lock_guard lock(w.player().shared().mutex);
        w.player().shared().player->set_fullscreen(on);
    };
    set_fullscreen(true);
    const std::array<int, 3> movie{200, 40, 40};
    ASSERT_TRUE(turn_until(*s, [&] { return pennon_gui::testing::shown_pixel(w.window(), 1279, 512) == movie; }))
        << "the window does not reach the screen's right edge";
    EXPECT_EQ(pennon_gui::testing::shown_pixel(w.window(), 0, 512), movie);
    EXPECT_EQ(w.gui().size(), (std::array<std::uint32_t, 2>{1280, 1024}));
    set_fullscreen(false);
    ASSERT_TRUE(turn_until(*s, [&] { return w.inner_size() == Size{550, 400 + kBar}; }));
    ASSERT_TRUE(
        turn_until(*s, [&] { return pennon_gui::testing::shown_pixel(w.window(), 549, 400 + kBar - 1) == movie; }));
    EXPECT_EQ(pennon_gui::testing::shown_pixel(w.window(), 1279, 512), (std::array<int, 3>{-1, -1, -1}));
}

TEST_F(Window, AResizeRefitsTheViewportAndClosingRemembersTheSize) {
    auto s = open();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    ASSERT_TRUE(turn_until(*s, [&] { return w.schedule().counts.presents >= 1; }));
    SDL_SetWindowSize(w.window(), 800, 500 + kBar);
    ASSERT_TRUE(turn_until(*s, [&] { return w.panes().main && w.panes().main->width == 800; }));
    EXPECT_EQ(w.panes().main->height, 500u);
    {
        std::lock_guard lock(w.player().shared().mutex);
        const auto v = w.player().shared().player->renderer().viewport_dimensions();
        EXPECT_EQ(v.width, 800u);
        EXPECT_EQ(v.height, 500u);
    }
    // The surface and the picture follow.
    EXPECT_EQ(w.gui().size(), (std::array<std::uint32_t, 2>{800, 500 + kBar}));
    ASSERT_TRUE(turn_until(*s, [&] {
        return w.gui().movie_targets().at(0)->presenter.drawn_size() ==
               std::pair<std::uint32_t, std::uint32_t>{800, 500};
    }));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    ASSERT_TRUE(turn_until(*s, [&] { return s->exiting(); }));
    const std::string saved = read_file(home.path / "preferences.toml");
    EXPECT_NE(saved.find("[window_sizes]"), std::string::npos) << saved;
    const std::string kept = "\"file://" + movie.string() + "\" = { width = 800.0, height = 524.0 }";
    EXPECT_NE(saved.find(kept), std::string::npos) << saved;
    EXPECT_NE(saved.find("[movie_sizes]"), std::string::npos) << saved;

    // The next window of the movie opens at the kept size.
    s.reset();
    auto again = open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->window().inner_size(), (Size{800, 500 + kBar}));
    EXPECT_EQ(again->window().asked_size(), (Size{550, 400 + kBar}));
}

// Grown, the view's picture is made at the new size and holds the CPU
// picture drawn at that size texel for texel: not the old, smaller one
// stretched over the window.
TEST_F(Window, AGrownWindowGetsAViewOfItsNewSize) {
    auto s = open();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    ASSERT_TRUE(turn_until(*s, [&] { return w.schedule().counts.presents >= 1; }));
    SDL_SetWindowSize(w.window(), 800, 500 + kBar);
    ASSERT_TRUE(turn_until(*s, [&] { return w.panes().main && w.panes().main->width == 800; }));
    const auto presents = w.schedule().counts.presents;
    ASSERT_TRUE(turn_until(*s, [&] { return w.schedule().counts.presents >= presents + 2; }));
    auto& gui = w.gui();
    const auto* target = gui.movie_targets().at(0);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->presenter.drawn_size(), (std::pair<std::uint32_t, std::uint32_t>{800, 500}));
    const auto& view = target->presenter.target();
    ASSERT_GE(view.width(), 800u);
    ASSERT_GE(view.height(), 500u);
    std::lock_guard lock(w.player().shared().mutex);
    // The hybrid draws the player: the window asks it, and its CPU side is the player's.
    ASSERT_NE(w.player().active(), nullptr);
    ASSERT_NE(w.player().active()->window_renderer(), nullptr);
    const auto& frame = w.player().renderer().framebuffer();
    std::lock_guard frame_lock(frame->lock);
    ASSERT_EQ(frame->width, 800u);
    ASSERT_EQ(frame->height, 500u);
    const auto& d = *gui.descriptors();
    for (auto [x, y] :
         {std::pair{0u, 0u}, std::pair{400u, 250u}, std::pair{799u, 0u}, std::pair{0u, 499u}, std::pair{799u, 499u}}) {
        const std::uint32_t p = frame->pixels[std::size_t{y} * 800 + x];
        const auto t = pennon_testlib::texel(d.device, d.queue, view.texture(), x, y);
        EXPECT_EQ((std::array<int, 4>{t[0], t[1], t[2], t[3]}),
                  (std::array<int, 4>{static_cast<int>(p & 0xff), static_cast<int>((p >> 8) & 0xff),
                                      static_cast<int>((p >> 16) & 0xff), static_cast<int>(p >> 24)}))
            << x << "," << y;
    }
}

TEST_F(Window, InputGoesThroughTheInputSideAndFocusLossReleasesHeldKeys) {
    auto s = open();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = w.window_id();
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    key.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&key);
    ASSERT_TRUE(turn_until(*s, [&] { return w.input().held_keys().size() == 1; }));
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.windowID = w.window_id();
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    EXPECT_TRUE(turn_until(*s, [&] { return w.input().held_keys().size() == 0; }));
}

TEST_F(Window, AFlagRaisedElsewhereIsActedOnAtTheNextTurn) {
    auto s = open();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    // Another thread noticed a change; the display is asked again on this one.
    std::thread([&] { w.flags().refresh_recheck.store(true); }).join();
    s->turn(std::chrono::milliseconds(0));
    EXPECT_FALSE(w.flags().refresh_recheck.load());
}

TEST_F(Window, AnExitRequestFromAnotherThreadEndsTheLoop) {
    auto s = open();
    ASSERT_TRUE(s);
    std::thread poster(
        [&] { pennon_desktop::EventLoopProxy(queue).send_event(pennon_desktop::PennonEvent::TerminateRequested); });
    poster.join();
    // No deadline of its own would end this turn: the posted event wakes it.
    for (int i = 0; i < 100 && !s->exiting(); ++i) s->turn();
    EXPECT_TRUE(s->exiting());
    s.reset();
    // After the window is gone a late request is only queued, for the caller to drain.
    queue->post(pennon_desktop::PennonEvent::TerminateRequested);
    EXPECT_TRUE(queue->try_take());
    EXPECT_FALSE(queue->try_take());
}

TEST_F(Window, AMovieAskingToQuitEndsTheLoop) {
    auto s = open();
    ASSERT_TRUE(s);
    // The fscommand "quit" of a movie arrives as ExitRequested.
    queue->post(pennon_desktop::PennonEvent::ExitRequested);
    for (int i = 0; i < 100 && !s->exiting(); ++i) s->turn();
    EXPECT_TRUE(s->exiting());
}

TEST_F(Window, AMoviesQuestionWaitsInTheDialogsAndClosingTheMovieRefusesIt) {
    auto s = open();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    pennon_desktop::host::HostPoster poster(pennon_desktop::EventLoopProxy(queue),
                                            pennon_desktop::host::process_mailbox());
    auto [tx, rx] = pennon::oneshot<pennon_desktop::host::Answer>();
    ASSERT_TRUE(poster.post_dialog(pennon_desktop::host::NetworkAccessRequest{std::move(tx), "chat.test", 80}));
    s->turn(std::chrono::milliseconds(0));
    const auto& questions = w.gui().gui().dialogs().network_access_dialogs;
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions.front().host(), "chat.test");
    EXPECT_TRUE(rx.poll(pennon::Waker()).is_pending());

    queue->post(pennon_desktop::PennonEvent::CloseMovie);
    s->turn(std::chrono::milliseconds(0));
    auto answer = rx.poll(pennon::Waker());
    ASSERT_TRUE(answer.is_ready());
    auto got = answer.take();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, pennon_desktop::host::Answer::Refuse);
    EXPECT_TRUE(questions.empty());
}

// While the movie waits for its last frame to be shown, the wait collects the
// GPU's finished work itself (one poll, noted in the waits ring), so the
// pictures' done count can catch up without a redraw.
TEST_F(Window, TheWaitForTheScreenCollectsFinishedGpuWork) {
    auto s = open();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    ASSERT_TRUE(turn_until(*s, [&] { return w.schedule().counts.presents >= 1; }));
    auto& ring = pennon_render_gpu::waits::waits_record();
    const std::uint64_t before = ring.next.load();
    collect_finished_work(w.gui());
    EXPECT_EQ(ring.next.load(), before + 1);
    // A lost device is left alone.
    w.gui().descriptors()->mark_lost();
    collect_finished_work(w.gui());
    EXPECT_EQ(ring.next.load(), before + 1);
}

}  // namespace
}  // namespace pennon_window::window_test
