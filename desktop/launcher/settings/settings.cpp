#include "desktop/launcher/settings/settings.hpp"

#include "desktop/preferences.hpp"
#include "frontend-utils/toml_edit.hpp"
#include "platform/folders.hpp"

#include <toml++/toml.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/try.hpp"

namespace pennon_launcher::settings {

namespace {

struct FileText {
    bool missing = false;
    std::string text;
};

// The file's text, or the reason it can't be read.
std::expected<FileText, pennon::Error> read_settings_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) return FileText{true, {}};
        return std::unexpected(pennon::Error(fmt::format("{} can't be read: {}", path.string(), std::strerror(errno))));
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::unexpected(pennon::Error(fmt::format("{} can't be read", path.string())));
    return FileText{false, s.str()};
}

}  // namespace

std::optional<std::filesystem::path> player_preferences() {
    auto config = pennon_platform::config_home();
    if (!config) return std::nullopt;
    return *config / "pennon" / "preferences.toml";
}

bool read_switch(std::string_view key) {
    auto path = player_preferences();
    if (!path) return false;
    auto file = read_settings_file(*path);
    if (!file || file->missing) return false;
    toml::table root;
    try {
        root = toml::parse(file->text);
    } catch (const toml::parse_error&) {
        return false;
    }
    auto value = root[key].value<bool>();
    return value.value_or(false);
}

Saved save_switch(std::string_view key, bool on) {
    auto path = player_preferences();
    if (!path) return std::unexpected(pennon::Error("No home folder was found"));
    auto file = PENNON_TRY(read_settings_file(*path));
    auto document = pennon_frontend::toml_edit::Document::parse(file.text);
    // Starting afresh would replace what the user has with this one key.
    if (!document)
        return std::unexpected(pennon::Error(
            fmt::format("{} isn't valid TOML, so it is left as it is: {}", path->string(), document.error())));
    document->set(key, pennon_frontend::toml_edit::Value(on));
    std::error_code ec;
    if (path->has_parent_path()) std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) return std::unexpected(pennon::Error(ec.message()));
    auto written = pennon_desktop::write_if_changed(*path, document->text());
    if (!written) return std::unexpected(pennon::Error(written.error().message()));
    return {};
}

bool smooth_motion() { return read_switch("frame_interpolation"); }
bool auto_scale() { return read_switch("auto_scale"); }
bool softer_edges() { return read_switch("softer_edges"); }
bool exit_to_tray() { return read_switch("exit_to_tray"); }

Saved set_smooth_motion(bool on) { return save_switch("frame_interpolation", on); }
Saved set_auto_scale(bool on) { return save_switch("auto_scale", on); }
Saved set_softer_edges(bool on) { return save_switch("softer_edges", on); }
Saved set_exit_to_tray(bool on) { return save_switch("exit_to_tray", on); }

}  // namespace pennon_launcher::settings
