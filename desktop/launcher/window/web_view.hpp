#pragma once
// WebKitGTK web views of the launcher: the shared web context with its data
// folder, and a view built into a window with its script and handlers.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/error.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace pennon_launcher {

// The one web context of the launcher (a new reference): its website data
// and cache under `data`, or the engine's defaults without a folder.
WebKitWebContext* make_web_context(const std::optional<std::filesystem::path>& data);

struct WebViewHandlers {
    // A message of the top frame (others are refused): the main frame's
    // address and the text. May be empty.
    std::function<void(const std::string& sender, const std::string& text)> message;
    // Whether to go to an address; every navigation asks.
    std::function<bool(const std::string& address)> navigation;
    // A link or script asked for a new window; it never opens.
    std::function<void(const std::string& address)> new_window;
    // A page has finished loading. May be empty.
    std::function<void(const std::string& address)> load_finished;
};

struct WebViewAttributes {
    std::string address;
    std::optional<std::string> main_frame_script;
    WebViewHandlers handlers;
};

// Name of the page's message channel: window.webkit.messageHandlers.ipc.
inline constexpr const char* PAGE_MESSAGE_CHANNEL = "ipc";

// Makes the web view fill the window and starts loading the address.
std::expected<WebKitWebView*, pennon::Error> build_webview(WebViewAttributes attributes, GtkWindow* window,
                                                           WebKitWebContext* context);
// Runs a script in the page; its result and errors are ignored.
void run_page_script(WebKitWebView* view, const std::string& script);

}  // namespace pennon_launcher
