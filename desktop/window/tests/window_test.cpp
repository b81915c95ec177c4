// The main window on a virtual X screen (the test runs under xvfb-run, sound
// on SDL's dummy driver): fitted to the movie, re-fitted on a resize, its size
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
#include "desktop/host/host_events.hpp"
#include "desktop/input/desktop_input.hpp"
#include "desktop/window/main_window.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_window {
namespace {

namespace fs = std::filesystem;

struct Folder : testlib::TempFolder {
    Folder() : TempFolder("window") {}
};

using testlib::read_file;

std::vector<std::uint8_t> movie_550x400() {
    swfbuild::MovieBuilder mb(8);
    mb.stage_rect({0, 11000, 0, 8000}).frame_rate(30);
    mb.background({200, 40, 40, 255});
    mb.show_frame();
    return mb.build();
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NE(::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        pennon_desktop::Opt opt;
        opt.config = home.path;
        opt.movie = *pennon_url::Url::parse("file:///tmp/fitted.swf");
        auto loaded = pennon_desktop::GlobalPreferences::load(opt);
        ASSERT_TRUE(loaded);
        prefs.emplace(std::move(*loaded));
    }
    std::unique_ptr<MainWindow> open(PresentRoute route = PresentRoute::Renderer) {
        WindowConfig config{bytes, *pennon_url::Url::parse("file:///tmp/fitted.swf"), &*prefs, &queue};
        config.present_route = route;
        auto w = MainWindow::open(config);
        EXPECT_TRUE(w) << (w ? "" : w.error().message());
        return w ? std::move(*w) : nullptr;
    }
    // Turns until `done`, each waiting at most 50 ms for the window system's events.
    template <typename F>
    bool turn_until(MainWindow& w, F done) {
        for (int i = 0; i < 200 && !done(); ++i) w.turn(std::chrono::milliseconds(50));
        return done();
    }

    Folder home;
    std::optional<pennon_desktop::GlobalPreferences> prefs;
    pennon_desktop::EventQueue queue;
    std::vector<std::uint8_t> bytes = movie_550x400();
};

TEST_F(Window, OpensFittedToTheMovieAndPresentsIt) {
    auto w = open(PresentRoute::Surface);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->inner_size(), (Size{550, 400}));
    EXPECT_EQ(w->asked_size(), (Size{550, 400}));
    ASSERT_TRUE(turn_until(*w, [&] { return w->schedule().counts.presents >= 3; }));
    const auto& frame = w->player().renderer().framebuffer();
    std::lock_guard lock(frame->lock);
    EXPECT_EQ(frame->width, 550u);
    EXPECT_EQ(frame->height, 400u);
    EXPECT_EQ(frame->pixels[0], 0xff2828c8u);  // the movie's background, red in the low byte
    // The picture went to the window's own surface, in the surface's format.
    ASSERT_EQ(w->presenter_route(), PresentRoute::Surface);
    SDL_Surface* surface = SDL_GetWindowSurface(w->window());
    ASSERT_NE(surface, nullptr);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{549, 399}}) {
        std::uint8_t r = 0, g = 0, b = 0;
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        SDL_GetRGB(reinterpret_cast<const std::uint32_t*>(row)[x], surface->format, &r, &g, &b);
        EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{200, 40, 40})) << x << "," << y;
    }
}

TEST_F(Window, AResizeRefitsTheViewportAndClosingRemembersTheSize) {
    auto w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(turn_until(*w, [&] { return w->schedule().counts.presents >= 1; }));
    SDL_SetWindowSize(w->window(), 800, 500);
    ASSERT_TRUE(turn_until(*w, [&] { return w->panes().main && w->panes().main->width == 800; }));
    EXPECT_EQ(w->panes().main->height, 500u);
    {
        std::lock_guard lock(w->player().shared().mutex);
        const auto v = w->player().shared().player->renderer().viewport_dimensions();
        EXPECT_EQ(v.width, 800u);
        EXPECT_EQ(v.height, 500u);
    }
    // The picture follows: the renderer's framebuffer takes the new size.
    ASSERT_TRUE(turn_until(*w, [&] {
        const auto& f = w->player().renderer().framebuffer();
        std::lock_guard lock(f->lock);
        return f->width == 800;
    }));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    ASSERT_TRUE(turn_until(*w, [&] { return w->exiting(); }));
    const std::string saved = read_file(home.path / "preferences.toml");
    EXPECT_NE(saved.find("[window_sizes]"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"file:///tmp/fitted.swf\" = { width = 800.0, height = 500.0 }"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[movie_sizes]"), std::string::npos) << saved;

    // The next window of the movie opens at the kept size.
    w.reset();
    auto again = open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->inner_size(), (Size{800, 500}));
    EXPECT_EQ(again->asked_size(), (Size{550, 400}));
}

TEST_F(Window, InputGoesThroughTheInputSideAndFocusLossReleasesHeldKeys) {
    auto w = open();
    ASSERT_TRUE(w);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = w->window_id();
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    key.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&key);
    ASSERT_TRUE(turn_until(*w, [&] { return w->input().held_keys().size() == 1; }));
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.windowID = w->window_id();
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    EXPECT_TRUE(turn_until(*w, [&] { return w->input().held_keys().size() == 0; }));
}

TEST_F(Window, AFlagRaisedElsewhereIsActedOnAtTheNextTurn) {
    auto w = open();
    ASSERT_TRUE(w);
    // Another thread noticed a change; the display is asked again on this one.
    std::thread([&] { w->flags().refresh_recheck.store(true); }).join();
    w->turn(std::chrono::milliseconds(0));
    EXPECT_FALSE(w->flags().refresh_recheck.load());
}

TEST_F(Window, AnExitRequestFromAnotherThreadEndsTheLoop) {
    auto w = open();
    ASSERT_TRUE(w);
    std::thread poster([&] {
        pennon_desktop::EventLoopProxy(std::shared_ptr<pennon_desktop::EventQueue>(&queue, [](auto*) {
        })).send_event(pennon_desktop::PennonEvent::TerminateRequested);
    });
    poster.join();
    // No deadline of its own would end this turn: the posted event wakes it.
    for (int i = 0; i < 100 && !w->exiting(); ++i) w->turn();
    EXPECT_TRUE(w->exiting());
    w.reset();
    // After the window is gone a late request is only queued, for the caller to drain.
    queue.post(pennon_desktop::PennonEvent::TerminateRequested);
    EXPECT_TRUE(queue.try_take());
    EXPECT_FALSE(queue.try_take());
}

TEST_F(Window, AMovieAskingToQuitEndsTheLoop) {
    auto w = open();
    ASSERT_TRUE(w);
    // The fscommand "quit" of a movie arrives as ExitRequested.
    queue.post(pennon_desktop::PennonEvent::ExitRequested);
    for (int i = 0; i < 100 && !w->exiting(); ++i) w->turn();
    EXPECT_TRUE(w->exiting());
}

TEST_F(Window, AQuestionNoDialogCanShowIsRefused) {
    auto w = open();
    ASSERT_TRUE(w);
    std::shared_ptr<pennon_desktop::EventQueue> shared(&queue, [](auto*) {});
    pennon_desktop::host::HostPoster poster(pennon_desktop::EventLoopProxy(shared),
                                            pennon_desktop::host::process_mailbox());
    auto [tx, rx] = pennon::oneshot<pennon_desktop::host::Answer>();
    ASSERT_TRUE(poster.post_dialog(pennon_desktop::host::NetworkAccessRequest{std::move(tx), "chat.test", 80}));
    w->turn(std::chrono::milliseconds(0));
    auto answer = rx.poll(pennon::Waker());
    ASSERT_TRUE(answer.is_ready());
    EXPECT_FALSE(answer.take().has_value());
}

}  // namespace
}  // namespace pennon_window
