/*
 * Builds "file:" URLs from local paths and answers questions about playing content by looking into
 * its variant. Movies and bundles differ only in movie_url and name, where a bundle's manifest
 * takes the place of its own URL.
 */
#include "frontend-utils/content.hpp"

#include "wstr/utf8_check.hpp"

#include <fmt/format.h>

namespace pennon_frontend {

namespace {

// The path percent-encode set, with "/" and "%" too, and every byte outside ASCII.
bool encoded_in_segment(unsigned char c) {
    // Controls, space, DEL and bytes from 0x80 up; the unsigned parameter is what makes the upper
    // comparison work.
    if (c <= 0x20 || c >= 0x7F) return true;
    switch (c) {
        case '"':
        case '#':
        case '<':
        case '>':
        case '?':
        case '`':
        case '{':
        case '}':
        case '/':
        case '%': return true;
        default: return false;
    }
}

}  // namespace

std::optional<ContentDescriptor> ContentDescriptor::new_local(const std::filesystem::path& path,
                                                              std::optional<std::filesystem::path> dir) {
    if (!path.is_absolute()) return std::nullopt;
    std::string text = "file://";
    bool any = false;
    for (const auto& part : path.relative_path()) {
        const std::string& bytes = part.native();
        if (bytes.empty()) continue;  // a trailing separator
        any = true;
        text += '/';
        for (unsigned char c : bytes) {
            if (encoded_in_segment(c)) text += fmt::format("%{:02X}", c);
            else text.push_back(static_cast<char>(c));
        }
    }
    if (!any) text += '/';
    auto url = pennon_url::Url::parse(text);
    if (!url) return std::nullopt;
    return ContentDescriptor{std::move(*url), std::move(dir)};
}

const pennon_url::Url& PlayingContent::url() const {
    return std::visit([](const auto& c) -> const pennon_url::Url& { return c.url; }, v_);
}

const pennon_url::Url& PlayingContent::movie_url() const {
    if (const auto* b = std::get_if<PlayingBundle>(&v_)) return b->bundle.information.url;
    return std::get<PlayingMovie>(v_).url;
}

const std::optional<std::filesystem::path>& PlayingContent::dir() const {
    return std::visit([](const auto& c) -> const std::optional<std::filesystem::path>& { return c.dir; }, v_);
}

std::string PlayingContent::name() const {
    if (const auto* b = std::get_if<PlayingBundle>(&v_)) return b->bundle.information.name;
    return movie_name(std::get<PlayingMovie>(v_).url);
}

std::string movie_name(const pennon_url::Url& url) {
    std::string candidate;
    const std::string path = url.has_opaque_path() ? std::string() : url.path();
    // "/games/my%20game.swf" gives "my game.swf" once decoded; a path ending in "/" gives an empty
    // name.
    if (!path.empty() && path.front() == '/') candidate = path.substr(path.rfind('/') + 1);
    else candidate = url.href();
    std::string decoded = pennon_url::percent_decode(candidate);
    if (pennon_wstr::is_valid_utf8(decoded)) return decoded;
    return candidate;
}

}  // namespace pennon_frontend
