// The window acting on the process's user events, with the players built as
// the application builds them (a movie file on disk, the player controller,
// the task pool): full screen, restart, a restart whose movie is gone, the
// three switches, and events that come after the loop has ended. Runs under
// xvfb-run with SDL's dummy sound; every wait is on the window's own events.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/frame/smooth_motion.hpp"
#include "core/player/player.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/menu_bar/menu_requests.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/gui/tests/sdl_video.hpp"
#include "desktop/host/host_events.hpp"
#include "desktop/input/desktop_input.hpp"
#include "desktop/player/controller.hpp"
#include "desktop/window/main_window.hpp"
#include "desktop/window/window_ops.hpp"
#include "desktop/window/window_session.hpp"
#include "render/backend.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_window::user_events_test {
namespace {

// The menu bar's band above the movie.
constexpr std::uint32_t kBar = 24;

namespace fs = std::filesystem;
using pennon_desktop::PennonEvent;

// Fixes the folder's name, so that the fixture and a test can each make one without arguments.
struct Folder : testlib::TempFolder {
    Folder() : TempFolder("events") {}
};

using testlib::read_file;

// Writes a movie of one plain green frame at 30 fps. An existing file is replaced, which the
// restart test uses to change the movie under a running window.
void write_movie(const fs::path& p, std::int32_t width, std::int32_t height) {
    swfbuild::MovieBuilder mb(8);
    // SWF measures the stage in twips, 20 to a pixel, so 550 becomes 11000.
    mb.stage_rect({0, width * 20, 0, height * 20}).frame_rate(30);
    mb.background({40, 160, 40, 255});
    mb.show_frame();
    const auto bytes = mb.build();
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before a caller loads it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The size a window had when it was first shown, seen as SDL sends the event.
struct FirstShown {
    // Set by the first shown event alone; later ones just raise the count.
    std::optional<Size> size;
    int shown_events = 0;
    // SDL calls this through a plain function pointer, so it is static and gets its object through
    // `self`. It runs while the event is being sent, which is why the size read here is the one
    // the window was shown with and not one it was given later.
    static int watch(void* self, SDL_Event* e) {
        auto* me = static_cast<FirstShown*>(self);
        if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SHOWN) {
            ++me->shown_events;
            // The lookup gives null when no window has the event's id, and then no size is
            // recorded.
            if (SDL_Window* w = SDL_GetWindowFromID(e->window.windowID); w && !me->size) {
                int x = 0, y = 0;
                SDL_GetWindowSize(w, &x, &y);
                me->size = Size{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
            }
        }
        // SDL ignores what an event watch returns.
        return 0;
    }
};

// Each test gets its own folder, movie, preferences and queue. The tests keep the session in a
// local variable, so it is destroyed before the preferences and the queue that start() handed to
// it.
class UserEvents : public ::testing::Test {
protected:
    // A fatal failure here keeps the test's body from running, so the tests can rely on the
    // display, the movie file and the preferences being there.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("PENNON_CRASH_DIALOG", "0", 1);
        ASSERT_NE(::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        // One connection to the X server for the run: the windows need its handles.
        ASSERT_TRUE(pennon_gui::testing::sdl_video_for_run()) << SDL_GetError();
        // The path must be set and the file written before load_prefs(), which builds the movie's
        // URL from it.
        movie = home.path / "movie.swf";
        write_movie(movie, 550, 400);
        load_prefs({});
    }
    // Fills in the folders and the movie itself, so a test sets just the options it is about.
    // Calling it again replaces the preferences, so it is called while no session is running.
    void load_prefs(pennon_desktop::Opt opt) {
        opt.config = home.path;
        opt.cache_directory = home.path / "cache";
        opt.movie = *pennon_url::Url::parse("file://" + movie.string());
        auto loaded = pennon_desktop::GlobalPreferences::load(opt);
        // This returns from load_prefs() alone: the calling test goes on, with the preferences it
        // had before.
        ASSERT_TRUE(loaded);
        prefs.emplace(std::move(*loaded));
    }
    // A failure is recorded with its message and given back as null, because ASSERT cannot be used
    // in a function that returns a value. Callers therefore check the pointer before using it.
    std::unique_ptr<WindowSession> start() {
        auto s = WindowSession::start(*prefs, *queue);
        EXPECT_TRUE(s) << (s ? "" : s.error().error.message());
        return s ? std::move(*s) : nullptr;
    }
    // Turns until `done`, each waiting at most 50 ms for the window system's events.
    template <typename F>
    bool turn_until(WindowSession& s, F done) {
        // The condition is tested before each turn, so one that already holds costs no turn at
        // all. 200 turns of at most 50 ms bound the waiting to about ten seconds. The condition is
        // asked once more at the end, so it must have no side effects.
        for (int i = 0; i < 200 && !done(); ++i) s.turn(std::chrono::milliseconds(50));
        return done();
    }
    // Reads the size under the player's mutex and releases it on return. A caller must not hold
    // that mutex already, or it would be locked twice on one thread.
    Size viewport(MainWindow& w) {
        std::lock_guard lock(w.player().shared().mutex);
        const auto v = w.player().shared().player->renderer().viewport_dimensions();
        return {v.width, v.height};
    }

    Folder home;
    fs::path movie;
    std::optional<pennon_desktop::GlobalPreferences> prefs;
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
};

// The bar adds 24 to the movie's 400, and the count of one shows that the window did not appear
// first at another size and then again.
TEST_F(UserEvents, TheWindowIsShownOnlyOnceItHasTheMoviesSize) {
    FirstShown seen;
    // The window is shown within start(), so the watch has to be in place before it.
    SDL_AddEventWatch(&FirstShown::watch, &seen);
    auto s = start();
    // Removed before the first check that can leave the test, because SDL would otherwise keep a
    // pointer to a local variable that is gone.
    SDL_DelEventWatch(&FirstShown::watch, &seen);
    ASSERT_TRUE(s);
    EXPECT_EQ(seen.shown_events, 1);
    EXPECT_EQ(seen.size, (Size{550, 400 + kBar}));
    EXPECT_NE(SDL_GetWindowFlags(s->window().window()) & SDL_WINDOW_SHOWN, 0u);
}

TEST_F(UserEvents, FullScreenFitsTheViewportToTheScreenAndLeavingItFitsItBack) {
    // Collecting starts before the window exists, so errors from its first pictures are included.
    pennon::testing::LogLines gpu_errors("pennon_render_gpu");
    auto s = start();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    // The window has presented a picture before the switch, so the test covers a change of size
    // and not the first start.
    ASSERT_TRUE(turn_until(*s, [&] { return w.schedule().counts.presents >= 1; }));
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);

    queue->post(PennonEvent::EnterFullScreen);
    // Waits for the pane and not for the event to be taken, since the new width arrives through
    // later window events.
    ASSERT_TRUE(
        turn_until(*s, [&] { return w.panes().main && w.panes().main->width == static_cast<std::uint32_t>(screen.w); }))
        << w.inner_size().first << "x" << w.inner_size().second;
    // The window's surface may keep its old size a while (the X server lands the resize after SDL has
    // told it, or never does without a window manager): the GUI draws within the surface it has, and
    // no frame is refused meanwhile.
    const std::uint64_t presented = w.schedule().counts.presents;
    // Four more presents make sure that pictures were drawn after the switch before the log is
    // searched for errors.
    ASSERT_TRUE(turn_until(*s, [&] { return w.schedule().counts.presents >= presented + 4; }));
    const auto drawn = w.gui().size();
    EXPECT_TRUE(drawn[0] > 0 && drawn[0] <= static_cast<std::uint32_t>(screen.w) && drawn[1] > 0 &&
                drawn[1] <= static_cast<std::uint32_t>(screen.h))
        << drawn[0] << "x" << drawn[1];
    // Lines still on their way to the log have to arrive first, or an error among them would be
    // missed.
    pennon::log::flush();
    for (const std::string& line : gpu_errors.lines())
        EXPECT_EQ(line.find("pennon_webgpu error"), std::string::npos) << line;
    // The SDL constant holds more than one bit, so this passes if one of them is set, while the
    // check after leaving full screen needs them all clear.
    EXPECT_NE(SDL_GetWindowFlags(w.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    // The viewport has the screen's full height: in full screen the bar's 24 are not taken off.
    EXPECT_EQ(viewport(w), (Size{static_cast<std::uint32_t>(screen.w), static_cast<std::uint32_t>(screen.h)}));
    {
        // Locked in a block of its own, because the turns and the viewport() call below need the
        // mutex free.
        std::lock_guard lock(w.player().shared().mutex);
        EXPECT_TRUE(w.player().shared().player->is_fullscreen());
    }

    queue->post(PennonEvent::ExitFullScreen);
    ASSERT_TRUE(turn_until(*s, [&] { return w.panes().main && w.panes().main->width == 550; }))
        << w.inner_size().first << "x" << w.inner_size().second << " flags " << SDL_GetWindowFlags(w.window());
    EXPECT_EQ(SDL_GetWindowFlags(w.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(viewport(w), (Size{550, 400}));
    // Taken after viewport(), which locks the same mutex. Being declared after the session, it is
    // also released before the session is destroyed.
    std::lock_guard lock(w.player().shared().mutex);
    EXPECT_FALSE(w.player().shared().player->is_fullscreen());
}

// The kept entry asks for 800 × 500 and maximized. Each case gives one option that has to win over
// it, and neither window may come up maximized.
TEST_F(UserEvents, TheCommandLineSizesAndFullScreenWinOverTheKeptSize) {
    // The key is the same file URL that load_prefs() builds for the movie; with another spelling
    // the entry would not belong to this movie, and the test would prove nothing.
    std::ofstream(home.path / "preferences.toml") << "[window_sizes]\n\"file://" << movie.string()
                                                  << "\" = { width = 800.0, height = 500.0, maximized = true }\n";
    SDL_Rect screen;
    struct Case {
        std::optional<double> width;
        bool fullscreen;
    } cases[] = {{1000.0, false}, {std::nullopt, true}};
    for (const Case& c : cases) {
        pennon_desktop::Opt opt;
        opt.width = c.width;
        opt.fullscreen = c.fullscreen;
        // Runs after the file is written and before start(). The previous pass's session has ended
        // by then, so its preferences can be replaced.
        load_prefs(opt);
        auto s = start();
        ASSERT_TRUE(s);
        ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
        MainWindow& w = s->window();
        const std::uint32_t flags = SDL_GetWindowFlags(w.window());
        EXPECT_EQ(flags & SDL_WINDOW_MAXIMIZED, 0u);
        if (c.fullscreen) {
            EXPECT_NE(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
            // The flag is there as soon as start() returns, but the pane gets the screen's width
            // only as the window's events are handled, so this part waits.
            EXPECT_TRUE(turn_until(*s, [&] { return w.panes().main->width == static_cast<std::uint32_t>(screen.w); }));
        } else {
            // 1000 wide keeps the movie's shape: 400 × 1000 / 550 = 727, below the bar.
            EXPECT_EQ(w.inner_size(), (Size{1000, 727 + kBar}));
            EXPECT_EQ(w.panes().main->width, 1000u);
        }
    }
}

TEST_F(UserEvents, ClosingTheMovieLeavesAnEmptyWindowThatARestartFillsAgain) {
    auto s = start();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    ASSERT_TRUE(turn_until(*s, [&] { return w.player().pictures_drawn() > 0; }));
    // Taken before the close is posted, so that a higher count later means new pictures.
    const std::uint64_t presents = w.schedule().counts.presents;
    queue->post(PennonEvent::CloseMovie);
    ASSERT_TRUE(turn_until(*s, [&] { return !w.has_player(); }));
    EXPECT_TRUE(s->controller().players().empty());
    // Compares the text; an ordinary comparison would compare the two pointers.
    EXPECT_STREQ(SDL_GetWindowTitle(w.window()), "Orvex Games Launcher \u00b7 The Fraymark Engine");
    EXPECT_GT(w.schedule().counts.presents, presents);  // the empty window was shown
    // The last movie start is kept: a restart plays it again.
    queue->post(PennonEvent::RestartMovie);
    // has_player() comes first in the condition, because until the restart has loaded there is no
    // player to ask for its pictures.
    ASSERT_TRUE(turn_until(*s, [&] { return w.has_player() && w.player().pictures_drawn() > 0; }));
    EXPECT_EQ(s->controller().players().size(), 1u);
}

TEST_F(UserEvents, ARestartLoadsTheMovieAgainAndFitsTheWindowToIt) {
    auto s = start();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    ASSERT_TRUE(turn_until(*s, [&] { return w.schedule().counts.presents >= 1; }));
    // The id tells a newly made player from the old one.
    const auto before = s->controller().current_player()->id();
    // The file changed on disk: the restart reads it anew.
    write_movie(movie, 400, 300);
    queue->post(PennonEvent::RestartMovie);
    ASSERT_TRUE(turn_until(*s, [&] { return w.has_player() && w.player().movie().width == 400; }));
    EXPECT_NE(s->controller().current_player()->id(), before);
    EXPECT_EQ(w.fit_state(), FitState::Settled);
    // The window system confirms a new size through events, so the window and then the viewport
    // are each waited for, even though the fit is already settled.
    ASSERT_TRUE(turn_until(*s, [&] { return w.inner_size() == Size{400, 300 + kBar}; }));
    ASSERT_TRUE(turn_until(*s, [&] { return viewport(w) == Size{400, 300}; }));
    // One picture could be all that a stuck player shows; a count that goes on rising proves that
    // the new one runs.
    const std::uint64_t drawn = w.player().pictures_drawn();
    EXPECT_TRUE(turn_until(*s, [&] { return w.player().pictures_drawn() > drawn; }));
}

TEST_F(UserEvents, OpeningContentReplacesTheMovieAndFitsTheWindowToTheNewOne) {
    auto s = start();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    ASSERT_TRUE(turn_until(*s, [&] { return w.schedule().counts.presents >= 1; }));
    const auto before = s->controller().current_player()->id();
    const fs::path other = home.path / "other.swf";
    write_movie(other, 320, 240);
    // As the open dialog's Start and the bookmarks' Open post it.
    pennon_gui::MenuPoster poster(pennon_desktop::EventLoopProxy(queue), w.gui().gui().menu_mailbox());
    auto options = std::make_unique<pennon_player::LaunchOptions>();
    auto content = pennon_frontend::ContentDescriptor::new_local(other, std::nullopt);
    ASSERT_TRUE(content);
    ASSERT_TRUE(poster.post(pennon_gui::OpenContent{std::move(*content), std::move(options)}));
    ASSERT_TRUE(turn_until(*s, [&] { return w.has_player() && w.player().movie().width == 320; }));
    EXPECT_NE(s->controller().current_player()->id(), before);
    // The new player takes the place of the old one and is not added beside it.
    EXPECT_EQ(s->controller().players().size(), 1u);
    ASSERT_TRUE(turn_until(*s, [&] { return w.inner_size() == Size{320, 240 + kBar}; }));
    const std::uint64_t drawn = w.player().pictures_drawn();
    EXPECT_TRUE(turn_until(*s, [&] { return w.player().pictures_drawn() > drawn; }));
    // A restart now plays the new movie again.
    queue->post(PennonEvent::RestartMovie);
    ASSERT_TRUE(turn_until(*s, [&] { return w.has_player() && w.player().movie().width == 320; }));
}

TEST_F(UserEvents, ARestartWhoseMovieIsGoneStopsWaitingAndSaysWhy) {
    auto s = start();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    // The session has loaded the movie by now, so the missing file affects the restart and not the
    // start.
    fs::remove(movie);
    const std::uint64_t presents = w.schedule().counts.presents;
    queue->post(PennonEvent::RestartMovie);
    ASSERT_TRUE(turn_until(*s, [&] { return w.fit_state() == FitState::LoadFailed; }));
    EXPECT_FALSE(w.has_player());
    // The failed load is told in the window's message dialog.
    ASSERT_TRUE(turn_until(*s, [&] { return w.gui().gui().dialogs().message_dialog.has_value(); }));
    const auto& message = *w.gui().gui().dialogs().message_dialog;
    // The dialog holds the keys of its texts, so the check does not depend on the language.
    EXPECT_EQ(message.title().text, "message-dialog-root-movie-load-error-title");
    EXPECT_EQ(message.message().text, "message-dialog-root-movie-load-error-description");
    // The window stopped waiting: it showed a picture without a movie, and goes on to exit.
    EXPECT_GT(w.schedule().counts.presents, presents);
    // The start kind is not Started, yet pictures are presented: a failed load must not leave the
    // window waiting for a movie that won't come.
    EXPECT_EQ(w.schedule().pacing.movie_start.kind, StartKind::Requested);
    queue->post(PennonEvent::ExitRequested);
    EXPECT_TRUE(turn_until(*s, [&] { return s->exiting(); }));
}

TEST_F(UserEvents, APlayersInputMethodRequestsReachTheWindowsInputInTheirOrder) {
    namespace pn = pennon_core::player_notification;
    auto s = start();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    // The areas differ in x alone, 12 against 40, which is enough to tell which request set the
    // area.
    const pn::CursorArea first{12, 30, 2, 14}, then{40, 30, 2, 14};
    const pennon_core::PlayerNotification notes[] = {pn::ImeReady{pn::ImePurpose::Standard, first},
                                                     pn::ImeCursorAreaChanged{then}};
    for (const auto& n : notes) {
        // The notification travels inside the event, which is moved into the queue, so each pass
        // builds a new one.
        pennon_desktop::UserEvent e{PennonEvent::Ime};
        e.carried = n;
        queue->post(std::move(e));
    }
    // The field's area as the last request gave it; X11 keeps composition off
    // without the preference.
    ASSERT_TRUE(turn_until(*s, [&] { return w.input().ime().area() == then; }));
    EXPECT_FALSE(w.input().ime().allowed());
}

// The cases share one session and run in order, so the state checked at the end is what the last
// case of each switch left behind.
TEST_F(UserEvents, TheSwitchesReachTheRenderersAndAreSaved) {
    pennon::testing::LogLines app("pennon_desktop::app");
    auto s = start();
    ASSERT_TRUE(s);
    MainWindow& w = s->window();
    struct Case {
        PennonEvent kind;
        // Sent as the event's number: 0 turns the switch off and 1 turns it on.
        std::uint64_t on;
        const char* saved;
        const char* line;  // empty: none
    } cases[] = {
        {PennonEvent::SetLowerResolution, 0, "auto_scale = false", "Lower resolution when slow is off (setting)"},
        {PennonEvent::SetLowerResolution, 1, "auto_scale = true", "Lower resolution when slow is on (setting)"},
        {PennonEvent::SetSofterEdges, 1, "softer_edges = true", ""},
        {PennonEvent::SetSofterEdges, 0, "softer_edges = false", "Softer edges (faster) is off (setting)"},
        {PennonEvent::SetSmoothMotion, 1, "frame_interpolation = true", ""},
    };
    for (const Case& c : cases) {
        // Lines logged before this point are cut away below, so an earlier case's line cannot pass
        // for this one's.
        const std::size_t before = app.lines().size();
        queue->post(c.kind, c.on);
        // turn_until() takes no turn when the text is already in the file, so one turn is made
        // first to take the event.
        s->turn(std::chrono::milliseconds(50));
        ASSERT_TRUE(turn_until(*s, [&] {
            return read_file(home.path / "preferences.toml").find(c.saved) != std::string::npos;
        })) << c.saved;
        auto lines = app.lines();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
        const bool said = std::find(lines.begin(), lines.end(), std::string(c.line)) != lines.end();
        EXPECT_EQ(said, *c.line != 0) << c.saved;
    }
    // Lower resolution was last sent 1 and softer edges 0.
    EXPECT_TRUE(w.lower_resolution());
    EXPECT_FALSE(w.softer_edges());
}

// The Smooth Motion choice saved in the preferences is the player's from its
// first picture on.
TEST_F(UserEvents, TheSavedSmoothMotionReachesThePlayer) {
    // With both values tried, one of them differs from the default, whichever that is, so a
    // preference that is never read fails one pass.
    for (const bool saved : {true, false}) {
        std::ofstream(home.path / "preferences.toml") << "frame_interpolation = " << (saved ? "true" : "false") << "\n";
        // The fixture loaded its preferences before this file was written, so they have to be
        // loaded again.
        load_prefs({});
        auto s = start();
        ASSERT_TRUE(s);
        MainWindow& w = s->window();
        ASSERT_TRUE(turn_until(*s, [&] { return w.has_player() && w.player().pictures_drawn() > 0; }));
        // Declared after the session, so the mutex is free again before the session is destroyed
        // at the end of the pass.
        std::lock_guard lock(w.player().shared().mutex);
        EXPECT_EQ(w.player().shared().player->smooth_motion().frame_interpolation, saved);
    }
}

TEST_F(UserEvents, QuestionsAskedAfterTheLoopEndedAreRefusedOnTheMainThread) {
    auto s = start();
    ASSERT_TRUE(s);
    queue->post(PennonEvent::TerminateRequested);
    ASSERT_TRUE(turn_until(*s, [&] { return s->exiting(); }));
    // A backend asks while the loop is ending: only queued, never acted on by the window.
    pennon_desktop::host::HostPoster poster(pennon_desktop::EventLoopProxy(queue),
                                            pennon_desktop::host::process_mailbox());
    // The sending half goes away inside the request, and the half kept here shows whether an
    // answer has come.
    auto [tx, rx] = pennon::oneshot<pennon_desktop::host::Answer>();
    ASSERT_TRUE(poster.post_dialog(pennon_desktop::host::NetworkAccessRequest{std::move(tx), "chat.test", 80}));
    queue->post(PennonEvent::EnterFullScreen);
    // No turn runs after the loop has ended, so the question is still open. This also shows that
    // the answer below comes from the session's end.
    EXPECT_FALSE(rx.poll(pennon::Waker()).is_ready());
    // Destroying the session is what settles the question, on this thread, before reset() returns.
    s.reset();
    auto answer = rx.poll(pennon::Waker());
    ASSERT_TRUE(answer.is_ready());
    // Ready but without a value: the asker learns that it was refused and does not wait for ever.
    EXPECT_FALSE(answer.take().has_value());
    // The full screen event was behind the question in the queue and is gone too, so nothing is
    // left for a later session to act on.
    EXPECT_FALSE(queue->try_take());
}

TEST_F(UserEvents, TheIconIsTakenFromTheResourceFolderWhenThere) {
    auto s = start();
    ASSERT_TRUE(s);
    SDL_Window* window = s->window().window();
    Folder empty;
    // An empty folder gives false and no failure, so a missing icon does not stop the window.
    EXPECT_FALSE(set_icon(window, empty.path));
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(icon, nullptr);
    SDL_FillRect(icon, nullptr, SDL_MapRGB(icon->format, 10, 200, 30));
    // SDL_SaveBMP gives 0 on success. The file must exist before set_icon() looks for it, and
    // since it reads the file, the surface can be freed first.
    ASSERT_EQ(SDL_SaveBMP(icon, (home.path / icon_file).c_str()), 0);
    SDL_FreeSurface(icon);
    ASSERT_TRUE(set_icon(window, home.path));
    // The X server holds it as the window's icon property: width, height, then pixels.
    SDL_SetWindowTitle(window, "icon-test-window");
    // The anchored pattern matches just the title set above. The window id it finds goes to xprop,
    // which prints the icon as the X server holds it, so the check doesn't rely on SDL's own word.
    const std::string cmd = "xprop -id $(xdotool search --name '^icon-test-window$' | head -n 1) _NET_WM_ICON";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    // If one of the tools is not installed the output lacks this text and the test fails. The
    // message shows at most 200 characters, because xprop may print the whole picture.
    EXPECT_NE(out.find("Icon (16 x 16)"), std::string::npos) << out.substr(0, 200);
}

}  // namespace
}  // namespace pennon_window::user_events_test
