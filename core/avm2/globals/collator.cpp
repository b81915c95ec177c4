/*
 * Orders two strings by their lower-cased code units, then by length, and looks at case only when
 * everything else ties and case counts. With case counting, "ab" comes before "aB", and "aB"
 * before "abc".
 */
#include "core/avm2/globals/collator.hpp"

#include "wstr/utils.hpp"

namespace pennon_core::avm2::globals::collator {

int collate(bool ignore_case, pennon_wstr::WStr a, pennon_wstr::WStr b) noexcept {
    const uint32_t n = a.len() < b.len() ? a.len() : b.len();
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t x = pennon_wstr::utils::swf_to_lowercase(a.at(i)),
                       y = pennon_wstr::utils::swf_to_lowercase(b.at(i));
        if (x != y) return x > y ? 1 : -1;
    }
    // Length decides before case, so the pass below sees only strings of equal length and its
    // index stays inside both.
    if (a.len() != b.len()) return a.len() < b.len() ? -1 : 1;
    if (ignore_case) return 0;
    // Equal but for case: lower case sorts first.
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t u = a.at(i), v = b.at(i);
        if (u == v) continue;
        const bool u_lower = pennon_wstr::utils::swf_to_lowercase(u) == u,
                   v_lower = pennon_wstr::utils::swf_to_lowercase(v) == v;
        if (u_lower && !v_lower) return -1;
        if (!u_lower && v_lower) return 1;
        return u < v ? -1 : 1;
    }
    return 0;
}

}  // namespace pennon_core::avm2::globals::collator
