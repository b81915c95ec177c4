#pragma once
// The restrict filter of an input field: which characters may be typed. The
// ranges are kept sorted and merged, so a character is looked up by bisection.
#include <optional>
#include <utility>
#include <vector>

#include "wstr/common.hpp"

namespace pennon_text {

using pennon_wstr::WStr;
using pennon_wstr::WString;

class EditTextRestrict {
public:
    // No string: everything may be typed.
    EditTextRestrict();
    // An empty string allows nothing; '^' flips between allowed and refused
    // ranges, '-' makes a range, a backslash escapes the next character.
    static EditTextRestrict parse(std::optional<WStr> value);

    const std::optional<WString>& value() const noexcept { return value_; }
    bool allows(char32_t c) const noexcept;
    // c itself, else its ASCII upper-case form, else its lower-case form,
    // whichever is allowed first; none when none is.
    std::optional<char32_t> filter_char(char32_t c) const noexcept;
    // The text with every character filtered (unpaired surrogates read as U+FFFD).
    WString filter(WStr text) const;

    using Ranges = std::vector<std::pair<char32_t, char32_t>>;
    const Ranges& allowed() const noexcept { return allowed_; }
    const Ranges& disallowed() const noexcept { return disallowed_; }

private:
    std::optional<WString> value_;
    Ranges allowed_, disallowed_;
};

}  // namespace pennon_text
