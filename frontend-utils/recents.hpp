#pragma once
// The recent-movies entries and the arrays of tables settings files keep
// lists in ("recent" in "recents.toml", "bookmark" in "bookmarks.toml").
#include "frontend-utils/toml_edit.hpp"
#include "url/url.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_frontend {

struct Recent {
    pennon_url::Url url;
    std::optional<std::filesystem::path> dir;  // the folder the movie was opened from
    std::string name;
};

// The array of tables under a root key of a document, changed in place.
class ArrayOfTables {
public:
    ArrayOfTables(toml_edit::Document& doc, std::string key) : doc_(&doc), key_(std::move(key)) {}
    std::size_t size() const { return doc_->tables_in(key_); }
    void remove(std::size_t index) { doc_->remove_table_at(key_, index); }
    void push_back(const toml_edit::InlineTable& table) { doc_->append_table(key_, table); }

private:
    toml_edit::Document* doc_;
    std::string key_;
};

// The array under `key`. A missing key, or one holding anything else, is
// logged ("missing or invalid '{}' array, recreating..") and becomes an
// empty array.
ArrayOfTables get_or_create_array_of_tables(toml_edit::Document& doc, std::string_view key);

// The table of one recent entry: `url`, `dir` when there is a folder, `name`.
toml_edit::InlineTable create_recent_table(const Recent& recent);

}  // namespace pennon_frontend
