#pragma once
// Patterns to search Flash strings for, and the stepping searchers they become
// over one haystack. Search works on units across both widths.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "wstr/common.hpp"

namespace pennon_wstr::pattern {

using UnitPredicate = bool (*)(uint16_t) noexcept;

// A pattern that matches exactly one unit.
class UnitPattern {
public:
    // A unit equal to the byte's value (a unit of 256 or more never matches).
    static constexpr UnitPattern byte(uint8_t b) noexcept { return UnitPattern(Kind::Byte, b); }
    // A unit equal to any byte of the set (the set is borrowed).
    static constexpr UnitPattern bytes(std::string_view set) noexcept {
        UnitPattern p(Kind::Set, 0);
        p.set_ = set;
        return p;
    }
    // A unit for which the predicate holds.
    static constexpr UnitPattern predicate(UnitPredicate f) noexcept {
        UnitPattern p(Kind::Predicate, 0);
        p.pred_ = f;
        return p;
    }

    bool matches(uint16_t u) const noexcept {
        switch (kind_) {
            case Kind::Byte: return u == byte_;
            case Kind::Set:
                if (u > 0xFF) return false;
                return set_.find(static_cast<char>(u)) != std::string_view::npos;
            case Kind::Predicate: return pred_(u);
        }
        return false;
    }
    // Index of the first/last matching unit of s.
    std::optional<uint32_t> find_in(WStr s) const noexcept;
    std::optional<uint32_t> rfind_in(WStr s) const noexcept;

private:
    enum class Kind : uint8_t { Byte, Set, Predicate };
    constexpr UnitPattern(Kind k, uint8_t b) noexcept : kind_(k), byte_(b) {}
    Kind kind_;
    uint8_t byte_;
    std::string_view set_;
    UnitPredicate pred_ = nullptr;
};

struct Match {
    uint32_t start;
    uint32_t end;
    bool operator==(const Match&) const = default;
};

struct SearchStep {
    enum class Kind : uint8_t { Match, Reject, Done };
    Kind kind;
    uint32_t start = 0;
    uint32_t end = 0;
};

// An empty match at every index 0, 1, ..., length.
class EmptySearcher {
public:
    explicit EmptySearcher(uint32_t len) : len_(len), back_(len) {}
    SearchStep next();
    std::optional<Match> next_match();
    std::optional<Match> next_match_back();

private:
    uint32_t len_;
    uint32_t fwd_ = 0;
    int64_t back_;
    bool fwd_done_ = false;
};

// A needle of one or more units. Same widths compare whole blocks (the slice
// searcher); mixed widths compare unit by unit (the cross-width searcher).
class NeedleSearcher {
public:
    NeedleSearcher(WStr haystack, WStr needle);
    // A searcher that finds nothing.
    static NeedleSearcher done();
    SearchStep next();
    std::optional<Match> next_match();
    std::optional<Match> next_match_back();

private:
    bool match_at(uint32_t i) const noexcept;
    WStr hay_;
    WStr needle_;
    int64_t fwd_ = 0;
    int64_t back_ = 0;
    int64_t last_ = -1;  // last possible start
};

using SliceSearcher = NeedleSearcher;
using StrSearcher = NeedleSearcher;

// The searcher of a string needle.
using Either = std::variant<EmptySearcher, NeedleSearcher>;

// Matches one unit at a time.
class UnitSearcher {
public:
    UnitSearcher(WStr haystack, UnitPattern p) : hay_(haystack), p_(p), back_(haystack.len()) {}
    SearchStep next();
    std::optional<Match> next_match();
    std::optional<Match> next_match_back();

private:
    WStr hay_;
    UnitPattern p_;
    uint32_t fwd_ = 0;
    uint32_t back_;
};

class Searcher {
public:
    explicit Searcher(Either e) : s_(std::move(e)) {}
    explicit Searcher(UnitSearcher u) : s_(u) {}
    SearchStep next();
    std::optional<Match> next_match();
    std::optional<Match> next_match_back();

private:
    std::variant<UnitSearcher, Either> s_;
};

// A single-unit pattern or a string needle.
class Pattern {
public:
    Pattern(UnitPattern p) : unit_(p) {}
    Pattern(WStr needle) : needle_(needle) {}
    Searcher into_searcher(WStr haystack) const;
    // The most matches this pattern can have in a haystack of n units.
    uint64_t max_matches(uint32_t n) const noexcept {
        if (unit_) return n;
        if (needle_.is_empty()) return uint64_t{n} + 1;
        return n / needle_.len();
    }
    // The searcher chosen for a needle by the widths of both sides.
    static Either needle_searcher(WStr haystack, WStr needle);

private:
    std::optional<UnitPattern> unit_;
    WStr needle_;
};

}  // namespace pennon_wstr::pattern
