/*
 * Turns the stored recents into the list the submenu shows, by reversing their order and testing
 * each entry, with file entries checked against the disk.
 */
#include "desktop/gui/menu_bar/recents_filter.hpp"

#include "frontend-utils/content.hpp"
#include "url/url.hpp"

namespace pennon_gui {

std::optional<std::filesystem::path> local_path_of(const pennon_url::Url& url) {
    if (url.scheme() != "file" || url.has_opaque_path()) return std::nullopt;
    if (url.host() && !url.host()->empty() && *url.host() != "localhost") return std::nullopt;
    const std::string path = url.path();
    if (path.empty() || path.front() != '/') return std::nullopt;
    return std::filesystem::path(pennon_url::percent_decode(path));
}

bool listed_in_recents(const pennon_desktop::Bookmark& entry) {
    if (entry.url.href() == "invalid:///") return false;
    if (entry.url.scheme() != "file") return true;
    const auto path = local_path_of(entry.url);
    if (!path) return false;
    // With an error code exists doesn't throw; a path that can't be examined counts as missing.
    std::error_code ec;
    return std::filesystem::exists(*path, ec) && !ec;
}

std::vector<pennon_desktop::Bookmark> shown_recents_of(const pennon_desktop::BookmarkList& stored) {
    std::vector<pennon_desktop::Bookmark> out;
    // Stored order is oldest first: a, b, c comes out as c, b, a.
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        if (listed_in_recents(*it)) out.push_back(*it);
    return out;
}

std::string proposed_bookmark_name(const pennon_url::Url& url) { return pennon_frontend::movie_name(url); }

}  // namespace pennon_gui
