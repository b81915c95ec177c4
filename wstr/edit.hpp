#pragma once
// Searching Flash strings and building edited copies: find, split, trim,
// replace, join and repeat.
//
// replace, join and repeat come in two forms: the *_checked form reports a
// result longer than WStr::MAX_LEN as a LengthError (for data that scripts
// control); the plain form treats it as a broken contract and panics.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "wstr/common.hpp"
#include "wstr/pattern.hpp"

namespace pennon_wstr::ops {

std::optional<uint32_t> str_find(WStr haystack, const pattern::Pattern& p);
std::optional<uint32_t> str_rfind(WStr haystack, const pattern::Pattern& p);
// The views before and after the last matching unit.
std::optional<std::pair<WStr, WStr>> str_rsplit_once(WStr haystack, const pattern::UnitPattern& p);
bool starts_with(WStr haystack, WStr needle) noexcept;
// The view after the first unit when that unit matches.
std::optional<WStr> strip_prefix(WStr haystack, const pattern::UnitPattern& p);
WStr str_trim_matches(WStr s, const pattern::UnitPattern& p);
WStr str_trim_start_matches(WStr s, const pattern::UnitPattern& p);

// The pieces between the matches of a pattern; n matches give n + 1 pieces.
class Split {
public:
    Split(WStr s, const pattern::Pattern& p) : s_(s), searcher_(p.into_searcher(s)) {}
    std::optional<WStr> next();

private:
    WStr s_;
    pattern::Searcher searcher_;
    uint32_t start_ = 0;
    bool done_ = false;
};

std::expected<WString, LengthError> str_replace_checked(WStr haystack, const pattern::Pattern& p, WStr replacement);
WString str_replace(WStr haystack, const pattern::Pattern& p, WStr replacement);

std::expected<WString, LengthError> str_join_checked(std::span<const WStr> items, WStr separator);
WString str_join(std::span<const WStr> items, WStr separator);

// Joins anything that gives a WStr view through `view(item)` (script strings).
template <class Range, class View>
std::expected<WString, LengthError> str_join_checked_by(const Range& items, WStr separator, View&& view) {
    std::vector<WStr> views;
    for (const auto& item : items) views.push_back(view(item));
    return str_join_checked(views, separator);
}

std::expected<WString, LengthError> str_repeat_checked(WStr s, uint64_t count);
WString str_repeat(WStr s, uint64_t count);

}  // namespace pennon_wstr::ops
