#include "desktop/launcher/single_instance/paths.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pennon_launcher::single_instance {

std::optional<std::filesystem::path> launcher_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime != '/') return std::nullopt;
    return std::filesystem::path(runtime) / "pennon-launcher";
}

std::expected<void, pennon::Error> make_private_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
    if (ec) return std::unexpected(pennon::Error(ec.message()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(pennon::Error(std::strerror(errno)));
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return std::unexpected(pennon::Error(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode)) return std::unexpected(pennon::Error("it is not a folder"));
    if (st.st_uid != ::geteuid()) return std::unexpected(pennon::Error("it belongs to another user"));
    if ((st.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        return std::unexpected(pennon::Error(std::strerror(errno)));
    return {};
}

}  // namespace pennon_launcher::single_instance
