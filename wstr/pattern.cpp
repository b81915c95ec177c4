// Stepping searchers over Flash strings.
#include "wstr/pattern.hpp"

#include <cstring>

#include "wstr/find_bytes.hpp"

namespace pennon_wstr::pattern {

namespace {

// Finds single units, whole needles or empty matches in a string, one step or one match at a time.
// Pattern::into_searcher picks the searcher for a haystack, and Searcher forwards each call to it.
// Each searcher holds a forward and a backward cursor that don't look at each other, so mixing
// directions can report the same match twice. next and next_match share the forward cursor and may
// be interleaved. Positions are unit indices into the haystack, with the end exclusive.
template <class T>
std::optional<uint32_t> unit_find(const T* u, uint32_t from, uint32_t to, const UnitPattern& p) {
    for (uint32_t i = from; i < to; ++i) {
        if (p.matches(u[i])) return i;
    }
    return std::nullopt;
}

// i is one past the unit under test, so the unsigned counter stops at zero instead of wrapping
// below it.
template <class T>
std::optional<uint32_t> unit_rfind(const T* u, uint32_t to, const UnitPattern& p) {
    for (uint32_t i = to; i > 0; --i) {
        if (p.matches(u[i - 1])) return i - 1;
    }
    return std::nullopt;
}

// Searches from up to but not including to; the index returned counts from the start of s, not
// from `from`.
std::optional<uint32_t> find_between(WStr s, uint32_t from, uint32_t to, const UnitPattern& p) {
    if (s.is_wide()) return unit_find(s.wide_ptr(), from, to, p);
    return unit_find(s.bytes_ptr(), from, to, p);
}

template <class H, class N>
bool units_equal(const H* h, const N* n, uint32_t m) noexcept {
    for (uint32_t k = 0; k < m; ++k) {
        if (uint16_t(h[k]) != uint16_t(n[k])) return false;
    }
    return true;
}

}  // namespace

std::optional<uint32_t> UnitPattern::find_in(WStr s) const noexcept {
    // memchr fits only a byte pattern on narrow text. In wide text the full unit must be compared,
    // or 0x0141 could pass for 0x41.
    if (kind_ == Kind::Byte && !s.is_wide()) {
        const void* hit = s.is_empty() ? nullptr : std::memchr(s.data(), byte_, s.len());
        if (!hit) return std::nullopt;
        return static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - s.bytes_ptr());
    }
    return find_between(s, 0, s.len(), *this);
}

std::optional<uint32_t> UnitPattern::rfind_in(WStr s) const noexcept {
    if (s.is_wide()) return unit_rfind(s.wide_ptr(), s.len(), *this);
    return unit_rfind(s.bytes_ptr(), s.len(), *this);
}

// ---- EmptySearcher ----

SearchStep EmptySearcher::next() {
    if (auto m = next_match()) return {SearchStep::Kind::Match, m->start, m->end};
    return {SearchStep::Kind::Done};
}

std::optional<Match> EmptySearcher::next_match() {
    if (fwd_done_) return std::nullopt;
    const uint32_t i = fwd_;
    // The end index is itself a match, so the cursor stays there and a flag records that it was
    // given. Length 2 yields 0, 1, 2 and then nothing.
    if (fwd_ == len_) {
        fwd_done_ = true;
    } else {
        ++fwd_;
    }
    return Match{i, i};
}

std::optional<Match> EmptySearcher::next_match_back() {
    if (back_ < 0) return std::nullopt;
    // back_ is signed and wider than an index so that it can fall to -1 after index 0 is given.
    const auto i = static_cast<uint32_t>(back_--);
    return Match{i, i};
}

// ---- NeedleSearcher ----

NeedleSearcher::NeedleSearcher(WStr haystack, WStr needle) : hay_(haystack), needle_(needle) {
    // Negative when the needle is longer than the haystack, which makes both directions end at
    // once. The needle must not be empty: match_at reads its first unit.
    last_ = int64_t{hay_.len()} - int64_t{needle_.len()};
    back_ = last_;
}

// An empty haystack with a one-unit needle gives a last start of -1, so no comparison is ever
// made.
NeedleSearcher NeedleSearcher::done() { return NeedleSearcher(WStr(), WStr::from_latin1("x")); }

// i must not exceed last_, or the block comparisons would read past the haystack. Testing the
// first unit rejects most positions cheaply.
bool NeedleSearcher::match_at(uint32_t i) const noexcept {
    const uint32_t m = needle_.len();
    if (hay_.at(i) != needle_.at(0)) return false;
    if (!hay_.is_wide()) {
        if (!needle_.is_wide()) return std::memcmp(hay_.bytes_ptr() + i, needle_.bytes_ptr(), m) == 0;
        return units_equal(hay_.bytes_ptr() + i, needle_.wide_ptr(), m);
    }
    if (needle_.is_wide()) return std::memcmp(hay_.wide_ptr() + i, needle_.wide_ptr(), size_t{m} * 2) == 0;
    return units_equal(hay_.wide_ptr() + i, needle_.bytes_ptr(), m);
}

SearchStep NeedleSearcher::next() {
    if (fwd_ > last_) return {SearchStep::Kind::Done};
    const auto i = static_cast<uint32_t>(fwd_);
    if (match_at(i)) {
        // Continues after the match, so matches don't overlap: "aa" in "aaaa" is found at 0 and 2.
        fwd_ = int64_t{i} + needle_.len();
        return {SearchStep::Kind::Match, i, i + needle_.len()};
    }
    fwd_ = int64_t{i} + 1;
    // Rejects advance one unit and stop at the last possible start, so the final units, too few to
    // hold the needle, get no step.
    return {SearchStep::Kind::Reject, i, i + 1};
}

std::optional<Match> NeedleSearcher::next_match() {
    const uint32_t m = needle_.len();
    // Narrow haystack: jump between occurrences of the first unit.
    if (!hay_.is_wide() && fwd_ <= last_) {
        const uint16_t first = needle_.at(0);
        if (first > 0xFF) {
            // A narrow haystack can't contain this unit. Moving the cursor past last_ makes later
            // calls to next end too.
            fwd_ = last_ + 1;
            return std::nullopt;
        }
        if (!needle_.is_wide()) {
            // Both narrow: a byte search.
            const uint8_t* base = hay_.bytes_ptr();
            const void* hit = find_bytes(base + fwd_, static_cast<size_t>(hay_.len() - fwd_), needle_.bytes_ptr(), m);
            if (!hit) {
                fwd_ = last_ + 1;
                return std::nullopt;
            }
            const auto i = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - base);
            fwd_ = int64_t{i} + m;
            return Match{i, i + m};
        }
        while (fwd_ <= last_) {
            const uint8_t* base = hay_.bytes_ptr();
            // Only possible starts are scanned, last_ - fwd_ + 1 of them, so a hit always leaves
            // room for match_at to compare the full needle.
            const auto* hit =
                static_cast<const uint8_t*>(std::memchr(base + fwd_, first, static_cast<size_t>(last_ - fwd_ + 1)));
            if (!hit) {
                fwd_ = last_ + 1;
                return std::nullopt;
            }
            const auto i = static_cast<uint32_t>(hit - base);
            if (match_at(i)) {
                fwd_ = int64_t{i} + m;
                return Match{i, i + m};
            }
            fwd_ = int64_t{i} + 1;
        }
        return std::nullopt;
    }
    // Reached for wide haystacks, and for narrow ones already exhausted, where next reports Done
    // at once.
    for (;;) {
        const SearchStep s = next();
        if (s.kind == SearchStep::Kind::Match) return Match{s.start, s.end};
        if (s.kind == SearchStep::Kind::Done) return std::nullopt;
    }
}

std::optional<Match> NeedleSearcher::next_match_back() {
    const uint32_t m = needle_.len();
    while (back_ >= 0) {
        const auto i = static_cast<uint32_t>(back_);
        if (match_at(i)) {
            // The next candidate must end at or before i. Matches can therefore differ from the
            // forward ones: "aa" in "aaa" is 0..2 forwards but 1..3 backwards.
            back_ = int64_t{i} - m;
            return Match{i, i + m};
        }
        --back_;
    }
    return std::nullopt;
}

// ---- UnitSearcher ----

SearchStep UnitSearcher::next() {
    if (fwd_ >= hay_.len()) return {SearchStep::Kind::Done};
    const uint32_t i = fwd_++;
    if (p_.matches(hay_.at(i))) return {SearchStep::Kind::Match, i, i + 1};
    return {SearchStep::Kind::Reject, i, i + 1};
}

std::optional<Match> UnitSearcher::next_match() {
    if (fwd_ >= hay_.len()) return std::nullopt;
    const auto hit = find_between(hay_, fwd_, hay_.len(), p_);
    if (!hit) {
        fwd_ = hay_.len();
        return std::nullopt;
    }
    fwd_ = *hit + 1;
    return Match{*hit, *hit + 1};
}

std::optional<Match> UnitSearcher::next_match_back() {
    // back_ is an exclusive end. The slice starts at 0, so the hit is already a haystack index,
    // and storing it excludes that unit next time.
    const auto hit = p_.rfind_in(hay_.slice_to(back_));
    if (!hit) {
        back_ = 0;
        return std::nullopt;
    }
    back_ = *hit;
    return Match{*hit, *hit + 1};
}

// ---- Searcher ----

SearchStep Searcher::next() {
    if (auto* u = std::get_if<UnitSearcher>(&s_)) return u->next();
    // The searcher is taken by reference; a copy would lose the cursor movement between calls.
    return std::visit([](auto& s) { return s.next(); }, std::get<Either>(s_));
}

std::optional<Match> Searcher::next_match() {
    if (auto* u = std::get_if<UnitSearcher>(&s_)) return u->next_match();
    return std::visit([](auto& s) { return s.next_match(); }, std::get<Either>(s_));
}

std::optional<Match> Searcher::next_match_back() {
    if (auto* u = std::get_if<UnitSearcher>(&s_)) return u->next_match_back();
    return std::visit([](auto& s) { return s.next_match_back(); }, std::get<Either>(s_));
}

Either Pattern::needle_searcher(WStr haystack, WStr needle) {
    if (needle.is_empty()) return EmptySearcher(haystack.len());
    if (needle.is_wide() && !haystack.is_wide()) {
        // Checked before the scan below, so a needle too long to fit is never walked.
        if (needle.len() > haystack.len()) return NeedleSearcher::done();
        for (uint16_t u : needle) {
            // One unit above 0xFF rules out a match in narrow text. A wide needle of small units
            // still goes on to a real search.
            if (u > 0xFF) return NeedleSearcher::done();
        }
    }
    return NeedleSearcher(haystack, needle);
}

Searcher Pattern::into_searcher(WStr haystack) const {
    if (unit_) return Searcher(UnitSearcher(haystack, *unit_));
    return Searcher(needle_searcher(haystack, needle_));
}

}  // namespace pennon_wstr::pattern
