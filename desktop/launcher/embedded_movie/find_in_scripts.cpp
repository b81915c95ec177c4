/*
 * Takes the text between each pair of equal quotes as a possible movie address, in one scan for
 * double quotes and one for apostrophes, and merges both by position. The scans cover the whole
 * page, so quoted attribute values of tags are met as well. Both share one map of resolved texts.
 */
#include "desktop/launcher/embedded_movie/embedded_movie.hpp"

#include <algorithm>
#include <unordered_map>

namespace pennon_launcher::embedded_movie {

namespace {

// Scripts repeat their movie addresses: each text is resolved once.
using ResolvedTexts = std::unordered_map<std::string, std::optional<EmbeddedMovie>>;

void scan_quoted(std::string_view page, char quote, const pennon_url::Url& base, std::vector<QuotedReference>& out,
                 ResolvedTexts& resolved) {
    std::size_t i = 0;
    for (;;) {
        std::size_t open = page.find(quote, i);
        if (open == std::string_view::npos) return;
        std::size_t close = page.find(quote, open + 1);
        if (close == std::string_view::npos) return;
        // The closing quote is used up, so in "a" + "b" the plus sign between the strings is not
        // taken for a quoted text.
        i = close + 1;
        std::string candidate;
        std::string_view raw = page.substr(open + 1, close - open - 1);
        // Script strings escape their slashes.
        for (std::size_t k = 0; k < raw.size(); ++k) {
            // Turns "m\/a.swf" into "m/a.swf"; a backslash before another character stays.
            if (raw[k] == '\\' && k + 1 < raw.size() && raw[k + 1] == '/') {
                candidate += '/';
                ++k;
            } else {
                candidate += raw[k];
            }
        }
        // Text with angle brackets, spaces or line feeds is passed over before the costlier steps.
        if (candidate.find_first_of("<>\n ") != std::string::npos) continue;
        if (!is_movie(candidate, std::nullopt)) continue;
        // A new entry starts empty and stays so when movie_at fails, so a bad address isn't tried
        // again either.
        auto [at, fresh] = resolved.try_emplace(candidate);
        if (fresh) at->second = movie_at(base, decode(candidate), std::nullopt, std::nullopt);
        if (at->second) out.push_back(QuotedReference{open + 1, *at->second});
    }
}

}  // namespace

std::vector<QuotedReference> find_in_scripts(std::string_view page, const pennon_url::Url& base) {
    std::vector<QuotedReference> out;
    ResolvedTexts resolved;
    scan_quoted(page, '"', base, out, resolved);
    scan_quoted(page, '\'', base, out, resolved);
    // Both scans are in page order: merge them by position (double quotes
    // first on a tie), moving each record once.
    std::vector<std::size_t> order(out.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return out[a].position < out[b].position; });
    std::vector<QuotedReference> sorted;
    sorted.reserve(out.size());
    for (std::size_t i : order) sorted.push_back(std::move(out[i]));
    return sorted;
}

}  // namespace pennon_launcher::embedded_movie
