/*
 * Builds an equation for each channel from its multiplier and offset, leaves out channels that
 * change nothing, and joins the rest with newlines. Red, green and blue share one line when all
 * their terms agree; alpha is judged apart.
 */
#include "core/debug_ui/color_transform_summary.hpp"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "core/debug_ui/number_text.hpp"

namespace pennon_debug_ui {

namespace {

std::optional<std::string> summary_color_transform_entry(const char* n, swf::Fixed8 m, std::int16_t a) {
    // A zero multiplier drops the input, so the offset stands alone, even when it is 0.
    if (m.get() == 0) return fmt::format("{} = {}", n, a);
    if (m.get() == 256) {
        if (a == 0) return std::nullopt;
        // A negative offset keeps the plus sign, as in "R = R + -20".
        return fmt::format("{} = {} + {}", n, n, a);
    }
    if (a == 0) return fmt::format("{} = {} * {}", n, n, fixed8_text(m.get()));
    return fmt::format("{} = {} * {} + {}", n, n, fixed8_text(m.get()), a);
}

}  // namespace

std::string summary_color_transform(const swf::ColorTransform& ct) {
    std::vector<std::string> lines;
    const auto add = [&](std::optional<std::string> e) {
        if (e) lines.push_back(std::move(*e));
    };
    if (ct.r_multiply == ct.g_multiply && ct.g_multiply == ct.b_multiply && ct.r_add == ct.g_add &&
        ct.g_add == ct.b_add) {
        add(summary_color_transform_entry("C", ct.r_multiply, ct.r_add));
    } else {
        add(summary_color_transform_entry("R", ct.r_multiply, ct.r_add));
        add(summary_color_transform_entry("G", ct.g_multiply, ct.g_add));
        add(summary_color_transform_entry("B", ct.b_multiply, ct.b_add));
    }
    add(summary_color_transform_entry("A", ct.a_multiply, ct.a_add));
    if (lines.empty()) return "Default";
    std::string out = lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) out += "\n" + lines[i];
    return out;
}

}  // namespace pennon_debug_ui
