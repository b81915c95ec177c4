/*
 * Removes the cached pipelines when the engine version differs from the one noted in the cache
 * folder, then notes the new version. The mark is written last, so a removal that failed is tried
 * again on the next check. The result describes what was done, and is empty when the version
 * matched.
 */
#include "desktop/engine_cache.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/text.hpp"

namespace pennon_desktop {

namespace {

std::optional<std::string> read_mark(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    // `n` still holds the last read's result: 0 at the end of the file, negative on an error, in
    // which case the partial text is dropped.
    if (n < 0) return std::nullopt;
    return text;
}

std::error_code write_mark(const std::filesystem::path& path, std::string_view text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::error_code(errno, std::generic_category());
    std::error_code ec;
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ec = std::error_code(errno, std::generic_category());
    // Closing can report a write error that came late; an earlier error takes precedence.
    if (::close(fd) != 0 && !ec) ec = std::error_code(errno, std::generic_category());
    return ec;
}

}  // namespace

std::string Wiped::line() const {
    std::string text = fmt::format(
        "Cleared the engine cache for a new version ({} -> {}): {}", previous_version.value_or("unknown"), new_version,
        removed.empty() ? std::string("nothing was there") : fmt::format("{}", fmt::join(removed, ", ")));
    if (!failures.empty()) text += fmt::format("; couldn't remove {}", fmt::join(failures, "; "));
    return text;
}

std::optional<Wiped> check_engine_cache(const std::filesystem::path& cache_folder, const std::string& version) {
    auto mark = cache_folder / "engine-version";
    std::optional<std::string> previous = read_mark(mark);
    if (previous) previous = std::string(pennon::trim_ascii_space(*previous));
    // A missing or unreadable mark never equals a version, so it leads to a wipe as well.
    if (previous == version) return std::nullopt;
    Wiped w{previous, version, {}, {}};
    std::error_code ec;
    auto pipelines = cache_folder / "pipelines";
    // Looks at the entry itself without following links, so a dangling symbolic link also counts
    // as present and is removed.
    bool existed = std::filesystem::exists(std::filesystem::symlink_status(pipelines, ec));
    if (existed) {
        std::filesystem::remove_all(pipelines, ec);
        if (ec) {
            w.failures.push_back(fmt::format("pipelines: {}", ec.message()));
            // Leaves before the mark is touched, so the old version stays noted.
            return w;
        }
        w.removed.emplace_back("pipelines");
    }
    std::filesystem::create_directories(cache_folder, ec);
    if (!ec) ec = write_mark(mark, version);
    if (ec) w.failures.push_back(fmt::format("engine-version: {}", ec.message()));
    return w;
}

}  // namespace pennon_desktop
