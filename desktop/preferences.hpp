#pragma once
// "preferences.toml": the saved choices, their reader, the edits the program
// makes to the file (keeping the user's formatting) and the two file functions.
#include "desktop/cli.hpp"
#include "desktop/parse_warning.hpp"
#include "desktop/toml_edit.hpp"
#include "frontend-utils/document_holder.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace pennon_desktop {

enum class ThemePreference : std::uint8_t { System, Light, Dark };
enum class DeviceFontRenderer : std::uint8_t { Embedded, Freetype };
enum class FilenamePattern : std::uint8_t { SingleFile, WithTimestamp };

// A BCP 47 language identifier: language, optional script and region, variants.
struct LanguageIdentifier {
    std::string language = "en";
    std::string script;
    std::string region = "US";
    std::vector<std::string> variants;
    bool operator==(const LanguageIdentifier&) const = default;
    // "en-US", "sr-Latn-RS".
    std::string text() const;
    static std::optional<LanguageIdentifier> parse(std::string_view text);
};

// The first of the system's preferred languages, else en-US.
LanguageIdentifier system_language();

struct MovieSizes {
    double width = 0, height = 0;
    std::optional<std::pair<double, double>> side;
    bool operator==(const MovieSizes&) const = default;
};

struct WindowSize {
    std::optional<std::pair<double, double>> size;
    bool maximized = false;
    bool operator==(const WindowSize&) const = default;
};

inline constexpr std::size_t kept_sizes = 16;

struct SavedGlobalPreferences {
    GraphicsBackend graphics_backend = GraphicsBackend::Default;
    PowerPreference graphics_power_preference = PowerPreference::High;
    MaxRenderRate max_render_rate = MaxRenderRate::Display;
    LanguageIdentifier language;
    std::optional<std::string> output_device;
    float volume = 1.0f;
    bool mute = false;
    std::optional<bool> frame_interpolation;
    bool auto_scale = false;
    bool softer_edges = false;
    bool exit_to_tray = false;
    bool partial_redraw = true;
    bool debugger = false;
    bool enable_openh264 = true;
    std::uint64_t recent_limit = 10;
    ThemePreference theme = ThemePreference::System;
    GameModePreference gamemode = GameModePreference::Default;
    OpenUrlMode open_url_mode = OpenUrlMode::Confirm;
    std::optional<DeviceFontRenderer> device_font_renderer;
    FilenamePattern log_filename_pattern = FilenamePattern::SingleFile;
    StorageBackend storage_backend = StorageBackend::Disk;
    std::optional<bool> ime_enabled;
    std::vector<std::pair<std::string, MovieSizes>> movie_sizes;
    std::vector<std::pair<std::string, WindowSize>> window_sizes;

    static SavedGlobalPreferences defaults();
};

using pennon_frontend::DocumentHolder;

struct ReadPreferences {
    DocumentHolder<SavedGlobalPreferences> holder;
    std::vector<ParseWarning> warnings;
};
ReadPreferences read_preferences(std::string_view text);

// Writes `bytes` at `path` unless the file already holds them: through a
// temporary file (path + "." + pid + ".tmp") and a rename. A failed write or
// rename keeps the old file and returns the error; only a folder that refuses
// new files makes it write the file directly.
std::expected<void, std::error_code> write_if_changed(const std::filesystem::path& path, std::string_view bytes);

// Re-reads the file into the holder when its text differs from the holder's.
void reload_if_changed(DocumentHolder<SavedGlobalPreferences>& holder, const std::filesystem::path& path);

// The edits: each changes the document and the held value together.
class PreferencesWriter {
public:
    explicit PreferencesWriter(DocumentHolder<SavedGlobalPreferences>& holder) : h_(holder) {}

    void set_graphics_backend(GraphicsBackend v);
    void set_graphics_power_preference(PowerPreference v);
    void set_max_render_rate(MaxRenderRate v);
    void set_language(const LanguageIdentifier& v);
    void set_output_device(std::optional<std::string> v);
    void set_enable_openh264(bool v);
    void set_log_filename_pattern(FilenamePattern v);
    void set_storage_backend(StorageBackend v);
    void set_recent_limit(std::uint64_t v);
    void set_theme(ThemePreference v);
    void set_gamemode(GameModePreference v);
    void set_open_url_mode(OpenUrlMode v);
    void set_ime_enabled(std::optional<bool> v);
    void set_device_font_renderer(std::optional<DeviceFontRenderer> v);
    void set_mute(bool v);
    void set_volume(float v);
    void set_frame_interpolation(bool v);
    void set_auto_scale(bool v);
    void set_softer_edges(bool v);
    void set_exit_to_tray(bool v);
    void set_movie_sizes(const std::string& url, const MovieSizes& sizes);
    void set_window_size(const std::string& url, std::optional<WindowSize> size);

private:
    DocumentHolder<SavedGlobalPreferences>& h_;
};

// The volume kept in 0..1; NaN becomes 1.0 (the caller warns).
float clamp_volume(float v);
inline constexpr std::int64_t max_recent_limit = 1000;

}  // namespace pennon_desktop
