#pragma once
// The player's system information record: what scripts read through their
// capability queries, filled when the player is built. Scripts change only
// the two flags at the end.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace pennon_core {

struct SystemInfo {
    enum class OsFamily : std::uint8_t { Windows, Macintosh, Linux, Other };
    // Bits: 0 audio/video hardware enabled, 1 accessibility, 2 audio, 3 audio
    // encoder, 4 embedded video, 5 IME, 6 MP3, 7 printing, 8 screen broadcast,
    // 9 screen playback, 10 streaming audio, 11 streaming video, 12 video
    // encoder, 13 debugger, 14 local file reading, 15 64-bit processes,
    // 16 32-bit processes, 17 embedded in Acrobat, 18 TLS, 19 windowless mode.
    std::uint32_t capability_flags =
        (1u << 2) | (1u << 4) | (1u << 6) | (1u << 10) | (1u << 11) | (1u << 14) | (1u << 15) | (1u << 16) | (1u << 18);
#if defined(__APPLE__)
    OsFamily os_family = OsFamily::Macintosh;
    std::uint8_t os_code = 8;  // "MacOS"
#elif defined(_WIN32)
    OsFamily os_family = OsFamily::Windows;
    std::uint8_t os_code = 6;  // "Windows"
#else
    OsFamily os_family = OsFamily::Linux;
    std::uint8_t os_code = 7;  // "Linux"
#endif
    // The family's name when it is Other.
    std::string os_family_name;
    std::uint8_t cpu_architecture = 1;  // x86
    std::uint8_t player_type = 0;       // StandAlone
    std::uint8_t screen_color = 0;      // colour
    std::uint8_t language_index = 3;    // en
    double pixel_aspect_ratio = 1.0;
    double screen_dpi = 72.0;
    std::uint8_t touchscreen_type = 0;
    // The touch points the host reports; 0 when it has no touch input.
    std::int32_t max_touch_points = 0;
    // Screen sizes given by the host; the viewport when neither is set.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> screen_size, second_screen_size;
    // The stage's size in full screen as the host measured it (Stage.fullScreenWidth).
    std::optional<std::pair<std::uint32_t, std::uint32_t>> full_screen_size;
    const char* max_h264_level = "5.1";
    bool exact_settings = true;
    bool use_codepage = false;
};

using SystemProperties = SystemInfo;

// What a host measures of the screens and tells its players, at build and
// whenever the window moves to another screen: the screens' logical sizes
// (the screen-resolution queries) and the size full screen would give.
struct ScreenSizes {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> screen, second_screen, full_screen;
    bool operator==(const ScreenSizes&) const = default;
};

}  // namespace pennon_core
