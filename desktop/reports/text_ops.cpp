/*
 * Shortens and cleans text for reports. scrub_home is a chain in which each step works on the
 * output of the one before: the known home folder, the HOME_PATTERNS paths through
 * replace_pattern, address queries through cut_url_queries, and last scrub_secrets. The other
 * functions stand alone and fit text into a limit; the two newest_ functions walk from the end, so
 * the oldest content is dropped first. No state is kept between calls.
 */
#include "desktop/reports/text_ops.hpp"

#include "base/text.hpp"
#include "desktop/reports/chars.hpp"
#include "desktop/reports/scrub.hpp"
#include "platform/folders.hpp"
#include "url/url.hpp"

#include <algorithm>
#include <array>

namespace pennon_reports::reportnow {

std::string cap(std::string_view text, std::size_t n) { return std::string(chars::first(text, n)); }

}  // namespace pennon_reports::reportnow

namespace pennon_reports::diag {

namespace {

struct HomePattern {
    // Written in lower case, because matches_at folds only the searched text.
    std::string_view text;
    // How many path parts after the prefix belong to the home: with 2, "/data/user/0/app/files"
    // becomes "~/files".
    int parts;
    // False lets a name hold spaces: "C:\Users\My Name\x" becomes "~\x".
    bool white_ends;
};

// The order counts, as the patterns run one after another: with "/media/" ahead of "/run/media/",
// "/run/media/me/disk" would end as "/run~/disk" instead of "~/disk".
constexpr std::array<HomePattern, 8> HOME_PATTERNS{{
    {"\\users\\", 1, false},
    {"/users/", 1, true},
    {"/home/", 1, true},
    {"/run/media/", 1, true},
    {"/media/", 1, true},
    {"/data/user/", 2, true},
    {"/data/data/", 1, true},
    {"/var/mobile/containers/data/application/", 1, true},
}};

bool matches_at(std::string_view s, std::size_t at, std::string_view lower_needle) {
    if (at + lower_needle.size() > s.size()) return false;
    for (std::size_t k = 0; k < lower_needle.size(); ++k)
        if (pennon::to_ascii_lower(s[at + k]) != lower_needle[k]) return false;
    return true;
}

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool ends_home_part(char c) { return std::string_view("\n\r\"')>\\]/").find(c) != std::string_view::npos; }

// The end of the path part that starts at `q`.
std::size_t home_part_end(std::string_view s, std::size_t q, bool white_ends, int parts) {
    int slashes_taken = 0;
    std::size_t i = q;
    while (i < s.size()) {
        char c = s[i];
        // Slashes between the parts are stepped over until the last part is reached; the slash
        // after that one ends the path and stays in the text.
        if (c == '/' && slashes_taken + 1 < parts) {
            ++slashes_taken;
            ++i;
            continue;
        }
        if (ends_home_part(c)) break;
        if (white_ends && pennon::is_white_space(chars::code_at(s, i))) break;
        i += chars::width_at(s, i);
    }
    return i;
}

std::string replace_pattern(std::string_view s, const HomePattern& p) {
    std::string out;
    std::size_t pos = 0, at = 0;
    while (at < s.size()) {
        if (!matches_at(s, at, p.text)) {
            ++at;
            continue;
        }
        std::size_t start = at;
        // A drive such as "C:" just before the match goes too, unless it lies before pos and so
        // has been dealt with already.
        bool drive = at >= 2 && at - 2 >= pos && ascii_letter(s[at - 2]) && s[at - 1] == ':';
        if (drive) start = at - 2;
        std::size_t q = at + p.text.size();
        // After a drive, "/users/" is a Windows path with forward slashes, so its name may hold
        // spaces like the backslash form.
        std::size_t end = home_part_end(s, q, p.white_ends && !(drive && p.text == "/users/"), p.parts);
        // No name follows, as with "/home/" at the end of the text; pos stays, so the prefix is
        // copied with the next piece.
        if (end == q) {
            at = q;
            continue;
        }
        out.append(s.substr(pos, start - pos));
        out += "~";
        pos = at = end;
    }
    out.append(s.substr(pos));
    return out;
}

bool ends_url(std::string_view s, std::size_t i) {
    char c = s[i];
    if (std::string_view("\"')<>]").find(c) != std::string_view::npos) return true;
    return pennon::is_white_space(chars::code_at(s, i));
}

// Web addresses, and file addresses too: a game's log names its local files
// with their queries.
bool url_starts(std::string_view rest) {
    return rest.starts_with("http://") || rest.starts_with("https://") || rest.starts_with("file://");
}

std::string cut_url_queries(std::string_view s) {
    if (s.find("http://") == std::string_view::npos && s.find("https://") == std::string_view::npos &&
        s.find("file://") == std::string_view::npos)
        return std::string(s);
    std::string out;
    std::size_t i = 0, pos = 0;
    while (i < s.size()) {
        std::string_view rest = s.substr(i);
        if (!url_starts(rest)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < s.size() && !ends_url(s, end)) end += chars::width_at(s, end);
        std::string_view url = s.substr(i, end - i);
        out.append(s.substr(pos, i - pos));
        // Without a ? or # the search gives npos and the whole address stays.
        out.append(url.substr(0, url.find_first_of("?#")));
        pos = i = end;
    }
    out.append(s.substr(pos));
    return out;
}

}  // namespace

std::string one_line(std::string_view text, std::size_t n) {
    std::string joined;
    joined.reserve(text.size());
    for (char c : text) {
        if (c == '\n') joined += " / ";
        else joined += c;
    }
    // The limit is applied last, so each " / " counts as three characters.
    return std::string(chars::first(pennon::trim_white_space_end(joined), n));
}

bool has_why(std::string_view text) {
    constexpr std::string_view why = "Why it ended: ";
    std::size_t at = 0;
    for (;;) {
        if (text.substr(at).starts_with(why)) return true;
        std::size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) return false;
        at = nl + 1;
    }
}

std::string scrub_home(std::string_view text, std::optional<std::string_view> home) {
    std::string s = replace_home(text, home);
    for (const HomePattern& p : HOME_PATTERNS) s = replace_pattern(s, p);
    return scrub_secrets(cut_url_queries(s));
}

std::string scrub_home(std::string_view text) {
    auto home = pennon_platform::home_folder();
    if (!home) return scrub_home(text, std::nullopt);
    std::string h = pennon_url::utf8_lossy(home->string());
    return scrub_home(text, std::string_view(h));
}

std::string newest_items_within(std::string_view text, std::string_view separator, std::size_t n) {
    if (chars::count(text) <= n) return std::string(text);
    std::size_t mark = text.find(" :: ");
    if (mark == std::string_view::npos) return std::string(chars::first(text, n));
    std::string_view head = text.substr(0, mark);
    std::string_view items = text.substr(mark + 4);
    while (items.starts_with("... ")) items.remove_prefix(4);
    std::vector<std::string_view> parts;
    // An empty separator would be found at 0 forever without items getting shorter, so the items
    // stay one part.
    if (separator.empty()) {
        parts.push_back(items);
    } else {
        for (;;) {
            std::size_t at = items.find(separator);
            parts.push_back(items.substr(0, at));
            if (at == std::string_view::npos) break;
            items.remove_prefix(at + separator.size());
        }
    }
    std::string base = std::string(head) + " :: ...";
    std::size_t base_chars = chars::count(base);
    if (base_chars >= n) return std::string(chars::first(head, n));
    std::size_t left = n - base_chars, sep_chars = chars::count(separator);
    std::size_t taken = 0;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        // "log :: aa, bb, cc" with ", " and n = 15: base takes 10, cc costs 4 of the 5 left, bb no
        // longer fits, and the result is "log :: ... cc".
        std::size_t cost = chars::count(*it) + sep_chars;
        // Stops at the first item that doesn't fit, even if an older, shorter one would, so the
        // kept items are an unbroken run.
        if (cost > left) break;
        left -= cost;
        ++taken;
    }
    if (taken == 0) return base;
    std::string out = base + " ";
    for (std::size_t k = parts.size() - taken; k < parts.size(); ++k) {
        if (k != parts.size() - taken) out += separator;
        out += parts[k];
    }
    return out;
}

std::vector<std::string> newest_fitting(const std::vector<std::string>& lines, std::size_t budget) {
    std::size_t left = budget, taken = 0;
    std::optional<std::string> partial;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        std::size_t cost = chars::count(*it) + 1;
        if (cost > left) {
            // When even the newest line is too long, its end is kept if the budget is above 20: a
            // budget of 50 gives its last 49 characters. Otherwise the result is empty.
            if (taken == 0 && budget > 20) partial = std::string(chars::last(*it, budget - 1));
            break;
        }
        left -= cost;
        ++taken;
    }
    if (partial) return {*partial};
    return {lines.end() - static_cast<std::ptrdiff_t>(taken), lines.end()};
}

}  // namespace pennon_reports::diag
