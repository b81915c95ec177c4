/*
 * Turns an RFC 3339 stamp into a readable English date and time. `format_build_time` reads the
 * fields at fixed positions, checks separators and ranges, steps over an optional fraction and the
 * offset, and formats only when the whole text is used up. A failed check gives the input back as
 * it came. The offset is checked but not applied, so the clock time shown is the one written.
 */
#include "desktop/gui/dialogs/about_time.hpp"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <optional>

namespace pennon_gui {

namespace {

std::optional<int> about_digits(std::string_view s, std::size_t at, std::size_t n) {
    // A text that is too short gives none here, before a character past its end is read.
    if (at + n > s.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

bool about_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// 0 for Sunday (the proleptic Gregorian calendar).
int about_weekday(int y, int m, int d) {
    static constexpr std::array<int, 12> t{0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    // For 2026-12-03 the sum is 2026 + 506 - 20 + 5 + 4 + 3 = 2524, which leaves 4, a Thursday.
    return (y + y / 4 - y / 100 + y / 400 + t[static_cast<std::size_t>(m - 1)] + d) % 7;
}

}  // namespace

std::string format_build_time(std::string_view s) {
    const std::string unchanged(s);
    // YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)
    const auto year = about_digits(s, 0, 4), month = about_digits(s, 5, 2), day = about_digits(s, 8, 2),
               hour = about_digits(s, 11, 2), minute = about_digits(s, 14, 2), second = about_digits(s, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return unchanged;
    // The seconds were read at 17 and 18, so the text has at least 19 characters and these indexes
    // are in range.
    if (s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || s[13] != ':' || s[16] != ':')
        return unchanged;
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*month < 1 || *month > 12 || *day < 1) return unchanged;
    const int month_days = days[static_cast<std::size_t>(*month - 1)] + (*month == 2 && about_leap(*year) ? 1 : 0);
    // A second of 60 passes, as RFC 3339 allows it for a leap second.
    if (*day > month_days || *hour > 23 || *minute > 59 || *second > 60) return unchanged;
    std::size_t at = 19;
    if (at < s.size() && s[at] == '.') {
        const std::size_t first = ++at;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
        if (at == first) return unchanged;
    }
    if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
        ++at;
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        const auto oh = about_digits(s, at + 1, 2), om = about_digits(s, at + 4, 2);
        // The minutes end at `at + 5`, so the colon at `at + 3` may be read only once `om` is
        // known to be there.
        if (!oh || !om || s[at + 3] != ':' || *oh > 23 || *om > 59) return unchanged;
        at += 6;
    } else {
        return unchanged;
    }
    if (at != s.size()) return unchanged;
    static constexpr std::array<const char*, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return fmt::format("{} {} {:>2} {:02}:{:02}:{:02} {}",
                       weekdays[static_cast<std::size_t>(about_weekday(*year, *month, *day))],
                       months[static_cast<std::size_t>(*month - 1)], *day, *hour, *minute, *second, *year);
}

}  // namespace pennon_gui
