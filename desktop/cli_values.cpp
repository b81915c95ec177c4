/*
 * Turns the text of single command-line options into typed values, or into a message saying why
 * the text was refused. The movie parser tries the file system first and URL syntax second, and
 * makes file URLs out of paths. Durations are built on the general number parser, so they take the
 * same spellings and then narrow the range. The gamepad parser looks both halves of its word up in
 * name tables, and those tables also supply the lists in its error messages.
 */
#include "desktop/cli_values.hpp"

#include "base/text.hpp"
#include "frontend-utils/option_words.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/try.hpp"

namespace pennon_desktop::cli {

namespace {

// The index of a name here is the numeric value of its GamepadButton, because the parser casts one
// to the other. "left-trigger2" at index 5 is LeftTrigger2, so a change of order must be made in
// both places.
constexpr std::array<std::string_view, 14> button_names = {
    "south",          "east",   "north", "west",     "left-trigger", "left-trigger2", "right-trigger",
    "right-trigger2", "select", "start", "d-pad-up", "d-pad-down",   "d-pad-left",    "d-pad-right",
};

std::vector<NamedKey> make_keys() {
    std::vector<NamedKey> k;
    // Gives consecutive codes to a list of names: run(8, {"backspace", "tab"}) stores 8 and 9.
    // Where the codes have a gap, a new run must start. The stored views point at string literals,
    // so they stay valid after this function returns.
    auto run = [&](std::uint8_t first, std::initializer_list<std::string_view> names) {
        for (auto n : names) k.push_back({n, first++});
    };
    run(0, {"unknown"});
    run(1, {"mouse-left", "mouse-right"});
    run(4, {"mouse-middle"});
    run(8, {"backspace", "tab"});
    run(13, {"return"});
    run(15, {"command", "shift", "control", "alt", "pause", "caps-lock", "numpad"});
    run(27, {"escape"});
    run(32, {"space", "pg-up", "pg-down", "end", "home", "left", "up", "right", "down"});
    run(45, {"insert", "delete"});
    run(48, {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7", "key8", "key9"});
    run(65, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
             "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"});
    run(96,
        {"numpad0", "numpad1", "numpad2", "numpad3", "numpad4", "numpad5", "numpad6", "numpad7", "numpad8", "numpad9"});
    run(106, {"multiply", "plus", "numpad-enter", "numpad-minus", "numpad-period", "numpad-slash"});
    run(112, {"f1",  "f2",  "f3",  "f4",  "f5",  "f6",  "f7",  "f8",  "f9",  "f10", "f11", "f12",
              "f13", "f14", "f15", "f16", "f17", "f18", "f19", "f20", "f21", "f22", "f23", "f24"});
    run(144, {"num-lock", "scroll-lock"});
    run(186, {"semicolon", "equals", "comma", "minus", "period", "slash", "grave"});
    run(219, {"l-bracket", "backslash", "r-bracket", "apostrophe"});
    return k;
}

// "file://" and the path's segments, percent-encoded as the URL parser does.
std::optional<pennon_url::Url> file_url_of(const std::filesystem::path& p) {
    // Reached with a relative path only when the caller couldn't make it canonical and kept the
    // path as typed.
    if (!p.is_absolute()) return std::nullopt;
    std::string text = "file://";
    for (unsigned char c : p.string()) {
        // Characters the path percent-encode set leaves alone are passed as they
        // are; the parser encodes the rest the same way a browser does, except
        // "%", "?" and "#", which must not be read as escapes, query or fragment.
        if (c == '%' || c == '?' || c == '#') text += fmt::format("%{:02X}", c);
        else text.push_back(static_cast<char>(c));
    }
    auto url = pennon_url::Url::parse(text);
    if (!url) return std::nullopt;
    return *url;
}

}  // namespace

std::span<const std::string_view> gamepad_button_names() { return button_names; }

std::span<const NamedKey> named_key_codes() {
    // Built on the first call and never changed afterwards, which keeps the returned span valid
    // for the rest of the process.
    static const std::vector<NamedKey> keys = make_keys();
    return keys;
}

// An existing path wins over a URL reading of the same text. A path that doesn't exist, or can't
// be examined, is not an error yet: it falls through to the URL parser.
std::expected<pennon_url::Url, pennon::Error> parse_movie_file_or_url(std::string_view text) {
    constexpr std::string_view not_a_file = "Input path is not a file and could not be parsed as a URL.";
    std::filesystem::path path{std::string(text)};
    std::error_code ec;
    if (!text.empty() && std::filesystem::exists(path, ec)) {
        std::filesystem::path canonical = std::filesystem::canonical(path, ec);
        // Without a canonical form the path is used as typed; an absolute one still works, a
        // relative one ends in the error below.
        if (ec) canonical = path;
        auto url = file_url_of(canonical);
        if (!url) return std::unexpected(pennon::Error("Path must be absolute and cannot be a URL"));
        return *url;
    }
    auto url = pennon_url::Url::parse(text);
    if (!url) return std::unexpected(pennon::Error(std::string(not_a_file)));
    // Refuses URLs such as "mailto:someone" that have no host at all. It must come before the next
    // check, which reads the host of a non-file URL without testing that there is one. File URLs
    // pass without a host, and whether their file exists is not looked at.
    if (!url->host() && url->scheme() != "file") return std::unexpected(pennon::Error(std::string(not_a_file)));
    // A file URL with a host of its own is still a file URL; a non-file URL
    // needs a real (non-empty) host.
    if (url->scheme() != "file" && url->host()->empty()) return std::unexpected(pennon::Error(std::string(not_a_file)));
    return *url;
}

std::expected<StageAlign, pennon::Error> parse_align(std::string_view text) {
    // The comparison is exact, so letter case matters here, unlike in the gamepad names below.
    for (const auto& [name, bits] : pennon_frontend::option_words::align_words)
        if (name == text) return StageAlign{bits};
    return std::unexpected(pennon::Error("Invalid stage alignment"));
}

// The whole text must be a number: "10px" and " 1" are refused, not read up to the first odd
// character.
std::expected<double, pennon::Error> parse_number(std::string_view text) {
    if (text.empty()) return std::unexpected(pennon::Error("cannot parse float from empty string"));
    std::string_view body = text;
    bool negative = false;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    auto word = [&](std::string_view w) { return pennon::equals_ignoring_ascii_case(body, w); };
    // Letter case is ignored and the sign kept, so "-INF" is negative infinity. For "nan" the sign
    // is dropped.
    if (word("inf") || word("infinity")) return negative ? -INFINITY : INFINITY;
    if (word("nan")) return std::nan("");
    // from_chars takes neither a sign nor the words handled above.
    if (body.empty() || body.front() == '+' || body.front() == '-')
        return std::unexpected(pennon::Error("invalid float literal"));
    double value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (end != body.data() + body.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return std::unexpected(pennon::Error("invalid float literal"));
    // On a range error from_chars reports the end of the number but stores no value, so one is
    // chosen here.
    if (ec == std::errc::result_out_of_range) {
        // Too large becomes infinity, too small zero, as the usual parsers do.
        bool large = false;
        for (char c : body) {
            if (c == 'e' || c == 'E') break;
            if (c >= '1' && c <= '9') large = true;
        }
        std::size_t e = body.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-') large = false;
        else if (e != std::string_view::npos) large = true;
        value = large ? INFINITY : 0.0;
    }
    // The sign was cut off before parsing and comes back last, so "-2.5" is read as 2.5 and then
    // negated.
    return negative ? -value : value;
}

std::expected<Duration, pennon::Error> parse_duration_seconds(std::string_view text) {
    auto seconds = PENNON_TRY(parse_number(text));
    double s = seconds;
    // NaN compares false with everything, so without this test it would pass the negative check
    // and be reported as too long.
    if (std::isnan(s)) return std::unexpected(pennon::Error("a duration can't be NaN"));
    // "-0" is not below zero and gives a duration of 0.
    if (s < 0) return std::unexpected(pennon::Error("a duration can't be negative"));
    // The largest nanosecond count that fits, in seconds.
    if (!(s < 9.2e9)) return std::unexpected(pennon::Error("the duration is too long"));
    // "1.5" becomes 1,500,000,000 ns. The limit above keeps the product under the 64-bit maximum
    // of about 9.22e18 and also stops infinity, for which llround has no defined result.
    return Duration(static_cast<std::int64_t>(std::llround(s * 1e9)));
}

std::expected<std::pair<GamepadButton, KeyCode>, pennon::Error> parse_gamepad_button(std::string_view text) {
    // Only the first "=" splits the text; a second one stays in the key name and makes it unknown.
    // "South=A" gives South and code 65.
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return std::unexpected(
            pennon::Error(fmt::format("invalid <gamepad button>=<key name>: no `=` found in `{}`", text)));
    std::string_view button = text.substr(0, eq);
    std::string_view key = text.substr(eq + 1);

    std::optional<GamepadButton> found_button;
    for (std::size_t i = 0; i < button_names.size(); ++i)
        if (pennon::equals_ignoring_ascii_case(button, button_names[i])) {
            found_button = static_cast<GamepadButton>(i);
            break;
        }
    if (!found_button)
        return std::unexpected(pennon::Error(
            fmt::format("Could not parse <gamepad button>: invalid variant: {}\n  The possible values are: {}", button,
                        fmt::join(button_names, ", "))));
    // The key is looked up only once the button is known, so a text with both halves wrong reports
    // the button.
    for (const auto& k : named_key_codes())
        if (pennon::equals_ignoring_ascii_case(key, k.name)) return std::pair{*found_button, KeyCode{k.code}};
    std::vector<std::string_view> names;
    for (const auto& k : named_key_codes()) names.push_back(k.name);
    return std::unexpected(
        pennon::Error(fmt::format("Could not parse <key name>: invalid variant: {}\n  The possible values are: {}", key,
                                  fmt::join(names, ", "))));
}

}  // namespace pennon_desktop::cli
