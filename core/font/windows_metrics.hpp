#pragma once
// What Windows reports as ascent and descent for common Windows font families
// at each pixel size, and the names of the fonts that come with Windows.
// Layout uses them so that device-font line heights match a Windows machine,
// whichever fonts the host has.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace pennon_font {

// Delta tables: entry p - 1 is the correction, in whole pixels, at p pixels
// per em, stored with a bias of 77.
using DeltaTable = std::array<std::uint8_t, 255>;

struct WindowsFace {
    std::uint32_t units_per_em = 0;
    std::uint32_t win_ascent = 0;
    std::uint32_t win_descent = 0;
    const DeltaTable* ascent_deltas = nullptr;
    const DeltaTable* descent_deltas = nullptr;

    // Ascent and descent in twips of a font `size_twips` tall.
    std::pair<std::int32_t, std::int32_t> ascent_descent(std::int32_t size_twips) const;
};

extern const WindowsFace ARIAL_R, ARIAL_B, ARIAL_I, ARIAL_BI;
extern const WindowsFace TIMES_NEW_ROMAN_R, TIMES_NEW_ROMAN_B, TIMES_NEW_ROMAN_I, TIMES_NEW_ROMAN_BI;
extern const WindowsFace COURIER_NEW_R, COURIER_NEW_B, COURIER_NEW_I, COURIER_NEW_BI;
extern const WindowsFace VERDANA_R, TAHOMA_R, TREBUCHET_MS_R, GEORGIA_R;
extern const WindowsFace COMIC_SANS_MS_R, COMIC_SANS_MS_B, COMIC_SANS_MS_I, COMIC_SANS_MS_BI;
extern const WindowsFace LUCIDA_CONSOLE_R, IMPACT_R, SEGOE_UI_R;

// Eleven families of four faces, by style = bold + 2 * italic.
extern const std::array<std::array<const WindowsFace*, 4>, 11> FAMILIES;

// The family a font name selects ("_sans", "Arial", "Helvetica" give 0, ...),
// ASCII letters compared without case.
std::optional<std::size_t> windows_family_of(std::string_view name);

// One of the fonts that come with Windows, by name or by name prefix.
bool is_stock_windows_font(std::string_view name);

}  // namespace pennon_font
