#pragma once
// The input method of the window: whether a text field may compose, the text
// being composed, and the key presses kept from the movie meanwhile.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/input/player_event.hpp"

namespace pennon_desktop::input {

enum class ImePlatform : std::uint8_t { Windows, MacOs, LinuxWayland, LinuxX11 };

std::string_view ime_platform_name(ImePlatform p) noexcept;
// The platform of SDL's video driver ("wayland" or anything else, X11).
ImePlatform ime_platform_of(std::string_view video_driver) noexcept;

class DesktopIme {
public:
    explicit DesktopIme(ImePlatform platform = ImePlatform::LinuxX11) : platform_(platform) {}

    // Whether the text field now asking may compose: the preference when set,
    // else the platform's default; never in password fields.
    bool ready(std::optional<bool> preference, bool password, const pennon_core::player_notification::CursorArea& area);

    ImePlatform platform() const noexcept { return platform_; }
    bool allowed() const noexcept { return allowed_; }
    void set_allowed(bool on) noexcept { allowed_ = on; }
    std::string& composition() noexcept { return composition_; }
    const std::optional<pennon_core::player_notification::CursorArea>& area() const noexcept { return area_; }
    void set_area(const pennon_core::player_notification::CursorArea& a) noexcept { area_ = a; }

    // A key press kept from the movie while composing: counted, the first one logged.
    void note_dropped_key();
    std::uint64_t dropped_keys() const noexcept { return dropped_; }

private:
    ImePlatform platform_;
    bool said_ = false, said_password_ = false, asked_ = false, allowed_ = false;
    std::optional<pennon_core::player_notification::CursorArea> area_;
    std::string composition_;
    std::uint64_t dropped_ = 0;
};

}  // namespace pennon_desktop::input
