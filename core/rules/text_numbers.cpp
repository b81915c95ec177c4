#include "core/rules/text_numbers.hpp"

#include <algorithm>

namespace pennon_rules {

double hscroll_from_script(std::int32_t value, std::int32_t limit) noexcept {
    // In 64 bits, so that the lowest int has a magnitude.
    const std::int64_t v = value;
    return static_cast<double>(std::min<std::int64_t>(v < 0 ? -v : v, limit));
}

double avm1_hscroll_from_script(std::int32_t value, std::int32_t limit) noexcept {
    return static_cast<double>(std::min(std::max(value, 0), limit));
}

}  // namespace pennon_rules
