/*
 * Drives a ThemeController against a fake window whose system theme the tests set, and checks the
 * look, the stored preference and the warnings that result. The tables go through run_steps, which
 * keeps one controller and one style for the whole table, so a step starts from what the step
 * before it left. The other tests cover a window that is gone and preferences that reach the
 * controller through a ThemeSender and its watcher.
 */
#include "desktop/gui/theme/theme_controller.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "desktop/global_preferences.hpp"
#include "desktop/gui/tests/theme/fake_theme_window.hpp"
#include "desktop/gui/theme/theme_watcher.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_gui::theme_controller_test {
namespace {

using testing::FakeThemeWindow;

constexpr const char* kThemeControllerTestTarget = "pennon_desktop::gui::theme";

// Fills a scratch style with ImGui's own dark or light colours, so the expected value doesn't
// disturb the style under test.
ImVec4 window_bg(bool dark) {
    ImGuiStyle s;
    if (dark) ImGui::StyleColorsDark(&s);
    else ImGui::StyleColorsLight(&s);
    return s.Colors[ImGuiCol_WindowBg];
}

// Exact float equality: a style passes only with the very values window_bg gives.
bool same_colour(ImVec4 a, ImVec4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// One step: the system's appearance, then what happens, then what the next
// frame's style shows.
struct Step {
    const char* what;
    // Empty makes the window's answer an error, which a System choice then logs.
    std::optional<Theme> system;            // the window's answer from now on
    std::optional<ThemePreference> choice;  // a choice applied
    std::optional<Theme> reported;          // a system change the window reports
    // Empty until a preference has been applied; the colour check is then skipped.
    std::optional<Theme> frame;             // the next frame's look
    bool frame_changes;                     // whether that frame's style is restyled
    // The preference after the step, which is still the former one when System was chosen but
    // couldn't be read.
    ThemePreference stored;
    // A running total over the table, not a count for this step.
    int warnings;  // "Unable to read system theme" lines so far
};

void run_steps(const std::vector<Step>& steps) {
    pennon::testing::LogLines logs(kThemeControllerTestTarget);
    auto window = std::make_shared<FakeThemeWindow>();
    ThemeController controller(window);
    ImGuiStyle style;
    // Classic colours are neither the dark nor the light ones. A fresh ImGuiStyle is already dark,
    // so a first step to Dark would otherwise pass the colour check without any restyling.
    ImGui::StyleColorsClassic(&style);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // Set before the choice, because choosing System reads the window's answer during the
        // call.
        window->set_system(s.system);
        const int redraws = window->redraws;
        if (s.choice) controller.set_theme_preference(*s.choice);
        if (s.reported) controller.system_theme_changed(*s.reported);
        // Called once a step: it returns true only on the first call after the look changed, so a
        // second call here would hide the change.
        EXPECT_EQ(controller.apply_to(style), s.frame_changes);
        EXPECT_EQ(controller.theme(), s.frame);
        if (s.frame) {
            EXPECT_TRUE(same_colour(style.Colors[ImGuiCol_WindowBg], window_bg(*s.frame == Theme::Dark)));
        }
        EXPECT_EQ(controller.preference(), s.stored);
        // A change of look asks for the frame that shows it.
        if (s.frame_changes) {
            EXPECT_GT(window->redraws, redraws);
        }
        EXPECT_EQ(static_cast<int>(logs.starting("Unable to read system theme: ").size()), s.warnings);
    }
    // The loop above counts lines by their prefix only; this checks their full text.
    for (const auto& l : logs.starting("Unable to read system theme: "))
        EXPECT_EQ(l, "Unable to read system theme: Unsupported operation");
}

constexpr auto L = Theme::Light;
constexpr auto D = Theme::Dark;
constexpr auto System = ThemePreference::System;
constexpr auto Light = ThemePreference::Light;
constexpr auto Dark = ThemePreference::Dark;

// Until a preference is applied the look is empty although the window answers Light, and
// preference() already reads System.
TEST(ThemeController, SavedDarkIgnoresTheSystem) {
    run_steps({
        {"nothing applied yet", L, {}, {}, {}, false, System, 0},
        {"saved Dark at start", L, Dark, {}, D, true, Dark, 0},
        {"the system turns light", L, {}, L, D, false, Dark, 0},
        {"a later frame keeps its style", L, {}, {}, D, false, Dark, 0},
    });
}

// The later rows apply no choice, so the report alone has to switch the look.
TEST(ThemeController, SavedSystemFollowsTheSystem) {
    run_steps({
        {"saved System, system dark", D, System, {}, D, true, System, 0},
        {"the system turns light", L, {}, L, L, true, System, 0},
        {"and dark again", D, {}, D, D, true, System, 0},
    });
}

TEST(ThemeController, ChoicesWhileRunningSwitchAtOnce) {
    run_steps({
        {"saved System, system dark", D, System, {}, D, true, System, 0},
        {"Light chosen", D, Light, {}, L, true, Light, 0},
        {"system change ignored under Light", D, {}, D, L, false, Light, 0},
        {"System chosen again", D, System, {}, D, true, System, 0},
    });
}

// The failed System choice leaves Light stored, which is why the Dark report after it is ignored.
// The warnings go 0, 1, 1, 2: choosing System reads the window, a report doesn't.
TEST(ThemeController, AnUnreadableSystemThemeKeepsThePreviousLook) {
    run_steps({
        {"saved Light", {}, Light, {}, L, true, Light, 0},
        {"System chosen, no answer", {}, System, {}, L, false, Light, 1},
        {"system changes still ignored", {}, {}, D, L, false, Light, 1},
        {"at start with no answer", {}, System, {}, L, false, Light, 2},
    });
}

TEST(ThemeController, AGoneWindowIsUnsupported) {
    pennon::testing::LogLines logs(kThemeControllerTestTarget);
    auto window = std::make_shared<FakeThemeWindow>();
    window->set_system(D);
    ThemeController controller(window);
    controller.set_theme_preference(Dark);
    // Drops the last owner; the controller's weak reference doesn't keep the window alive.
    window.reset();
    EXPECT_FALSE(controller.get_system_theme().has_value());
    EXPECT_EQ(controller.get_system_theme().error().debug(), "UnsupportedOperationError");
    controller.set_theme_preference(System);
    EXPECT_EQ(controller.preference(), Dark);
    // Light needs no window; there is just nothing to redraw.
    controller.set_theme_preference(Light);
    EXPECT_EQ(controller.theme(), L);
    // One line after three failed reads: the two direct get_system_theme calls only return the
    // error, and the System choice logs it.
    EXPECT_EQ(logs.starting("Unable to read system theme: "),
              std::vector<std::string>{"Unable to read system theme: Unsupported operation"});
}

TEST(ThemeWatcher, ChoicesSentFasterThanTheWatcherRunsEndOnTheLast) {
    auto window = std::make_shared<FakeThemeWindow>();
    window->set_system(D);
    ThemeController controller(window);
    // Starting on Light means the dark look at the end must have come through the sender.
    controller.set_theme_preference(Light);
    pennon_desktop::ThemeSender sender;
    auto watcher = controller.start_theme_preference_watcher(sender);
    const std::vector<ThemePreference> sent{Dark, Light, Dark, System, Light, System};
    for (auto p : sent) sender.send(p);
    // Waits for the count to reach all six values; reading sooner could catch an earlier choice.
    ASSERT_TRUE(pennon_testlib::eventually([&] { return watcher->applied() == sent.size(); }));
    EXPECT_EQ(controller.preference(), System);
    EXPECT_EQ(controller.theme(), D);
    // Applied on the main thread's next frame.
    ImGuiStyle style;
    EXPECT_TRUE(controller.apply_to(style));
    EXPECT_TRUE(same_colour(style.Colors[ImGuiCol_WindowBg], window_bg(true)));
}

TEST(ThemeWatcher, ASenderOutlivingTheWatcherDropsItsValues) {
    auto window = std::make_shared<FakeThemeWindow>();
    ThemeController controller(window);
    pennon_desktop::ThemeSender sender;
    { auto watcher = controller.start_theme_preference_watcher(sender); }
    // The watcher ended with the block above, so nothing takes the value and the look stays empty.
    sender.send(Dark);
    EXPECT_EQ(controller.theme(), std::nullopt);
}

}  // namespace
}  // namespace pennon_gui::theme_controller_test
