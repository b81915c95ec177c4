/*
 * Looks up the user's folders in the environment first and the account record second, without
 * checking that they exist or creating them. The XDG functions share xdg(), which asks
 * home_folder() only when its variable is of no use.
 */
#include "platform/folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace pennon_platform {

std::optional<std::filesystem::path> home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::filesystem::path(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no size; 16384 bytes then stand in.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing record is no error: the call returns 0 and leaves found null, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    if (found->pw_dir == nullptr || *found->pw_dir == '\0') return std::nullopt;
    // The path copies the text, as pw_dir points into buffer, which ends with this call.
    return std::filesystem::path(found->pw_dir);
}

namespace {

std::optional<std::filesystem::path> xdg(const char* variable, const char* under_home) {
    if (const char* v = std::getenv(variable); v != nullptr && *v == '/') return std::filesystem::path(v);
    auto home = home_folder();
    if (!home) return std::nullopt;
    return *home / under_home;
}

}  // namespace

std::optional<std::filesystem::path> config_home() { return xdg("XDG_CONFIG_HOME", ".config"); }
std::optional<std::filesystem::path> data_home() { return xdg("XDG_DATA_HOME", ".local/share"); }
std::optional<std::filesystem::path> cache_home() { return xdg("XDG_CACHE_HOME", ".cache"); }

}  // namespace pennon_platform
