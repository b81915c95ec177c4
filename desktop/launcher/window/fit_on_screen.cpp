/*
 * Works out whether a window with its frame is larger than its monitor and, if so, queues a
 * smaller size. GTK's logical sizes are turned into physical pixels, compared there, and turned
 * back for the resize. The resize itself runs later from GLib's idle queue, so a caller doesn't
 * see the new size on return.
 */
#include "desktop/launcher/window/fit_on_screen.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace pennon_launcher {

std::uint32_t to_physical(double logical, double scale) {
    double v = std::round(logical * scale);
    // Written as a negation so that NaN gives 0 too, not just zero and negative values.
    if (!(v > 0)) return 0;
    return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v);
}

// Inner 1000x700, outer 1010x740, screen 1280x720: the frame takes 10x40, which leaves room for
// 1270x680, so the result is 1000x680.
std::optional<PixelSize> fitted_inner_size(PixelSize inner, PixelSize outer, PixelSize screen) {
    auto side = [](std::uint32_t in, std::uint32_t out, std::uint32_t room_side) {
        // An outer side no larger than the inner one counts as no frame; plain unsigned
        // subtraction would wrap around.
        std::uint32_t frame = out > in ? out - in : 0;
        std::uint32_t room = room_side > frame ? room_side - frame : 0;
        return std::max<std::uint32_t>(std::min(in, room), 1);
    };
    PixelSize fitted{side(inner.width, outer.width, screen.width), side(inner.height, outer.height, screen.height)};
    if (fitted == inner) return std::nullopt;
    return fitted;
}

namespace {

struct PendingResize {
    GtkWindow* window;
    int width, height;
};

}  // namespace

void fit_on_screen(GtkWindow* window) {
    GtkWidget* widget = GTK_WIDGET(window);
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    GdkMonitor* monitor =
        gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window) : gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    double scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    PixelSize screen{to_physical(area.width, scale), to_physical(area.height, scale)};
    int w = 0, h = 0;
    gtk_window_get_size(window, &w, &h);
    PixelSize inner{to_physical(w, scale), to_physical(h, scale)};
    // Without a GdkWindow the frame is unknown and counts as zero, which is why the window should
    // be realized first.
    PixelSize outer = inner;
    if (gdk_window) {
        GdkRectangle frame;
        gdk_window_get_frame_extents(gdk_window, &frame);
        outer = {to_physical(frame.width, scale), to_physical(frame.height, scale)};
    }
    auto fitted = fitted_inner_size(inner, outer, screen);
    if (!fitted) return;
    auto* pending = new PendingResize{window, static_cast<int>(std::lround(fitted->width / scale)),
                                      static_cast<int>(std::lround(fitted->height / scale))};
    // The reference keeps the window alive until the idle callback has run, even if it is
    // destroyed meanwhile.
    g_object_ref(window);
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* p = static_cast<PendingResize*>(data);
            gtk_window_resize(p->window, std::max(p->width, 1), std::max(p->height, 1));
            g_object_unref(p->window);
            delete p;
            return G_SOURCE_REMOVE;
        },
        pending);
}

}  // namespace pennon_launcher
