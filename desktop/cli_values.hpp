#pragma once
// The program's own parsers of command-line values: the movie (a path or a
// URL), the stage alignment, a time limit in seconds and a gamepad remapping.
// Each returns its value or the message that becomes the reason of the
// command line's invalid-value error.
#include "base/error.hpp"
#include "url/url.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace pennon_desktop::cli {

// Edge flags; the empty set is centred.
struct StageAlign {
    static constexpr std::uint8_t TOP = 1, BOTTOM = 2, LEFT = 4, RIGHT = 8;
    std::uint8_t bits = 0;
    bool operator==(const StageAlign&) const = default;
};

enum class GamepadButton : std::uint8_t {
    South,
    East,
    North,
    West,
    LeftTrigger,
    LeftTrigger2,
    RightTrigger,
    RightTrigger2,
    Select,
    Start,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
};
std::span<const std::string_view> gamepad_button_names();

using KeyCode = std::uint32_t;

struct NamedKey {
    std::string_view name;
    std::uint8_t code;
};
// The key names the remapping accepts, in the order they are tried and listed.
std::span<const NamedKey> named_key_codes();

using Duration = std::chrono::nanoseconds;

std::expected<pennon_url::Url, pennon::Error> parse_movie_file_or_url(std::string_view text);
std::expected<StageAlign, pennon::Error> parse_align(std::string_view text);
std::expected<Duration, pennon::Error> parse_duration_seconds(std::string_view text);
std::expected<std::pair<GamepadButton, KeyCode>, pennon::Error> parse_gamepad_button(std::string_view text);

// A decimal number the usual way: sign, fraction, exponent, "inf" and "nan".
std::expected<double, pennon::Error> parse_number(std::string_view text);

}  // namespace pennon_desktop::cli
