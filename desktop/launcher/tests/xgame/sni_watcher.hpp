#pragma once
// A small StatusNotifierWatcher of the test's own on the session bus: it
// notes the items that register, so that a test can read their menus over
// dbusmenu as a panel would.
#include <gio/gio.h>

#include <string>
#include <vector>

namespace launcher_tests {

class SniWatcher {
public:
    // Owns "org.kde.StatusNotifierWatcher" on the session bus.
    SniWatcher();
    ~SniWatcher();
    SniWatcher(const SniWatcher&) = delete;
    SniWatcher& operator=(const SniWatcher&) = delete;

    GDBusConnection* bus() const { return bus_; }
    bool owned() const { return owned_; }
    // (bus name, object path) of each registered item.
    struct Item {
        std::string name;
        std::string path;
    };
    const std::vector<Item>& items() const { return items_; }

private:
    static void call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                     GVariant* params, GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                              gpointer self);
    GDBusConnection* bus_ = nullptr;
    guint registration_ = 0;
    guint owner_ = 0;
    bool owned_ = false;
    std::vector<Item> items_;
};

// One entry of a dbusmenu layout as text: "-" for a separator, "[x] " or
// "[ ] " before a check entry's label; invisible entries left out.
struct MenuEntry {
    int id = 0;
    std::string text;
};

// The item's menu read with com.canonical.dbusmenu.GetLayout; the loop turns
// while waiting. Empty on failure.
std::vector<MenuEntry> read_menu(GDBusConnection* bus, const SniWatcher::Item& item);
// Sends the "clicked" event to an entry.
void click_entry(GDBusConnection* bus, const SniWatcher::Item& item, int id);

}  // namespace launcher_tests
