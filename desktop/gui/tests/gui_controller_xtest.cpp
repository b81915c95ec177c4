// The controller on a real window (Xvfb, lavapipe): the movie view below the
// tab bar's band read back from the screen, also after a resize; a view drawn
// texel for pixel over a window without bars, or below the menu bar, copied in; the GUI
// skipped while the device is lost; the movie quad rewritten only when a
// share changes.
#include <gtest/gtest.h>

#include "core/loading/tests/headless.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/fonts/gui_fonts.hpp"
#include "desktop/gui/graphics/graphics_setup.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/movie/movie_view.hpp"
#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/gui/tests/sdl_video.hpp"
#include "desktop/gui/tests/shown_pixel.hpp"
#include "platform/clock.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <array>
#include <thread>

namespace pennon_gui {
namespace {

using namespace pennon_webgpu;

// Drives the GUI controller on a real window and checks it through pixels read back from the X
// server and through its own counters. The fixture draws a first picture with Vulkan and hands the
// outcome to the controller, keeping a share of the surface so it can wait for presents. A test
// typically fills a movie view through the device's queue, points a frame at it and renders; the
// view must outlive that frame. Tear-down polls the device, then lets go of controller, surface
// and window in that order. The last two tests build their own windows, for a running trial and
// for fonts baked on another thread.
struct ControllerWindow : ::testing::Test {
    SDL_Window* window = nullptr;
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
    std::unique_ptr<GuiController> controller;
    std::shared_ptr<Surface> surface;

    void SetUp() override {
        pennon_testlib::use_software_driver();
        ASSERT_TRUE(testing::sdl_video_for_run()) << SDL_GetError();
        window = SDL_CreateWindow("controller test", 0, 0, 320, 200, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        auto handle = window_handle(window);
        ASSERT_TRUE(handle) << SDL_GetError() << " (video driver " << SDL_GetCurrentVideoDriver() << ")";
        auto outcome = try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 320, 200);
        ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome));
        // Copied before the outcome is moved into the controller just below.
        surface = std::get<TryDrew>(outcome).surface;
        controller =
            std::make_unique<GuiController>(window, pennon_desktop::EventLoopProxy(queue), preferences(),
                                            GuiController::Graphics{std::get<TryDrew>(std::move(outcome)), {}});
    }
    // Null preferences give the ordinary window with its bars. SetUp makes the call after
    // construction, so a derived fixture's override is reached and its members exist by then.
    virtual std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences() { return nullptr; }
    void TearDown() override {
        // The controller is null if SetUp stopped early. Otherwise the device is polled while the
        // controller can still reach it.
        if (controller) controller->descriptors()->device.poll(true);
        controller.reset();
        surface.reset();
        if (window) SDL_DestroyWindow(window);
    }

    // Makes a view with the controller's own renderer and device, then covers it with one colour,
    // so a test can overwrite parts of it and tell them apart on screen.
    MovieView filled_view(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba) {
        auto& d = *controller->descriptors();
        auto view = MovieView::new_(controller->movie_view_renderer(), d.device, w, h);
        write_rect(view, 0, 0, w, h, rgba);
        return view;
    }
    // A rectangle of one colour, written in the view's byte order.
    void write_rect(const MovieView& view, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                    std::array<std::uint8_t, 4> rgba) {
        // The colour was passed by value, so the swap stays local: red {255, 0, 0, 255} becomes
        // {0, 0, 255, 255} for a BGRA view.
        if (view.format() == TextureFormat::Bgra8Unorm) std::swap(rgba[0], rgba[2]);
        std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) std::copy(rgba.begin(), rgba.end(), pixels.begin() + i);
        // The rows are tightly packed at four bytes a texel: an 8 x 8 rectangle is 256 bytes with
        // 32 to a row. The x and y give the place in the view, with y counted from the top.
        controller->descriptors()->queue.write_texture({view.texture(), 0, {x, y, 0}}, pixels, {0, w * 4, h},
                                                       {w, h, 1});
    }

    // The window's pixel as the X server shows it (r, g, b), once the pictures
    // presented so far reached it (they go out on a thread of their own).
    std::array<int, 3> screen_pixel(int x, int y) {
        // The order matters: the device finishes its work, then the presenting thread hands the
        // pictures over, and then the pixel is read. Read sooner, it could come from an older
        // frame.
        controller->descriptors()->device.poll(true);
        surface->wait_presented();
        return testing::shown_pixel(window, x, y);
    }

    // Resizes the window and hands the controller a size event built by hand, since no event loop
    // runs in these tests. The event carries the size SDL reports, not the one asked for.
    void resize_to(int w, int h) {
        SDL_SetWindowSize(window, w, h);
        SDL_PumpEvents();
        int aw = 0, ah = 0;
        SDL_GetWindowSize(window, &aw, &ah);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = aw;
        e.window.data2 = ah;
        controller->handle_event(e);
    }
};

TEST_F(ControllerWindow, TheDialogsKnowTheWindow) {
    // Checked before it is called on the next line, because it may be unset.
    ASSERT_TRUE(controller->gui().dialogs().window);
    EXPECT_EQ(controller->gui().dialogs().window(), window);
}

TEST_F(ControllerWindow, TheMovieIsDrawnBelowTheMenuBar) {
    auto view = filled_view(320, 200, {255, 0, 0, 255});
    MovieFrame main{nullptr, &view, 320, 200, {}};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(controller->render(&main, nullptr, false));
    EXPECT_EQ(controller->height_offset(), 24);
    // The band is taken off y while x stays as it is: window (10, 30) is movie (10, 30 - 24) =
    // (10, 6).
    EXPECT_EQ(controller->window_to_movie_position(0, 10, 30), (std::pair<double, double>{10, 6}));
    // Row 25 lies just inside the movie, which begins at row 24, and row 12 further down lies
    // inside the menu bar.
    EXPECT_EQ(screen_pixel(160, 25), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(screen_pixel(300, 199), (std::array<int, 3>{255, 0, 0}));
    EXPECT_NE(screen_pixel(300, 12), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(ControllerWindow, TheMovieFillsTheWindowBelowTheTabBarAlsoAfterAResize) {
    auto view = filled_view(320, 200, {255, 0, 0, 255});
    // One tab without a name is enough to bring up the tab bar.
    controller->gui().movie_tab_names = {std::nullopt};
    controller->update_movie_view_resolution();
    MovieFrame main{nullptr, &view, 320, 200, {}};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(controller->render(&main, nullptr, false));
    // The menu bar and the tab bar below it.
    EXPECT_EQ(controller->height_offset(), 48);
    EXPECT_EQ(screen_pixel(160, 120), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(screen_pixel(300, 190), (std::array<int, 3>{255, 0, 0}));
    // The bars are the GUI's, over the band.
    EXPECT_NE(screen_pixel(300, 12), (std::array<int, 3>{255, 0, 0}));
    EXPECT_NE(screen_pixel(300, 36), (std::array<int, 3>{255, 0, 0}));

    resize_to(200, 150);
    ASSERT_EQ(controller->size(), (std::array<std::uint32_t, 2>{200, 150}));
    // The view is still 320 x 200 and is now scaled into 200 x 102, the room left below the band
    // (150 - 48).
    for (int i = 0; i < 3; ++i) controller->render(&main, nullptr, false);
    EXPECT_EQ(screen_pixel(100, 100), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(screen_pixel(195, 145), (std::array<int, 3>{255, 0, 0}));
    EXPECT_NE(screen_pixel(190, 12), (std::array<int, 3>{255, 0, 0}));
    // Covers the three renders after the resize, whose results aren't checked one by one.
    EXPECT_EQ(controller->skipped_frames(), 0u);
}

TEST_F(ControllerWindow, WithoutAMovieTheWindowShowsTheClearColourAndTheSpinner) {
    controller->clear_color = {0, 0, 1, 1};
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(controller->render(nullptr, nullptr, true));
    // A point below the band and close to the left edge, clear of the spinner, so it shows the
    // plain clear colour.
    EXPECT_EQ(screen_pixel(5, 30), (std::array<int, 3>{0, 0, 255}));
    // The loading spinner asks for frames without input.
    EXPECT_EQ(controller->repaint_delay, pennon_platform::Duration::zero());
    EXPECT_EQ(controller->frames_rendered(), 2u);
}

TEST_F(ControllerWindow, AShareBelowOneRewritesTheQuadOnceAndShowsOnlyTheDrawnPart) {
    // Drawn 240 x 150 in the top-left of a 320 x 200 view whose rest is green.
    auto view = filled_view(320, 200, {0, 255, 0, 255});
    write_rect(view, 0, 0, 240, 150, {255, 0, 0, 255});
    // The frame's size is the part of the view that was drawn, so the shares are 240 / 320 and 150
    // / 200, both 0.75.
    MovieFrame main{nullptr, &view, 240, 150, {}};
    const auto before = controller->movie_quad_writes();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(controller->render(&main, nullptr, false));
    // The first render writes the quad for the new shares; the other two find them unchanged and
    // leave it alone.
    EXPECT_EQ(controller->movie_quad_writes(), before + 1);
    EXPECT_FLOAT_EQ(controller->texture_shares()[0], 0.75f);
    EXPECT_FLOAT_EQ(controller->texture_shares()[1], 0.75f);
    // Window x 315 samples texel 315 / 320 * 240, about 236, and y 195 samples (195 - 24) / 176 *
    // 150, about 145. Both are inside the red part; without the shares this corner would be green.
    EXPECT_EQ(screen_pixel(315, 195), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(screen_pixel(5, 30), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(ControllerWindow, AViewTexelForPixelBelowTheMenuBarIsCopiedInBelowTheBand) {
    ASSERT_EQ(controller->height_offset(), 24);
    controller->clear_color = {0, 0, 1, 1};
    // 320 x 176: the window's width and its height below the band. Red with
    // an 8 x 8 green corner at the top left and a blue last row.
    auto view = filled_view(320, 176, {255, 0, 0, 255});
    write_rect(view, 0, 0, 8, 8, {0, 255, 0, 255});
    write_rect(view, 0, 175, 320, 1, {0, 0, 255, 255});
    MovieFrame main{nullptr, &view, 320, 176, {}};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(controller->render(&main, nullptr, false));
    EXPECT_EQ(controller->frames_copied(), 3u);
    // Window row 24 is view row 0, so (0, 24) and (7, 31) are the first and last texels of the
    // green corner, and (8, 24) is the first red one beside it.
    EXPECT_EQ(screen_pixel(0, 24), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(screen_pixel(7, 31), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(screen_pixel(8, 24), (std::array<int, 3>{255, 0, 0}));
    // Row 198 is view row 174, the last red one, and row 199 is view row 175, the blue one. A copy
    // shifted by a single row would fail here.
    EXPECT_EQ(screen_pixel(319, 198), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(screen_pixel(160, 199), (std::array<int, 3>{0, 0, 255}));
    // The band is the GUI's, over the clear colour, never the movie's rows.
    EXPECT_NE(screen_pixel(300, 12), (std::array<int, 3>{255, 0, 0}));
    // A copy placed at the window's top instead of below the band would put the green corner here.
    EXPECT_NE(screen_pixel(4, 4), (std::array<int, 3>{0, 255, 0}));

    // A share shorter than the room below the band is drawn scaled, not copied.
    MovieFrame part{nullptr, &view, 320, 100, {}};
    // 100 rows don't fill the 176 below the band, so texels no longer match pixels and the count
    // of copies stays at 3.
    ASSERT_TRUE(controller->render(&part, nullptr, false));
    EXPECT_EQ(controller->frames_copied(), 3u);
}

// --no-gui: no band above the movie.
struct ControllerWindowNoGui : ControllerWindow {
    // Holds the configuration folder for as long as the fixture lives, so loading the preferences
    // stays away from the user's own settings.
    testlib::TempFolder home{"controller-no-gui"};
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences() override {
        pennon_desktop::Opt opt;
        opt.config = home.path;
        opt.no_gui = true;
        auto loaded = pennon_desktop::GlobalPreferences::load(opt);
        // A failed load gives null, which means a window with bars; the test's check for a height
        // offset of 0 then stops it.
        return loaded ? std::make_shared<const pennon_desktop::GlobalPreferences>(std::move(*loaded)) : nullptr;
    }
};

TEST_F(ControllerWindowNoGui, AViewDrawnTexelForPixelOverTheWholeWindowIsCopiedInExactly) {
    ASSERT_EQ(controller->height_offset(), 0);
    // Left half red, right half blue, an 8 x 8 green corner: order and orientation.
    auto view = filled_view(320, 200, {255, 0, 0, 255});
    write_rect(view, 160, 0, 160, 200, {0, 0, 255, 255});
    // Written last, since it overlaps the red half and would be lost under a later fill.
    write_rect(view, 0, 0, 8, 8, {0, 255, 0, 255});
    MovieFrame main{nullptr, &view, 320, 200, {}};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(controller->render(&main, nullptr, false));
    // lavapipe is a software adapter whose surface takes copies.
    EXPECT_EQ(controller->frames_copied(), 3u);
    EXPECT_EQ(screen_pixel(2, 2), (std::array<int, 3>{0, 255, 0}));
    // Points on both sides of each edge: x 8 is the first red column beside the corner, and 159
    // and 160 are the last red and the first blue. Scaling, filtering or a shift by one pixel
    // would show at one of them.
    EXPECT_EQ(screen_pixel(8, 2), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(screen_pixel(159, 199), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(screen_pixel(160, 0), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(screen_pixel(319, 199), (std::array<int, 3>{0, 0, 255}));

    // A part smaller than the window is drawn scaled, not copied.
    MovieFrame part{nullptr, &view, 160, 100, {}};
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(controller->render(&part, nullptr, false));
    EXPECT_EQ(controller->frames_copied(), 3u);
    // The part is the red left half apart from its corner. Stretched over the window, (300, 190)
    // samples texel (150, 95), which is red, where the whole view showed blue.
    EXPECT_EQ(screen_pixel(300, 190), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(ControllerWindow, ALostDeviceSkipsTheGuiAsksForARedrawAndSaysSoOnce) {
    pennon::testing::LogLines log("pennon_gui::composition");
    int redraws = 0;
    controller->request_redraw = [&] { ++redraws; };
    // A good frame first, so the refusals that follow come from the lost mark and not from the
    // set-up.
    ASSERT_TRUE(controller->render(nullptr, nullptr, false));
    // The device set marked lost, as the layer's lost hook does.
    controller->descriptors()->mark_lost();
    EXPECT_FALSE(controller->render(nullptr, nullptr, false));
    EXPECT_FALSE(controller->render(nullptr, nullptr, false));
    // Each refused frame asks for another, so drawing can pick up again without input. It is a
    // lower bound, as other causes may ask too.
    EXPECT_GE(redraws, 2);
    // Two frames were skipped but one line is logged, so a device that stays lost doesn't fill the
    // log.
    EXPECT_EQ(log.starting("GUI: skipped drawing the menus while the GPU device is lost").size(), 1u);
}

TEST_F(ControllerWindow, PointerMovesOverTheMovieRequestNoRedraw) {
    int redraws = 0;
    controller->request_redraw = [&] { ++redraws; };
    controller->gui().movie_tab_names = {std::nullopt};
    ASSERT_TRUE(controller->render(nullptr, nullptr, false));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 100;
    // Row 150 is below the 48 rows of menu and tab bar, so the pointer is over the movie.
    move.motion.y = 150;
    controller->handle_event(move);
    EXPECT_EQ(redraws, 0);
    EXPECT_FALSE(controller->pointer_over_gui());
    move.motion.y = 10;  // over the tab bar
    controller->handle_event(move);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(controller->pointer_over_gui());
    move.motion.y = 150;  // just left it: one redraw clears the hover look
    controller->handle_event(move);
    // Leaving the bar raises the count from 1 to 2. The next move starts and ends over the movie,
    // so the count stays there.
    EXPECT_EQ(redraws, 2);
    move.motion.y = 160;
    controller->handle_event(move);
    EXPECT_EQ(redraws, 2);
    // Tab never reaches the GUI.
    SDL_Event tab{};
    tab.type = SDL_KEYDOWN;
    tab.key.keysym.sym = SDLK_TAB;
    // False tells the caller that the GUI didn't take the key, which leaves it free for the movie.
    EXPECT_FALSE(controller->handle_event(tab));
}

TEST(ControllerTrial, FiveSecondsOfMovieFramesFinishTheSetUpsTrialAsWorked) {
    pennon_testlib::use_software_driver();
    testlib::TempFolder temp{"controller-trial"};
    ASSERT_TRUE(testing::sdl_video_for_run()) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("trial test", 0, 0, 256, 160, 0);
    ASSERT_NE(window, nullptr);
    auto handle = window_handle(window);
    ASSERT_TRUE(handle);
    SetupInputs inputs;
    inputs.cache_folder = temp.path / "cache";
    inputs.version = "8.1.0 (abc123)";
    auto setup = set_up_graphics_with(inputs, [&](ApiSet apis, PowerPreference power, bool allow_cpu) {
        return try_graphics(apis, *handle, power, allow_cpu, 256, 160);
    });
    ASSERT_TRUE(setup) << setup.error().message();
    ASSERT_TRUE(setup->trial);
    // This path and the one below are taken before the trials and the trial are moved into the
    // controller.
    const auto trial_file = setup->trial->path();
    const auto worked = setup->backend_trials.folder() / "worked";
    auto queue = std::make_shared<pennon_desktop::EventQueue>();
    pennon_loading::testing::HeadlessOptions options;
    options.movie = std::filesystem::path(PENNON_GUI_SOURCE_DIR) / "demo" / "demo.swf";
    auto player = pennon_loading::testing::Headless::open(options);
    ASSERT_TRUE(player) << player.error();
    {
        // The clock isn't passed to the controller, yet advancing it moves the time the controller
        // sees, so it is made before the controller and outlives it.
        pennon_platform::ManualClock clock;
        GuiController controller(
            window, pennon_desktop::EventLoopProxy(queue), nullptr,
            GuiController::Graphics{
                TryDrew{setup->descriptors, setup->surface, setup->present_mode, setup->surface_format},
                PendingTrial{std::move(setup->backend_trials), std::move(setup->trial), std::nullopt, setup->api_name,
                             setup->in_place_of_held}});
        auto view = MovieView::new_(controller.movie_view_renderer(), setup->descriptors->device, 256, 160);
        MovieFrame main{&(*player)->player(), &view, 256, 160, {}};
        // Frames before the movie don't start the count.
        ASSERT_TRUE(controller.render(nullptr, nullptr, true));
        // Ten seconds would be past the limit already if the frame without a movie had started the
        // count.
        clock.advance(std::chrono::seconds(10));
        // The first movie frame starts the count at zero. The next comes at 4.9 s and leaves the
        // trial running, and the one at exactly 5.0 s finishes it.
        ASSERT_TRUE(controller.render(&main, nullptr, false));
        clock.advance(std::chrono::milliseconds(4900));
        ASSERT_TRUE(controller.render(&main, nullptr, false));
        EXPECT_TRUE(controller.pending_trial());
        EXPECT_TRUE(std::filesystem::exists(trial_file));
        clock.advance(std::chrono::milliseconds(100));
        ASSERT_TRUE(controller.render(&main, nullptr, false));
        EXPECT_FALSE(controller.pending_trial());
        // A finished trial removes its running file and leaves its result in the worked file,
        // whose beginning is compared next.
        EXPECT_FALSE(std::filesystem::exists(trial_file));
        EXPECT_EQ(testlib::read_file(worked).rfind("vulkan 1 ", 0), 0u) << testlib::read_file(worked);
        setup->descriptors->device.poll(true);
    }
    // The set-up itself lives to the end of the test, so its shares of the device and surface are
    // dropped here, before the window is destroyed.
    setup->descriptors.reset();
    setup->surface.reset();
    SDL_DestroyWindow(window);
}

TEST(ControllerFonts, FontsBakedOnAnotherThreadDrawTheFirstFramesWithoutBuildingAgain) {
    pennon_testlib::use_software_driver();
    ASSERT_TRUE(testing::sdl_video_for_run()) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("fonts test", 0, 0, 256, 160, 0);
    ASSERT_NE(window, nullptr);
    auto handle = window_handle(window);
    ASSERT_TRUE(handle);
    auto outcome = try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 256, 160);
    ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome));
    pennon_frontend::SystemFonts database(pennon_frontend::SystemFonts::list_fontconfig_faces());
    auto fonts = std::make_unique<GuiFonts>(database, *pennon_desktop::LanguageIdentifier::parse("en-US"));
    // Joined at once: the baking is complete before the fonts are handed over, and the two threads
    // never use them at the same time.
    std::thread([&] { fonts->bake(); }).join();
    auto queue = std::make_shared<pennon_desktop::EventQueue>();
    {
        // The outcome is moved in rather than copied, so the surface goes with the controller at
        // the end of this block, ahead of the window.
        GuiController controller(window, pennon_desktop::EventLoopProxy(queue), nullptr,
                                 GuiController::Graphics{std::get<TryDrew>(std::move(outcome)), {}}, std::move(fonts));
        ASSERT_NE(controller.gui_fonts(), nullptr);
        EXPECT_EQ(controller.gui_fonts()->version(), 1u);
        // The spinner's frames draw with the atlas baked ahead, built once.
        ASSERT_TRUE(controller.render(nullptr, nullptr, true));
        ASSERT_TRUE(controller.render(nullptr, nullptr, true));
        // The version is still 1 after two frames; a second build of the atlas would have raised
        // it.
        EXPECT_EQ(controller.gui_fonts()->version(), 1u);
        controller.descriptors()->device.poll(true);
    }
    SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace pennon_gui
