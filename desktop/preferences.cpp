/*
 * Reads preferences.toml into plain values and carries changes back to it, keeping two forms of
 * the file in step inside a DocumentHolder: an editable document and a struct of values.
 * read_preferences parses the text once for each form, and read_values turns the known keys into
 * fields or warnings; a missing or refused key leaves its field at the default. PreferencesWriter
 * edits both forms in memory only. Saving is a separate step through write_if_changed, and
 * reload_if_changed replaces the holder's content when the text on disk differs.
 */
#include "desktop/preferences.hpp"
#include "desktop/toml_type_name.hpp"

#include "base/text.hpp"
#include "platform/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pennon_desktop {

namespace {

// True for an empty string, so callers have to check the length as well, as
// LanguageIdentifier::parse does.
bool all_of(std::string_view s, bool (*pred)(char)) { return std::all_of(s.begin(), s.end(), pred); }
// Plain ASCII ranges: the locale plays no part, and the bytes of a letter such as é fail the test.
bool alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool alnum(char c) { return alpha(c) || digit(c); }
std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Keeps a key pushed on the context for one scope. The readers return early in many places, and
// the destructor pops the key on each of those paths, so pushes and pops stay paired.
struct KeyScope {
    ParseContext& cx;
    KeyScope(ParseContext& c, std::string_view key) : cx(c) { cx.push_key(key); }
    ~KeyScope() { cx.pop_key(); }
};

// Gives the string, or records a type warning and gives nullopt. Run it inside a KeyScope, so that
// the key is on the context when the warning is made.
std::optional<std::string> as_str_or_warn(const toml::node& n, ParseContext& cx) {
    if (auto* s = n.as_string()) return s->get();
    cx.unexpected_type("string", toml_type_name(n));
    return std::nullopt;
}

std::optional<bool> as_bool_or_warn(const toml::node& n, ParseContext& cx) {
    if (auto* b = n.as_boolean()) return b->get();
    cx.unexpected_type("boolean", toml_type_name(n));
    return std::nullopt;
}

// Maps a string to an enum value by position: accepted[i] stands for values[i]. The two lists must
// have the same length and order, since a swapped pair would be read as the wrong choice without a
// warning. The match is exact, so "Vulkan" is refused where "vulkan" is listed. A wrong type and
// an unknown word give different warnings.
template <typename E>
std::optional<E> read_enum(const toml::node& n, ParseContext& cx, std::span<const std::string_view> accepted,
                           std::span<const E> values) {
    auto s = as_str_or_warn(n, cx);
    if (!s) return std::nullopt;
    for (std::size_t i = 0; i < accepted.size(); ++i)
        if (accepted[i] == *s) return values[i];
    cx.unsupported_value(*s);
    return std::nullopt;
}

// A width or height: a finite number above zero.
std::optional<double> positive(const toml::table& t, std::string_view key) {
    // A missing key, a wrong type and a bad number all give nullopt without a warning; whether to
    // warn is left to the caller, which knows the entry's url.
    auto* n = t.get(key);
    if (!n) return std::nullopt;
    double v;
    if (auto* i = n->as_integer()) v = static_cast<double>(i->get());
    else if (auto* f = n->as_floating_point()) v = f->get();
    else return std::nullopt;
    // Written as !(v > 0) so that NaN, which fails every comparison, is refused too; isfinite then
    // stops infinity.
    if (!(v > 0) || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Both sides or nothing: a width without a usable height gives no pair.
std::optional<std::pair<double, double>> size_pair(const toml::table& t, std::string_view w, std::string_view h) {
    auto a = positive(t, w);
    auto b = positive(t, h);
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

// Entries of a table, in file order.
std::vector<std::pair<std::string, const toml::node*>> in_file_order(const toml::table& t) {
    // toml++ keeps a table sorted by key, so the order in the file has to be rebuilt from each
    // key's line and column. The column decides between keys on one line, as in an inline table.
    // The node pointers point into `t` and are good only while it lives.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string, const toml::node*>> v;
    for (auto&& [k, n] : t) v.emplace_back(k.source().begin.line, k.source().begin.column, std::string(k.str()), &n);
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<std::pair<std::string, const toml::node*>> out;
    for (auto& [l, c, k, n] : v) out.emplace_back(std::move(k), n);
    return out;
}

// Drops entries from the front, which both size lists treat as the oldest. With 18 entries and n =
// 16, the first two go.
template <typename T>
void keep_last(std::vector<T>& v, std::size_t n) {
    if (v.size() > n) v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() - n));
}

// Fills `p` from the parsed root, key by key. One bad key adds a warning and does not stop the
// rest, and `p` must already hold the defaults because an absent key writes nothing.
void read_values(const toml::table& root, SavedGlobalPreferences& p, ParseContext& cx) {
    // Runs `read` only when the key is present, with the key pushed for as long as it runs.
    auto with = [&](std::string_view key, auto&& read) {
        if (auto* n = root.get(key)) {
            KeyScope scope(cx, key);
            read(*n);
        }
    };
    static constexpr std::string_view backends[] = {"default", "vulkan", "metal", "dx12", "gl"};
    static constexpr GraphicsBackend backend_values[] = {GraphicsBackend::Default, GraphicsBackend::Vulkan,
                                                         GraphicsBackend::Metal, GraphicsBackend::Dx12,
                                                         GraphicsBackend::Gl};
    with("graphics_backend", [&](const toml::node& n) {
        if (auto v = read_enum<GraphicsBackend>(n, cx, backends, backend_values)) p.graphics_backend = *v;
    });
    static constexpr std::string_view powers[] = {"low", "high"};
    static constexpr PowerPreference power_values[] = {PowerPreference::Low, PowerPreference::High};
    with("graphics_power_preference", [&](const toml::node& n) {
        if (auto v = read_enum<PowerPreference>(n, cx, powers, power_values)) p.graphics_power_preference = *v;
    });
    // The rates are strings in the file: "60" is accepted, while a bare 60 is an integer and gets
    // a type warning. MaxRenderRate::Display has no word here; leaving the key out means it.
    static constexpr std::string_view rates[] = {"60", "120", "144", "240"};
    static constexpr MaxRenderRate rate_values[] = {MaxRenderRate::Hz60, MaxRenderRate::Hz120, MaxRenderRate::Hz144,
                                                    MaxRenderRate::Hz240};
    with("max_render_rate", [&](const toml::node& n) {
        if (auto v = read_enum<MaxRenderRate>(n, cx, rates, rate_values)) p.max_render_rate = *v;
    });
    with("language", [&](const toml::node& n) {
        auto s = as_str_or_warn(n, cx);
        if (!s) return;
        // A tag that does not parse leaves p.language as it was, which under read_preferences is
        // the system's language.
        if (auto id = LanguageIdentifier::parse(*s)) p.language = *id;
        else cx.unsupported_value(*s);
    });
    with("output_device", [&](const toml::node& n) {
        if (auto s = as_str_or_warn(n, cx)) p.output_device = *s;
    });
    with("volume", [&](const toml::node& n) {
        // Only a TOML float is taken: `volume = 1` gives a type warning and keeps the default, and
        // `volume = 1.5` becomes 1.0 without a warning.
        auto* f = n.as_floating_point();
        if (!f) {
            cx.unexpected_type("float", toml_type_name(n));
            return;
        }
        // Has to come before the clamp. std::clamp passes NaN through, and clamp_volume would then
        // turn it into 1.0 with no warning.
        if (std::isnan(f->get())) {
            cx.unsupported_value("nan");
            return;
        }
        p.volume = clamp_volume(static_cast<float>(std::clamp(f->get(), 0.0, 1.0)));
    });
    // `assign` is a callback rather than a pointer to a field because the targets differ in type:
    // frame_interpolation is an optional bool, the others are plain ones.
    auto boolean = [&](std::string_view key, auto assign) {
        with(key, [&](const toml::node& n) {
            if (auto b = as_bool_or_warn(n, cx)) assign(*b);
        });
    };
    boolean("mute", [&](bool b) { p.mute = b; });
    boolean("frame_interpolation", [&](bool b) { p.frame_interpolation = b; });
    boolean("auto_scale", [&](bool b) { p.auto_scale = b; });
    boolean("softer_edges", [&](bool b) { p.softer_edges = b; });
    boolean("exit_to_tray", [&](bool b) { p.exit_to_tray = b; });
    boolean("partial_redraw", [&](bool b) { p.partial_redraw = b; });
    boolean("debugger", [&](bool b) { p.debugger = b; });
    boolean("enable_openh264", [&](bool b) { p.enable_openh264 = b; });
    with("recent_limit", [&](const toml::node& n) {
        auto* i = n.as_integer();
        if (!i) {
            cx.unexpected_type("integer", toml_type_name(n));
            return;
        }
        // The clamp comes before the cast, since a negative number turned unsigned would be huge:
        // -5 becomes 0 and 5000 becomes 1000, both without a warning.
        p.recent_limit = static_cast<std::uint64_t>(std::clamp<std::int64_t>(i->get(), 0, max_recent_limit));
    });
    // ThemePreference::System is not a word of the file: no key means System, and set_theme
    // removes the key for it. GameModePreference::Default and OpenUrlMode::Confirm below work the
    // same way.
    static constexpr std::string_view themes[] = {"light", "dark"};
    static constexpr ThemePreference theme_values[] = {ThemePreference::Light, ThemePreference::Dark};
    with("theme", [&](const toml::node& n) {
        if (auto v = read_enum<ThemePreference>(n, cx, themes, theme_values)) p.theme = *v;
    });
    static constexpr std::string_view modes[] = {"on", "off"};
    static constexpr GameModePreference mode_values[] = {GameModePreference::On, GameModePreference::Off};
    with("gamemode", [&](const toml::node& n) {
        if (auto v = read_enum<GameModePreference>(n, cx, modes, mode_values)) p.gamemode = *v;
    });
    static constexpr std::string_view url_modes[] = {"allow", "deny"};
    static constexpr OpenUrlMode url_mode_values[] = {OpenUrlMode::Allow, OpenUrlMode::Deny};
    with("open_url_mode", [&](const toml::node& n) {
        if (auto v = read_enum<OpenUrlMode>(n, cx, url_modes, url_mode_values)) p.open_url_mode = *v;
    });
    static constexpr std::string_view renderers[] = {"embedded", "freetype"};
    static constexpr DeviceFontRenderer renderer_values[] = {DeviceFontRenderer::Embedded,
                                                             DeviceFontRenderer::Freetype};
    with("device_font_renderer", [&](const toml::node& n) {
        if (auto v = read_enum<DeviceFontRenderer>(n, cx, renderers, renderer_values)) p.device_font_renderer = *v;
    });
    // Reads one key inside a sub-table, with both keys pushed while `read` runs. A table without
    // the inner key is accepted silently.
    auto table = [&](std::string_view key, std::string_view inner, auto&& read) {
        with(key, [&](const toml::node& n) {
            auto* t = n.as_table();
            if (!t) {
                cx.unexpected_type("table", toml_type_name(n));
                return;
            }
            if (auto* v = t->get(inner)) {
                KeyScope scope(cx, inner);
                read(*v);
            }
        });
    };
    static constexpr std::string_view patterns[] = {"single_file", "with_timestamp"};
    static constexpr FilenamePattern pattern_values[] = {FilenamePattern::SingleFile, FilenamePattern::WithTimestamp};
    table("log", "filename_pattern", [&](const toml::node& n) {
        if (auto v = read_enum<FilenamePattern>(n, cx, patterns, pattern_values)) p.log_filename_pattern = *v;
    });
    static constexpr std::string_view backends2[] = {"disk", "memory"};
    static constexpr StorageBackend storage_values[] = {StorageBackend::Disk, StorageBackend::Memory};
    table("storage", "backend", [&](const toml::node& n) {
        if (auto v = read_enum<StorageBackend>(n, cx, backends2, storage_values)) p.storage_backend = *v;
    });
    table("ime", "enabled", [&](const toml::node& n) {
        if (auto b = as_bool_or_warn(n, cx)) p.ime_enabled = *b;
    });
    with("movie_sizes", [&](const toml::node& n) {
        auto* t = n.as_table();
        if (!t) {
            cx.unexpected_type("table", toml_type_name(n));
            return;
        }
        // File order matters here because keep_last below takes the last entries as the newest.
        for (auto& [url, item] : in_file_order(*t)) {
            auto* entry = item->as_table();
            // An entry needs both width and height; otherwise it is skipped with a warning that
            // names its url, and the loop goes on.
            auto main = entry ? size_pair(*entry, "width", "height") : std::nullopt;
            if (!main) {
                cx.unsupported_value(url);
                continue;
            }
            // The side pair is optional: if either half is missing or not usable, the entry is
            // kept without it and no warning is given. `entry` cannot be null here, as `main`
            // would then be empty.
            p.movie_sizes.emplace_back(
                url, MovieSizes{main->first, main->second, size_pair(*entry, "side_width", "side_height")});
        }
        keep_last(p.movie_sizes, kept_sizes);
    });
    with("window_sizes", [&](const toml::node& n) {
        auto* t = n.as_table();
        if (!t) {
            cx.unexpected_type("table", toml_type_name(n));
            return;
        }
        for (auto& [url, item] : in_file_order(*t)) {
            auto* entry = item->as_table();
            WindowSize w;
            if (entry) {
                w.size = size_pair(*entry, "width", "height");
                auto* m = entry->get("maximized");
                w.maximized = m && m->as_boolean() && m->as_boolean()->get();
            }
            // Either half is enough: { maximized = true } is kept without a size. An entry with no
            // usable size and no true maximized flag says nothing and is refused.
            if (!w.size && !w.maximized) {
                cx.unsupported_value(url);
                continue;
            }
            p.window_sizes.emplace_back(url, w);
        }
        keep_last(p.window_sizes, kept_sizes);
    });
}

// Gives the raw bytes, so that comparisons with the text to be saved are exact. An empty file
// gives an empty string, not nullopt, which is kept for files that cannot be opened or read.
std::optional<std::string> read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

// Call it straight after the call that failed, before another one can change errno.
std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

// write may take only part of the bytes: if 60 of 100 go out, the next round sends the other 40.
// EINTR means a signal came before anything was written, so the same bytes are tried again.
std::expected<void, std::error_code> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// Opens the target itself, for folders where write_if_changed cannot create its temporary file.
std::expected<void, std::error_code> write_directly(const std::filesystem::path& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(last_error());
    auto r = write_all(fd, bytes);
    // close can report a write error late, so it counts as a failure, but it does not replace an
    // earlier error.
    if (::close(fd) != 0 && r) r = std::unexpected(last_error());
    return r;
}

}  // namespace

float clamp_volume(float v) {
    // std::clamp would hand NaN back, since both of its comparisons are false.
    if (std::isnan(v)) return 1.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

std::string LanguageIdentifier::text() const {
    std::string s = language;
    if (!script.empty()) s += "-" + script;
    if (!region.empty()) s += "-" + region;
    for (const auto& v : variants) s += "-" + v;
    return s;
}

// Takes the parts in a fixed order (language, script, region, variants) and brings them to the
// usual letter case, so "sr_latn_rs" gives "sr-Latn-RS". Anything left that is not a valid variant
// refuses the whole text.
std::optional<LanguageIdentifier> LanguageIdentifier::parse(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the end to push the last part, so `parts` has at least one element even
    // for empty text. That empty part is then refused by the language length check.
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '-' || text[i] == '_') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    LanguageIdentifier id;
    // The struct's default region is "US"; without this, "fr" would come out as "fr-US".
    id.region.clear();
    std::size_t i = 0;
    auto lang = parts[i];
    // A language has 2 to 3 or 5 to 8 letters. Four letters are the length of a script, so a text
    // cannot start with one.
    if (!((lang.size() >= 2 && lang.size() <= 3) || (lang.size() >= 5 && lang.size() <= 8)) || !all_of(lang, alpha))
        return std::nullopt;
    id.language = pennon::ascii_lowercase(lang);
    ++i;
    // Script and region are told apart by shape alone. In "de-1996" the second part has digits, so
    // it is no script, and four characters, so it is no region; it reaches the variant loop.
    if (i < parts.size() && parts[i].size() == 4 && all_of(parts[i], alpha)) {
        id.script = pennon::ascii_lowercase(parts[i]);
        id.script[0] = static_cast<char>(id.script[0] - 'a' + 'A');
        ++i;
    }
    if (i < parts.size() &&
        ((parts[i].size() == 2 && all_of(parts[i], alpha)) || (parts[i].size() == 3 && all_of(parts[i], digit)))) {
        id.region = upper(parts[i]);
        ++i;
    }
    for (; i < parts.size(); ++i) {
        auto v = parts[i];
        // A variant has 5 to 8 letters or digits, or exactly 4 when the first is a digit. An empty
        // part, as in "en-" or "en--US", fails on length.
        bool ok = all_of(v, alnum) && ((v.size() >= 5 && v.size() <= 8) || (v.size() == 4 && digit(v[0])));
        if (!ok) return std::nullopt;
        id.variants.push_back(pennon::ascii_lowercase(v));
    }
    return id;
}

// The first variable that is set and not empty decides; if it cannot be used, the later ones are
// not tried and the result is en-US.
LanguageIdentifier system_language() {
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v == nullptr || *v == '\0') continue;
        std::string_view s(v);
        // The cuts leave the first entry of a list without encoding or modifier: "pt_BR:pt" gives
        // "pt_BR" and "de_DE.UTF-8@euro" gives "de_DE".
        s = s.substr(0, s.find(':'));
        s = s.substr(0, s.find('.'));
        s = s.substr(0, s.find('@'));
        if (s == "C" || s == "POSIX") break;
        if (auto id = LanguageIdentifier::parse(s)) return *id;
        break;
    }
    return LanguageIdentifier{};
}

// Differs from a plain SavedGlobalPreferences{} in the language, which comes from the environment
// instead of being en-US.
SavedGlobalPreferences SavedGlobalPreferences::defaults() {
    SavedGlobalPreferences p;
    p.language = system_language();
    return p;
}

// Does not fail: text that is not TOML gives the defaults, an empty document and one warning with
// the position of the error.
ReadPreferences read_preferences(std::string_view text) {
    ReadPreferences r{{toml_edit::Document(), SavedGlobalPreferences::defaults()}, {}};
    ParseContext cx;
    toml::table root;
    try {
        root = toml::parse(text, std::string_view("preferences.toml"));
    } catch (const toml::parse_error& e) {
        cx.invalid_toml(
            fmt::format("{} at line {}, column {}", e.description(), e.source().begin.line, e.source().begin.column));
        r.warnings = std::move(cx.warnings);
        return r;
    }
    auto doc = toml_edit::Document::parse(std::string(text));
    if (doc) r.holder.document = std::move(*doc);
    read_values(root, r.holder.values, cx);
    r.warnings = std::move(cx.warnings);
    return r;
}

// Prepares the new content in a second file and swaps it in with rename, so another process
// opening `path` sees either the old bytes or the new ones.
std::expected<void, std::error_code> write_if_changed(const std::filesystem::path& path, std::string_view bytes) {
    if (auto old = read_text(path); old && *old == bytes) return {};
    std::filesystem::path temp = path;
    // The temporary file sits in the same folder because rename cannot cross file systems. The
    // process id keeps two running players from writing to the same one.
    temp += fmt::format(".{}.tmp", ::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Kept at once, as later calls may overwrite errno.
        int e = errno;
        // A folder that takes no new files may still let the file itself be rewritten.
        if (e == EACCES || e == EPERM || e == EROFS) return write_directly(path, bytes);
        return std::unexpected(std::error_code(e, std::generic_category()));
    }
    auto written = write_all(fd, bytes);
    // The data has to reach the disk before the rename does; otherwise a crash could leave the new
    // name on an incomplete file.
    if (written && ::fsync(fd) != 0) written = std::unexpected(last_error());
    // close runs whatever happened before, so the descriptor is not leaked, and the first error is
    // the one returned.
    if (::close(fd) != 0 && written) written = std::unexpected(last_error());
    if (written && ::rename(temp.c_str(), path.c_str()) != 0) written = std::unexpected(last_error());
    if (!written) {
        // The old file stays as it was: a full disk must not leave it half written.
        ::unlink(temp.c_str());
        return written;
    }
    return {};
}

void reload_if_changed(DocumentHolder<SavedGlobalPreferences>& holder, const std::filesystem::path& path) {
    auto text = read_text(path);
    // A file that is missing or cannot be read leaves the holder as it is.
    if (!text) return;
    if (*text == holder.serialize()) return;
    // Assigns into the same holder object, so a PreferencesWriter that refers to it goes on
    // working. The warnings of this second reading are dropped.
    holder = std::move(read_preferences(*text).holder);
}

// ---- writer ------------------------------------------------------------------

void PreferencesWriter::set_graphics_backend(GraphicsBackend v) {
    h_.values.graphics_backend = v;
    // The word written has to be one that read_values accepts for this key, or the next reading
    // warns and falls back to the default. This holds for each setter that writes a name.
    h_.document.set("graphics_backend", std::string(name_of(v)));
}

void PreferencesWriter::set_graphics_power_preference(PowerPreference v) {
    h_.values.graphics_power_preference = v;
    h_.document.set("graphics_power_preference", std::string(name_of(v)));
}

void PreferencesWriter::set_max_render_rate(MaxRenderRate v) {
    h_.values.max_render_rate = v;
    // Display is stored as the absence of the key, which is how read_values arrives at it.
    if (v == MaxRenderRate::Display) h_.document.remove("max_render_rate");
    else h_.document.set("max_render_rate", std::string(name_of(v)));
}

void PreferencesWriter::set_language(const LanguageIdentifier& v) {
    h_.values.language = v;
    h_.document.set("language", v.text());
}

void PreferencesWriter::set_output_device(std::optional<std::string> v) {
    // The document is served first because the move below empties the string in `v`.
    if (v) h_.document.set("output_device", *v);
    else h_.document.remove("output_device");
    h_.values.output_device = std::move(v);
}

void PreferencesWriter::set_enable_openh264(bool v) {
    h_.values.enable_openh264 = v;
    h_.document.set("enable_openh264", v);
}

void PreferencesWriter::set_log_filename_pattern(FilenamePattern v) {
    h_.values.log_filename_pattern = v;
    h_.document.set_in("log", "filename_pattern",
                       std::string(v == FilenamePattern::SingleFile ? "single_file" : "with_timestamp"));
}

void PreferencesWriter::set_storage_backend(StorageBackend v) {
    h_.values.storage_backend = v;
    h_.document.set_in("storage", "backend", std::string(name_of(v)));
}

void PreferencesWriter::set_recent_limit(std::uint64_t v) {
    // The same upper limit as in read_values, so the held value equals what a later reading gives;
    // it also keeps the cast to a signed integer in range.
    v = std::min<std::uint64_t>(v, max_recent_limit);
    h_.values.recent_limit = v;
    h_.document.set("recent_limit", static_cast<std::int64_t>(v));
}

void PreferencesWriter::set_theme(ThemePreference v) {
    h_.values.theme = v;
    if (v == ThemePreference::System) h_.document.remove("theme");
    else h_.document.set("theme", std::string(v == ThemePreference::Light ? "light" : "dark"));
}

void PreferencesWriter::set_gamemode(GameModePreference v) {
    h_.values.gamemode = v;
    if (v == GameModePreference::Default) h_.document.remove("gamemode");
    else h_.document.set("gamemode", std::string(name_of(v)));
}

void PreferencesWriter::set_open_url_mode(OpenUrlMode v) {
    h_.values.open_url_mode = v;
    if (v == OpenUrlMode::Confirm) h_.document.remove("open_url_mode");
    else h_.document.set("open_url_mode", std::string(name_of(v)));
}

void PreferencesWriter::set_ime_enabled(std::optional<bool> v) {
    h_.values.ime_enabled = v;
    // Clearing touches the document only when it has an [ime] table; with none there is nothing to
    // remove.
    if (v) h_.document.set_in("ime", "enabled", *v);
    else if (h_.document.is_table("ime")) h_.document.remove_in("ime", "enabled");
}

void PreferencesWriter::set_device_font_renderer(std::optional<DeviceFontRenderer> v) {
    h_.values.device_font_renderer = v;
    if (v)
        h_.document.set("device_font_renderer",
                        std::string(*v == DeviceFontRenderer::Embedded ? "embedded" : "freetype"));
    else h_.document.remove("device_font_renderer");
}

void PreferencesWriter::set_mute(bool v) {
    h_.values.mute = v;
    h_.document.set("mute", v);
}

void PreferencesWriter::set_volume(float v) {
    // Clamped once, so the held value and the document get the same number. It goes in as a double
    // because read_values refuses an integer volume.
    v = clamp_volume(v);
    h_.values.volume = v;
    h_.document.set("volume", static_cast<double>(v));
}

void PreferencesWriter::set_frame_interpolation(bool v) {
    h_.values.frame_interpolation = v;
    h_.document.set("frame_interpolation", v);
}

void PreferencesWriter::set_auto_scale(bool v) {
    h_.values.auto_scale = v;
    h_.document.set("auto_scale", v);
}

void PreferencesWriter::set_softer_edges(bool v) {
    h_.values.softer_edges = v;
    h_.document.set("softer_edges", v);
}

void PreferencesWriter::set_exit_to_tray(bool v) {
    h_.values.exit_to_tray = v;
    h_.document.set("exit_to_tray", v);
}

namespace {

// Removes from the document's table the keys that the list no longer has: those keep_last pushed
// out, and also entries read_values refused, as they never entered the list. Both callers make
// sure that the table exists first.
template <typename T>
void drop_unlisted(toml_edit::Document& doc, std::string_view table,
                   const std::vector<std::pair<std::string, T>>& list) {
    for (const auto& key : doc.keys_of(table)) {
        bool listed = std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == key; });
        if (!listed) doc.remove_in(table, key);
    }
}

}  // namespace

void PreferencesWriter::set_movie_sizes(const std::string& url, const MovieSizes& sizes) {
    auto& list = h_.values.movie_sizes;
    // Taking the url out and adding it at the end makes it the newest, so keep_last drops the one
    // that has gone longest without an update. It also keeps each url in the list once.
    std::erase_if(list, [&](const auto& e) { return e.first == url; });
    list.emplace_back(url, sizes);
    keep_last(list, kept_sizes);

    auto& doc = h_.document;
    if (!doc.is_table("movie_sizes")) doc.make_section("movie_sizes");
    drop_unlisted(doc, "movie_sizes", list);
    // The key is removed and then set again, not changed in place, to follow the list's move to
    // the end: the next reading takes position in the file as age.
    doc.remove_in("movie_sizes", url);
    toml_edit::InlineTable entry{{{"width", sizes.width}, {"height", sizes.height}}};
    if (sizes.side) {
        entry.entries.emplace_back("side_width", sizes.side->first);
        entry.entries.emplace_back("side_height", sizes.side->second);
    }
    doc.set_in("movie_sizes", url, entry);
}

// Without a `size`, the url is forgotten in both the list and the document.
void PreferencesWriter::set_window_size(const std::string& url, std::optional<WindowSize> size) {
    auto& list = h_.values.window_sizes;
    std::erase_if(list, [&](const auto& e) { return e.first == url; });
    if (size) {
        list.emplace_back(url, *size);
        keep_last(list, kept_sizes);
    }
    auto& doc = h_.document;
    if (!doc.is_table("window_sizes")) {
        // Forgetting a url must not add an empty section to a file that has none.
        if (!size) return;
        doc.make_section("window_sizes");
    }
    drop_unlisted(doc, "window_sizes", list);
    doc.remove_in("window_sizes", url);
    if (!size) return;
    toml_edit::InlineTable entry;
    if (size->size) {
        entry.entries.emplace_back("width", size->size->first);
        entry.entries.emplace_back("height", size->size->second);
    }
    // Written only when true, since a missing key is read as false.
    if (size->maximized) entry.entries.emplace_back("maximized", true);
    doc.set_in("window_sizes", url, entry);
}

}  // namespace pennon_desktop
