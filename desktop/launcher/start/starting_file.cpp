/*
 * Keeps the folder of marker files, one for each start. make creates the folder, clears out stale
 * entries on the process's first call, then creates the new marker; a failure to create either
 * gives none.
 */
#include "desktop/launcher/start/starting_file.hpp"

#include "desktop/launcher/single_instance/paths.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace pennon_launcher::starting_file {

std::optional<std::filesystem::path> folder() {
    auto launcher = single_instance::launcher_folder();
    if (!launcher) return std::nullopt;
    return *launcher / "starting";
}

void sweep(const std::filesystem::path& folder, std::filesystem::file_time_type now) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    // A folder that can't be opened sets ec, so the loop doesn't run at all; an error on the way
    // ends it early.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code tec;
        auto t = std::filesystem::last_write_time(it->path(), tec);
        // Entries dated later than now are left alone, and so is one exactly 60 seconds old.
        if (tec || t > now) continue;
        if (now - t > std::chrono::seconds(60)) {
            std::error_code rec;
            std::filesystem::remove(it->path(), rec);
        }
    }
}

void sweep_once(const std::filesystem::path& folder) {
    static std::once_flag swept;
    std::call_once(swept, [&] { sweep(folder, std::filesystem::file_time_type::clock::now()); });
}

std::optional<std::filesystem::path> make(const std::filesystem::path& folder, std::uint64_t start_id) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::nullopt;
    sweep_once(folder);
    std::filesystem::path marker = folder / fmt::format("{}-{}", ::getpid(), start_id);
    // Process ids get reused, so an earlier launcher may have left the same name, such as "4242-3"
    // for process 4242 and start 3. O_EXCL would fail on that leftover. The removal's own error is
    // ignored because open settles the outcome.
    std::filesystem::remove(marker, ec);
    int fd = ::open(marker.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return marker;
}

}  // namespace pennon_launcher::starting_file
