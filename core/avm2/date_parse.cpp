#include "core/avm2/date_parse.hpp"

#include <array>
#include <string>
#include <vector>

namespace pennon_core::avm2 {

namespace {

using Word = std::u16string;

bool is_word(const Word& w, std::string_view s) {
    if (w.size() != s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (w[i] != static_cast<unsigned char>(s[i])) return false;
    return true;
}

bool starts_with(const Word& w, std::string_view s) {
    return w.size() >= s.size() && is_word(w.substr(0, s.size()), s);
}

std::optional<uint32_t> digits(const Word& w) {
    if (w.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char16_t c : w) {
        if (c < u'0' || c > u'9') return std::nullopt;
        v = v * 10 + (c - u'0');
        if (v > 0xFFFF'FFFFu) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

std::optional<int> month_of(const Word& w) {
    static constexpr std::array<std::string_view, 12> kNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (size_t i = 0; i < kNames.size(); ++i)
        if (is_word(w, kNames[i])) return static_cast<int>(i);
    return std::nullopt;
}

std::vector<Word> split(const Word& w, char16_t sep) {
    std::vector<Word> parts(1);
    for (char16_t c : w) {
        if (c == sep) parts.emplace_back();
        else parts.back().push_back(c);
    }
    return parts;
}

// A two-character group read as an unsigned number that may begin with "+".
std::optional<uint32_t> two_chars(const Word& w, size_t at) {
    Word g = w.substr(at, 2);
    if (!g.empty() && g[0] == u'+') g.erase(0, 1);
    return digits(g);
}

struct Parse {
    std::optional<double> year, month, day, hour, minute, second;
    bool time_set = false;
    std::optional<int32_t> zone;

    // False refuses the text.
    bool set(std::optional<double>& field, double v) {
        if (field) return false;
        field = v;
        return true;
    }
    bool slash_date(const Word& w);
    bool time(const Word& w, bool& is_time);
    bool zone_word(const Word& w, size_t sign_at);
    bool word(const Word& w);
};

bool Parse::slash_date(const Word& w) {
    const auto parts = split(w, u'/');
    if (parts.size() > 3) return false;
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
    std::vector<uint32_t> n;
    for (const Word& p : parts) {
        const auto d = digits(p);
        if (!d) return false;
        n.push_back(*d);
    }
    const auto y = [](uint32_t v) { return v < 100 ? v + 1900.0 : static_cast<double>(v); };
    if (n.size() == 3) {
        if (n[0] > 69) {
            if (n[1] == 0) return false;
            return set(year, y(n[0])) && set(month, n[1] - 1.0) && set(day, n[2]);
        }
        if (n[0] == 0) return false;
        return set(month, n[0] - 1.0) && set(day, n[1]) && set(year, y(n[2]));
    }
    if (n[1] > 69) {
        if (month) return set(day, n[0]) && set(year, y(n[1]));
        if (n[0] == 0) return false;
        return set(month, n[0] - 1.0) && set(year, y(n[1]));
    }
    if (n[0] == 0) return false;
    return set(month, n[0] - 1.0) && set(day, n[1]);
}

bool Parse::time(const Word& w, bool& is_time) {
    is_time = false;
    const auto parts = split(w, u':');
    if (parts.size() > 3) return true;
    bool all_empty = true;
    uint32_t v[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].size() > 2) return true;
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
    hour = v[0];
    minute = v[1];
    second = v[2];
    return true;
}

bool Parse::zone_word(const Word& w, size_t sign_at) {
    if (zone) return false;
    const char16_t sign = w[sign_at];
    if (sign != u'+' && sign != u'-') return false;
    const auto h = two_chars(w, sign_at + 1), m = two_chars(w, sign_at + 3);
    if (!h || !m) return false;
    const uint64_t off = uint64_t{*h} * 3600 + uint64_t{*m} * 60;
    if (off >= 86'400) return false;
    zone = sign == u'-' ? -static_cast<int32_t>(off) : static_cast<int32_t>(off);
    return true;
}

bool Parse::word(const Word& w) {
    if (w.find(u'/') != Word::npos) return slash_date(w);
    const size_t colon = w.find(u':');
    if (colon != Word::npos && colon <= 2) {
        bool is_time = false;
        if (!time(w, is_time)) return false;
        if (is_time) return true;
    }
    if (is_word(w, "AM") || is_word(w, "PM")) {
        if (!time_set || *hour > 12) return false;
        if (is_word(w, "AM") && *hour == 12) hour = 0;
        if (is_word(w, "PM") && *hour < 12) *hour += 12;
        return true;
    }
    for (std::string_view d : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"})
        if (is_word(w, d)) return true;
    if (const auto m = month_of(w)) {
        month = *m;
        return true;
    }
    if (starts_with(w, "GMT") || starts_with(w, "UTC")) {
        if (zone) return false;
        if (is_word(w, "GMT")) return true;
        if (is_word(w, "UTC")) {
            zone = 0;
            return true;
        }
        if (w.size() != 8) return false;
        return zone_word(w, 3);
    }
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
    if (*n > 69) return set(year, *n < 100 ? *n + 1900.0 : *n);
    return set(day, *n);
}

bool is_separator(uint16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

}  // namespace

std::optional<int> parse_month_word(WStr word) noexcept {
    Word w;
    for (uint32_t i = 0; i < word.len(); ++i) w.push_back(static_cast<char16_t>(word.at(i)));
    return month_of(w);
}

std::optional<uint32_t> parse_digit_word(WStr word) noexcept {
    Word w;
    for (uint32_t i = 0; i < word.len(); ++i) w.push_back(static_cast<char16_t>(word.at(i)));
    return digits(w);
}

std::optional<double> parse_date_text(WStr text, const DateZone& local) noexcept {
    Parse p;
    Word w;
    for (uint32_t i = 0; i <= text.len(); ++i) {
        if (i < text.len() && !is_separator(text.at(i))) {
            w.push_back(static_cast<char16_t>(text.at(i)));
            continue;
        }
        if (!w.empty() && !p.word(w)) return std::nullopt;
        w.clear();
    }
    if (!p.year || !p.month || !p.day) return std::nullopt;
    DateAdjustment adj{p.year,
                       p.month,
                       p.day,
                       p.hour.value_or(0),
                       p.minute.value_or(0),
                       p.second.value_or(0),
                       0,
                       p.zone ? DateZone{*p.zone, nullptr} : local};
    const auto base = DateAdjustment{0, 0, 1, 0, 0, 0, 0, adj.zone}.calculate(DateTime{});
    if (!base) return std::nullopt;
    const auto dt = adj.calculate(*base);
    if (!dt) return std::nullopt;
    return time_value(*dt);
}

}  // namespace pennon_core::avm2
