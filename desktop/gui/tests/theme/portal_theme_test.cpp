/*
 * Checks how the portal's colour scheme becomes the GUI's look: by a direct read, through
 * ThemeController under the System preference, and by the change signal that PortalThemeMonitor
 * hears. The fixture holds a private bus, and a test that needs a portal starts a FakePortal there
 * and chooses its reply before anything reads it. The session bus tests point the environment at
 * that bus or at nothing for the length of a scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/gui/tests/theme/fake_portal.hpp"
#include "desktop/gui/theme/portal_bus.hpp"
#include "desktop/gui/theme/portal_color_scheme.hpp"
#include "desktop/gui/theme/portal_theme_monitor.hpp"
#include "desktop/gui/theme/portal_window.hpp"
#include "desktop/gui/theme/theme_controller.hpp"
#include "desktop/session_bus.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_gui::portal_theme_test {
namespace {

using testing::FakePortal;
using testing::PrivateBus;

TEST(PortalColorScheme, ValuesMapToLooks) {
    EXPECT_EQ(theme_from_color_scheme(0), Theme::Light);
    EXPECT_EQ(theme_from_color_scheme(1), Theme::Dark);
    EXPECT_EQ(theme_from_color_scheme(2), Theme::Light);
    // The first value past the known ones gives no theme, while 0, no preference, counts as Light.
    EXPECT_EQ(theme_from_color_scheme(3), std::nullopt);
}

class PortalTheme : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon could not be started";
    }
    // As a fixture member it outlives the portal, window and controller local to a test body, so
    // they are gone before the daemon stops.
    PrivateBus bus;
};

TEST_F(PortalTheme, TheSystemsAnswerComesFromThePortal) {
    FakePortal portal;
    ASSERT_TRUE(portal.start(bus.address()));
    struct Case {
        const char* what;
        FakePortal::Reply reply;
        std::optional<Theme> want;
    };
    // The last three cases fail in different ways: a number with no meaning, a value of the wrong
    // type, and no value at all. Each has to end as no theme.
    const Case cases[] = {
        {"dark, in two variants", [](DBusMessageIter& it) { testing::reply_twice_wrapped(it, 1); }, Theme::Dark},
        {"light, in two variants", [](DBusMessageIter& it) { testing::reply_twice_wrapped(it, 2); }, Theme::Light},
        {"dark, in one variant", [](DBusMessageIter& it) { testing::reply_once_wrapped(it, 1); }, Theme::Dark},
        {"no preference", [](DBusMessageIter& it) { testing::reply_once_wrapped(it, 0); }, Theme::Light},
        {"an unknown value", [](DBusMessageIter& it) { testing::reply_once_wrapped(it, 9); }, std::nullopt},
        {"a text", [](DBusMessageIter& it) { testing::reply_string(it, "dark"); }, std::nullopt},
        {"an empty reply", [](DBusMessageIter&) {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One portal serves the whole table; the read returns its answer before the next reply is
        // set.
        portal.set_reply(c.reply);
        EXPECT_EQ(read_portal_theme(bus.address()), c.want);
    }
    EXPECT_EQ(portal.last_read(), "org.freedesktop.appearance color-scheme");
}

TEST_F(PortalTheme, NoPortalOrNoBusIsUnsupported) {
    pennon::testing::LogLines logs("pennon_desktop::gui::theme");
    // The bus answers at once that no one owns the portal's name.
    EXPECT_EQ(read_portal_theme(bus.address()), std::nullopt);
    // Here the connection itself fails, unlike the read above, which reaches a bus without a
    // portal.
    EXPECT_EQ(read_portal_theme("unix:path=/nonexistent/pennon-test-bus"), std::nullopt);
    auto window = std::make_shared<PortalThemeWindow>(nullptr, bus.address());
    ThemeController controller(window);
    controller.set_theme_preference(ThemePreference::System);
    EXPECT_EQ(controller.theme(), std::nullopt);
    // Exactly one line is expected after three failed lookups: the controller's attempt reports
    // the failure, the two direct reads don't.
    EXPECT_EQ(logs.starting("Unable to read system theme: "),
              std::vector<std::string>{"Unable to read system theme: Unsupported operation"});
}

TEST_F(PortalTheme, SavedSystemTakesThePortalsLookAndRedraws) {
    FakePortal portal;
    ASSERT_TRUE(portal.start(bus.address()));
    portal.set_reply([](DBusMessageIter& it) { testing::reply_twice_wrapped(it, 1); });
    int redraws = 0;
    auto window = std::make_shared<PortalThemeWindow>([&] { ++redraws; }, bus.address());
    ThemeController controller(window);
    controller.set_theme_preference(ThemePreference::System);
    EXPECT_EQ(controller.theme(), Theme::Dark);
    EXPECT_EQ(redraws, 1);
}

// The portal's signal stands for the window's theme events: under System the
// GUI follows it, under Light it doesn't.
TEST_F(PortalTheme, SystemChangesWhileRunningSwitchTheGui) {
    FakePortal portal;
    ASSERT_TRUE(portal.start(bus.address()));
    // Starting from Light makes the later signal for Dark a visible change.
    portal.set_reply([](DBusMessageIter& it) { testing::reply_twice_wrapped(it, 2); });
    // Atomic, since the monitor's callback, and the redraw it causes, can run on another thread
    // than the test's.
    std::atomic<int> redraws{0};
    auto window = std::make_shared<PortalThemeWindow>([&] { ++redraws; }, bus.address());
    ThemeController controller(window);
    controller.set_theme_preference(ThemePreference::System);
    ASSERT_EQ(controller.theme(), Theme::Light);
    std::atomic<int> reports{0};
    // Declared after the controller and the counters its callback uses, so it is destroyed before
    // them.
    PortalThemeMonitor monitor(
        [&](Theme t) {
            // The controller is told before the report is counted, so once the test sees the count
            // the theme has settled.
            controller.system_theme_changed(t);
            ++reports;
        },
        bus.address());
    // D-Bus doesn't keep signals for later subscribers. Waiting here lets a single signal be
    // enough and keeps the counts below exact.
    ASSERT_TRUE(pennon_testlib::eventually([&] { return monitor.listening(); }));
    portal.emit_color_scheme(1);
    ASSERT_TRUE(pennon_testlib::eventually([&] { return reports == 1; }));
    EXPECT_EQ(controller.theme(), Theme::Dark);
    // One redraw for choosing System, one for the switch from Light to Dark.
    EXPECT_EQ(redraws, 2);
    controller.set_theme_preference(ThemePreference::Light);
    portal.emit_color_scheme(1);
    // The second report proves that the signal arrived, so a theme still Light was kept by the
    // preference and not by a late delivery.
    ASSERT_TRUE(pennon_testlib::eventually([&] { return reports == 2; }));
    EXPECT_EQ(controller.theme(), Theme::Light);
}

// The environment as one test wants it, put back afterwards.
class SessionEnvironment {
public:
    // A null argument removes the variable for the scope instead of setting it to empty.
    SessionEnvironment(const char* bus, const char* runtime) {
        for (auto [name, value] : {std::pair{"DBUS_SESSION_BUS_ADDRESS", bus}, std::pair{"XDG_RUNTIME_DIR", runtime}}) {
            const char* old = std::getenv(name);
            // The old value is copied before setenv runs, as the pointer from getenv may not
            // survive the change. No value records that the variable was unset.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
    }
    ~SessionEnvironment() {
        for (auto& [name, value] : saved_) {
            // A variable that was unset before is removed again, not left as an empty string.
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PortalTheme, TheSessionBusIsTheEnvironmentsOrNone) {
    FakePortal portal;
    ASSERT_TRUE(portal.start(bus.address()));
    portal.set_reply([](DBusMessageIter& it) { testing::reply_twice_wrapped(it, 1); });
    {
        SessionEnvironment env(bus.address().c_str(), nullptr);
        EXPECT_EQ(pennon_desktop::session_bus::address(), bus.address());
        EXPECT_EQ(read_portal_theme(), Theme::Dark);
    }
    {
        // No bus named and no user bus socket: nothing is started to find one.
        SessionEnvironment env(nullptr, "/nonexistent");
        EXPECT_EQ(pennon_desktop::session_bus::address(), std::nullopt);
        // The portal still runs on the private bus, so finding no theme shows that the reader goes
        // by the environment.
        EXPECT_EQ(read_portal_theme(), std::nullopt);
    }
}

// Start-up keeps a bus that answers for the portal, and turns one away
// that doesn't so that the portal's reader fails at once.
TEST_F(PortalTheme, StartUpKeepsOnlyABusThatAnswers) {
    using pennon_desktop::session_bus::Found;
    FakePortal portal;
    ASSERT_TRUE(portal.start(bus.address()));
    portal.set_reply([](DBusMessageIter& it) { testing::reply_twice_wrapped(it, 1); });
    {
        SessionEnvironment env(bus.address().c_str(), nullptr);
        EXPECT_EQ(pennon_desktop::session_bus::settle(std::chrono::seconds(20)), Found::Answers);
        // The address is still there after settle, so the read below reaches the portal without
        // being given one.
        EXPECT_EQ(pennon_desktop::session_bus::address(), bus.address());
        EXPECT_EQ(read_portal_theme(), Theme::Dark);
    }
    {
        SessionEnvironment env(nullptr, "/nonexistent");
        EXPECT_EQ(pennon_desktop::session_bus::settle(std::chrono::seconds(20)), Found::None);
        EXPECT_EQ(read_portal_theme(), std::nullopt);
    }
}

TEST(PortalThemeMonitor, WithoutABusItEnds) {
    PortalThemeMonitor monitor([](Theme) {}, "unix:path=/nonexistent/pennon-test-bus");
    // The failed connection is noticed in the monitor's own time, so the test polls for the end
    // before checking that it isn't listening.
    ASSERT_TRUE(pennon_testlib::eventually([&] { return monitor.ended(); }));
    EXPECT_FALSE(monitor.listening());
}

}  // namespace
}  // namespace pennon_gui::portal_theme_test
