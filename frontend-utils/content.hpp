#pragma once
// What the desktop is asked to open and what a player plays: a movie by its
// URL (and the folder it was chosen from), or a bundle opened from its path.
// The desktop player and the host share these types.
#include "frontend-utils/bundle.hpp"
#include "url/url.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace pennon_frontend {

struct ContentDescriptor {
    pennon_url::Url url;
    std::optional<std::filesystem::path> dir;

    // The "file:" URL of an absolute path, each part percent-encoded; none for
    // a relative path (the folder is dropped then too).
    static std::optional<ContentDescriptor> new_local(const std::filesystem::path& path,
                                                      std::optional<std::filesystem::path> dir);
};

struct PlayingMovie {
    pennon_url::Url url;
    std::optional<std::filesystem::path> dir;
};
struct PlayingBundle {
    pennon_url::Url url;  // the bundle's own
    std::optional<std::filesystem::path> dir;
    Bundle bundle;
};

class PlayingContent {
public:
    explicit PlayingContent(PlayingMovie m) : v_(std::move(m)) {}
    explicit PlayingContent(PlayingBundle b) : v_(std::move(b)) {}

    const pennon_url::Url& url() const;
    const std::optional<std::filesystem::path>& dir() const;
    const Bundle* bundle() const {
        const auto* b = std::get_if<PlayingBundle>(&v_);
        return b ? &b->bundle : nullptr;
    }
    Bundle* bundle() {
        auto* b = std::get_if<PlayingBundle>(&v_);
        return b ? &b->bundle : nullptr;
    }
    // What the root load fetches: the URL itself, or a bundle's manifest URL.
    const pennon_url::Url& movie_url() const;
    // The name the recents record: a bundle's manifest name, else the last
    // part of the URL's path decoded (the whole URL for one without a
    // hierarchical path); undecoded when the decoding isn't UTF-8.
    std::string name() const;

private:
    std::variant<PlayingMovie, PlayingBundle> v_;
};

// The name a movie URL gives (the rule of PlayingContent::name).
std::string movie_name(const pennon_url::Url& url);

}  // namespace pennon_frontend
