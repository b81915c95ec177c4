/*
 * Turns a baseline name into its enum value by comparing it with the known names in turn.
 */
#include "core/text/text_baseline.hpp"

#include "wstr/ops.hpp"

namespace pennon_text {

std::optional<TextBaselineValue> text_baseline_from_avm2_str(pennon_wstr::WStr s) {
    // The order must match TextBaselineValue, because the index found is cast to it: "roman" at
    // index 5 gives Roman.
    static constexpr const char* NAMES[] = {"ascent",         "descent", "ideographicBottom",  "ideographicCenter",
                                            "ideographicTop", "roman",   "useDominantBaseline"};
    for (std::uint8_t i = 0; i < 7; ++i)
        if (pennon_wstr::ops::str_eq(s, pennon_wstr::WStr::from_latin1(NAMES[i]))) return TextBaselineValue(i);
    return std::nullopt;
}

}  // namespace pennon_text
