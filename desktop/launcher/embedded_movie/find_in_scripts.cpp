#include "desktop/launcher/embedded_movie/embedded_movie.hpp"

#include <algorithm>

namespace pennon_launcher::embedded_movie {

namespace {

void scan_quoted(std::string_view page, char quote, const pennon_url::Url& base, std::vector<QuotedReference>& out) {
    std::size_t i = 0;
    for (;;) {
        std::size_t open = page.find(quote, i);
        if (open == std::string_view::npos) return;
        std::size_t close = page.find(quote, open + 1);
        if (close == std::string_view::npos) return;
        i = close + 1;
        std::string candidate;
        std::string_view raw = page.substr(open + 1, close - open - 1);
        // Script strings escape their slashes.
        for (std::size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] == '\\' && k + 1 < raw.size() && raw[k + 1] == '/') {
                candidate += '/';
                ++k;
            } else {
                candidate += raw[k];
            }
        }
        if (candidate.find_first_of("<>\n ") != std::string::npos) continue;
        if (!is_movie(candidate, std::nullopt)) continue;
        if (auto movie = movie_at(base, decode(candidate), std::nullopt, std::nullopt))
            out.push_back(QuotedReference{open + 1, std::move(*movie)});
    }
}

}  // namespace

std::vector<QuotedReference> find_in_scripts(std::string_view page, const pennon_url::Url& base) {
    std::vector<QuotedReference> out;
    scan_quoted(page, '"', base, out);
    scan_quoted(page, '\'', base, out);
    std::stable_sort(out.begin(), out.end(),
                     [](const QuotedReference& a, const QuotedReference& b) { return a.position < b.position; });
    return out;
}

}  // namespace pennon_launcher::embedded_movie
