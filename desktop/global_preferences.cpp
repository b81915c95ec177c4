/*
 * Loads the preferences, bookmarks and recents from the configuration folder, answers questions
 * about them and writes edits back. `load` must come first, since it makes the shared holders that
 * the other methods lock and use. Each holder pairs a document with the values read from it under
 * its own mutex, and copies of the object share the holders. Reads copy a value out or run a
 * callback under the lock; writes hold the lock from the edit until the file is saved. Contents
 * that can't be understood cost warnings, while a file that can't be read fails the load.
 */
#include "desktop/global_preferences.hpp"
#include "desktop/toml_type_name.hpp"

#include "base/log.hpp"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "base/try.hpp"

namespace pennon_desktop {

namespace {

constexpr std::string_view kGlobalPreferencesLog = "pennon_desktop::preferences";

// Stands in for a bookmark URL that is absent or can't be parsed. `have_bookmarks` compares
// against this same text, so the two must change together.
pennon_url::Url placeholder_url() { return *pennon_url::Url::parse("invalid:///"); }

// Takes what follows the last slash and decodes it: the path "/games/my%20game.swf" gives "my
// game.swf", and one that ends in a slash gives an empty name. A path without a leading slash, as
// an opaque one may be, is used whole.
std::string name_from_url(const pennon_url::Url& url) {
    std::string path = url.path();
    std::string name = (!path.empty() && path.front() == '/') ? path.substr(path.rfind('/') + 1) : path;
    return pennon_url::percent_decode(name);
}

// The file's text: none when its metadata can't be read (as when it doesn't
// exist); an error when it exists but can't be read as text.
std::expected<std::optional<std::string>, std::error_code> read_if_present(const std::filesystem::path& path) {
    std::error_code ec;
    (void)std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(path, ec)) return std::optional<std::string>();
    if (std::filesystem::is_directory(path, ec))
        return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    std::ifstream in(path, std::ios::binary);
    // The stream itself gives no reason for the failure, so errno is used, or EIO when errno is
    // zero.
    if (!in) return std::unexpected(std::error_code(errno ? errno : EIO, std::generic_category()));
    std::ostringstream s;
    s << in.rdbuf();
    return std::optional<std::string>(s.str());
}

pennon::Error io_error(std::error_code ec) { return pennon::Error(ec.message()); }

// Callers hold the holder's mutex, so the text can't change between the edit and the write.
template <typename T>
std::expected<void, pennon::Error> save(const std::filesystem::path& path, const DocumentHolder<T>& holder,
                                        std::string_view context) {
    auto r = write_if_changed(path, holder.serialize());
    if (!r) return std::unexpected(io_error(r.error()).context(std::string(context)));
    return {};
}

}  // namespace

std::string size_key(const pennon_url::Url& url) {
    // In the serialised URL a "?" or "#" can only start the query or fragment.
    std::string href = url.href();
    std::string key = href.substr(0, href.find_first_of("?#"));
    // An opaque path loses its trailing spaces with its query and fragment.
    if (url.has_opaque_path() && key.size() != href.size())
        while (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

// Parses the text twice: toml++ gives the values and the position of a syntax error, `toml_edit`
// the document kept in the holder beside them. Text that isn't TOML gives an empty list and a
// warning; a missing key gives an empty list without one.
ReadBookmarks read_bookmarks(std::string_view text, std::string_view key) {
    ReadBookmarks r;
    ParseContext cx;
    toml::table root;
    try {
        root = toml::parse(text, std::string_view("bookmarks"));
    } catch (const toml::parse_error& e) {
        cx.invalid_toml(
            fmt::format("{} at line {}, column {}", e.description(), e.source().begin.line, e.source().begin.column));
        r.warnings = std::move(cx.warnings);
        return r;
    }
    if (auto doc = toml_edit::Document::parse(std::string(text))) r.holder.document = std::move(*doc);
    auto* node = root.get(key);
    if (!node) return r;
    // Stays pushed until the end, so that warnings about the entries are recorded beneath this
    // key.
    cx.push_key(key);
    auto* array = node->as_array();
    if (!array || !array->is_array_of_tables()) {
        cx.unexpected_type("array of tables", toml_type_name(*node));
        r.warnings = std::move(cx.warnings);
        return r;
    }
    for (auto& item : *array) {
        // Never null: the check above lets only arrays made up of tables through.
        const toml::table& t = *item.as_table();
        // An entry is kept even when its URL is missing or unusable, so positions in `values`
        // match those of the tables in the file.
        Bookmark b{placeholder_url(), std::nullopt, {}};
        // An absent key gives none silently; a value of another type gives none and a warning.
        auto text_of = [&](std::string_view k) -> std::optional<std::string> {
            auto* n = t.get(k);
            if (!n) return std::nullopt;
            cx.push_key(k);
            std::optional<std::string> v;
            if (auto* s = n->as_string()) v = s->get();
            else cx.unexpected_type("string", toml_type_name(*n));
            cx.pop_key();
            return v;
        };
        if (auto u = text_of("url")) {
            if (auto parsed = pennon_url::Url::parse(*u)) b.url = *parsed;
            else {
                cx.push_key("url");
                cx.unsupported_value(*u);
                cx.pop_key();
            }
        }
        b.dir = text_of("dir");
        auto name = text_of("name");
        // An empty name in the file is kept as it is; only an absent or mistyped one falls back to
        // the URL. With the placeholder URL that fallback is empty as well.
        b.name = name ? *name : name_from_url(b.url);
        r.holder.values.push_back(std::move(b));
    }
    r.warnings = std::move(cx.warnings);
    return r;
}

void ThemeSender::subscribe(Receiver r) {
    std::lock_guard lock(mutex_);
    receivers_.push_back(std::move(r));
}

// The receivers run in order of subscription with the mutex held, so one that subscribes or sends
// from inside its call would deadlock.
void ThemeSender::send(ThemePreference theme) const {
    std::lock_guard lock(mutex_);
    for (const auto& r : receivers_) r(theme);
}

// Builds everything before the object is returned, and the first failure ends the load with its
// context added. Missing files are no failure: a first run gets default preferences and two empty
// lists, and nothing but the folder is created on disk.
std::expected<GlobalPreferences, pennon::Error> GlobalPreferences::load(Opt opt) {
    std::error_code ec;
    std::filesystem::create_directories(opt.config, ec);
    if (ec) return std::unexpected(io_error(ec).context("Failed to create configuration directory"));

    GlobalPreferences g;
    // Tested before the clamp, which replaces the value this looks at.
    if (opt.volume && std::isnan(*opt.volume))
        PENNON_WARN(kGlobalPreferencesLog, "The volume given on the command line is not a number; 1.0 is used");
    if (opt.volume) opt.volume = clamp_volume(*opt.volume);

    g.preferences_ = std::make_shared<Shared<SavedGlobalPreferences>>();
    auto text = read_if_present(opt.config / "preferences.toml");
    if (!text) return std::unexpected(io_error(text.error()).context("Failed to read saved preferences"));
    if (*text) {
        auto read = read_preferences(**text);
        for (const auto& w : read.warnings) PENNON_WARN(kGlobalPreferencesLog, "{}", w.display());
        g.preferences_->holder = std::move(read.holder);
    } else {
        g.preferences_->holder.values = SavedGlobalPreferences::defaults();
    }

    auto list = [&](std::string_view file, std::string_view key,
                    std::string_view context) -> std::expected<std::shared_ptr<Shared<BookmarkList>>, pennon::Error> {
        auto shared = std::make_shared<Shared<BookmarkList>>();
        auto t = read_if_present(opt.config / file);
        if (!t) return std::unexpected(io_error(t.error()).context(std::string(context)));
        if (*t) {
            auto read = read_bookmarks(**t, key);
            for (const auto& w : read.warnings) PENNON_WARN(kGlobalPreferencesLog, "{}", w.display());
            shared->holder = std::move(read.holder);
        }
        return shared;
    };
    auto bookmarks = PENNON_TRY(list("bookmarks.toml", "bookmark", "Failed to read saved bookmarks"));
    auto recents = PENNON_TRY(list("recents.toml", "recent", "Failed to read saved recents"));
    g.bookmarks_ = bookmarks;
    g.recents_ = recents;
    g.theme_ = std::make_shared<ThemeSender>();
    // Moved last, because `opt.config` is still needed for the paths above.
    g.opt_ = std::move(opt);
    return g;
}

// A command line option is returned without taking the lock, and the saved value behind it stays
// unchanged. The six getters after this one work the same way.
GraphicsBackend GlobalPreferences::graphics_backends() const {
    if (opt_.graphics) return *opt_.graphics;
    return saved([](const auto& p) { return p.graphics_backend; });
}
PowerPreference GlobalPreferences::graphics_power_preference() const {
    if (opt_.power) return *opt_.power;
    return saved([](const auto& p) { return p.graphics_power_preference; });
}
MaxRenderRate GlobalPreferences::max_render_rate() const {
    if (opt_.max_render_rate) return *opt_.max_render_rate;
    return saved([](const auto& p) { return p.max_render_rate; });
}
GameModePreference GlobalPreferences::gamemode_preference() const {
    if (opt_.gamemode) return *opt_.gamemode;
    return saved([](const auto& p) { return p.gamemode; });
}
StorageBackend GlobalPreferences::storage_backend() const {
    if (opt_.storage) return *opt_.storage;
    return saved([](const auto& p) { return p.storage_backend; });
}
float GlobalPreferences::preferred_volume() const {
    if (opt_.volume) return *opt_.volume;
    return saved([](const auto& p) { return p.volume; });
}
OpenUrlMode GlobalPreferences::open_url_mode() const {
    if (opt_.open_url_mode) return *opt_.open_url_mode;
    return saved([](const auto& p) { return p.open_url_mode; });
}
// From here to `recent_limit` the getters look only at the saved values, each copied out under the
// lock.
LanguageIdentifier GlobalPreferences::language() const {
    return saved([](const auto& p) { return p.language; });
}
std::optional<std::string> GlobalPreferences::output_device_name() const {
    return saved([](const auto& p) { return p.output_device; });
}
bool GlobalPreferences::mute() const {
    return saved([](const auto& p) { return p.mute; });
}
bool GlobalPreferences::auto_scale() const {
    return saved([](const auto& p) { return p.auto_scale; });
}
bool GlobalPreferences::softer_edges() const {
    return saved([](const auto& p) { return p.softer_edges; });
}
bool GlobalPreferences::partial_redraw() const {
    return saved([](const auto& p) { return p.partial_redraw; });
}
bool GlobalPreferences::debugger() const {
    return saved([](const auto& p) { return p.debugger; });
}
bool GlobalPreferences::openh264_enabled() const {
    return saved([](const auto& p) { return p.enable_openh264; });
}
std::optional<bool> GlobalPreferences::frame_interpolation() const {
    return saved([](const auto& p) { return p.frame_interpolation; });
}
std::optional<bool> GlobalPreferences::ime_enabled() const {
    return saved([](const auto& p) { return p.ime_enabled; });
}
ThemePreference GlobalPreferences::theme_preference() const {
    return saved([](const auto& p) { return p.theme; });
}
std::optional<DeviceFontRenderer> GlobalPreferences::device_font_renderer() const {
    return saved([](const auto& p) { return p.device_font_renderer; });
}
FilenamePattern GlobalPreferences::log_filename_pattern() const {
    return saved([](const auto& p) { return p.log_filename_pattern; });
}
std::uint64_t GlobalPreferences::recent_limit() const {
    return saved([](const auto& p) { return p.recent_limit; });
}

// Finds the entry by `size_key`, so entries must be stored under that same key to be found. The
// first match wins.
std::optional<MovieSizes> GlobalPreferences::movie_sizes(const pennon_url::Url& movie) const {
    std::string key = size_key(movie);
    // The return type is spelled out because the two returns, a value and nullopt, differ in type.
    return saved([&](const auto& p) -> std::optional<MovieSizes> {
        for (const auto& [k, v] : p.movie_sizes)
            if (k == key) return v;
        return std::nullopt;
    });
}

std::optional<WindowSize> GlobalPreferences::window_size(const pennon_url::Url& movie) const {
    std::string key = size_key(movie);
    return saved([&](const auto& p) -> std::optional<WindowSize> {
        for (const auto& [k, v] : p.window_sizes)
            if (k == key) return v;
        return std::nullopt;
    });
}

// Entries that hold the placeholder URL don't count, so a list of nothing but unusable URLs
// answers false.
bool GlobalPreferences::have_bookmarks() const {
    std::lock_guard lock(bookmarks_->mutex);
    for (const auto& b : bookmarks_->holder.values)
        if (b.url.href() != "invalid:///") return true;
    return false;
}

// The callback sees the list itself and not a copy. It must not keep the reference after it
// returns, nor call another method that locks the recents, which would deadlock. `with_bookmarks`
// has the same rules for its own list.
void GlobalPreferences::with_recents(const std::function<void(const BookmarkList&)>& read) const {
    std::lock_guard lock(recents_->mutex);
    read(recents_->holder.values);
}

void GlobalPreferences::with_bookmarks(const std::function<void(const BookmarkList&)>& read) const {
    std::lock_guard lock(bookmarks_->mutex);
    read(bookmarks_->holder.values);
}

// Picks up changes made to the file since it was last read, then copies all three values under the
// same lock, so they belong together. The command line plays no part.
SavedChoice GlobalPreferences::reload_saved_choice() const {
    std::lock_guard lock(preferences_->mutex);
    reload_if_changed(preferences_->holder, preferences_path());
    const auto& p = preferences_->holder.values;
    return {p.auto_scale, p.frame_interpolation, p.softer_edges};
}

// The re-read comes before the edit, so that changes made to the file in the meantime are carried
// along and not overwritten. When the save fails, the error is returned but the edit stays in
// memory, and the getters go on giving it. The edit must not call the getters that read saved
// values, as the mutex is already held.
std::expected<void, pennon::Error> GlobalPreferences::write_preferences(
    const std::function<void(PreferencesWriter&)>& edit) const {
    std::lock_guard lock(preferences_->mutex);
    auto path = preferences_path();
    reload_if_changed(preferences_->holder, path);
    PreferencesWriter writer(preferences_->holder);
    edit(writer);
    return save(path, preferences_->holder, "Could not write preferences to disk");
}

std::expected<void, pennon::Error> GlobalPreferences::write_preferences_or_keep(
    const std::function<void(PreferencesWriter&)>& edit) const {
    std::lock_guard lock(preferences_->mutex);
    auto path = preferences_path();
    reload_if_changed(preferences_->holder, path);
    // Copied after the re-read and before the edit: restoring it undoes only this edit and keeps
    // what the re-read brought in. The copy covers document and values together, so the two stay
    // in step.
    auto before = preferences_->holder;
    PreferencesWriter writer(preferences_->holder);
    edit(writer);
    auto written = save(path, preferences_->holder, "Could not write preferences to disk");
    if (!written) preferences_->holder = std::move(before);
    return written;
}

// The edit starts from the list held in memory, without the re-read that preferences get. A failed
// save returns the error and leaves the edit in memory. `write_recents` does the same for its own
// file and lock.
std::expected<void, pennon::Error> GlobalPreferences::write_bookmarks(
    const std::function<void(DocumentHolder<BookmarkList>&)>& edit) const {
    std::lock_guard lock(bookmarks_->mutex);
    edit(bookmarks_->holder);
    return save(opt_.config / "bookmarks.toml", bookmarks_->holder, "Could not write bookmarks to disk");
}

std::expected<void, pennon::Error> GlobalPreferences::write_recents(
    const std::function<void(DocumentHolder<BookmarkList>&)>& edit) const {
    std::lock_guard lock(recents_->mutex);
    edit(recents_->holder);
    return save(opt_.config / "recents.toml", recents_->holder, "Could not write recents to disk");
}

}  // namespace pennon_desktop
