#include "desktop/engine_cache.hpp"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace pennon_desktop {

namespace {

std::string trimmed(std::string s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.back())) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && space(s[i])) ++i;
    return s.substr(i);
}

}  // namespace

std::string Wiped::line() const {
    std::string text = fmt::format("Cleared the engine cache for a new version ({} -> {}): {}",
                                   previous_version.value_or("unknown"), new_version,
                                   removed.empty() ? std::string("nothing was there") : fmt::format("{}", fmt::join(removed, ", ")));
    if (!failures.empty()) text += fmt::format("; couldn't remove {}", fmt::join(failures, "; "));
    return text;
}

std::optional<Wiped> check_engine_cache(const std::filesystem::path& cache_folder, const std::string& version) {
    auto mark = cache_folder / "engine-version";
    std::optional<std::string> previous;
    if (std::ifstream in{mark, std::ios::binary}) {
        std::ostringstream s;
        s << in.rdbuf();
        if (!in.bad()) previous = trimmed(s.str());
    }
    if (previous == version) return std::nullopt;
    Wiped w{previous, version, {}, {}};
    std::error_code ec;
    auto pipelines = cache_folder / "pipelines";
    bool existed = std::filesystem::exists(std::filesystem::symlink_status(pipelines, ec));
    if (existed) {
        std::filesystem::remove_all(pipelines, ec);
        if (ec) {
            w.failures.push_back(fmt::format("pipelines: {}", ec.message()));
            return w;
        }
        w.removed.emplace_back("pipelines");
    }
    std::filesystem::create_directories(cache_folder, ec);
    if (!ec) {
        std::ofstream out(mark, std::ios::binary | std::ios::trunc);
        if (!out || !(out << version) || !out.flush()) ec = std::make_error_code(std::errc::io_error);
    }
    if (ec) w.failures.push_back(fmt::format("engine-version: {}", ec.message()));
    return w;
}

}  // namespace pennon_desktop
