#pragma once
// The bookmark dialogs' changes to "bookmarks.toml": each edits the parsed
// document (one key or one table, the rest of the text left as it is) and
// the list together, so list positions stay table positions.
#include "desktop/global_preferences.hpp"
#include "frontend-utils/content.hpp"

#include <cstddef>
#include <string>

namespace pennon_gui::bookmark_edits {

using Holder = pennon_desktop::DocumentHolder<pennon_desktop::BookmarkList>;

// A new last table with `url`, `dir` (when the content has a folder) and `name`, in that order.
void add(Holder& holder, const pennon_frontend::ContentDescriptor& content, const std::string& name);
void rename(Holder& holder, std::size_t index, const std::string& name);
// `url` and `dir` of the entry; content without a folder drops a `dir` the
// table had, or the folder would come back as the root after a restart.
void relocate(Holder& holder, std::size_t index, const pennon_frontend::ContentDescriptor& content);
void remove(Holder& holder, std::size_t index);

// Whether the two name different things to open: the URL text or the folder.
bool differs(const pennon_frontend::ContentDescriptor& a, const pennon_frontend::ContentDescriptor& b);

// The name a new bookmark starts with: the last segment of the URL's path
// beginning with "/" (else the path), percent-decoded when that is UTF-8.
std::string default_name(const pennon_url::Url& url);

// The write's failure, as the log has it; a success says nothing.
void log_failed_write(const std::expected<void, pennon::Error>& written);

}  // namespace pennon_gui::bookmark_edits
