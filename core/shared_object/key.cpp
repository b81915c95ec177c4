/*
 * Joins a host, a path and a name into one key string, and gives none as soon as a check fails.
 * The checks run in order: the name's characters, the URL, the secure scheme, the local path
 * against the movie path, and last a scan of the joined key, since a bad piece can come from more
 * than one part. Nothing is kept between calls.
 */
#include "core/shared_object/key.hpp"

#include "base/log.hpp"
#include "url/url.hpp"

namespace pennon_core::shared_object {
namespace {

constexpr const char* kKeyTarget = "pennon_core::shared_object";

void strip_leading_slash(std::string& s) {
    if (!s.empty() && s.front() == '/') s.erase(0, 1);
}
void strip_trailing_slash(std::string& s) {
    if (!s.empty() && s.back() == '/') s.pop_back();
}

// A piece of the key beginning with a dot could climb out of the save folder
// or hide a file.
bool has_dot_piece(std::string_view key) {
    // Empty pieces pass: "h//save" has no piece that begins with a dot, while "h/a/.x" has one.
    // After the last piece, end equals the size, so start moves past it and the loop stops.
    std::size_t start = 0;
    while (start <= key.size()) {
        const std::size_t end = std::min(key.find('/', start), key.size());
        if (end > start && key[start] == '.') return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool is_invalid_name_char(unsigned char c) noexcept {
    // NUL can't be part of a file name; other control characters can, as
    // the format allows them.
    if (c == 0) return true;
    switch (c) {
        case ' ':
        case '"':
        case '#':
        case '%':
        case '&':
        case '\'':
        case ',':
        case ':':
        case ';':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '~': return true;
        default: return false;
    }
}

std::optional<std::string> local_shared_object_key(std::string_view movie_url, std::string_view name,
                                                   std::optional<std::string_view> local_path, bool secure) {
    // A slash passes this test, so a name may hold several pieces.
    for (const char c : name)
        if (is_invalid_name_char(static_cast<unsigned char>(c))) {
            PENNON_ERROR(kKeyTarget, "SharedObject::get_local: Invalid character in name");
            return std::nullopt;
        }
    auto url = pennon_url::Url::parse(movie_url);
    if (!url) {
        PENNON_ERROR(kKeyTarget, "SharedObject::get_local: Unable to parse movie URL");
        return std::nullopt;
    }
    // The query and the fragment never reach the key; path() leaves both out.
    if (secure && url->scheme() != "https") {
        PENNON_WARN(kKeyTarget, "SharedObject.get_local: Tried to load a secure shared object from non-HTTPS origin");
        return std::nullopt;
    }
    std::string movie_path = url->path();
    strip_leading_slash(movie_path);
    strip_trailing_slash(movie_path);

    std::string host;
    if (url->scheme() == "file") {
        host = "localhost";
        // "C:/movies/a.swf" becomes "movies/a.swf". The size test comes first because it keeps
        // both indexes in range.
        if (movie_path.size() > 2 && movie_path[1] == ':' && movie_path[2] == '/') movie_path.erase(0, 3);
    } else {
        host = url->host().value_or("");
        // Without the "#", a movie served by localhost would share its keys with one loaded from a
        // file, whose host is the same word.
        if (host == "localhost") host = "#localhost";
    }

    std::string path_part = movie_path;
    if (local_path) {
        // An empty local path is refused, but "/" is not: it is stripped to nothing, matches
        // whatever the movie path is and gives a key such as "h//save".
        if (local_path->empty()) return std::nullopt;
        std::string local(*local_path);
        strip_trailing_slash(local);
        strip_leading_slash(local);
        const bool prefix = movie_path.compare(0, local.size(), local) == 0 && local.size() <= movie_path.size();
        // The match must end where a piece ends: "games" fits "games/a.swf" but not
        // "games2/a.swf".
        const bool matches =
            local.empty() || (prefix && (local.size() == movie_path.size() || movie_path[local.size()] == '/'));
        if (!matches) {
            PENNON_WARN(kKeyTarget, "SharedObject.get_local: localPath parameter does not match SWF path");
            return std::nullopt;
        }
        path_part = std::move(local);
    }

    std::string key = host;
    key += '/';
    key += path_part;
    key += '/';
    // The mark goes before the first piece, so "a/b" is stored as "#a/b"; a later piece such as
    // ".." still fails the scan below.
    if (name.find('/') != std::string_view::npos) key += '#';
    key += name;
    if (has_dot_piece(key)) {
        PENNON_ERROR(kKeyTarget, "SharedObject.get_local: Invalid path with .. segments");
        return std::nullopt;
    }
    return key;
}

}  // namespace pennon_core::shared_object
