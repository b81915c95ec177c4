/*
 * Decides whether a text field may compose text through the system's input method, and keeps the
 * state that goes with it. Each call to ready() starts a field afresh, dropping old composition
 * text and storing the new cursor area before it answers. Log lines are held back by flags and a
 * counter, so repeated calls do not flood the log.
 */
#include "desktop/input/ime.hpp"

#include "base/log.hpp"

namespace pennon_desktop::input {
namespace {
constexpr const char* kImeTarget = "pennon_desktop::ime";

// Where composition is off by default and why.
std::string_view known_problem(ImePlatform p) noexcept {
    switch (p) {
        case ImePlatform::MacOs: return "the window library loses composed text there";
        case ImePlatform::LinuxX11: return "the window library's X11 input-method path drops composed text";
        default: return "";
    }
}
}  // namespace

std::string_view ime_platform_name(ImePlatform p) noexcept {
    switch (p) {
        case ImePlatform::Windows: return "Windows";
        case ImePlatform::MacOs: return "macOS";
        case ImePlatform::LinuxWayland: return "Linux Wayland";
        case ImePlatform::LinuxX11: return "Linux X11";
    }
    // Reached only by a value outside the enumerators, since the switch names all four.
    return "Linux X11";
}

ImePlatform ime_platform_of(std::string_view video_driver) noexcept {
    return video_driver == "wayland" ? ImePlatform::LinuxWayland : ImePlatform::LinuxX11;
}

bool DesktopIme::ready(std::optional<bool> preference, bool password,
                       const pennon_core::player_notification::CursorArea& area) {
    // Must stay in step with known_problem(), which words the reason for the platforms left out
    // here.
    const bool by_default = platform_ == ImePlatform::Windows || platform_ == ImePlatform::LinuxWayland;
    if (!said_) {
        said_ = true;
        if (preference) PENNON_INFO(kImeTarget, "IME: preference says {}", *preference ? "on" : "off");
        else if (by_default) PENNON_INFO(kImeTarget, "IME: allowed by default on {}", ime_platform_name(platform_));
        else
            PENNON_INFO(kImeTarget, "IME: off by default on {} ({}), [ime] enabled = true turns it on",
                        ime_platform_name(platform_), known_problem(platform_));
    }
    // Done before the password check, so a refused password field also loses leftover text and
    // records its area.
    composition_.clear();
    asked_ = true;
    area_ = area;
    if (password) {
        if (!said_password_) {
            said_password_ = true;
            PENNON_INFO(kImeTarget, "IME: off in password fields");
        }
        return false;
    }
    // An explicit false beats a default of true, and an explicit true enables composition even on
    // macOS.
    return preference.value_or(by_default);
}

void DesktopIme::note_dropped_key() {
    // The post-increment compares the old count, so just the step from 0 to 1 logs.
    if (dropped_++ == 0)
        PENNON_INFO(kImeTarget,
                    "IME: dropping key events during composition on {} (the window library reports keys the input "
                    "method consumes), counted until exit",
                    ime_platform_name(platform_));
}

}  // namespace pennon_desktop::input
