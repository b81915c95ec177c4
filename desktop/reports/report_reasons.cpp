/*
 * Finds a reason's position in REASONS by comparing keys one after another.
 */
#include "desktop/reports/report_reasons.hpp"

namespace pennon_reports::reportnow {

std::optional<std::size_t> reason_index(std::string_view key) {
    for (std::size_t i = 0; i < REASONS.size(); ++i)
        if (REASONS[i].key == key) return i;
    return std::nullopt;
}

}  // namespace pennon_reports::reportnow
