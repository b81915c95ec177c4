/*
 * Checks that GuiTheme puts the expected look on an ImGui style, at the first frame and after a
 * later change. The fixture runs a private bus with a fake portal that answers dark, and saves the
 * preferences to a file that is then loaded. A test calls apply_to as a frame would and judges the
 * look by the style's colours.
 */
#include "desktop/gui/theme/gui_theme.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "desktop/gui/tests/theme/fake_portal.hpp"
#include "desktop/gui/theme/portal_window.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_gui::gui_theme_test {
namespace {

namespace fs = std::filesystem;

class GuiThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon could not be started";
        ASSERT_TRUE(portal.start(bus.address()));
        portal.set_reply([](DBusMessageIter& it) { testing::reply_twice_wrapped(it, 1); });
        config = fs::temp_directory_path() / ("pennon-gui-theme-" + std::to_string(::getpid()));
        fs::create_directories(config);
    }
    void TearDown() override { fs::remove_all(config); }
    pennon_desktop::GlobalPreferences preferences(const char* saved) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // load reads it.
        std::ofstream(config / "preferences.toml") << saved;
        pennon_desktop::Opt opt;
        opt.config = config;
        return *pennon_desktop::GlobalPreferences::load(opt);
    }
    static bool dark(const ImGuiStyle& s) {
        // Compares with a freshly made dark style; both come from the same constants, so exact
        // equality holds.
        ImGuiStyle d;
        ImGui::StyleColorsDark(&d);
        return s.Colors[ImGuiCol_WindowBg].x == d.Colors[ImGuiCol_WindowBg].x &&
               s.Colors[ImGuiCol_Text].x == d.Colors[ImGuiCol_Text].x;
    }
    // Members are destroyed in reverse order, so the portal disconnects before its daemon is
    // stopped.
    testing::PrivateBus bus;
    testing::FakePortal portal;
    fs::path config;
    std::atomic<int> redraws{0};
    std::shared_ptr<PortalThemeWindow> window =
        std::make_shared<PortalThemeWindow>([this] { ++redraws; }, bus.address());
};

TEST_F(GuiThemeTest, TheFirstFrameHasTheSavedLight) {
    auto prefs = preferences("theme = \"light\"\n");
    GuiTheme theme(window, prefs, bus.address());
    ImGuiStyle style;
    EXPECT_TRUE(theme.apply_to(style));
    EXPECT_FALSE(dark(style));
    // A choice from the preferences dialog shows at the next frame.
    prefs.theme_sender().send(pennon_desktop::ThemePreference::System);
    // Dark is the portal's answer, so seeing it shows that the saved Light has given way to
    // System.
    ASSERT_TRUE(pennon_testlib::eventually([&] { return theme.controller().theme() == Theme::Dark; }));
    EXPECT_TRUE(theme.apply_to(style));
    EXPECT_TRUE(dark(style));
}

TEST_F(GuiThemeTest, SavedSystemFollowsThePortalWhileRunning) {
    auto prefs = preferences("");
    GuiTheme theme(window, prefs, bus.address());
    ImGuiStyle style;
    EXPECT_TRUE(theme.apply_to(style));
    EXPECT_TRUE(dark(style));
    // The monitor subscribes on its own thread; signals before that are lost
    // to it, so the portal repeats the change until it is seen.
    ASSERT_TRUE(pennon_testlib::eventually([&] {
        portal.emit_color_scheme(2);
        return theme.controller().theme() == Theme::Light;
    }));
    EXPECT_TRUE(theme.apply_to(style));
    EXPECT_FALSE(dark(style));
    EXPECT_GE(redraws, 2);
}

}  // namespace
}  // namespace pennon_gui::gui_theme_test
