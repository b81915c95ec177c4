#include "base/try.hpp"
#include "desktop/launcher/cookie/access_cookie.hpp"
#include "desktop/launcher/entry/parts.hpp"
#include "desktop/launcher/signin/at_the_game.hpp"
#include "desktop/launcher/window/launcher_view.hpp"
#include "desktop/launcher/window/launcher_window.hpp"
#include "desktop/launcher/window/web_view.hpp"
#include "url/url.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace pennon_launcher {

namespace {

constexpr int SIGN_IN_WIDTH = 520, SIGN_IN_HEIGHT = 720;

// The window, its web view and the game to start once the user is through.
class SignInWindow final : public parts::SignIn {
public:
    SignInWindow(GtkWindow* window, Game game) : window_(window), game_(std::move(game)) {}
    ~SignInWindow() override { gtk_widget_destroy(GTK_WIDGET(window_)); }
    SignInWindow(const SignInWindow&) = delete;
    SignInWindow& operator=(const SignInWindow&) = delete;

    const Game& game() const override { return game_; }
    std::optional<std::string> access_cookie(const std::string& address) override {
        return pennon_launcher::access_cookie(view_, address);
    }
    void set_web_view(WebKitWebView* view) { view_ = view; }

private:
    GtkWindow* window_;
    WebKitWebView* view_ = nullptr;
    Game game_;
};

struct SignInClose {
    std::function<void()> on_close;
};

WebViewHandlers sign_in_handlers(LauncherProxy proxy, std::string host) {
    WebViewHandlers h;
    h.new_window = [](const std::string&) {};
    h.navigation = [proxy, host](const std::string& address) {
        if (at_the_game(address, host)) {
            proxy.send(LauncherEvent::SignedIn{});
            return false;
        }
        return sign_in_may_load(address);
    };
    h.load_finished = [proxy, host](const std::string& address) {
        if (at_the_game(address, host)) proxy.send(LauncherEvent::SignedIn{});
    };
    return h;
}

}  // namespace

namespace parts {

std::expected<std::unique_ptr<SignIn>, pennon::Error> open_sign_in(const Game& game, const std::string& address,
                                                                   View& view, LauncherProxy proxy,
                                                                   std::function<void()> on_close) {
    auto url = pennon_url::Url::parse(game.url);
    if (!url) return std::unexpected(pennon::Error::from(url.error()));
    std::string host = url->host().value_or("");
    auto* launcher = dynamic_cast<LauncherView*>(&view);
    if (!launcher) return std::unexpected(pennon::Error("the launcher has no web view"));
    if (!gdk_display_get_default()) return std::unexpected(pennon::Error("there is no display"));
    GtkWindow* window = make_top_window(sign_in_title(host), SIGN_IN_WIDTH, SIGN_IN_HEIGHT);
    auto* close = new SignInClose{std::move(on_close)};
    g_object_set_data_full(G_OBJECT(window), "pennon-close", close,
                           [](gpointer p) { delete static_cast<SignInClose*>(p); });
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* c = static_cast<SignInClose*>(data);
                         if (c->on_close) c->on_close();
                         return true;
                     }),
                     close);
    auto sign_in = std::make_unique<SignInWindow>(window, game);
    auto web = PENNON_TRY(build_webview(WebViewAttributes{address, std::nullopt, sign_in_handlers(proxy, host)}, window,
                                        launcher->web_context()));
    sign_in->set_web_view(web);
    return sign_in;
}

}  // namespace parts

}  // namespace pennon_launcher
