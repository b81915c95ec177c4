#pragma once
// The movies a game page embeds, found by a tolerant text scan (not an HTML
// parser): object, param and embed tags, quoted movie addresses in scripts,
// and script titles that name the movies. Never fails; an empty list is the
// caller's error.
#include "url/url.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pennon_launcher::embedded_movie {

struct EmbeddedMovie {
    pennon_url::Url url;
    // As the page gives them, character references decoded; never empty.
    std::optional<std::string> flashvars;
    std::optional<std::string> name;

    // Every movie of `page` in order: tag movies first, then quoted addresses.
    static std::vector<EmbeddedMovie> find_all(std::string_view page, const pennon_url::Url& base);

    // `flashvars` as URL-encoded form pairs; none gives none.
    std::vector<std::pair<std::string, std::string>> parameters() const;

    friend bool operator==(const EmbeddedMovie&, const EmbeddedMovie&) = default;
};

struct Tag {
    std::string name;  // lower case
    bool end = false;
    std::vector<std::pair<std::string, std::string>> attributes;

    // The first attribute of this name, if any.
    const std::string* attribute(std::string_view key) const;
    // "name", else "id", trimmed, when not empty.
    std::optional<std::string> name_attribute() const;
};

// A movie address met between quotes: `position` is the offset of the
// content's first byte.
struct QuotedReference {
    std::size_t position = 0;
    EmbeddedMovie movie;
};

// True when the address (without a type) or the content type names a movie.
bool is_movie(std::string_view address, std::optional<std::string_view> content_type);

// HTML character references: the five named ones and numeric ones.
std::string decode(std::string_view text);

// The attribute list of a tag's text after its name.
std::vector<std::pair<std::string, std::string>> attributes(std::string_view text);

// `text` resolved against `base`; http and https only.
std::optional<EmbeddedMovie> movie_at(const pennon_url::Url& base, std::string_view text,
                                      std::optional<std::string> flashvars, std::optional<std::string> name);

// The first <title> element's text, trimmed and decoded.
std::optional<std::string> page_title(std::string_view page);

// Quoted movie addresses, by double quote then apostrophe, sorted by position.
std::vector<QuotedReference> find_in_scripts(std::string_view page, const pennon_url::Url& base);

// The movies of object, param and embed tags, in document order.
std::vector<EmbeddedMovie> find_in_tags(std::string_view page, const pennon_url::Url& base);

// `name` without the leading words it shares with `title` (and the dashes
// after them); the whole name when nothing would be left.
std::string without_shared_start(std::string_view name, const std::optional<std::string>& title);

}  // namespace pennon_launcher::embedded_movie
