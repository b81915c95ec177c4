#pragma once
// The reasons a user can give for a problem report: the key a report carries
// and the label shown for it, the same in every language. Shared by the
// player's report dialog and the launcher's report form.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace pennon_reports::reportnow {

struct Reason {
    std::string_view key, label;
};
// In the order they are offered; the first is the dialog's start.
inline constexpr std::array<Reason, 8> REASONS{{
    {"wont_start", "Game won't start"},
    {"black_screen", "Black or frozen screen"},
    {"crashed", "Crashed"},
    {"slow", "Slow or laggy"},
    {"graphics", "Graphics look wrong"},
    {"sound", "Sound"},
    {"input", "Keyboard/mouse/touch"},
    {"other", "Other"},
}};
// The index of a reason's key (exact case), none for any other text.
std::optional<std::size_t> reason_index(std::string_view key);

}  // namespace pennon_reports::reportnow
