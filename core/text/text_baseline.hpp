#pragma once
// The baselines of the ActionScript 3 text engine, read from their names.
#include <cstdint>
#include <optional>

#include "wstr/common.hpp"

namespace pennon_text {

enum class TextBaselineValue : std::uint8_t {
    Ascent = 0,
    Descent = 1,
    IdeographicBottom = 2,
    IdeographicCenter = 3,
    IdeographicTop = 4,
    Roman = 5,
    UseDominantBaseline = 6,
};

// Exact names ("roman", "useDominantBaseline", ...), either string width.
std::optional<TextBaselineValue> text_baseline_from_avm2_str(pennon_wstr::WStr s);

}  // namespace pennon_text
