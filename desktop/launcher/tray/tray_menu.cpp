/*
 * Turns the choice of a tray entry into one event sent through the launcher's proxy. Entries keep
 * their id as object data and share one activate callback, which reads the id back and passes it
 * to the mapping from ids to events. They hold the handler as a bare pointer, so it has to outlive
 * them: ~Impl destroys the menu in its body, before the handler member goes.
 */
#include "desktop/launcher/tray/tray_menu.hpp"

#include <libayatana-appindicator/app-indicator.h>

namespace pennon_launcher {

namespace {

constexpr const char* tray_id_key = "pennon-tray-id";

void tray_entry_activated(GtkMenuItem* item, gpointer data) {
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), tray_id_key));
    if (id) tray_menu_chosen(*static_cast<TrayHandler*>(data), id);
}

}  // namespace

void tray_menu_chosen(const TrayHandler& handler, const std::string& id) {
    if (id == "show") handler.proxy.send(LauncherEvent::Show{});
    else if (id == "clear") handler.proxy.send(LauncherEvent::Clear{});
    else if (id == "smooth-motion") handler.proxy.send(LauncherEvent::SmoothMotion{!handler.smooth_motion()});
    else if (id == "quit") handler.proxy.send(LauncherEvent::Quit{});
    else if (id.starts_with("game:")) handler.proxy.send(LauncherEvent::PlayKey{id.substr(5)});
}

GtkWidget* tray_entry(const char* label, const std::string& id, TrayHandler* handler, bool check) {
    // Labels without mnemonics: a name's "&" or "_" shows as written.
    GtkWidget* item = check ? gtk_check_menu_item_new_with_label(label) : gtk_menu_item_new_with_label(label);
    g_object_set_data_full(G_OBJECT(item), tray_id_key, g_strdup(id.c_str()), g_free);
    g_signal_connect(item, "activate", G_CALLBACK(tray_entry_activated), handler);
    gtk_widget_show(item);
    return item;
}

Tray::Impl::~Impl() {
    if (indicator) {
        app_indicator_set_status(indicator, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(indicator);
    }
    if (menu) gtk_widget_destroy(menu);
}

}  // namespace pennon_launcher
