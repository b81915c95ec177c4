/*
 * Settles what a folder opens by trying it as a bundle first, then walking the tree and counting
 * movies up to two. When the count isn't one, the user's answer is needed, and that path is then
 * checked against the folder part by part. Errors of the walk and of making paths canonical come
 * back as error codes, not exceptions.
 */
#include "desktop/gui/picker/folder_rules.hpp"

#include "base/log.hpp"
#include "frontend-utils/bundle.hpp"
#include "url/url.hpp"

#include <string_view>

namespace pennon_gui::picker {

namespace fs = std::filesystem;

namespace {
constexpr const char* kFolderRulesTarget = "pennon_gui::picker";

// The size test wants a name before the extension: "a.swf" (5) passes, a bare ".swf" (4) doesn't.
bool named_like_a_movie(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() > 4 && std::string_view(name).substr(name.size() - 4) == ".swf";
}
}  // namespace

FolderContent folder_content(const fs::path& folder) {
    auto bundle = pennon_frontend::Bundle::from_path(folder);
    if (bundle) return OpensAsBundle{};
    PENNON_INFO(kFolderRulesTarget, "The opened directory is not a bundle: {}", bundle.error().display());

    std::optional<fs::path> first;
    std::size_t found = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // symlink_status: a link to a movie is not a movie here.
        std::error_code status_error;
        const auto status = it->symlink_status(status_error);
        if (status_error || !fs::is_regular_file(status) || !named_like_a_movie(it->path())) continue;
        // Copied, because the iterator moves on to look for a second movie.
        if (++found == 1) first = it->path();
        if (found == 2) break;
    }
    if (found == 1) {
        PENNON_INFO(kFolderRulesTarget, "There's only one .swf file in the directory, treating it as the root: {}",
                    pennon_url::utf8_lossy(first->string()));
        return OpensMovie{*first};
    }
    return AsksForRoot{};
}

std::optional<fs::path> chosen_inside(const fs::path& folder, const fs::path& chosen) {
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return std::nullopt;
    const fs::path file = fs::canonical(chosen, ec);
    if (ec) return std::nullopt;
    auto r = root.begin();
    auto f = file.begin();
    // For /m/folder and /m/folder/x.swf all parts of the root match and f stops at x.swf;
    // /m/folder-2/x.swf fails where "folder" meets "folder-2".
    for (; r != root.end(); ++r, ++f)
        if (f == file.end() || *r != *f) return std::nullopt;
    if (f == file.end()) return std::nullopt;  // the folder itself is no file in it
    return file;
}

}  // namespace pennon_gui::picker
