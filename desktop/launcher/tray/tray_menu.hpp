#pragma once
// The tray menu's GTK side: its entries and what choosing each one posts.
#include "desktop/launcher/tray/session_bus.hpp"
#include "desktop/launcher/tray/tray.hpp"

#include <gtk/gtk.h>

#include <string>
#include <vector>

typedef struct _AppIndicator AppIndicator;

namespace pennon_launcher {

// What the menu's handler holds: a proxy and the saved-setting reader.
struct TrayHandler {
    LauncherProxy proxy;
    SmoothMotionReader smooth_motion;
};

struct Tray::Impl {
    // Held for the indicator, which takes GLib's shared connection.
    SessionBus bus;
    AppIndicator* indicator = nullptr;
    GtkWidget* menu = nullptr;
    GtkWidget* show = nullptr;
    GtkWidget* clear = nullptr;
    GtkWidget* smooth_motion = nullptr;
    GtkWidget* quit = nullptr;
    std::vector<GtkWidget*> games;
    GtkWidget* separator = nullptr;
    std::unique_ptr<TrayHandler> handler;
    ~Impl();
};

// The entry's choice: posts its event (ids "show", "clear", "smooth-motion",
// "quit", or "game:" and a key; others post nothing).
void tray_menu_chosen(const TrayHandler& handler, const std::string& id);

// A plain entry carrying `id`, wired to the handler.
GtkWidget* tray_entry(const char* label, const std::string& id, TrayHandler* handler, bool check = false);

}  // namespace pennon_launcher
