// The tray's menu as a panel reads it: over dbusmenu, from the item that
// registered with a StatusNotifierWatcher of the test's own.
#include "desktop/launcher/settings/settings.hpp"
#include "desktop/launcher/tests/event_record.hpp"
#include "desktop/launcher/tests/scoped_env.hpp"
#include "desktop/launcher/tests/xgame/sni_watcher.hpp"
#include "desktop/launcher/tray/tray.hpp"

#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <chrono>

namespace pennon_launcher::tray_xtest {
namespace {

using launcher_tests::MenuEntry;

std::vector<std::string> texts(const std::vector<MenuEntry>& menu) {
    std::vector<std::string> out;
    for (const auto& e : menu) out.push_back(e.text);
    return out;
}

int id_of(const std::vector<MenuEntry>& menu, const std::string& text) {
    for (const auto& e : menu)
        if (e.text == text) return e.id;
    return -1;
}

// The menu as a panel sees it once it differs from `before`.
std::vector<MenuEntry> menu_after(GDBusConnection* bus, const launcher_tests::SniWatcher::Item& item,
                                  const std::vector<std::string>& before) {
    // However slowly a loaded machine passes the update on: a generous bound
    // only stops a menu that never changes.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<MenuEntry> menu = launcher_tests::read_menu(bus, item);
    while (texts(menu) == before && std::chrono::steady_clock::now() < give_up) {
        while (g_main_context_iteration(nullptr, false)) {}
        menu = launcher_tests::read_menu(bus, item);
    }
    return menu;
}

TEST(TrayMenu, LayoutOverDbusmenuAndWhatItsEntriesPost) {
    testlib::TempFolder dir{"launcher-tray"};
    launcher_tests::ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", (dir.path / "run").string())
        .set("XDG_CONFIG_HOME", (dir.path / "config").string())
        .set("XDG_DATA_HOME", (dir.path / "data").string())
        .set("HOME", dir.path.string());
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    launcher_tests::SniWatcher watcher;
    ASSERT_TRUE(watcher.owned());

    std::vector<std::string> zero, two, one, empty_again;
    std::optional<Tray> tray;
    auto events = launcher_tests::record_events(
        [&](LauncherProxy proxy) {
            tray = tray_icon(proxy, settings::smooth_motion);
            ASSERT_TRUE(tray);
            for (int i = 0; i < 5000 && watcher.items().empty(); ++i) g_main_context_iteration(nullptr, true);
            ASSERT_EQ(watcher.items().size(), 1u);
            const auto item = watcher.items()[0];
            GDBusConnection* bus = watcher.bus();
            // The menu as first filled in.
            zero = texts(menu_after(bus, item, {}));

            tray->set_games({{"a", "A & B"}, {"", "Bee"}});
            auto menu = menu_after(bus, item, zero);
            two = texts(menu);
            // A game entry, the empty key, Smooth Motion (saved: off) and Quit.
            launcher_tests::click_entry(bus, item, id_of(menu, "A & B"));
            launcher_tests::click_entry(bus, item, id_of(menu, "Bee"));
            launcher_tests::click_entry(bus, item, id_of(menu, "[ ] Smooth Motion"));

            // The event loop then sets the mark from the saved value; that posts nothing.
            tray->set_smooth_motion(false);
            tray->set_games({{"c", "Cee"}});
            one = texts(menu_after(bus, item, two));
            tray->set_games({});
            menu = menu_after(bus, item, one);
            empty_again = texts(menu);
            launcher_tests::click_entry(bus, item, id_of(menu, "Show Launcher"));
            launcher_tests::click_entry(bus, item, id_of(menu, "Clear Cache"));
            launcher_tests::click_entry(bus, item, id_of(menu, "Quit"));
        },
        [](const auto& e) { return !e.empty() && e.back() == "Quit"; });
    tray.reset();

    using V = std::vector<std::string>;
    EXPECT_EQ(zero, (V{"Show Launcher", "Clear Cache", "[ ] Smooth Motion", "-", "Quit"}));
    EXPECT_EQ(two, (V{"Show Launcher", "Clear Cache", "[ ] Smooth Motion", "-", "A & B", "Bee", "-", "Quit"}));
    EXPECT_EQ(one, (V{"Show Launcher", "Clear Cache", "[ ] Smooth Motion", "-", "Cee", "-", "Quit"}));
    EXPECT_EQ(empty_again, zero);
    EXPECT_EQ(events, (V{"PlayKey a", "PlayKey ", "SmoothMotion on", "Show", "Clear", "Quit"}));
}

}  // namespace
}  // namespace pennon_launcher::tray_xtest
