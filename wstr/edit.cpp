// Search and editing over Flash strings.
#include "wstr/edit.hpp"

#include <cstdint>
#include <cstring>

namespace pennon_wstr::ops {

using pattern::Pattern;
using pattern::UnitPattern;

// Searches and cuts return offsets or sub-views into the caller's buffer, so the buffer must
// outlive them; replace, join and repeat build new owned strings. Pattern searches go through a
// searcher made from the pattern, while the trimming code tests single units directly. The
// building code works out its size in 64 bits and refuses an over-long result before writing
// units. Each plain form calls its checked twin and turns the error into a panic.
std::optional<uint32_t> str_find(WStr haystack, const Pattern& p) {
    auto s = p.into_searcher(haystack);
    if (auto m = s.next_match()) return m->start;
    return std::nullopt;
}

std::optional<uint32_t> str_rfind(WStr haystack, const Pattern& p) {
    auto s = p.into_searcher(haystack);
    if (auto m = s.next_match_back()) return m->start;
    return std::nullopt;
}

// The separator is dropped: a unit pattern matches exactly one unit, so the tail starts at k + 1.
// "a.b.c" split on '.' has k = 3 and gives "a.b" and "c"; a match on the last unit gives an empty
// tail.
std::optional<std::pair<WStr, WStr>> str_rsplit_once(WStr haystack, const UnitPattern& p) {
    const auto k = p.rfind_in(haystack);
    if (!k) return std::nullopt;
    return std::pair{haystack.slice_to(*k), haystack.slice_from(*k + 1)};
}

// Compares unit values through at(), so a narrow and a wide view can match. The length test keeps
// at() in range, and an empty needle matches any haystack.
bool starts_with(WStr haystack, WStr needle) noexcept {
    if (needle.len() > haystack.len()) return false;
    for (uint32_t i = 0; i < needle.len(); ++i) {
        if (haystack.at(i) != needle.at(i)) return false;
    }
    return true;
}

std::optional<WStr> strip_prefix(WStr haystack, const UnitPattern& p) {
    if (haystack.is_empty() || !p.matches(haystack.at(0))) return std::nullopt;
    return haystack.slice_from(1);
}

WStr str_trim_start_matches(WStr s, const UnitPattern& p) {
    uint32_t i = 0;
    while (i < s.len() && p.matches(s.at(i))) ++i;
    return s.slice_from(i);
}

WStr str_trim_matches(WStr s, const UnitPattern& p) {
    uint32_t start = 0;
    while (start < s.len() && p.matches(s.at(start))) ++start;
    // Every unit matched, or the view was empty; the result is an empty view of the same width.
    if (start == s.len()) return s.slice(0, 0);
    uint32_t end = s.len();
    while (end > start && p.matches(s.at(end - 1))) --end;
    return s.slice(start, end);
}

// Match offsets count from the start of the whole view, so start_ can be used to slice s_
// directly. Splitting "a,b," on a comma gives "a", "b" and then an empty piece.
std::optional<WStr> Split::next() {
    if (done_) return std::nullopt;
    if (auto m = searcher_.next_match()) {
        const WStr piece = s_.slice(start_, m->start);
        start_ = m->end;
        return piece;
    }
    // The tail is handed out exactly once, even when empty; without the flag, later calls would
    // repeat it.
    done_ = true;
    return s_.slice_from(start_);
}

namespace {

// Judges the values, not the storage: a wide view whose units are all at most 0xFF still fits.
bool fits_narrow(WStr s) noexcept {
    if (!s.is_wide()) return true;
    for (uint16_t u : s.wide()) {
        if (u > 0xFF) return false;
    }
    return true;
}

// Copies s into dst at unit offset `at`, converting to the destination width
// (narrowing is only asked for when every unit fits a byte).
void copy_units(WString& dst, uint32_t at, WStr s) {
    const uint32_t n = s.len();
    if (n == 0) return;
    if (dst.is_wide()) {
        uint16_t* d = dst.wide_mut() + at;
        if (s.is_wide()) {
            std::memcpy(d, s.wide_ptr(), size_t{n} * 2);
        } else {
            for (uint32_t i = 0; i < n; ++i) d[i] = s.bytes_ptr()[i];
        }
    } else {
        uint8_t* d = dst.bytes_mut() + at;
        if (!s.is_wide()) {
            std::memcpy(d, s.bytes_ptr(), n);
        } else {
            for (uint32_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(s.wide_ptr()[i]);
        }
    }
}

}  // namespace

std::expected<WString, LengthError> str_replace_checked(WStr haystack, const Pattern& p, WStr replacement) {
    // When the worst case could pass the limit, count the real length first so
    // that an over-long result is refused before anything is built.
    const uint64_t worst = uint64_t{haystack.len()} + p.max_matches(haystack.len()) * replacement.len();
    if (worst > WStr::MAX_LEN) {
        // The bound adds replacements without taking off the matched units, so it can exceed the
        // real length. The exact count swaps each match's length for the replacement's: "aXbX"
        // with X replaced by "--" goes 4, 5, 6.
        uint64_t total = haystack.len();
        auto counter = p.into_searcher(haystack);
        while (auto m = counter.next_match()) total = total - (m->end - m->start) + replacement.len();
        if (total > WStr::MAX_LEN) return std::unexpected(LengthError{total});
    }
    WString out;
    // The counting pass used up its own searcher, so building starts with a fresh one.
    auto searcher = p.into_searcher(haystack);
    uint32_t prev = 0;
    while (auto m = searcher.next_match()) {
        out.push_str(haystack.slice(prev, m->start));
        out.push_str(replacement);
        prev = m->end;
    }
    out.push_str(haystack.slice_from(prev));
    return out;
}

WString str_replace(WStr haystack, const Pattern& p, WStr replacement) {
    auto r = str_replace_checked(haystack, p, replacement);
    if (!r) panic_on_invalid_length(r.error().len);
    return std::move(*r);
}

// Measures first, then fills a single allocation. The result is narrow when all units of the items
// and the separator fit a byte, even if some views are stored wide.
std::expected<WString, LengthError> str_join_checked(std::span<const WStr> items, WStr separator) {
    if (items.empty()) return WString();
    uint64_t total = uint64_t{separator.len()} * (items.size() - 1);
    bool narrow = fits_narrow(separator);
    for (const WStr& s : items) {
        total += s.len();
        narrow = narrow && fits_narrow(s);
    }
    if (total > WStr::MAX_LEN) return std::unexpected(LengthError{total});
    WString out = WString::with_capacity(total, !narrow);
    uint32_t at = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0) {
            copy_units(out, at, separator);
            at += separator.len();
        }
        copy_units(out, at, items[i]);
        at += items[i].len();
    }
    out.set_len(at);
    return out;
}

WString str_join(std::span<const WStr> items, WStr separator) {
    auto r = str_join_checked(items, separator);
    if (!r) panic_on_invalid_length(r.error().len);
    return std::move(*r);
}

std::expected<WString, LengthError> str_repeat_checked(WStr s, uint64_t count) {
    if (count == 0) return WString();
    const uint64_t len = s.len();
    // Dividing first detects a product that would wrap in 64 bits; SIZE_MAX then stands in for the
    // length that cannot be represented.
    if (len != 0 && count > SIZE_MAX / len) return std::unexpected(LengthError{SIZE_MAX});
    const uint64_t total = len * count;
    if (total > WStr::MAX_LEN) return std::unexpected(LengthError{total});
    WString out = WString::with_capacity(total, s.is_wide());
    // An empty s must leave here: with filled at 0 the doubling loop below would never end.
    if (total == 0) return out;
    const unsigned shift = s.is_wide() ? 1 : 0;
    auto* base =
        static_cast<uint8_t*>(s.is_wide() ? static_cast<void*>(out.wide_mut()) : static_cast<void*>(out.bytes_mut()));
    std::memcpy(base, s.data(), len << shift);
    uint64_t filled = len;
    // Double the filled part while it fits, then copy the remainder.
    while (filled * 2 <= total) {
        std::memcpy(base + (filled << shift), base, filled << shift);
        filled *= 2;
    }
    // Less than one filled part remains, so source and destination do not overlap. Three units
    // repeated five times fill 3, 6, then 12 units, and this copies the last 3.
    std::memcpy(base + (filled << shift), base, (total - filled) << shift);
    out.set_len(static_cast<uint32_t>(total));
    return out;
}

WString str_repeat(WStr s, uint64_t count) {
    auto r = str_repeat_checked(s, count);
    if (!r) panic_on_invalid_length(r.error().len);
    return std::move(*r);
}

}  // namespace pennon_wstr::ops
