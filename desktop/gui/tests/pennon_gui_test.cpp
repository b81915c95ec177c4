// The GUI root in headless frames: the window's shortcuts, the movie tab bar
// and what the root draws when there is nothing to show.
#include "desktop/gui/root/pennon_gui.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/gui_frames.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::pennon_gui_test {
namespace {

using pennon_desktop::EventLoopProxy;
using pennon_desktop::EventQueue;
using pennon_desktop::LanguageIdentifier;
using pennon_desktop::PennonEvent;
using pennon_desktop::UserEvent;

using testing::GuiFrames;
using testing::key_down;
using testing::mouse;

// The queue is declared before the gui because members are built in declaration order and the
// gui's proxy is made from the queue. The test keeps its own pointer, so it can read what the gui
// posted.
struct Root {
    std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>();
    PennonGui gui{EventLoopProxy(queue), nullptr};
    // Takes events until the queue is empty and keeps their order. It drains the queue, so a
    // second call returns only what was posted since the first.
    std::vector<UserEvent> posted() {
        std::vector<UserEvent> out;
        while (auto e = queue->try_take_event()) out.push_back(std::move(*e));
        return out;
    }
};

// Returns null after recording a failure, so callers must assert on the result before using the
// player. EXPECT is used here because gtest's ASSERT macros return without a value and can't stand
// in a function that returns one.
std::unique_ptr<pennon_loading::testing::Headless> demo_player() {
    pennon_loading::testing::HeadlessOptions options;
    options.movie = std::filesystem::path(PENNON_GUI_SOURCE_DIR) / "demo" / "demo.swf";
    auto made = pennon_loading::testing::Headless::open(options);
    EXPECT_TRUE(made.has_value()) << (made ? "" : made.error());
    return made ? std::move(*made) : nullptr;
}

TEST(PennonGui, CtrlQThreeTimesInOneFramePostsOneExitAndNoWidgetSeesThem) {
    GuiFrames frames;
    Root root;
    // Four presses go into one frame: three with Ctrl and the plain q below. The shortcuts take
    // three and leave one, and the three together post a single exit.
    for (int i = 0; i < 3; ++i) frames.glue->on_event(key_down(SDLK_q, KMOD_LCTRL));
    frames.glue->on_event(key_down(SDLK_q));  // a plain q is the GUI's
    std::size_t left = 0;
    frames.frame(
        [&](GuiInput& input) {
            // Null stands for no player. The remaining events are counted right after this call
            // because the input is at hand only inside this callback.
            root.gui.take_shortcuts(input, nullptr);
            left = input.events.size();
        },
        [&] { root.gui.update(frames.context, false, nullptr, nullptr, 0, false); });
    EXPECT_EQ(left, 1u);
    const auto posted = root.posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, PennonEvent::ExitRequested);
}

TEST(PennonGui, F11TwiceInOneFrameTogglesFullScreenOnceAndAModifiedF11IsLeft) {
    auto headless = demo_player();
    ASSERT_TRUE(headless);
    auto& player = headless->player();
    // The state is compared with its starting value, so the test doesn't depend on how the demo
    // movie starts.
    const bool before = player.is_fullscreen();
    GuiFrames frames;
    Root root;
    // If both presses toggled, the second would undo the first and the player would end where it
    // began. The Shift press is the one event of three that stays.
    frames.glue->on_event(key_down(SDLK_F11));
    frames.glue->on_event(key_down(SDLK_F11));
    frames.glue->on_event(key_down(SDLK_F11, KMOD_LSHIFT));
    std::size_t left = 0;
    frames.frame(
        [&](GuiInput& input) {
            root.gui.take_shortcuts(input, &player);
            left = input.events.size();
        },
        {});
    EXPECT_EQ(player.is_fullscreen(), !before);
    EXPECT_EQ(left, 1u);
    // Full screen is switched on the player itself, so nothing goes through the event queue.
    EXPECT_TRUE(root.posted().empty());
}

TEST(PennonGui, F11WithoutAPlayerIsTakenAndChangesNothing) {
    GuiFrames frames;
    Root root;
    frames.glue->on_event(key_down(SDLK_F11));
    // Starts at 1 so that the expected 0 can only come from the callback having run.
    std::size_t left = 1;
    frames.frame(
        [&](GuiInput& input) {
            root.gui.take_shortcuts(input, nullptr);
            left = input.events.size();
        },
        [&] { root.gui.update(frames.context, false, nullptr, nullptr, 0, false); });
    EXPECT_EQ(left, 0u);
    EXPECT_TRUE(root.posted().empty());
    // The press was taken before the GUI's frame, so ImGui's own key state doesn't know it either.
    EXPECT_FALSE(ImGui::IsKeyPressed(SDL_SCANCODE_F11));
}

TEST(PennonGui, AFrameWithNothingToShowDrawsNothing) {
    GuiFrames frames;
    Root root;
    const auto& data = frames.frame({}, [&] { root.gui.update(frames.context, false, nullptr, nullptr, 0, false); });
    EXPECT_EQ(data.TotalVtxCount, 0);
}

TEST(PennonGui, TabBarIsTwentyFourPointsHighEvenForOneTabAndGoesWithThePlayers) {
    GuiFrames frames;
    Root root;
    // A missing name stands for the main movie, whose label comes from the text catalogue.
    root.gui.movie_tab_names = {std::nullopt};
    const auto& one = frames.frame({}, [&] { root.gui.update(frames.context, false, nullptr, nullptr, 24, false); });
    EXPECT_GT(one.TotalVtxCount, 0);
    ImVec2 size{}, pos{};
    frames.frame({}, [&] {
        root.gui.update(frames.context, false, nullptr, nullptr, 24, false);
        // A Begin with a name already used in this frame appends to that window, so the size and
        // position read here are those the root gave it. It must follow the update, or the test
        // would be the one to open the window.
        ImGui::Begin("##pennon_movie_tabs");
        size = ImGui::GetWindowSize();
        pos = ImGui::GetWindowPos();
        ImGui::End();
    });
    EXPECT_EQ(size.y, PennonGui::kTabBarHeight);
    EXPECT_EQ(size.x, 800);
    EXPECT_EQ(pos.y, 0);

    // The only tab has index 0, so 1 makes the reset visible once the players are gone.
    root.gui.selected_movie_tab = 1;
    root.gui.on_player_destroyed();
    EXPECT_TRUE(root.gui.movie_tab_names.empty());
    EXPECT_EQ(root.gui.selected_movie_tab, 0u);
    const auto& none = frames.frame({}, [&] { root.gui.update(frames.context, false, nullptr, nullptr, 0, false); });
    EXPECT_EQ(none.TotalVtxCount, 0);
}

TEST(PennonGui, ClickingATabPostsItsIndexAndOutsideNamesAreNeitherFormatsNorIds) {
    GuiFrames frames;
    Root root;
    // Names a format string or an id would mangle; the second and third share one.
    root.gui.movie_tab_names = {std::nullopt, std::string("%s%n##x"), std::string("%s%n##x")};
    const auto run = [&] { root.gui.update(frames.context, false, nullptr, nullptr, 24, false); };
    // ImGui finds the window under the mouse from the windows of earlier frames, so the bar is
    // drawn once before the mouse moves.
    frames.frame({}, run);
    // The third tab's place: after the first two and their spacing.
    const ImGuiStyle& style = ImGui::GetStyle();
    // The main movie's tab is named by the catalogue's US English text.
    const std::string main_label = locale::text(LanguageIdentifier{}, "movie-tabs-main");
    EXPECT_EQ(main_label, "Game");
    const float main_w = ImGui::CalcTextSize(main_label.c_str()).x + 2 * style.FramePadding.x;
    // CalcTextSize measures the text after "##" too unless told otherwise, so this is the width of
    // the whole name, as expected of a tab that shows it unchanged.
    const float named_w = ImGui::CalcTextSize("%s%n##x").x + 2 * style.FramePadding.x;
    // With a main tab 40 wide, named tabs 60 wide and a spacing of 8, this gives 4 + 40 + 8 + 60 +
    // 8 + 30 = 150, the middle of the third tab.
    const int x = static_cast<int>(4 + main_w + style.ItemSpacing.x + named_w + style.ItemSpacing.x + named_w / 2);
    frames.glue->on_event(mouse(SDL_MOUSEMOTION, x, 12));
    frames.frame({}, run);
    // Two frames follow the click, so the single event expected below also shows that the later
    // frame doesn't post it again.
    frames.glue->on_event(mouse(SDL_MOUSEBUTTONDOWN, x, 12));
    frames.glue->on_event(mouse(SDL_MOUSEBUTTONUP, x, 12));
    frames.frame({}, run);
    frames.frame({}, run);
    const auto posted = root.posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, PennonEvent::SelectMovieTab);
    // Indexes count from 0, so the third tab is 2. An id made from the name alone would confuse it
    // with the second.
    EXPECT_EQ(posted[0].value, 2u);
    // The highlight moves only when the application says so.
    EXPECT_EQ(root.gui.selected_movie_tab, 0u);
}

TEST(PennonGui, QuitPressesAreStillTakenWhenTheLoopHasEnded) {
    GuiFrames frames;
    auto queue = std::make_shared<EventQueue>();
    PennonGui gui(EventLoopProxy(queue), nullptr, {});
    // The gui's proxy was made while the queue existed. After this the press has no loop to go to,
    // yet it must still be kept from the widgets.
    queue.reset();
    frames.glue->on_event(key_down(SDLK_q, KMOD_RCTRL));
    std::size_t left = 1;
    frames.frame(
        [&](GuiInput& input) {
            gui.take_shortcuts(input, nullptr);
            left = input.events.size();
        },
        {});
    EXPECT_EQ(left, 0u);
}

}  // namespace
}  // namespace pennon_gui::pennon_gui_test
