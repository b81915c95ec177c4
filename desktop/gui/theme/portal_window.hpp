#pragma once
// The main window's theme side on Linux: the system appearance comes from the
// desktop portal, redraws from the window's own request.
#include <functional>
#include <string>

#include "desktop/gui/theme/theme.hpp"

namespace pennon_gui {

class PortalThemeWindow : public ThemeWindow {
public:
    // `request_redraw` must be safe to call from any thread.
    explicit PortalThemeWindow(std::function<void()> request_redraw, std::string bus_address = {})
        : redraw_(std::move(request_redraw)), bus_address_(std::move(bus_address)) {}
    std::optional<Theme> theme() override;
    void request_redraw() override {
        if (redraw_) redraw_();
    }

private:
    std::function<void()> redraw_;
    std::string bus_address_;
};

}  // namespace pennon_gui
