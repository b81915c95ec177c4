/*
 * Writes the held keys, each with its time from duration_text, and then the controllers into a
 * single line, using nothing but the values passed in.
 */
#include "frontend-utils/held_input.hpp"

#include <fmt/format.h>

namespace pennon_frontend::held_input {

// The unit is chosen by whole seconds, cut rather than rounded: 125.9 s reads "2 min 5 s", and
// 3790 s reads "1 h 3 min" with the rest dropped.
std::string duration_text(std::chrono::nanoseconds d) {
    // A negative time counts as zero; the unsigned cast below would turn it into a huge number.
    if (d.count() < 0) d = {};
    const auto s = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
    if (s < 10) return fmt::format("{:.1f} s", std::chrono::duration<double>(d).count());
    if (s < 60) return fmt::format("{} s", s);
    if (s < 3600) return fmt::format("{} min {} s", s / 60, s % 60);
    return fmt::format("{} h {} min", s / 3600, (s % 3600) / 60);
}

std::string describe(const std::vector<HeldKey>& keys, const std::optional<std::vector<Controller>>& controllers) {
    std::string out = "Input: ";
    if (keys.empty()) {
        out += "no key held";
    } else {
        out += "keys held ";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i) out += ", ";
            out += fmt::format("{} {}", keys[i].name, duration_text(keys[i].held));
        }
    }
    out += "; ";
    // An empty list means that a reading took place and found nothing, so it gets other words than
    // an absent one.
    if (!controllers) {
        out += "controllers not read";
    } else if (controllers->empty()) {
        out += "no controller";
    } else {
        out += "controllers ";
        for (std::size_t i = 0; i < controllers->size(); ++i) {
            const auto& c = (*controllers)[i];
            if (i) out += ", ";
            // The axes are taken as already filtered: axis_threshold is only printed here, not
            // applied.
            if (c.active_axes.empty()) {
                out += fmt::format("{} (no axis past {})", c.name, axis_threshold);
                continue;
            }
            out += c.name + " (";
            for (std::size_t a = 0; a < c.active_axes.size(); ++a) {
                if (a) out += ", ";
                out += fmt::format("{} {:.2f}", c.active_axes[a].name, c.active_axes[a].value);
            }
            out += ")";
        }
    }
    return out;
}

}  // namespace pennon_frontend::held_input
