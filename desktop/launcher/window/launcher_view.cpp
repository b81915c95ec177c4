/*
 * Builds the launcher's window, web context and web view, and lets the event loop drive them
 * through one View object. The window and context come first, since the page view needs both; if
 * the page view can't be made, the process ends in page_unavailable. What the page does comes back
 * as LauncherEvents through a copied proxy, messages by way of interop_request and addresses by
 * way of launcher_navigation.
 */
#include "desktop/launcher/window/launcher_view.hpp"

#include "desktop/launcher/cookie/access_cookie.hpp"
#include "desktop/launcher/log/log.hpp"
#include "desktop/launcher/page/interop_request.hpp"
#include "desktop/launcher/page/origin.hpp"
#include "desktop/launcher/page/page_script.hpp"
#include "desktop/launcher/window/launcher_window.hpp"
#include "desktop/launcher/window/navigation.hpp"
#include "desktop/launcher/window/page_unavailable.hpp"
#include "desktop/launcher/window/web_cache.hpp"
#include "desktop/launcher/window/web_view.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace pennon_launcher {

LauncherView::LauncherView(GtkWindow* window, WebKitWebContext* context) : window_(window), context_(context) {}

LauncherView::~LauncherView() {
    // Destroying the window also takes down the web view inside it, so view_ needs no release of
    // its own. The context is let go after its user.
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
    if (context_) g_object_unref(context_);
}

std::string LauncherView::title() const {
    // GTK gives null for a window without a title, and a std::string can't be built from null.
    const char* t = window_ ? gtk_window_get_title(window_) : nullptr;
    return t ? t : "";
}

void LauncherView::show() {
    if (!window_) return;
    gtk_widget_show(GTK_WIDGET(window_));
    gtk_window_deiconify(window_);
    gtk_window_present(window_);
}

void LauncherView::hide() {
    if (window_) gtk_widget_hide(GTK_WIDGET(window_));
}

void LauncherView::run_script(const std::string& script) { run_page_script(view_, script); }

void LauncherView::clear_browsing_data() {
    if (!context_) return;
    WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context_);
    // A time span of 0 covers data of every age. The clearing runs asynchronously and, without a
    // callback, its end isn't reported.
    webkit_website_data_manager_clear(data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, nullptr, nullptr);
}

std::optional<std::string> LauncherView::access_cookie(const std::string& address) {
    return pennon_launcher::access_cookie(view_, address);
}

namespace parts {

std::string prepare_page_script(const std::string& page, const ScriptSettings& settings) {
    return pennon_launcher::prepare_page_script(
        page, PageSwitches{settings.smooth_motion, settings.auto_scale, settings.softer_edges, settings.exit_to_tray});
}

namespace {

constexpr int LAUNCHER_WIDTH = 1000, LAUNCHER_HEIGHT = 700;

WebViewHandlers launcher_page_handlers(const ViewSetup& setup) {
    WebViewHandlers h;
    LauncherProxy proxy = setup.proxy;
    // Taken once from the configured page, so a later navigation doesn't change the origin handed
    // to interop_request.
    std::optional<std::string> origin = origin_of(setup.page);
    h.message = [proxy, origin](const std::string& sender, const std::string& text) {
        if (auto event = interop_request(sender, text, origin)) proxy.send(std::move(*event));
    };
    h.navigation = [proxy](const std::string& address) {
        switch (launcher_navigation(address)) {
            // The returned bool says whether the web view itself may load the address; one sent
            // outside must also return false, or it would load in both places.
            case Navigation::Allow: return true;
            case Navigation::OpenOutside: proxy.send(LauncherEvent::Open{address}); return false;
            case Navigation::Refuse: return false;
        }
        return false;
    };
    h.new_window = [proxy](const std::string& address) { proxy.send(LauncherEvent::Open{address}); };
    return h;
}

// A heap copy of the close callback. The window owns it and deletes it when finalized, so it can
// outlive the ViewSetup it came from.
struct CloseHooks {
    std::function<void()> on_close;
};

}  // namespace

std::unique_ptr<View> make_view(const ViewSetup& setup) {
    // Comes before make_web_context, so that cache folders aren't removed while this process's own
    // context is using them.
    clear_web_cache_on_new_version(setup.version);
    GtkWindow* window = make_top_window(launcher_window_title(), LAUNCHER_WIDTH, LAUNCHER_HEIGHT);
    auto* hooks = new CloseHooks{setup.on_close};
    g_object_set_data_full(G_OBJECT(window), "pennon-close", hooks,
                           [](gpointer p) { delete static_cast<CloseHooks*>(p); });
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* h = static_cast<CloseHooks*>(data);
                         if (h->on_close) h->on_close();
                         // True stops GTK's default handling, which would destroy the window and
                         // leave LauncherView with a dangling pointer. What closing means is left
                         // to on_close.
                         return true;
                     }),
                     hooks);
    auto data = web_data_folder();
    WebKitWebContext* context = make_web_context(data);
    auto view = std::make_unique<LauncherView>(window, context);
    log("Window shown; making its page view (WebView2 on Windows)");
    WebViewAttributes attributes{setup.page, setup.script, launcher_page_handlers(setup)};
    auto web = build_webview(std::move(attributes), window, context);
    if (!web) page_unavailable(window, web.error().message());
    // page_unavailable doesn't return, so the result holds a view here. Until this call run_script
    // does nothing, because view_ is null.
    view->set_web_view(*web);
    return view;
}

}  // namespace parts

}  // namespace pennon_launcher
