#include "frontend-utils/recents.hpp"

#include "base/log.hpp"

namespace pennon_frontend {

ArrayOfTables get_or_create_array_of_tables(toml_edit::Document& doc, std::string_view key) {
    if (!doc.is_array_of_tables(key)) {
        PENNON_WARN("pennon_frontend::recents", "missing or invalid '{}' array, recreating..", key);
        // An empty array of tables has no text of its own.
        doc.remove(key);
    }
    return ArrayOfTables(doc, std::string(key));
}

toml_edit::InlineTable create_recent_table(const Recent& recent) {
    toml_edit::InlineTable t;
    t.entries.emplace_back("url", recent.url.href());
    if (recent.dir) {
        // Lossy: the text of a folder name that is not UTF-8 gets U+FFFD.
        t.entries.emplace_back("dir", pennon_url::utf8_lossy(recent.dir->native()));
    }
    t.entries.emplace_back("name", recent.name);
    return t;
}

}  // namespace pennon_frontend
