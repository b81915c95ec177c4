/*
 * Strips from a name the leading words it shares with a title and the separators after them, then
 * joins the rest with single spaces. The words are views into the caller's strings until the join.
 */
#include "base/text.hpp"
#include "desktop/launcher/embedded_movie/embedded_movie.hpp"
#include "desktop/launcher/embedded_movie/text_scan.hpp"

namespace pennon_launcher::embedded_movie {

namespace {

std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && pennon::is_ascii_space(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !pennon::is_ascii_space(text[i])) ++i;
        // Trailing spaces would otherwise add an empty word.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Words made only of dashes, colons, bars and middle dots.
bool is_separator_word(std::string_view word) {
    // The marks beyond ASCII take several bytes, so they are matched as prefixes: "-|" passes,
    // "-5" fails at the 5.
    static constexpr std::string_view marks[] = {"-", "\u2013", "\u2014", ":", "|", "\u00B7"};
    while (!word.empty()) {
        bool matched = false;
        for (std::string_view m : marks) {
            if (word.starts_with(m)) {
                word.remove_prefix(m.size());
                matched = true;
                break;
            }
        }
        if (!matched) return false;
    }
    return true;
}

std::string joined(const std::vector<std::string_view>& words, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += words[i];
    }
    return out;
}

}  // namespace

std::string without_shared_start(std::string_view name, const std::optional<std::string>& title) {
    std::vector<std::string_view> words = words_of(name);
    // With the title "Orbit Games", "orbit games - Moon Run" drops two shared words and the dash,
    // giving "Moon Run".
    std::size_t drop = 0;
    if (title) {
        std::vector<std::string_view> title_words = words_of(*title);
        while (drop < words.size() && drop < title_words.size() &&
               pennon::equals_ignoring_ascii_case(words[drop], title_words[drop]))
            ++drop;
    }
    while (drop < words.size() && is_separator_word(words[drop])) ++drop;
    // A name made up wholly of dropped words is kept whole instead of becoming empty.
    if (drop >= words.size()) return joined(words, 0);
    return joined(words, drop);
}

}  // namespace pennon_launcher::embedded_movie
