#pragma once
// The date text reader of Date.parse and of new Date(text): a word-by-word
// reader of the forms Date's toString and toUTCString write and of the common
// US forms (not ISO 8601). Word order does not matter.
#include <optional>

#include "core/avm2/date_object.hpp"
#include "wstr/common.hpp"

namespace pennon_core::avm2 {

// The month index of exactly "Jan" .. "Dec".
std::optional<int> parse_month_word(WStr word) noexcept;
// A non-empty run of digits that fits in 32 unsigned bits.
std::optional<uint32_t> parse_digit_word(WStr word) noexcept;
// The time value, or nothing when the text is refused. Without a zone word
// the text is read in `local`.
std::optional<double> parse_date_text(WStr text, const DateZone& local) noexcept;

}  // namespace pennon_core::avm2
