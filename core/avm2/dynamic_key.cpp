/*
 * Reads a name as a decimal index, summing in 64 bits so that ten digits, at most 9999999999,
 * cannot wrap before the comparison with max.
 */
#include "core/avm2/dynamic_key.hpp"

namespace pennon_core::avm2 {

std::optional<uint32_t> canonical_index(WStr name, uint32_t max) noexcept {
    const uint32_t n = name.len();
    if (n == 0 || n > 10) return std::nullopt;
    if (n > 1 && name.at(0) == '0') return std::nullopt;
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t u = name.at(i);
        if (u < '0' || u > '9') return std::nullopt;
        v = v * 10 + (u - '0');
    }
    if (v > max) return std::nullopt;
    return static_cast<uint32_t>(v);
}

}  // namespace pennon_core::avm2
