#include "core/debug_ui/avm1_keys.hpp"

#include <algorithm>
#include <string>

#include "base/text.hpp"
#include "wstr/ops.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

namespace {

bool units_before(pennon_wstr::WStr a, pennon_wstr::WStr b) {
    const std::uint32_t n = std::min(a.len(), b.len());
    for (std::uint32_t i = 0; i < n; ++i)
        if (a.at(i) != b.at(i)) return a.at(i) < b.at(i);
    return a.len() < b.len();
}

}  // namespace

void sort_keys_by_units(std::vector<pennon_common::avm_string::AvmString>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return units_before(a.as_wstr(), b.as_wstr()); });
}

bool key_matches_filter(pennon_wstr::WStr key, std::string_view search) {
    if (search.empty()) return true;
    const std::string text = pennon::ascii_lowercase(pennon_wstr::WStrToUtf8(key).to_utf8_lossy().into_string());
    return text.find(pennon::ascii_lowercase(search)) != std::string::npos;
}

int avm1_key_id(pennon_wstr::WStr key) {
    const std::uint64_t h = pennon_wstr::fnv1a_str(key);
    return static_cast<int>(static_cast<std::uint32_t>(h ^ (h >> 32)));
}

}  // namespace pennon_debug_ui
