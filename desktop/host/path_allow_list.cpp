/*
 * Decides whether a local path is covered by a list of granted ones, resolving both sides at each
 * check and then comparing whole parts. Copies of a list point to one State, whose mutex is held
 * for the whole of a check, file system lookups included. The same comparison, turned round, keeps
 * a movie's folder off its first list when the home folder lies under it.
 */
#include "desktop/host/path_allow_list.hpp"

#include "base/log.hpp"

#include <cstdlib>

namespace pennon_desktop::host {

namespace {

std::optional<std::filesystem::path> resolved(const std::filesystem::path& p) {
    std::error_code ec;
    auto c = std::filesystem::canonical(p, ec);
    if (ec) return std::nullopt;
    return c;
}

// "/" itself, or a folder that holds the home folder (the home folder included).
bool too_wide(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& home) {
    // Both sides are resolved, so a link to the home folder is caught as well. With home
    // /home/user, the folder /home is too wide and /home/user/games isn't.
    auto f = resolved(folder).value_or(folder.lexically_normal());
    if (f == f.root_path()) return true;
    if (!home) return false;
    auto h = resolved(*home).value_or(home->lexically_normal());
    return starts_with_parts(h, f);
}

}  // namespace

PathAllowList::PathAllowList() : state_(std::make_shared<State>()) {}

void PathAllowList::add(std::filesystem::path path) {
    std::lock_guard lock(state_->mutex);
    state_->entries.push_back(std::move(path));
}

std::vector<std::filesystem::path> PathAllowList::entries() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries;
}

bool starts_with_parts(const std::filesystem::path& path, const std::filesystem::path& base) {
    auto p = path.begin();
    // Going by parts keeps /gamesx out of /games, which a plain string prefix would let in. The
    // end of the path is tested before it is dereferenced.
    for (auto b = base.begin(); b != base.end(); ++b, ++p) {
        if (b->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *b) return false;
    }
    return true;
}

bool PathAllowList::is_path_allowed(const std::filesystem::path& path) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& entry : state_->entries) {
        auto e = resolved(entry);
        if (!e) continue;
        auto p = resolved(path);
        if (!p) continue;
        if (starts_with_parts(*p, *e)) return true;
    }
    return false;
}

PathAllowList movie_allow_list(const std::filesystem::path& movie,
                               const std::optional<std::filesystem::path>& opened_from,
                               const std::optional<std::filesystem::path>& home) {
    PathAllowList list;
    auto folder = movie.parent_path();
    // A bare file name has no parent, so only the movie itself is listed.
    if (!folder.empty()) {
        if (too_wide(folder, home)) {
            PENNON_WARN("pennon_desktop::host", "Local files: {} isn't granted as the movie's folder; reads there ask",
                        folder.string());
        } else {
            list.add(folder);
        }
    }
    list.add(movie);
    if (opened_from) list.add(*opened_from);
    return list;
}

std::optional<std::filesystem::path> home_folder() {
    const char* h = std::getenv("HOME");
    if (h == nullptr || *h == '\0') return std::nullopt;
    return std::filesystem::path(h);
}

}  // namespace pennon_desktop::host
