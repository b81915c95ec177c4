#pragma once
// The XML Name test for names without prefix: a letter or underscore, then
// letters, digits, full stops, hyphens and underscores. Every unit above
// ASCII counts as a letter.
#include <algorithm>

#include "core/avm2/e4x/node.hpp"

namespace pennon_core::avm2::e4x {

inline bool is_name_start_unit(char16_t c) {
    return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 0x7F;
}

inline bool is_xml_name(const Text& t) {
    if (t.empty() || !is_name_start_unit(t[0])) return false;
    return std::ranges::all_of(
        t, [](char16_t c) { return is_name_start_unit(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'; });
}

}  // namespace pennon_core::avm2::e4x
