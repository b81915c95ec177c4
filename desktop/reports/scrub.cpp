/*
 * Cuts private parts out of report texts in stages, each of which takes a text and returns a new
 * one. cut_paths() runs them all: the home folder first, then credential headers and queries
 * through scrub_secrets(), and last a walk over the words that shortens paths. A removed part
 * leaves a "~", so a reader can see that something stood there. clean_url() works apart from this
 * chain, on a single URL.
 */
#include "desktop/reports/scrub.hpp"

#include "base/text.hpp"
#include "platform/folders.hpp"
#include "url/url.hpp"

#include <fmt/format.h>

namespace pennon_reports {

namespace {

// A text ending in a separator gives an empty segment: "/tmp/" becomes "".
std::string_view last_segment(std::string_view s) {
    std::size_t sep = s.find_last_of("/\\");
    return sep == std::string_view::npos ? s : s.substr(sep + 1);
}

// Decodes one code point at `i`; returns its length (1 for an invalid byte).
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length. For 0xC3 0xA9, 0xC3 >> 5 is 6, so n is 2; the
    // mask 0x7F >> 2 keeps 3, and (3 << 6) | 0x29 gives U+00E9.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text is read as single bytes, so the loop below stays
    // inside `s`.
    if (i + n > s.size()) n = 1;
    if (n == 1) {
        cp = b;
        return 1;
    }
    cp = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return n;
}

bool white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_path(std::string_view w) {
    auto sep = [](char c) { return c == '/' || c == '\\'; };
    // "~/" and "~\" count as paths because replace_home() has already run and may have left them.
    if (w.starts_with("/") || w.starts_with("~/") || w.starts_with("~\\") || w.starts_with("\\\\")) return true;
    return w.size() >= 3 && ((w[0] >= 'A' && w[0] <= 'Z') || (w[0] >= 'a' && w[0] <= 'z')) && w[1] == ':' && sep(w[2]);
}

// Opening quotes and brackets are set aside before the path test and put back after it, so
// `("/var/log/a.txt` becomes `("a.txt`. A word that is no path comes back unchanged.
std::string cut_word(std::string_view word) {
    std::size_t p = 0;
    while (p < word.size() && std::string_view("\"'(<=[").find(word[p]) != std::string_view::npos) ++p;
    std::string_view rest = word.substr(p);
    if (!is_path(rest)) return std::string(word);
    return fmt::format("{}{}", word.substr(0, p), last_segment(rest));
}

constexpr std::string_view SECRET_HEADERS[] = {"proxy-authorization:", "authorization:", "set-cookie:", "cookie:"};

bool ends_query(char c) {
    return std::string_view("\"'()<>[]").find(c) != std::string_view::npos || c == '\n' || c == '\r' || c == ' ' ||
           c == '\t';
}

// A header's value runs to the end of its line.
std::string cut_header_values(std::string_view s) {
    // Positions found in this copy are used on `s`, so lower-casing must keep the length in bytes.
    std::string lower = pennon::ascii_lowercase(s);
    std::string out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        // npos is the largest value, so a header that is not found never passes the `at < best`
        // test.
        std::size_t best = std::string::npos, len = 0;
        for (std::string_view h : SECRET_HEADERS) {
            std::size_t at = lower.find(h, pos);
            // "cookie:" inside "set-cookie:" is that header, which starts first.
            if (at < best) best = at, len = h.size();
        }
        if (best == std::string::npos) break;
        std::size_t value = best + len;
        while (value < s.size() && (s[value] == ' ' || s[value] == '\t')) ++value;
        std::size_t end = s.find_first_of("\r\n", value);
        if (end == std::string_view::npos) end = s.size();
        out.append(s.substr(pos, value - pos));
        // An empty value gets no "~". "Cookie: a=1" becomes "Cookie: ~", while "Cookie:" stays as
        // it is.
        if (end > value) out += "~";
        pos = end;
    }
    out.append(s.substr(pos));
    return out;
}

std::string cut_queries(std::string_view s) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t q = s.find('?'); q != std::string_view::npos; q = s.find('?', q + 1)) {
        // This "?" lies inside a query that was already cut.
        if (q < pos) continue;
        std::size_t end = q + 1;
        while (end < s.size() && !ends_query(s[end])) ++end;
        std::string_view query = s.substr(q + 1, end - q - 1);
        // Without a "=" it is taken for ordinary punctuation. `pos` stays put, so the text is
        // copied with the next piece: "why?not" is kept, "a?x=1&y=2 b" becomes "a?~ b".
        if (query.find('=') == std::string_view::npos) continue;
        out.append(s.substr(pos, q - pos));
        out += "?~";
        pos = end;
    }
    out.append(s.substr(pos));
    return out;
}

}  // namespace

std::string scrub_secrets(std::string_view text) { return cut_queries(cut_header_values(text)); }

std::string clean_url(std::string_view url) {
    std::string_view cut = url.substr(0, url.find_first_of("?#"));
    if (cut.size() >= 5 && cut.starts_with("file:")) return fmt::format("file:///{}", last_segment(cut.substr(5)));
    return std::string(cut);
}

std::string replace_ignoring_case(std::string_view text, std::string_view needle) {
    // An empty needle would match at every position without moving `at`, and the loop would not
    // end.
    if (needle.empty()) return std::string(text);
    std::string lt = pennon::ascii_lowercase(text), ln = pennon::ascii_lowercase(needle);
    std::string out;
    std::size_t at = 0;
    for (;;) {
        std::size_t found = lt.find(ln, at);
        if (found == std::string::npos) break;
        out.append(text.substr(at, found - at));
        out += "~";
        at = found + ln.size();
    }
    out.append(text.substr(at));
    return out;
}

std::string replace_home(std::string_view text, std::optional<std::string_view> home) {
    if (!home) return std::string(text);
    // Trailing separators go first, so a home given as "/home/ann/" also matches where the text
    // ends at "ann". A bare "/" becomes empty here and falls under the length limit.
    std::string_view h = *home;
    while (!h.empty() && (h.back() == '/' || h.back() == '\\')) h.remove_suffix(1);
    if (h.size() < 4) return std::string(text);
    std::string t = replace_ignoring_case(text, h);
    // A home with backslashes may also appear in the text with slashes, so that spelling is
    // replaced in a second pass.
    if (h.find('\\') != std::string_view::npos) {
        std::string slashed(h);
        for (char& c : slashed)
            if (c == '\\') c = '/';
        t = replace_ignoring_case(t, slashed);
    }
    return t;
}

std::string cut_paths(std::string_view text, std::optional<std::string_view> home) {
    // The home folder is replaced before the text is split, since a home with a space in it would
    // otherwise fall into two words and no longer match.
    std::string s = scrub_secrets(replace_home(text, home));
    std::string out;
    std::size_t word_start = 0, i = 0;
    while (i < s.size()) {
        char32_t cp;
        std::size_t n = decode(s, i, cp);
        if (white_space(cp)) {
            out += cut_word(std::string_view(s).substr(word_start, i - word_start));
            // The white space is copied byte for byte, so line breaks and column gaps survive.
            out.append(s, i, n);
            word_start = i + n;
        }
        i += n;
    }
    // The last word has no white space after it, so the loop has not handled it.
    out += cut_word(std::string_view(s).substr(word_start));
    return out;
}

std::string cut_paths(std::string_view text) {
    auto home = pennon_platform::home_folder();
    if (!home) return cut_paths(text, std::nullopt);
    // Kept in a named string because the view passed on points into it.
    std::string h = pennon_url::utf8_lossy(home->string());
    return cut_paths(text, std::string_view(h));
}

std::optional<std::string> known_game(std::string_view) { return std::nullopt; }

}  // namespace pennon_reports
