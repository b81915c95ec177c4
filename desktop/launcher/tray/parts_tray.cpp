// The event loop's way into the tray.
#include "desktop/launcher/entry/parts.hpp"
#include "desktop/launcher/settings/settings.hpp"
#include "desktop/launcher/tray/tray.hpp"

namespace pennon_launcher::parts {

namespace {

// Puts the launcher's tray behind the interface the event loop knows. In this namespace plain Tray
// is that interface, so the wrapped class has to be written with its namespace.
class TrayPart final : public Tray {
public:
    explicit TrayPart(pennon_launcher::Tray tray) : tray_(std::move(tray)) {}
    void set_games(const std::vector<std::pair<std::string, std::string>>& games) override { tray_.set_games(games); }
    void set_smooth_motion(bool on) override { tray_.set_smooth_motion(on); }

private:
    pennon_launcher::Tray tray_;
};

}  // namespace

std::unique_ptr<Tray> tray_icon(LauncherProxy proxy) {
    auto tray = pennon_launcher::tray_icon(std::move(proxy), settings::smooth_motion);
    // No tray is no error: the caller gets a null pointer and must check it before passing on
    // games or the switch.
    if (!tray) return nullptr;
    return std::make_unique<TrayPart>(std::move(*tray));
}

}  // namespace pennon_launcher::parts
