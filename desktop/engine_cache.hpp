#pragma once
// Caches valid only for the engine build that wrote them: cleared when the
// cache folder's "engine-version" mark names another build.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pennon_desktop {

struct Wiped {
    std::optional<std::string> previous_version;
    std::string new_version;
    std::vector<std::string> removed;
    std::vector<std::string> failures;
    std::string line() const;
};

std::optional<Wiped> check_engine_cache(const std::filesystem::path& cache_folder, const std::string& version);

}  // namespace pennon_desktop
