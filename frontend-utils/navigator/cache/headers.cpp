/*
 * Turns response headers and URL text into the choices the disk cache makes: whether an answer is
 * kept, for how many seconds, and under which key. Storage::of is the centre; it reads directives
 * through header_tokens, numbers through parse_number and dates through http_date, then weighs
 * them in a fixed order of precedence. The URL helpers tell movies and versioned addresses apart
 * and give a kept body its file name. Nothing here holds state, and a malformed value comes back
 * as an empty result.
 */
#include "frontend-utils/navigator/cache/headers.hpp"

#include <fmt/format.h>

#include <array>

#include "base/text.hpp"

namespace pennon_navigator::cache {
namespace {

// Bytes 0x20-0x7E and tab.
bool visible_ascii(std::string_view s) {
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
    }
    return true;
}

bool has_header(const Headers& headers, std::string_view name) { return first_value(headers, name).has_value(); }

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of a year that starts in March: 6 November gives (153 * 8 + 2) / 5 + 6 - 1 = 250. With
    // era 4 and year 394 of it, 1994-11-06 comes out as day 9075.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::optional<std::uint64_t> in_range(std::string_view text, std::uint64_t low, std::uint64_t high) {
    auto n = parse_number(text);
    if (!n || *n < low || *n > high) return std::nullopt;
    return n;
}

}  // namespace

std::optional<std::uint64_t> parse_number(std::string_view text, unsigned base) {
    // One plus sign is dropped, so "+5" reads as 5, while "+" alone is empty and refused.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char ch : text) {
        unsigned digit;
        if (ch >= '0' && ch <= '9') digit = static_cast<unsigned>(ch - '0');
        else if (base == 16 && ch >= 'a' && ch <= 'f') digit = static_cast<unsigned>(ch - 'a' + 10);
        else if (base == 16 && ch >= 'A' && ch <= 'F') digit = static_cast<unsigned>(ch - 'A' + 10);
        else return std::nullopt;
        // Tested before multiplying, so n never wraps: after 1844674407370955161 a decimal 5 still
        // fits and a 6 is refused.
        if (n > (UINT64_MAX - digit) / base) return std::nullopt;
        n = n * base + digit;
    }
    return n;
}

std::optional<std::string> first_value(const Headers& headers, std::string_view name) {
    for (const auto& [k, v] : headers)
        if (pennon::equals_ignoring_ascii_case(k, name)) return v;
    return std::nullopt;
}

std::vector<std::string> header_tokens(const Headers& headers, std::string_view name) {
    std::vector<std::string> out;
    for (const auto& [k, v] : headers) {
        // An unreadable value drops that header line alone; other lines of the same name still
        // give tokens.
        if (!pennon::equals_ignoring_ascii_case(k, name) || !visible_ascii(v)) continue;
        std::size_t i = 0;
        for (;;) {
            const std::size_t comma = v.find(',', i);
            const std::string_view piece =
                std::string_view(v).substr(i, comma == std::string::npos ? v.npos : comma - i);
            out.push_back(pennon::ascii_lowercase(pennon::trim_ascii_space(piece)));
            if (comma == std::string::npos) break;
            // After a trailing comma this equals the value's size, which substr accepts, giving
            // one last empty piece.
            i = comma + 1;
        }
    }
    return out;
}

std::optional<std::string> header_string(const Headers& headers, std::string_view name) {
    auto v = first_value(headers, name);
    if (!v) return std::nullopt;
    for (char ch : *v) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7E) return std::nullopt;
    }
    return v;
}

std::optional<std::uint64_t> http_date(std::string_view text) {
    if (!visible_ascii(text)) return std::nullopt;
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && pennon::is_ascii_space(text[i])) ++i;
        std::size_t end = i;
        while (end < text.size() && !pennon::is_ascii_space(text[end])) ++end;
        if (end > i) tokens.push_back(text.substr(i, end - i));
        i = end;
    }
    // The weekday in tokens[0] isn't compared with the date.
    if (tokens.size() < 6 || tokens[5] != "GMT") return std::nullopt;
    static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    unsigned month = 0;
    for (unsigned m = 0; m < 12; ++m)
        if (tokens[2] == months[m]) month = m + 1;
    if (month == 0) return std::nullopt;
    auto day = in_range(tokens[1], 1, 31);
    // Starting at 1970 keeps the day count from going negative, so the unsigned cast below can't
    // wrap.
    auto year = in_range(tokens[3], 1970, 9999);
    if (!day || !year) return std::nullopt;
    const std::string_view t = tokens[4];
    const auto c1 = t.find(':');
    const auto c2 = c1 == t.npos ? t.npos : t.find(':', c1 + 1);
    // Exactly two colons are accepted, so "08:49" and "08:49:37:00" both fail.
    if (c2 == t.npos || t.find(':', c2 + 1) != t.npos) return std::nullopt;
    auto hour = in_range(t.substr(0, c1), 0, 23);
    auto minute = in_range(t.substr(c1 + 1, c2 - c1 - 1), 0, 59);
    // 60 admits a leap second, which lands on the first second of the next minute.
    auto second = in_range(t.substr(c2 + 1), 0, 60);
    if (!hour || !minute || !second) return std::nullopt;
    const std::int64_t days = days_from_civil(static_cast<std::int64_t>(*year), month, static_cast<unsigned>(*day));
    // For 6 November 1994 08:49:37 this is 9075 * 86400 + 28800 + 2940 + 37 = 784111777.
    return static_cast<std::uint64_t>(days) * 86400 + *hour * 3600 + *minute * 60 + *second;
}

Storage Storage::of(const Headers& headers, std::uint64_t now) {
    const auto cache_control = header_tokens(headers, "Cache-Control");
    // Looked for before anything else, because Never also makes the callers drop a copy they
    // already hold.
    for (const auto& t : cache_control)
        if (t == "no-store") return {Kind::Never, 0};
    // The cache key is made from the URL alone, so answers that vary by another request header
    // can't be told apart. "*" and an empty piece end here too.
    for (const auto& t : header_tokens(headers, "Vary"))
        if (t != "accept-encoding") return {Kind::Skip, 0};
    bool no_cache = false;
    for (const auto& t : cache_control) no_cache = no_cache || t == "no-cache";
    for (const auto& t : header_tokens(headers, "Pragma")) no_cache = no_cache || t == "no-cache";

    std::uint64_t lifetime = 0;
    // no-cache counts as a lifetime already found, namely 0, so neither max-age nor Expires can
    // raise it.
    bool found = no_cache;
    for (const auto& t : cache_control) {
        if (found) break;
        if (!t.starts_with("max-age=")) continue;
        std::string_view rest = std::string_view(t).substr(8);
        while (!rest.empty() && rest.front() == '"') rest.remove_prefix(1);
        while (!rest.empty() && rest.back() == '"') rest.remove_suffix(1);
        // The first max-age that parses wins; "max-age=0" also counts as found and keeps Expires
        // from being read.
        if (auto n = parse_number(rest)) {
            lifetime = *n;
            found = true;
        }
    }
    if (!found) {
        if (auto expires = first_value(headers, "Expires"))
            if (auto at = http_date(*expires)) {
                // Measured from the server's own Date when it parses, so a wrong local clock
                // doesn't stretch or shrink the lifetime.
                std::uint64_t from = now;
                if (auto date = first_value(headers, "Date"))
                    if (auto d = http_date(*date)) from = *d;
                lifetime = *at > from ? *at - from : 0;
            }
    }
    if (auto age_text = first_value(headers, "Age"); age_text && visible_ascii(*age_text))
        if (auto age = parse_number(pennon::trim_ascii_space(*age_text)))
            lifetime = lifetime > *age ? lifetime - *age : 0;

    // With a validator even a lifetime of 0 is worth keeping, since the server can confirm the
    // copy later. Without one, a positive lifetime is needed.
    if (has_header(headers, "ETag")) return {Kind::Keep, lifetime};
    if (lifetime > 0 || has_header(headers, "Last-Modified")) return {Kind::Keep, lifetime};
    return {Kind::Skip, 0};
}

std::string url_path(std::string_view url) { return pennon::ascii_lowercase(url.substr(0, url.find_first_of("?#"))); }

bool is_versioned(std::string_view url) {
    const auto q = url.find('?');
    // A bare "?" at the end carries no version, so the file name decides.
    if (q != url.npos && q + 1 != url.size()) return true;
    const std::string path = url_path(url);
    const std::string_view last =
        std::string_view(path).substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    int run = 0;
    for (char c : last) {
        // Any other character restarts the count: "game2024.swf" is versioned, "v1.234.swf" is
        // not.
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run >= 4) return true;
    }
    return false;
}

// Body files are named by this value, so a change to the hash would leave files already kept
// unfound. Different URLs can share a key.
std::uint64_t cache_key(std::string_view url) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (char c : url) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::string key_name(std::uint64_t key) { return fmt::format("{:016x}", key); }

}  // namespace pennon_navigator::cache
