/*
 * Builds the tray icon with its GTK menu and keeps the menu's game entries up to date. tray_icon
 * makes the fixed entries first, then writes the image file, joins the session bus and only then
 * creates the indicator; a failure on the way gives no tray, and the launcher runs on without it.
 * The entries share one TrayHandler, which holds the proxy and is owned by the Impl along with the
 * menu's widgets. set_games relies on the positions tray_icon gave the fixed entries.
 */
#include "desktop/launcher/tray/tray.hpp"

#include "desktop/launcher/log/log.hpp"
#include "desktop/launcher/single_instance/paths.hpp"
#include "desktop/launcher/tray/tray_menu.hpp"
#include "desktop/launcher/window/icon_png.hpp"
#include "desktop/launcher/window/window_icon.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pennon_launcher {

namespace {

constexpr const char* tray_icon_name = "pennon-launcher-tray";

// "tray-icon" in the launcher's folder.
std::optional<std::filesystem::path> tray_icon_folder() {
    auto launcher = single_instance::launcher_folder();
    if (!launcher) return std::nullopt;
    return *launcher / "tray-icon";
}

// The indicator takes its image from a file: the built-in PNG is written
// there. The error's text on failure.
std::optional<std::string> write_tray_image(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();
    auto png = launcher_icon_png();
    std::string file = tray_icon_name;
    file += ".png";
    std::ofstream out(folder / file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closed before the check, so that an error in writing out the last buffered bytes is noticed
    // too.
    out.close();
    if (!out) return std::string("the icon's image couldn't be written");
    return std::nullopt;
}

// Sets the mark without the entry's handler running, since GTK signals a change made by code just
// like a click. The handlers are found by their data pointer, which tray_icon stores on the item;
// block and unblock must use the same one, or the entry would stay dead to clicks.
void set_check_quietly(GtkWidget* item, bool on) {
    g_signal_handlers_block_matched(item, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                    g_object_get_data(G_OBJECT(item), "pennon-tray-handler"));
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), on);
    g_signal_handlers_unblock_matched(item, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                      g_object_get_data(G_OBJECT(item), "pennon-tray-handler"));
}

}  // namespace

// The constructor, moves and destructor are defined here, where Impl is a complete type, as the
// unique_ptr needs in order to delete it.
Tray::Tray(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Tray::Tray(Tray&&) noexcept = default;
Tray& Tray::operator=(Tray&&) noexcept = default;
Tray::~Tray() = default;

std::optional<Tray> tray_icon(LauncherProxy proxy, SmoothMotionReader smooth_motion) {
    auto icon = window_icon();
    if (!icon) return std::nullopt;
    auto impl = std::make_unique<Tray::Impl>();
    impl->handler = std::make_unique<TrayHandler>(TrayHandler{std::move(proxy), std::move(smooth_motion)});
    // The entries keep this raw pointer. The handler has its own allocation, so moving the Tray or
    // its Impl doesn't change the address.
    TrayHandler* h = impl->handler.get();
    impl->show = tray_entry("Show Launcher", "show", h);
    impl->clear = tray_entry("Clear Cache", "clear", h);
    impl->smooth_motion = tray_entry("Smooth Motion", "smooth-motion", h, true);
    // Has to come before set_check_quietly, which looks the handler up under this key.
    g_object_set_data(G_OBJECT(impl->smooth_motion), "pennon-tray-handler", h);
    set_check_quietly(impl->smooth_motion, h->smooth_motion());
    impl->quit = tray_entry("Quit", "quit", h);
    impl->menu = gtk_menu_new();
    // Turns the floating reference into one of our own, so the menu doesn't depend on the
    // indicator's hold.
    g_object_ref_sink(impl->menu);
    GtkWidget* separator = gtk_separator_menu_item_new();
    gtk_widget_show(separator);
    // The order fixes the positions: 0 Show Launcher, 1 Clear Cache, 2 Smooth Motion, 3 separator,
    // 4 Quit. set_games inserts at 4, so a fixed entry added above Quit means changing the number
    // there.
    for (GtkWidget* item : {impl->show, impl->clear, impl->smooth_motion, separator, impl->quit})
        gtk_menu_shell_append(GTK_MENU_SHELL(impl->menu), item);

    auto folder = tray_icon_folder();
    if (!folder) return std::nullopt;
    // Four bytes a pixel: a 256 x 256 icon must have 262144 bytes.
    if (icon->rgba.size() != static_cast<std::size_t>(icon->width) * icon->height * 4) return std::nullopt;
    if (auto error = write_tray_image(*folder)) {
        std::fprintf(stderr, "Tray: couldn't make the icon (%s); running without it\n", error->c_str());
        return std::nullopt;
    }
    auto bus = tray_session_bus();
    if (!bus) {
        log("Tray: couldn't make the icon (" + bus.error().message() + "); running without it");
        return std::nullopt;
    }
    // Kept in the Impl, so the connection is held for as long as the tray is.
    impl->bus = std::move(*bus);
    // The image by its file, not by name in a theme folder: given a folder,
    // the indicator's stand-in icon (used where the desktop has no
    // StatusNotifier host) reads past the end of GTK's list of icon folders.
    const std::string image = (*folder / (std::string(tray_icon_name) + ".png")).string();
    impl->indicator =
        app_indicator_new("com.orvex.GamesLauncher", image.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!impl->indicator) {
        std::fprintf(stderr, "Tray: couldn't make the icon (%s); running without it\n", "no indicator");
        return std::nullopt;
    }
    // The indicator's title stands in for a tooltip; no label beside the icon.
    app_indicator_set_title(impl->indicator, "Orvex Games Launcher \u00B7 The Fraymark Engine v8.1.0");
    app_indicator_set_menu(impl->indicator, GTK_MENU(impl->menu));
    app_indicator_set_status(impl->indicator, APP_INDICATOR_STATUS_ACTIVE);
    std::fprintf(stderr, "Tray: icon shown\n");
    return Tray(std::move(impl));
}

// Replaces all game entries; nothing is merged with the former list. Destroying a widget also
// takes it out of the menu, so afterwards only the five fixed entries are left and the positions
// below hold again.
void Tray::set_games(const std::vector<std::pair<std::string, std::string>>& games) {
    GtkMenuShell* shell = GTK_MENU_SHELL(impl_->menu);
    for (GtkWidget* item : impl_->games) gtk_widget_destroy(item);
    impl_->games.clear();
    if (impl_->separator) gtk_widget_destroy(impl_->separator);
    impl_->separator = nullptr;
    // Quit's place: each insertion pushes Quit down. Two games go to 4 and 5, their separator to
    // 6, and Quit ends up at 7.
    int position = 4;
    for (const auto& [key, name] : games) {
        // The key is carried in the entry's id, so games of the same name stay apart, and an empty
        // key gives just "game:".
        GtkWidget* item = tray_entry(name.c_str(), "game:" + key, impl_->handler.get());
        gtk_menu_shell_insert(shell, item, position++);
        impl_->games.push_back(item);
    }
    // Without games there is no second separator, or two would stand side by side above Quit.
    if (!games.empty()) {
        impl_->separator = gtk_separator_menu_item_new();
        gtk_widget_show(impl_->separator);
        gtk_menu_shell_insert(shell, impl_->separator, position);
    }
    app_indicator_set_menu(impl_->indicator, GTK_MENU(impl_->menu));
}

// Quiet, because the value comes from the launcher itself; posting it as a click would report a
// switch the user never made.
void Tray::set_smooth_motion(bool on) { set_check_quietly(impl_->smooth_motion, on); }

}  // namespace pennon_launcher
