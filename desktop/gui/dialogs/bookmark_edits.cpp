/*
 * Keeps the TOML document and the in-memory list in step, so one index means the same bookmark in
 * both. The editing functions work on the holder that `write_bookmarks` passes to its callback;
 * nothing here writes the file itself. An index past the end of the list changes neither side.
 */
#include "desktop/gui/dialogs/bookmark_edits.hpp"

#include "base/log.hpp"
#include "url/url.hpp"
#include "wstr/utf8_check.hpp"

namespace pennon_gui::bookmark_edits {

namespace {

constexpr std::string_view kBookmarksTable = "bookmark";
constexpr const char* kBookmarkEditsTarget = "pennon_gui::dialogs::bookmarks";

std::string dir_text(const std::filesystem::path& dir) { return pennon_url::utf8_lossy(dir.native()); }

}  // namespace

// Both sides grow at the end, so indices already handed out keep their meaning. Content without a
// folder gets no `dir` key at all, rather than an empty one.
void add(Holder& holder, const pennon_frontend::ContentDescriptor& content, const std::string& name) {
    pennon_frontend::toml_edit::InlineTable table;
    table.entries.emplace_back("url", content.url.href());
    if (content.dir) table.entries.emplace_back("dir", dir_text(*content.dir));
    table.entries.emplace_back("name", name);
    holder.document.append_table(kBookmarksTable, table);
    std::optional<std::string> dir;
    if (content.dir) dir = dir_text(*content.dir);
    holder.values.push_back(pennon_desktop::Bookmark{content.url, std::move(dir), name});
}

void rename(Holder& holder, std::size_t index, const std::string& name) {
    // A list read out of step with its file is left alone.
    if (index >= holder.values.size()) return;
    holder.document.set_in_table_at(kBookmarksTable, index, "name", name);
    holder.values[index].name = name;
}

void relocate(Holder& holder, std::size_t index, const pennon_frontend::ContentDescriptor& content) {
    if (index >= holder.values.size()) return;
    holder.document.set_in_table_at(kBookmarksTable, index, "url", content.url.href());
    if (content.dir) holder.document.set_in_table_at(kBookmarksTable, index, "dir", dir_text(*content.dir));
    else holder.document.remove_in_table_at(kBookmarksTable, index, "dir");
    auto& entry = holder.values[index];
    entry.url = content.url;
    entry.dir = content.dir ? std::optional<std::string>(dir_text(*content.dir)) : std::nullopt;
}

// Later bookmarks move down by one on both sides: once 1 is removed, the old 2 is 1. An index kept
// from before this call may therefore name another bookmark.
void remove(Holder& holder, std::size_t index) {
    if (index >= holder.values.size()) return;
    holder.document.remove_table_at(kBookmarksTable, index);
    holder.values.erase(holder.values.begin() + static_cast<std::ptrdiff_t>(index));
}

bool differs(const pennon_frontend::ContentDescriptor& a, const pennon_frontend::ContentDescriptor& b) {
    return a.url.href() != b.url.href() || a.dir != b.dir;
}

// "/games/my%20game.swf" gives "my game.swf". A last segment of "%FF" decodes to a byte that isn't
// UTF-8, so the escaped text is kept; a path ending in "/" gives an empty name.
std::string default_name(const pennon_url::Url& url) {
    const std::string path = url.path();
    const std::string name = (!path.empty() && path.front() == '/') ? path.substr(path.rfind('/') + 1) : path;
    std::string decoded = pennon_url::percent_decode(name);
    if (pennon_wstr::is_valid_utf8(decoded)) return decoded;
    return name;
}

void log_failed_write(const std::expected<void, pennon::Error>& written) {
    if (!written) PENNON_WARN(kBookmarkEditsTarget, "Couldn't update bookmarks: {}", written.error().message());
}

}  // namespace pennon_gui::bookmark_edits
