/*
 * Empties the cache tree with a walk over an explicit stack of folders, each stored as its path
 * components below the root. A folder is reopened from the root by descriptor, and its entries are
 * examined and unlinked relative to that descriptor. Only after the walk is the time written into
 * the marker, and the counts then go to the log and, in the threaded case, through the proxy to
 * the event loop.
 */
#include "desktop/launcher/cache/clear_player_cache.hpp"

#include "desktop/launcher/log/log.hpp"
#include "platform/folders.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

namespace pennon_launcher {

namespace {

// A folder below the cache, opened one component at a time without
// following links, so that nothing swapped in meanwhile leads outside.
int open_cache_folder(const std::filesystem::path& cache, const std::vector<std::string>& parts) {
    int fd = ::open(cache.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& part : parts) {
        if (fd < 0) return -1;
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        // A failed openat leaves -1 here, which the next round or the final return passes on.
        fd = next;
    }
    return fd;
}

bool write_cleared_marker(const std::filesystem::path& cache) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    // A clock set before 1970 gives a negative count; the marker then holds 0.
    if (ns < 0) ns = 0;
    std::error_code ec;
    std::filesystem::create_directories(cache, ec);
    if (ec) return false;
    std::ofstream out(cache / "cleared", std::ios::binary | std::ios::trunc);
    out << ns;
    // Closing flushes the buffer, so a write that fails late still shows in the stream state
    // returned below.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

std::optional<std::filesystem::path> player_cache_folder() {
    auto cache = pennon_platform::cache_home();
    if (!cache) return std::nullopt;
    return *cache / "pennon" / "http";
}

CacheCounts clear_cache_folder(const std::filesystem::path& cache) {
    CacheCounts counts;
    // The one empty component list stands for the cache folder itself.
    std::vector<std::vector<std::string>> stack{{}};
    while (!stack.empty()) {
        std::vector<std::string> parts = std::move(stack.back());
        stack.pop_back();
        int fd = open_cache_folder(cache, parts);
        if (fd < 0) continue;
        // On success dir owns fd and closedir closes it; only after a failure must fd be closed by
        // hand.
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        std::filesystem::path folder = cache;
        for (const std::string& p : parts) folder /= p;
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            // The marker is spared at the top level only; a file of that name deeper down is
            // removed like the others.
            if (parts.empty() && name == "cleared") continue;
            struct stat st;
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
                std::vector<std::string> sub = parts;
                sub.push_back(std::move(name));
                stack.push_back(std::move(sub));
                continue;
            }
            // A link is removed as a link: what it points at stays.
            if (::unlinkat(fd, name.c_str(), 0) == 0) {
                // An entry that vanished in the meantime (ENOENT) counts neither as removed nor as
                // left.
                ++counts.removed;
            } else if (errno != ENOENT) {
                log(fmt::format("Couldn't remove {}: {}", (folder / name).string(), ::strerror(errno)));
                ++counts.left;
            }
        }
        ::closedir(dir);
    }
    if (!write_cleared_marker(cache)) log("Couldn't tell running games that the cache was cleared");
    log(fmt::format("Cleared the player's cache: {} files removed, {} left", counts.removed, counts.left));
    return counts;
}

// The detached thread owns its proxy and path, so nothing here has to outlive the call. Without a
// cache folder no CacheCleared event is sent.
void clear_player_cache(LauncherProxy proxy) {
    auto cache = player_cache_folder();
    if (!cache) return;
    std::thread([proxy = std::move(proxy), cache = std::move(*cache)] {
        CacheCounts counts = clear_cache_folder(cache);
        proxy.send(LauncherEvent::CacheCleared{counts.left});
    }).detach();
}

}  // namespace pennon_launcher
