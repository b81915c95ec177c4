/*
 * Turns date text into a time value by cutting it at blanks and commas and handing the words, left
 * to right, to one Parse. Parse::word picks a reader by the word's shape, and the readers fill
 * optional fields, where an engaged field means it was already given. The first word refused ends
 * the parse with no result. Once the words are read, year, month and day must be present, a
 * missing time counts as midnight, and a missing zone means the caller's local one. The words
 * point into a buffer owned by parse_date_text, so they must not outlive that call.
 */
#include "core/avm2/date_parse.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pennon_core::avm2 {

namespace {

// Words are views into one copy of the text: a parse allocates nothing.
using Word = std::u16string_view;

// The match is exact and case-sensitive: "jan" or "JAN" does not match "Jan".
bool is_word(Word w, std::string_view s) {
    if (w.size() != s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (w[i] != static_cast<unsigned char>(s[i])) return false;
    return true;
}

// The length test comes first, so a word shorter than the prefix is never compared.
bool starts_with(Word w, std::string_view s) { return w.size() >= s.size() && is_word(w.substr(0, s.size()), s); }

// The word readers are inlined: returned from a call, an optional or Parts
// goes through memory in narrow stores and a wide load, a stall a word.
[[gnu::always_inline]] inline std::optional<uint32_t> digits(Word w) {
    // An empty word is refused rather than read as zero, so the missing piece in "1//2020" refuses
    // the date.
    if (w.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char16_t c : w) {
        if (c < u'0' || c > u'9') return std::nullopt;
        v = v * 10 + (c - u'0');
        // Checking after each digit keeps v below 2^32 before the next step, so v * 10 + 9 cannot
        // overflow 64 bits. "4294967295" passes and "4294967296" is refused, while leading zeros
        // do no harm.
        if (v > 0xFFFF'FFFFu) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

// The index counts from zero, as the month field does: "Mar" gives 2.
[[gnu::always_inline]] inline std::optional<int> month_of(Word w) {
    static constexpr std::array<std::string_view, 12> kNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (size_t i = 0; i < kNames.size(); ++i)
        if (is_word(w, kNames[i])) return static_cast<int>(i);
    return std::nullopt;
}

// The pieces between separators; past four only the count goes on.
struct Parts {
    std::array<Word, 4> at;
    size_t count = 0;
    size_t size() const noexcept { return count; }
    // The index is unchecked and only four pieces are stored, so callers turn away a size() above
    // 3 before they index.
    const Word& operator[](size_t i) const noexcept { return at[i]; }
    const Word* begin() const noexcept { return at.data(); }
    const Word* end() const noexcept { return at.data() + std::min<size_t>(count, at.size()); }
};

[[gnu::always_inline]] inline Parts split(Word w, char16_t sep) {
    Parts p;
    size_t start = 0;
    // The loop runs one step past the last unit so that the final piece is closed too. "1/"
    // therefore gives two pieces, the second empty, and an empty word gives one empty piece.
    for (size_t i = 0; i <= w.size(); ++i) {
        if (i < w.size() && w[i] != sep) continue;
        if (p.count < p.at.size()) p.at[p.count] = w.substr(start, i - start);
        ++p.count;
        start = i + 1;
    }
    return p;
}

// A two-character group read as an unsigned number that may begin with "+".
std::optional<uint32_t> two_chars(Word w, size_t at) {
    // substr throws when its start lies past the end, hence the clamp; a group starting there
    // comes out empty and digits refuses it.
    Word g = w.substr(std::min(at, w.size()), 2);
    if (!g.empty() && g[0] == u'+') g.remove_prefix(1);
    return digits(g);
}

// What the words read so far have given. Month counts from zero, and zone is in seconds east of
// UTC.
struct Parse {
    std::optional<double> year, month, day, hour, minute, second;
    bool time_set = false;
    std::optional<int32_t> zone;

    // False refuses the text.
    bool set(std::optional<double>& field, double v) {
        // A second value for the same field refuses the text: in "2020 2021" the second year
        // fails.
        if (field) return false;
        field = v;
        return true;
    }
    bool slash_date(Word w);
    bool time(Word w, bool& is_time);
    bool zone_word(Word w, size_t sign_at);
    bool word(Word w);
};

// Reads a word holding at least one slash, so there are two pieces or more. A failure may leave
// some fields already set, which is harmless because the caller then drops the whole Parse.
bool Parse::slash_date(Word w) {
    const auto parts = split(w, u'/');
    if (parts.size() > 3) return false;
    // With a month name first the order is fixed as month, day, year: "Jan/5/99" gives month 0,
    // day 5, year 1999. "Jan/5" leaves the year to another word.
    if (const auto m = month_of(parts[0])) {
        if (!set(month, *m)) return false;
        const auto d = digits(parts[1]);
        if (!d || !set(day, *d)) return false;
        if (parts.size() == 3) {
            const auto y = digits(parts[2]);
            if (!y || !set(year, *y < 100 ? *y + 1900.0 : *y)) return false;
        }
        return true;
    }
    std::array<uint32_t, 3> n{};
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto d = digits(parts[i]);
        if (!d) return false;
        n[i] = *d;
    }
    const auto y = [](uint32_t v) { return v < 100 ? v + 1900.0 : static_cast<double>(v); };
    if (parts.size() == 3) {
        // A first number above 69 cannot be a month here, so it is the year: "99/2/3" is February
        // 3, 1999. Otherwise the order is month, day, year, and "2/3/05" gives 1905.
        if (n[0] > 69) {
            // Month 0 is refused before 1 is subtracted, as it would otherwise become -1.
            if (n[1] == 0) return false;
            return set(year, y(n[0])) && set(month, n[1] - 1.0) && set(day, n[2]);
        }
        if (n[0] == 0) return false;
        return set(month, n[0] - 1.0) && set(day, n[1]) && set(year, y(n[2]));
    }
    // Of two numbers, a second one above 69 is a year. "2/1999" gives February 1999, but after a
    // month word the first number is the day, so "Jan 5/1999" gives January 5.
    if (n[1] > 69) {
        if (month) return set(day, n[0]) && set(year, y(n[1]));
        if (n[0] == 0) return false;
        return set(month, n[0] - 1.0) && set(year, y(n[1]));
    }
    if (n[0] == 0) return false;
    return set(month, n[0] - 1.0) && set(day, n[1]);
}

// There are three outcomes: false refuses the text, true with is_time set means the time was
// stored, and true with is_time clear lets word() try its other readers.
bool Parse::time(Word w, bool& is_time) {
    is_time = false;
    const auto parts = split(w, u':');
    if (parts.size() > 3) return true;
    bool all_empty = true;
    uint32_t v[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].size() > 2) return true;
        // An empty piece counts as zero, so "12:" is 12:00:00; a word of colons alone is not a
        // time.
        if (parts[i].empty()) continue;
        all_empty = false;
        const auto d = digits(parts[i]);
        if (!d) return true;
        v[i] = *d;
    }
    if (all_empty) return true;
    is_time = true;
    if (time_set) return false;
    time_set = true;
    // Values are not limited to clock ranges here; two characters a piece cap them at 99.
    hour = v[0];
    minute = v[1];
    second = v[2];
    return true;
}

bool Parse::zone_word(Word w, size_t sign_at) {
    if (zone) return false;
    const char16_t sign = w[sign_at];
    if (sign != u'+' && sign != u'-') return false;
    const auto h = two_chars(w, sign_at + 1), m = two_chars(w, sign_at + 3);
    if (!h || !m) return false;
    // The sum is taken in 64 bits and must stay under a day. "GMT-0730" gives 7 * 3600 + 30 * 60 =
    // 27000, stored as -27000.
    const uint64_t off = uint64_t{*h} * 3600 + uint64_t{*m} * 60;
    if (off >= 86'400) return false;
    zone = sign == u'-' ? -static_cast<int32_t>(off) : static_cast<int32_t>(off);
    return true;
}

bool Parse::word(Word w) {
    if (w.find(u'/') != Word::npos) return slash_date(w);
    const size_t colon = w.find(u':');
    // A time has at most two characters before its first colon.
    if (colon != Word::npos && colon <= 2) {
        bool is_time = false;
        if (!time(w, is_time)) return false;
        if (is_time) return true;
    }
    if (is_word(w, "AM") || is_word(w, "PM")) {
        // The marker adjusts an hour already read, so it must follow the time; time_set also
        // guarantees that hour holds a value.
        if (!time_set || *hour > 12) return false;
        // 12:30 AM becomes 0:30, 12:30 PM stays, and 1:05 PM becomes 13:05.
        if (is_word(w, "AM") && *hour == 12) hour = 0;
        if (is_word(w, "PM") && *hour < 12) *hour += 12;
        return true;
    }
    // A weekday name is accepted and dropped; it is not checked against the date.
    for (std::string_view d : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"})
        if (is_word(w, d)) return true;
    if (const auto m = month_of(w)) {
        month = *m;
        return true;
    }
    if (starts_with(w, "GMT") || starts_with(w, "UTC")) {
        if (zone) return false;
        // A bare "GMT" leaves zone unset, so a later "+0100" can still fill it, whereas "UTC" sets
        // zero and makes a later zone word fail.
        if (is_word(w, "GMT")) return true;
        if (is_word(w, "UTC")) {
            zone = 0;
            return true;
        }
        if (w.size() != 8) return false;
        return zone_word(w, 3);
    }
    // This must precede the number reader: a sign and four characters are always a zone, so
    // "+2024" means 20 h 24 min east and not a year.
    if (w.size() == 5 && (w[0] == u'+' || w[0] == u'-')) {
        if (zone) return false;
        const auto h = digits(w.substr(1, 2)), m = digits(w.substr(3, 2));
        if (!h || !m) return false;
        const uint64_t off = uint64_t{*h} * 3600 + uint64_t{*m} * 60;
        if (off >= 86'400) return false;
        zone = w[0] == u'-' ? -static_cast<int32_t>(off) : static_cast<int32_t>(off);
        return true;
    }
    const auto n = digits(!w.empty() && w[0] == u'+' ? w.substr(1) : w);
    if (!n) return false;
    // Numbers from 70 up are years, with 70 to 99 counted from 1900; "69" is tried as a day.
    if (*n > 69) return set(year, *n < 100 ? *n + 1900.0 : *n);
    return set(day, *n);
}

bool is_separator(uint16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

}  // namespace

// The text is copied to 16-bit units so that narrow and wide strings go through the same month_of.
std::optional<int> parse_month_word(WStr word) noexcept {
    std::u16string w;
    for (uint32_t i = 0; i < word.len(); ++i) w.push_back(static_cast<char16_t>(word.at(i)));
    return month_of(w);
}

std::optional<uint32_t> parse_digit_word(WStr word) noexcept {
    std::u16string w;
    for (uint32_t i = 0; i < word.len(); ++i) w.push_back(static_cast<char16_t>(word.at(i)));
    return digits(w);
}

std::optional<double> parse_date_text(WStr text, const DateZone& local) noexcept {
    Parse p;
    char16_t small[64];
    std::u16string large;
    char16_t* units = small;
    // Text of up to 64 units stays on the stack; longer text goes to `large`, declared outside
    // this block because the words point into it.
    if (text.len() > std::size(small)) {
        large.resize(text.len());
        units = large.data();
    }
    if (text.is_wide()) {
        std::copy(text.wide().begin(), text.wide().end(), units);
    } else {
        std::copy(text.bytes().begin(), text.bytes().end(), units);
    }
    uint32_t start = 0;
    for (uint32_t i = 0; i <= text.len(); ++i) {
        if (i < text.len() && !is_separator(units[i])) continue;
        // Adjacent separators, as in "Jan 5, 2020", leave empty stretches, which are skipped.
        if (i > start && !p.word(Word(units + start, i - start))) return std::nullopt;
        start = i + 1;
    }
    if (!p.year || !p.month || !p.day) return std::nullopt;
    // Whole and below 2^34 each, so exact as 64-bit integers.
    const auto whole = [](double v) { return static_cast<int64_t>(v); };
    const int64_t fields[7] = {whole(*p.year),
                               whole(*p.month),
                               whole(*p.day),
                               whole(p.hour.value_or(0)),
                               whole(p.minute.value_or(0)),
                               whole(p.second.value_or(0)),
                               0};
    const auto dt = date_from_fields(fields, p.zone ? DateZone{*p.zone, nullptr} : local);
    if (!dt) return std::nullopt;
    return time_value(*dt);
}

}  // namespace pennon_core::avm2
