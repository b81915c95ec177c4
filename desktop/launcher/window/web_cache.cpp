/*
 * Removes a fixed list of web engine cache folders when the version stored beside them differs
 * from the running one. The version file is read first, the folders are removed next, and the new
 * version is written only if every removal went well. The outcome, failures included, becomes one
 * log line, so a failed clearing doesn't stop the launcher.
 */
#include "desktop/launcher/window/web_cache.hpp"

#include "desktop/launcher/log/log.hpp"
#include "platform/folders.hpp"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <sstream>
#include <vector>

namespace pennon_launcher {

namespace fs = std::filesystem;

namespace {

// Paths relative to the web data folder. The first one is also what web_cache_folder returns, and
// so the cache directory given to the web context; keep it in first place.
constexpr std::array<std::string_view, 10> WEB_CACHE_ENTRIES{
    "EBWebView/Default/Cache",           "EBWebView/Default/Code Cache",
    "EBWebView/Default/GPUCache",        "EBWebView/Default/DawnGraphiteCache",
    "EBWebView/Default/DawnWebGPUCache", "EBWebView/ShaderCache",
    "EBWebView/GrShaderCache",           "EBWebView/GraphiteDawnCache",
    "EBWebView/component_crx_cache",     "EBWebView/extensions_crx_cache"};

// Gives none when the file can't be opened or read, and an empty string when it holds nothing but
// white space.
std::optional<std::string> stored_version_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    std::string text = ss.str();
    constexpr std::string_view space = " \t\r\n\f\v";
    auto b = text.find_first_not_of(space);
    if (b == std::string::npos) return std::string();
    // For " 8.1.0\n" the first kept character is at 1 and the last at 5, so 5 - 1 + 1 = 5
    // characters remain: "8.1.0".
    return text.substr(b, text.find_last_not_of(space) - b + 1);
}

// A folder with all in it; a link there is removed itself; a plain file is an error.
std::optional<std::string> remove_cache_entry(const fs::path& p, bool& removed) {
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    // A missing entry is neither a failure nor listed as removed.
    if (ec || st.type() == fs::file_type::not_found) return std::nullopt;
    // Tested before the directory case so that a link's target, which may lie elsewhere, keeps its
    // contents.
    if (st.type() == fs::file_type::symlink) {
        if (!fs::remove(p, ec)) return ec.message();
        removed = true;
        return std::nullopt;
    }
    if (st.type() != fs::file_type::directory) return std::string("Not a directory");
    fs::remove_all(p, ec);
    if (ec) return ec.message();
    removed = true;
    return std::nullopt;
}

std::string joined_with(const std::vector<std::string>& items, std::string_view sep) {
    std::string out;
    for (const auto& i : items) {
        if (!out.empty()) out += sep;
        out += i;
    }
    return out;
}

}  // namespace

std::optional<fs::path> web_data_folder() {
    auto data = pennon_platform::data_home();
    if (!data) return std::nullopt;
    return *data / "pennon-launcher";
}

fs::path web_cache_folder(const fs::path& data) { return data / WEB_CACHE_ENTRIES[0]; }

std::optional<std::string> clear_web_cache_for_version(const fs::path& data, std::string_view version) {
    auto stored = stored_version_of(data / LAUNCHER_VERSION_FILE);
    // No readable version counts as a different one, so the caches are cleared then too.
    if (stored && *stored == version) return std::nullopt;
    std::vector<std::string> removed_names, failures;
    for (auto entry : WEB_CACHE_ENTRIES) {
        bool removed = false;
        if (auto error = remove_cache_entry(data / entry, removed))
            failures.push_back(fmt::format("{}: {}", entry, *error));
        else if (removed) removed_names.emplace_back(entry);
    }
    // After a failed removal the old version stays in the file, so the next start tries again.
    // Entries already gone are then passed over as missing.
    if (failures.empty()) {
        std::error_code ec;
        fs::create_directories(data, ec);
        std::ofstream out(data / LAUNCHER_VERSION_FILE, std::ios::binary | std::ios::trunc);
        if (!ec && out) out << version;
        // Closing flushes the buffer, so a late write error still shows in the stream's state for
        // the test below.
        if (!ec && out) out.close();
        if (ec || !out)
            failures.push_back(
                fmt::format("{}: {}", LAUNCHER_VERSION_FILE, ec ? ec.message() : std::string("write failed")));
    }
    // With no stored version and 8.1.0 running, the line shows "(unknown -> 8.1.0)".
    std::string line = fmt::format(
        "Cleared the launcher's web cache for a new version ({} -> {}): {}", stored.value_or("unknown"), version,
        removed_names.empty() ? std::string("nothing was there") : joined_with(removed_names, ", "));
    if (!failures.empty()) line += "; couldn't remove " + joined_with(failures, "; ");
    return line;
}

void clear_web_cache_on_new_version(std::string_view version) {
    auto data = web_data_folder();
    if (!data) return;
    if (auto line = clear_web_cache_for_version(*data, version)) log(*line);
}

}  // namespace pennon_launcher
