#pragma once
// The header readers the disk cache decides by: tokens, stored texts, HTTP
// dates, and how an answer may be kept. Pure functions over outside data.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pennon_navigator::cache {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Every value of `name` (any case) that is visible ASCII, split at commas,
// each piece trimmed and lower-cased; empty pieces count.
std::vector<std::string> header_tokens(const Headers& headers, std::string_view name);
// The first value of `name`, when it is visible ASCII without tab or line breaks.
std::optional<std::string> header_string(const Headers& headers, std::string_view name);
// The first value of `name`, whatever it holds.
std::optional<std::string> first_value(const Headers& headers, std::string_view name);
// "Sun, 06 Nov 1994 08:49:37 GMT" as seconds since the Unix epoch; no other form.
std::optional<std::uint64_t> http_date(std::string_view text);
// Digits with an optional leading "+", within 64 bits (base 10 or 16).
std::optional<std::uint64_t> parse_number(std::string_view text, unsigned base = 10);

// How an answer may be kept, from its headers.
struct Storage {
    enum class Kind : std::uint8_t { Never, Skip, Keep };
    Kind kind = Kind::Skip;
    std::uint64_t lifetime = 0;  // seconds, for Keep

    static Storage of(const Headers& headers, std::uint64_t now);
    bool operator==(const Storage&) const = default;
};

// The text before the first "?" or "#", ASCII lower-cased.
std::string url_path(std::string_view url);
// A non-empty query, or four digits in a row in the last path segment.
bool is_versioned(std::string_view url);
// 64-bit FNV-1a of the URL text's bytes.
std::uint64_t cache_key(std::string_view url);
// 16 lower-case hexadecimal digits.
std::string key_name(std::uint64_t key);

}  // namespace pennon_navigator::cache
