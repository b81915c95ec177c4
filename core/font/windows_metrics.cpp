/*
 * Turns a font name into a family index and a face plus a size into a line's ascent and descent. A
 * caller looks the name up, uses the index and a style to pick a face from FAMILIES, and asks that
 * face for its metrics. The face scales its design units to whole pixels, applies a per-size
 * correction and converts to twips. The stock-font check stands apart and works on its own name
 * lists. All the data is constant, so calls need no order and share no changing state.
 */
#include "core/font/windows_metrics.hpp"

#include <cmath>

#include "base/text.hpp"
#include "swf/value_types.hpp"

namespace pennon_font {
namespace {

// Corrections are known for Arial regular (ascent and descent up to 72 pixels
// per em) and Verdana's descent; every other table is the all-zero table.
#include "core/font/windows_delta_tables.inc"
#include "core/font/windows_stock_names.inc"

// Every face here has 2048 units per em. A face given no tables gets ZERO for both, so the delta
// pointers are never null when ascent_descent reads through them.
constexpr WindowsFace face(std::uint32_t ascent, std::uint32_t descent, const DeltaTable* a = &ZERO,
                           const DeltaTable* d = &ZERO) {
    return WindowsFace{2048, ascent, descent, a, d};
}

}  // namespace

// The extern declarations in the header give these const objects external linkage; without them
// each would be local to this source.
const WindowsFace ARIAL_R = face(1854, 434, &ARIAL_R_ASCENT, &ARIAL_R_DESCENT);
const WindowsFace ARIAL_B = face(1854, 434);
const WindowsFace ARIAL_I = face(1854, 434);
const WindowsFace ARIAL_BI = face(1854, 434);
const WindowsFace TIMES_NEW_ROMAN_R = face(1825, 443);
const WindowsFace TIMES_NEW_ROMAN_B = face(1825, 443);
const WindowsFace TIMES_NEW_ROMAN_I = face(1825, 443);
const WindowsFace TIMES_NEW_ROMAN_BI = face(1825, 443);
const WindowsFace COURIER_NEW_R = face(1705, 615);
const WindowsFace COURIER_NEW_B = face(1705, 615);
const WindowsFace COURIER_NEW_I = face(1705, 615);
const WindowsFace COURIER_NEW_BI = face(1705, 615);
const WindowsFace VERDANA_R = face(2059, 430, &ZERO, &VERDANA_R_DESCENT);
const WindowsFace TAHOMA_R = face(2049, 423);
const WindowsFace TREBUCHET_MS_R = face(1923, 455);
const WindowsFace GEORGIA_R = face(1878, 449);
const WindowsFace COMIC_SANS_MS_R = face(2257, 597);
const WindowsFace COMIC_SANS_MS_B = face(2257, 597);
const WindowsFace COMIC_SANS_MS_I = face(2257, 597);
const WindowsFace COMIC_SANS_MS_BI = face(2257, 597);
const WindowsFace LUCIDA_CONSOLE_R = face(1616, 432);
const WindowsFace IMPACT_R = face(2066, 432);
const WindowsFace SEGOE_UI_R = face(2210, 514);

// Rows are in the order of the indices in windows_family_of, so a new family must be added in both
// places. Families with a single face repeat it, which lets callers index by style without a
// check.
const std::array<std::array<const WindowsFace*, 4>, 11> FAMILIES = {{
    {&ARIAL_R, &ARIAL_B, &ARIAL_I, &ARIAL_BI},
    {&TIMES_NEW_ROMAN_R, &TIMES_NEW_ROMAN_B, &TIMES_NEW_ROMAN_I, &TIMES_NEW_ROMAN_BI},
    {&COURIER_NEW_R, &COURIER_NEW_B, &COURIER_NEW_I, &COURIER_NEW_BI},
    {&VERDANA_R, &VERDANA_R, &VERDANA_R, &VERDANA_R},
    {&TAHOMA_R, &TAHOMA_R, &TAHOMA_R, &TAHOMA_R},
    {&TREBUCHET_MS_R, &TREBUCHET_MS_R, &TREBUCHET_MS_R, &TREBUCHET_MS_R},
    {&GEORGIA_R, &GEORGIA_R, &GEORGIA_R, &GEORGIA_R},
    {&COMIC_SANS_MS_R, &COMIC_SANS_MS_B, &COMIC_SANS_MS_I, &COMIC_SANS_MS_BI},
    {&LUCIDA_CONSOLE_R, &LUCIDA_CONSOLE_R, &LUCIDA_CONSOLE_R, &LUCIDA_CONSOLE_R},
    {&IMPACT_R, &IMPACT_R, &IMPACT_R, &IMPACT_R},
    {&SEGOE_UI_R, &SEGOE_UI_R, &SEGOE_UI_R, &SEGOE_UI_R},
}};

std::pair<std::int32_t, std::int32_t> WindowsFace::ascent_descent(std::int32_t size_twips) const {
    // Ties to even, then 2 to 100000 pixels per em.
    const double ppem_f = std::nearbyint(static_cast<double>(size_twips) / swf::Twips::kTwipsPerPixel);
    // The clamp comes before the cast because a negative double has no defined conversion to an
    // unsigned integer. It also keeps `ppem - 1` from going below 1.
    const std::uint64_t ppem = static_cast<std::uint64_t>(std::clamp(ppem_f, 2.0, 100000.0));
    const std::uint64_t upem = units_per_em;
    // Integer form of floor(ascent * ppem / upem + 1/2), so halves round up. For 1854 units at 12
    // px: (1854 * 24 + 2048) / 4096 = 11.36, giving 11.
    std::int64_t ascent = static_cast<std::int64_t>((win_ascent * 2 * ppem + upem) / (2 * upem));
    std::int64_t descent = static_cast<std::int64_t>((win_descent * 2 * ppem + upem) / (2 * upem));
    // The tables have 255 entries, the last one for 255 px, so this test also guards the index.
    if (ppem < 256) {
        // Removing the bias of 77 makes the correction signed: a stored 78 adds a pixel and a
        // stored 76 takes one away.
        ascent += static_cast<std::int64_t>((*ascent_deltas)[ppem - 1]) - 77;
        descent += static_cast<std::int64_t>((*descent_deltas)[ppem - 1]) - 77;
    }
    // Whole pixels are scaled back to twips, so results are multiples of a pixel even when the
    // size is not.
    return {static_cast<std::int32_t>(ascent * swf::Twips::kTwipsPerPixel),
            static_cast<std::int32_t>(descent * swf::Twips::kTwipsPerPixel)};
}

std::optional<std::size_t> windows_family_of(std::string_view name) {
    static constexpr std::pair<std::string_view, std::size_t> NAMES[] = {
        {"_sans", 0},           {"Arial", 0},          {"Helvetica", 0},    {"_serif", 1},
        {"Times New Roman", 1}, {"Times", 1},          {"_typewriter", 2},  {"Courier New", 2},
        {"Verdana", 3},         {"Tahoma", 4},         {"Trebuchet MS", 5}, {"Georgia", 6},
        {"Comic Sans MS", 7},   {"Lucida Console", 8}, {"Impact", 9},       {"Segoe UI", 10},
    };
    // The whole name must match, with no trimming and no prefixes: "Segoe" does not find "Segoe
    // UI".
    for (const auto& [n, family] : NAMES)
        if (pennon::equals_ignoring_ascii_case(name, n)) return family;
    return std::nullopt;
}

bool is_stock_windows_font(std::string_view name) {
    for (auto n : STOCK_NAMES)
        if (pennon::equals_ignoring_ascii_case(name, n)) return true;
    // A prefix match ignores whatever follows it, with no word boundary needed. The length test
    // stops a shorter name from being compared with a full prefix.
    for (auto p : STOCK_PREFIXES)
        if (name.size() >= p.size() && pennon::equals_ignoring_ascii_case(name.substr(0, p.size()), p)) return true;
    return false;
}

}  // namespace pennon_font
