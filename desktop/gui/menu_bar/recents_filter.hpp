#pragma once
// Which recents the Recents submenu lists, and the name Add bookmark
// proposes for a URL.
#include "desktop/global_preferences.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pennon_gui {

// A "file:" URL's local path: a path beginning with "/" on no host or the
// local machine ("localhost"), percent-decoded; none otherwise.
std::optional<std::filesystem::path> local_path_of(const pennon_url::Url& url);

// Placeholders ("invalid:///") are left out; a file entry stays only while
// its path exists (a file or a folder, links followed); others stay unchecked.
bool listed_in_recents(const pennon_desktop::Bookmark& entry);

// The stored recents, newest first, filtered.
std::vector<pennon_desktop::Bookmark> shown_recents_of(const pennon_desktop::BookmarkList& stored);

// The proposed bookmark name: the URL's last path segment (empty when the
// path ends with "/"), or the whole URL without a path beginning with "/";
// percent-decoded when that gives UTF-8.
std::string proposed_bookmark_name(const pennon_url::Url& url);

}  // namespace pennon_gui
