#pragma once
// The GUI's look (light or dark) and the window's side of it: where the
// system's appearance is read and who is asked to redraw.
#include <cstdint>
#include <optional>
#include <string>

namespace pennon_gui {

enum class Theme : std::uint8_t { Light, Dark };

// The system's appearance can't be told (no window, or no answer).
struct UnsupportedOperationError {
    std::string display() const { return "Unsupported operation"; }
    std::string debug() const { return "UnsupportedOperationError"; }
};

// The window as the theme sees it. Both calls may come from any thread.
class ThemeWindow {
public:
    virtual ~ThemeWindow() = default;
    // The system's appearance for this window; nothing when it can't tell.
    virtual std::optional<Theme> theme() = 0;
    virtual void request_redraw() = 0;
};

}  // namespace pennon_gui
