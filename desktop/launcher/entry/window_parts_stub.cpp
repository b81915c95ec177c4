// Stand-ins until the window, sign-in and report parts land: a launcher with no
// window, whose page gets nothing. Each is replaced by its part's own.
#include "desktop/launcher/entry/parts.hpp"

namespace pennon_launcher::parts {

namespace {
class WindowlessView final : public View {
public:
    std::string title() const override { return "Orvex Games Launcher · The Fraymark Engine v8.1.0"; }
    void show() override {}
    void hide() override {}
    void run_script(const std::string&) override {}
    void clear_browsing_data() override {}
    std::optional<std::string> access_cookie(const std::string&) override { return std::nullopt; }
    _GtkWindow* gtk_window() override { return nullptr; }
};
}  // namespace

std::unique_ptr<View> make_view(const ViewSetup&) { return std::make_unique<WindowlessView>(); }

std::string prepare_page_script(const std::string&, const ScriptSettings&) { return {}; }

std::expected<std::unique_ptr<SignIn>, std::string> open_sign_in(const Game&, const std::string&, View&, LauncherProxy,
                                                                 std::function<void()>) {
    return std::unexpected(std::string("there is no sign-in window in this build"));
}

void open_outside(const std::string&) {}
void start_report_watcher(LauncherProxy) {}
void send_report(std::shared_ptr<const reports::Manual>, LauncherProxy) {}
void preview_report(const std::string&, const std::string&, LauncherProxy) {}

}  // namespace pennon_launcher::parts
