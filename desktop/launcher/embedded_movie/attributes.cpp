/*
 * Splits the text after a tag's name into name and value pairs with one forward index, and looks
 * such pairs up for Tag. Names are lowercased here and compared exactly, so lookup keys must be
 * lower case. Repeated names are all kept in order, and a lookup returns the first.
 */
#include "base/text.hpp"
#include "desktop/launcher/embedded_movie/embedded_movie.hpp"
#include "desktop/launcher/embedded_movie/text_scan.hpp"

namespace pennon_launcher::embedded_movie {

std::vector<std::pair<std::string, std::string>> attributes(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skip_space = [&] {
        while (i < n && pennon::is_ascii_space(text[i])) ++i;
    };
    for (;;) {
        while (i < n && (pennon::is_ascii_space(text[i]) || text[i] == '/')) ++i;
        if (i >= n) break;
        std::size_t start = i;
        while (i < n && !pennon::is_ascii_space(text[i]) && text[i] != '/' && text[i] != '=') ++i;
        // A "=" where a name should start would leave i in place forever, so the scan stops and
        // keeps what it has: "a=1 =b c=2" gives only a.
        if (i == start) break;
        std::string name = pennon::ascii_lowercase(text.substr(start, i - start));
        skip_space();
        if (i >= n || text[i] != '=') {
            out.emplace_back(std::move(name), std::string());
            continue;
        }
        ++i;
        skip_space();
        std::string_view value;
        if (i < n && (text[i] == '"' || text[i] == '\'')) {
            char quote = text[i++];
            std::size_t close = text.find(quote, i);
            // An unclosed quote takes the rest of the text as its value.
            if (close == std::string_view::npos) close = n;
            value = text.substr(i, close - i);
            i = close < n ? close + 1 : n;
        } else {
            // Only white space ends an unquoted value, so the slashes of "src=a/b.swf" stay in it.
            std::size_t vstart = i;
            while (i < n && !pennon::is_ascii_space(text[i])) ++i;
            value = text.substr(vstart, i - vstart);
        }
        out.emplace_back(std::move(name), decode(value));
    }
    return out;
}

// The pointer leads into this tag's list and is valid only while that list is unchanged.
const std::string* Tag::attribute(std::string_view key) const {
    for (const auto& [k, v] : attributes)
        if (k == key) return &v;
    return nullptr;
}

std::optional<std::string> Tag::name_attribute() const {
    // A name that is missing or blank falls through to the id.
    for (std::string_view key : {"name", "id"}) {
        if (const std::string* v = attribute(key)) {
            std::string_view t = pennon::trim_ascii_space(*v);
            if (!t.empty()) return std::string(t);
        }
    }
    return std::nullopt;
}

}  // namespace pennon_launcher::embedded_movie
