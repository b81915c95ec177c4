/*
 * Parses a restrict string into allowed and refused character ranges and filters typed text
 * through them. Parsing takes two passes: the first resolves escapes into tokens, so an escaped
 * '-' or '^' is already a plain character when the second builds ranges. Both lists are sorted and
 * merged at the end, which the bisecting lookup depends on.
 */
#include "core/text/edit_restrict.hpp"

#include <algorithm>
#include <deque>

namespace pennon_text {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

struct RestrictToken {
    enum class Kind : std::uint8_t { Char, Range, Caret } kind;
    char32_t c = 0;
};

// Characters of a Flash string; an unpaired surrogate reads as U+FFFD.
template <typename Fn>
void for_each_char(WStr s, Fn&& fn) {
    for (std::uint32_t i = 0; i < s.len();) {
        const std::uint16_t u = s.at(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.len()) {
            const std::uint16_t lo = s.at(i + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // For example, 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                fn(static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00)));
                i += 2;
                continue;
            }
        }
        fn(u >= 0xD800 && u <= 0xDFFF ? char32_t{0xFFFD} : char32_t{u});
        ++i;
    }
}

// Compacts in place and joins ranges that overlap or merely touch: a-c and d-f become a-f.
void sort_and_merge(EditTextRestrict::Ranges& r) {
    std::sort(r.begin(), r.end());
    std::size_t out = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (out > 0 && r[i].first <= r[out - 1].second + 1)
            r[out - 1].second = std::max(r[out - 1].second, r[i].second);
        else r[out++] = r[i];
    }
    r.resize(out);
}

// Finds the first range starting after c; only the one before it can hold c. With a-f and x-z, 'h'
// stops at x-z, and a-f ends too early. This works only on sorted, merged ranges.
bool in_ranges(const EditTextRestrict::Ranges& r, char32_t c) noexcept {
    auto it = std::upper_bound(r.begin(), r.end(), c, [](char32_t v, const auto& range) { return v < range.first; });
    return it != r.begin() && c <= std::prev(it)->second;
}

}  // namespace

EditTextRestrict::EditTextRestrict() : allowed_{{0, kLastCodePoint}} {}

// No value leaves the default that allows everything, while an empty string returns with both
// lists empty, so nothing passes.
EditTextRestrict EditTextRestrict::parse(std::optional<WStr> value) {
    EditTextRestrict r;
    if (!value) return r;
    r.value_ = WString::from_wstr(*value);
    r.allowed_.clear();
    if (value->is_empty()) return r;

    std::deque<RestrictToken> tokens;
    bool escaped = false;
    for_each_char(*value, [&](char32_t c) {
        if (escaped) {
            tokens.push_back({RestrictToken::Kind::Char, c});
            escaped = false;
        } else if (c == U'\\') {
            escaped = true;  // a trailing backslash is dropped
        } else if (c == U'-') {
            tokens.push_back({RestrictToken::Kind::Range});
        } else if (c == U'^') {
            tokens.push_back({RestrictToken::Kind::Caret});
        } else {
            tokens.push_back({RestrictToken::Kind::Char, c});
        }
    });

    Ranges current;
    std::optional<char32_t> last;
    bool allowing = true;
    while (!tokens.empty()) {
        const RestrictToken t = tokens.front();
        tokens.pop_front();
        switch (t.kind) {
            case RestrictToken::Kind::Char:
                // Stored at once as a range of one; a following '-' takes it back and widens it,
                // so "a-z" goes from a-a to a-z.
                current.emplace_back(t.c, t.c);
                last = t.c;
                break;
            case RestrictToken::Kind::Range: {
                // A '-' with no character before it starts at 0, and with none after it ends at
                // its start. A reversed "z-a" shrinks to z alone.
                char32_t start = 0;
                if (last) {
                    start = *last;
                    current.pop_back();
                }
                char32_t end = start;
                if (!tokens.empty() && tokens.front().kind == RestrictToken::Kind::Char) {
                    end = std::max(tokens.front().c, start);
                    tokens.pop_front();
                }
                current.emplace_back(start, end);
                // A range's end can't start another one: in "a-c-e" the second '-' counts from 0
                // and gives 0 to e.
                last.reset();
                break;
            }
            case RestrictToken::Kind::Caret:
                if (allowing) {
                    // A leading '^' has nothing to subtract from, so it first allows everything:
                    // "^0-9" means all but digits.
                    if (current.empty() && r.allowed_.empty()) r.allowed_.emplace_back(0, kLastCodePoint);
                    else r.allowed_.insert(r.allowed_.end(), current.begin(), current.end());
                } else {
                    r.disallowed_.insert(r.disallowed_.end(), current.begin(), current.end());
                }
                current.clear();
                allowing = !allowing;
                last.reset();
                break;
        }
    }
    auto& tail = allowing ? r.allowed_ : r.disallowed_;
    tail.insert(tail.end(), current.begin(), current.end());
    sort_and_merge(r.allowed_);
    sort_and_merge(r.disallowed_);
    return r;
}

// Refusal wins whatever the order in the string, so "^a^a" still refuses a.
bool EditTextRestrict::allows(char32_t c) const noexcept {
    return in_ranges(allowed_, c) && !in_ranges(disallowed_, c);
}

// With only A-Z allowed, a typed 'q' comes out as 'Q'; the two ASCII cases are 32 apart.
std::optional<char32_t> EditTextRestrict::filter_char(char32_t c) const noexcept {
    if (allows(c)) return c;
    if (c >= U'a' && c <= U'z' && allows(c - 32)) return c - 32;
    if (c >= U'A' && c <= U'Z' && allows(c + 32)) return c + 32;
    return std::nullopt;
}

WString EditTextRestrict::filter(WStr text) const {
    WString out;
    for_each_char(text, [&](char32_t c) {
        if (auto f = filter_char(c)) out.push_char(*f);
    });
    return out;
}

}  // namespace pennon_text
