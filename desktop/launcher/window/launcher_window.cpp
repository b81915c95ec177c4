/*
 * Makes a titled top-level window with an icon, fits it to the monitor and shows it. The order
 * matters: the size is set and the window realized before fit_on_screen, which needs both the size
 * and a GdkWindow to measure the frame.
 */
#include "desktop/launcher/window/launcher_window.hpp"

#include "base/panic.hpp"
#include "desktop/launcher/window/fit_on_screen.hpp"
#include "desktop/launcher/window/window_icon.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>

namespace pennon_launcher {

std::string launcher_window_title() { return fmt::format("{} v{}", LAUNCHER_TITLE, LAUNCHER_VERSION_NUMBER); }

GtkWindow* make_top_window(const std::string& title, int width, int height) {
    if (!gdk_display_get_default()) pennon::panic("Launcher window can be created");
    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, title.c_str());
    if (auto icon = window_icon()) {
        GdkPixbuf* pixbuf = icon_pixbuf(*icon);
        gtk_window_set_icon(window, pixbuf);
        // The window keeps its own reference to the icon, so this one is released.
        g_object_unref(pixbuf);
    }
    gtk_window_set_default_size(window, width, height);
    gtk_widget_queue_draw(GTK_WIDGET(window));
    gtk_widget_realize(GTK_WIDGET(window));
    fit_on_screen(window);
    gtk_widget_show(GTK_WIDGET(window));
    return window;
}

}  // namespace pennon_launcher
