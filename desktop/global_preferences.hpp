#pragma once
// The command line joined with the saved preferences, bookmarks and recents:
// getters take the command line first where it has an option, saves run one
// locked sequence (re-read, edit, write only when the text changed).
#include "desktop/cli.hpp"
#include "desktop/preferences.hpp"

#include "base/error.hpp"

#include <functional>
#include <memory>
#include <mutex>

namespace pennon_desktop {

// One entry of "bookmarks.toml" or "recents.toml".
struct Bookmark {
    pennon_url::Url url;
    std::optional<std::string> dir;
    std::string name;
};
using BookmarkList = std::vector<Bookmark>;

struct ReadBookmarks {
    DocumentHolder<BookmarkList> holder;
    std::vector<ParseWarning> warnings;
};
// Reads the array of tables under `key` ("bookmark" or "recent").
ReadBookmarks read_bookmarks(std::string_view text, std::string_view key);

// Announces a new theme to whoever subscribed (the GUI's theme watcher).
class ThemeSender {
public:
    using Receiver = std::function<void(ThemePreference)>;
    void subscribe(Receiver r);
    void send(ThemePreference theme) const;

private:
    mutable std::mutex mutex_;
    std::vector<Receiver> receivers_;
};

template <typename T>
struct Shared {
    std::mutex mutex;
    DocumentHolder<T> holder;
};

struct SavedChoice {
    bool auto_scale;
    std::optional<bool> frame_interpolation;
    bool softer_edges;
};

class GlobalPreferences {
public:
    static std::expected<GlobalPreferences, pennon::Error> load(Opt opt);

    const Opt& cli() const { return opt_; }

    GraphicsBackend graphics_backends() const;
    PowerPreference graphics_power_preference() const;
    MaxRenderRate max_render_rate() const;
    GameModePreference gamemode_preference() const;
    StorageBackend storage_backend() const;
    float preferred_volume() const;
    OpenUrlMode open_url_mode() const;
    LanguageIdentifier language() const;
    std::optional<std::string> output_device_name() const;
    bool mute() const;
    bool auto_scale() const;
    bool softer_edges() const;
    bool partial_redraw() const;
    bool debugger() const;
    bool openh264_enabled() const;
    std::optional<bool> frame_interpolation() const;
    std::optional<bool> ime_enabled() const;
    ThemePreference theme_preference() const;
    std::optional<DeviceFontRenderer> device_font_renderer() const;
    FilenamePattern log_filename_pattern() const;
    std::uint64_t recent_limit() const;

    std::optional<MovieSizes> movie_sizes(const pennon_url::Url& movie) const;
    std::optional<WindowSize> window_size(const pennon_url::Url& movie) const;
    bool have_bookmarks() const;
    // The stored lists, each read under its lock.
    void with_recents(const std::function<void(const BookmarkList&)>& read) const;
    void with_bookmarks(const std::function<void(const BookmarkList&)>& read) const;
    SavedChoice reload_saved_choice() const;

    std::expected<void, pennon::Error> write_preferences(const std::function<void(PreferencesWriter&)>& edit) const;
    // As `write_preferences`, but a write that fails leaves the document and
    // the held values as the re-read made them, so the getters never give a
    // choice the file does not hold.
    std::expected<void, pennon::Error> write_preferences_or_keep(
        const std::function<void(PreferencesWriter&)>& edit) const;
    std::expected<void, pennon::Error> write_bookmarks(
        const std::function<void(DocumentHolder<BookmarkList>&)>& edit) const;
    std::expected<void, pennon::Error> write_recents(
        const std::function<void(DocumentHolder<BookmarkList>&)>& edit) const;

    ThemeSender& theme_sender() const { return *theme_; }
    std::filesystem::path preferences_path() const { return opt_.config / "preferences.toml"; }

private:
    Opt opt_;
    std::shared_ptr<Shared<SavedGlobalPreferences>> preferences_;
    std::shared_ptr<Shared<BookmarkList>> bookmarks_;
    std::shared_ptr<Shared<BookmarkList>> recents_;
    std::shared_ptr<ThemeSender> theme_;

    template <typename F>
    auto saved(F&& f) const {
        std::lock_guard lock(preferences_->mutex);
        return f(preferences_->holder.values);
    }
};

// The URL's text without query and fragment: the key of the size tables.
std::string size_key(const pennon_url::Url& url);

}  // namespace pennon_desktop
