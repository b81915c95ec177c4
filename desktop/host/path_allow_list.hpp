#pragma once
// The local paths whose files a movie may read without asking: folders or
// single files, shared by every clone, only ever added to.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pennon_desktop::host {

class PathAllowList {
public:
    PathAllowList();

    // Kept as given; canonicalised only when compared.
    void add(std::filesystem::path path);
    // True when the canonical path lies at or under the canonical form of an
    // entry, part by part. Entries that no longer resolve are skipped; a path
    // that doesn't resolve is never allowed.
    bool is_path_allowed(const std::filesystem::path& path) const;
    std::vector<std::filesystem::path> entries() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<std::filesystem::path> entries;
    };
    std::shared_ptr<State> state_;
};

// Whether `path` equals `base` or lies under it, compared part by part.
bool starts_with_parts(const std::filesystem::path& path, const std::filesystem::path& base);

// The list a local movie starts with: the movie file, the folder the user
// opened it from, and the movie's folder, except when that folder is "/",
// the home folder or above it (logged; reads there ask as anywhere else).
PathAllowList movie_allow_list(const std::filesystem::path& movie,
                               const std::optional<std::filesystem::path>& opened_from,
                               const std::optional<std::filesystem::path>& home);

// $HOME, when set and not empty.
std::optional<std::filesystem::path> home_folder();

}  // namespace pennon_desktop::host
