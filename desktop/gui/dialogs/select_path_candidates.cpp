/*
 * Walks a folder tree depth first into one flat list, and tests file names for an extension. Each
 * folder is read whole and sorted before its entries are offered or entered, so the list comes out
 * in display order whatever order the disk gives.
 */
#include "desktop/gui/dialogs/select_path_candidates.hpp"

#include "url/url.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <system_error>

namespace pennon_gui {

namespace fs = std::filesystem;

namespace {

struct WalkEntry {
    fs::path path;
    bool folder;      // links followed; unreadable counts as not
    std::string key;  // the lower-cased full path
};

// Used for sorting only. The root locale keeps the order the same whatever language the user runs.
std::string lower_case_key(const fs::path& path) {
    const std::string text = pennon_url::utf8_lossy(path.native());
    std::string lower;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(lower);
    return lower;
}

void walk_candidates(const fs::path& root, const fs::path& folder, std::vector<PathCandidate>& out) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that can't be opened adds nothing, and the walk goes on with its siblings.
    if (ec) return;
    std::vector<WalkEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code kind_error;
        const bool folder_kind = fs::is_directory(it->path(), kind_error) && !kind_error;
        entries.push_back({it->path(), folder_kind, lower_case_key(it->path())});
    }
    // Files "b.txt" and "A.txt" beside a folder "a" sort as A.txt, b.txt, a. Siblings share their
    // parent path, so comparing full paths comes down to comparing names.
    std::sort(entries.begin(), entries.end(), [](const WalkEntry& a, const WalkEntry& b) {
        if (a.folder != b.folder) return !a.folder;
        return a.key < b.key;
    });
    for (const auto& entry : entries) {
        std::error_code status_error;
        const auto status = fs::status(entry.path, status_error);
        if (!status_error && fs::is_regular_file(status)) {
            const fs::path relative = entry.path.lexically_relative(root);
            if (!relative.empty() && *relative.begin() != "..")
                out.push_back({entry.path, pennon_url::utf8_lossy(relative.native())});
        }
        // Only real folders are walked into, never a link to one.
        std::error_code link_error;
        // fs::status above follows links and symlink_status does not. A link back to a parent
        // folder would otherwise make the recursion endless.
        const auto own = fs::symlink_status(entry.path, link_error);
        if (!link_error && fs::is_directory(own)) walk_candidates(root, entry.path, out);
    }
}

}  // namespace

std::vector<PathCandidate> select_path_candidates(const fs::path& root) {
    std::vector<PathCandidate> out;
    walk_candidates(root, root, out);
    return out;
}

bool has_extension(const fs::path& path, std::string_view extension) {
    const std::string name = path.filename().native();
    if (name.empty() || name == "." || name == "..") return false;
    // "a.tar.gz" has the extension "gz", ".profile" has none, and "A.TXT" does not match "txt".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    return std::string_view(name).substr(dot + 1) == extension;
}

}  // namespace pennon_gui
