/*
 * Sets up the WebKit side of the page: a context with its storage, a view with its callbacks, and
 * scripts run in it. build_webview injects a prologue into the top frame that puts a random token
 * before each text the page posts; on_script_message accepts only texts with that token and passes
 * them on without it. Navigation and new windows go to the caller's handlers. One ViewHandlers
 * object, owned by the view, carries the handlers and the token to all the callbacks.
 */
#include "desktop/launcher/window/web_view.hpp"

#include "desktop/launcher/log/log.hpp"
#include "desktop/launcher/window/web_cache.hpp"

#include <fmt/format.h>
#include <webkit2/webkit2.h>

#include <random>

namespace pennon_launcher {

namespace {

struct ViewHandlers {
    WebViewHandlers handlers;
    // Not a counted reference: the view owns this object, so counting it would keep both alive
    // forever.
    WebKitWebView* view = nullptr;
    // Every frame of the page can reach the message channel and the view
    // cannot tell which one posted: the top frame's own prologue puts this
    // line before each message, and no other frame can read it.
    std::string token;
};

std::string new_token() {
    std::random_device random;
    std::string token;
    // Four 32-bit values at eight hex digits each give 32 characters. None of them needs escaping
    // in the script's string literal.
    for (int i = 0; i < 4; ++i) token += fmt::format("{:08x}", random());
    return token;
}

// Runs first in the top frame: its channel sends the token line before each
// text; the original post stays out of the page's reach in the closure.
std::string token_prologue(const std::string& token) {
    // Doubled braces are fmt's way to write one; the two single pairs take the channel name and
    // the token. Values that aren't strings are sent unmarked, and on_script_message drops them.
    return fmt::format(R"JS((function () {{
  var ipc = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.{};
  if (!ipc) return;
  var send = ipc.postMessage.bind(ipc);
  Object.defineProperty(ipc, 'postMessage', {{
    value: function (m) {{ send(typeof m === 'string' ? '{}\n' + m : m); }}
  }});
}})();
)JS",
                       PAGE_MESSAGE_CHANNEL, token);
}

std::string uri_of_request(WebKitURIRequest* request) {
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto* h = static_cast<ViewHandlers*>(data);
    // Other decisions, such as those on responses, are left to WebKit's default by returning
    // false.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return false;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    std::string address = uri_of_request(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        if (h->handlers.new_window) h->handlers.new_window(address);
        // A new window is never opened by WebKit itself; the address has already gone to the
        // handler, if there is one.
        webkit_policy_decision_ignore(decision);
        return true;
    }
    // Without a navigation handler every address is allowed.
    if (h->handlers.navigation && !h->handlers.navigation(address)) {
        webkit_policy_decision_ignore(decision);
        return true;
    }
    webkit_policy_decision_use(decision);
    return true;
}

// window.open() reaches "create" without a policy decision first.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* h = static_cast<ViewHandlers*>(data);
    if (h->handlers.new_window) h->handlers.new_window(uri_of_request(webkit_navigation_action_get_request(action)));
    // Null tells WebKit that no new view was made, so window.open() gets no window.
    return nullptr;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* h = static_cast<ViewHandlers*>(data);
    if (event != WEBKIT_LOAD_FINISHED || !h->handlers.load_finished) return;
    const char* uri = webkit_web_view_get_uri(view);
    h->handlers.load_finished(uri ? uri : "");
}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* h = static_cast<ViewHandlers*>(data);
    if (!h->handlers.message) return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    // This is the address of the view's top page whichever frame posted, so it can't tell frames
    // apart; the token does that.
    const char* sender = webkit_web_view_get_uri(h->view);
    std::string body = text ? text : "";
    g_free(text);
    // The token's 32 characters and the line break make a mark of 33, so the handler gets the text
    // from position 33 on.
    std::string mark = h->token + "\n";
    if (!body.starts_with(mark)) {
        log_ignored_request("from a frame that is not the launcher's page", body);
        return;
    }
    h->handlers.message(sender ? sender : "", body.substr(mark.size()));
}

}  // namespace

WebKitWebContext* make_web_context(const std::optional<std::filesystem::path>& data) {
    // Without a data folder the context falls back on WebKit's default storage.
    if (!data) return webkit_web_context_new();
    std::string base = data->string();
    // The same folder that clear_web_cache_for_version removes first, so a new version starts with
    // an empty cache here.
    std::string cache = web_cache_folder(*data).string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    // The context holds its own reference to the manager.
    g_object_unref(manager);
    std::string cookies = (*data / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context), cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    return context;
}

std::expected<WebKitWebView*, pennon::Error> build_webview(WebViewAttributes attributes, GtkWindow* window,
                                                           WebKitWebContext* context) {
    if (!window || !context) return std::unexpected(pennon::Error("no window or web context"));
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string token = new_token();
    // The prologue must come first, so that the channel is already wrapped when the caller's
    // script, and later the page, posts through it.
    std::string top_script = token_prologue(token) + attributes.main_frame_script.value_or("");
    if (attributes.handlers.message || attributes.main_frame_script) {
        // Injected at document start, before the page's own scripts run, and in the top frame
        // only, so other frames don't receive the token.
        WebKitUserScript* script =
            webkit_user_script_new(top_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    if (attributes.handlers.message &&
        !webkit_user_content_manager_register_script_message_handler(content, PAGE_MESSAGE_CHANNEL)) {
        // No view has taken over the content manager yet, so it is released here by hand.
        g_object_unref(content);
        return std::unexpected(pennon::Error("the page's message channel can't be made"));
    }
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    g_object_unref(content);
    if (!view) return std::unexpected(pennon::Error("the web view can't be made"));
    // The token can be moved now, as the prologue already holds its own copy. The view deletes
    // this object when it is finalized.
    auto* handlers = new ViewHandlers{std::move(attributes.handlers), view, std::move(token)};
    g_object_set_data_full(G_OBJECT(view), "pennon-handlers", handlers,
                           [](gpointer p) { delete static_cast<ViewHandlers*>(p); });
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), handlers);
    g_signal_connect(view, "create", G_CALLBACK(on_create), handlers);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), handlers);
    if (handlers->handlers.message) {
        // The signal's detail must be the channel name registered above, or no message would
        // arrive.
        std::string signal = "script-message-received::";
        signal += PAGE_MESSAGE_CHANNEL;
        g_signal_connect(webkit_web_view_get_user_content_manager(view), signal.c_str(), G_CALLBACK(on_script_message),
                         handlers);
    }
    // A window holds a single child, so an earlier one has to leave before the view can be added.
    GtkWidget* old = gtk_bin_get_child(GTK_BIN(window));
    if (old) gtk_container_remove(GTK_CONTAINER(window), old);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));
    // Loading starts last, so the callbacks already see the first navigation. Only the handlers
    // were moved out of attributes; the address is still intact.
    webkit_web_view_load_uri(view, attributes.address.c_str());
    return view;
}

void run_page_script(WebKitWebView* view, const std::string& script) {
    if (!view) return;
    // -1 means the script ends at its null character. With no callback, neither its result nor an
    // error in it comes back.
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace pennon_launcher
