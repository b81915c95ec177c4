/*
 * Ties a window and its web context to the lifetime of one object that the event loop can use. The
 * web view is only borrowed: it is handed in after construction, once it has been built inside the
 * window.
 */
#pragma once
// The launcher window with its web view on the launcher page, as the event
// loop sees it.
#include "desktop/launcher/entry/parts.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace pennon_launcher {

class LauncherView final : public parts::View {
public:
    LauncherView(GtkWindow* window, WebKitWebContext* context);
    ~LauncherView() override;
    // A copy would destroy the same window and release the same context reference twice.
    LauncherView(const LauncherView&) = delete;
    LauncherView& operator=(const LauncherView&) = delete;

    std::string title() const override;
    void show() override;
    void hide() override;
    void run_script(const std::string& script) override;
    void clear_browsing_data() override;
    std::optional<std::string> access_cookie(const std::string& address) override;
    _GtkWindow* gtk_window() override { return window_; }

    WebKitWebContext* web_context() const { return context_; }
    void set_web_view(WebKitWebView* view) { view_ = view; }

private:
    GtkWindow* window_;
    // The one reference passed to the constructor; the destructor gives it back.
    WebKitWebContext* context_;
    WebKitWebView* view_ = nullptr;
};

}  // namespace pennon_launcher
