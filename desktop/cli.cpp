/*
 * Turns the command line into an Opt, or into an Exit with a code and the text to print. parse
 * builds one table whose entries hold an option's names, its help and the function that stores its
 * value; parsing, error texts and help pages all read that table. Arguments are taken from left to
 * right, and the first error, help or version request ends the parse. Folder options that weren't
 * given are filled in at the end. parse doesn't call drop_psn_arguments, so a caller that needs it
 * must run it first.
 */
#include "desktop/cli.hpp"

#include "desktop/build_info.hpp"
#include "platform/folders.hpp"
#include "wstr/utf8_check.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <functional>
#include <mutex>

namespace pennon_desktop {

// Specialises value_names for one enumeration. The array is static, so the span and the texts it
// points to stay valid for the whole run, which the option table relies on. The specialisations
// have to stand before plain_values and described, whose instantiations use them. Order matters:
// `described` pairs its help texts with these names by position, so a name moved or inserted here
// must be matched there.
#define PENNON_NAMES(E, ...)                                       \
    template <>                                                    \
    std::span<const std::string_view> value_names<E>() {           \
        static constexpr std::string_view names[] = {__VA_ARGS__}; \
        return names;                                              \
    }
PENNON_NAMES(GraphicsBackend, "default", "vulkan", "metal", "dx12", "gl")
PENNON_NAMES(PowerPreference, "low", "high")
PENNON_NAMES(MaxRenderRate, "display", "60", "120", "144", "240")
PENNON_NAMES(GameModePreference, "default", "on", "off")
PENNON_NAMES(StorageBackend, "disk", "memory")
PENNON_NAMES(StageQuality, "low", "medium", "high", "best", "high8x8", "high8x8-linear", "high16x16",
             "high16x16-linear")
PENNON_NAMES(StageScaleMode, "exact-fit", "no-border", "no-scale", "show-all")
PENNON_NAMES(SocketMode, "allow", "deny", "ask")
PENNON_NAMES(LoadBehavior, "streaming", "delayed", "blocking")
PENNON_NAMES(Letterbox, "off", "fullscreen", "on")
PENNON_NAMES(PlayerRuntime, "flash-player", "air")
PENNON_NAMES(OpenUrlMode, "confirm", "allow", "deny")
PENNON_NAMES(FilesystemAccessMode, "allow", "deny", "ask")
#undef PENNON_NAMES

namespace cli {

namespace {

// Flag takes no value, while Once and Repeat take one each time. Flag and Once may be given a
// single time, and a second use is an error; Repeat has no limit.
enum class Use : std::uint8_t { Flag, Once, Repeat };

// One accepted value of an option, as shown in help and in errors. An empty `help` means that the
// name is listed by itself.
struct ValueHelp {
    std::string_view name;
    std::string_view help;
};

// A failed value: the parser's reason, or (for an enumeration) the list of
// accepted values.
struct ValueError {
    // Left out of the message when `list_values` is set, so an enumeration's setter leaves it
    // empty.
    std::string reason;
    bool list_values = false;
};

using Apply = std::function<std::optional<ValueError>(Opt&, std::string_view)>;

// One command-line option. The entries are built by position, so a field added in the middle
// shifts the ones after it in the whole table. `use` and `value_name` must agree: parse goes by
// `use` to decide whether a value is read, while `shown` and the help text go by an empty
// `value_name`. The text views don't own anything, so what they point to has to outlive the table.
struct Spec {
    // Looked up only when parse fills in the folder defaults. It can differ from the name the user
    // types: "companions" is given as --companion.
    std::string_view id;
    std::string_view long_name;  // empty: short only
    char short_name = 0;
    std::string_view value_name;  // empty: flag
    Use use = Use::Once;
    std::string_view help;
    std::string_view long_help;  // empty: same as help
    // Display data only: it feeds help and the list in an error, while `apply` decides what is
    // accepted. The two stay in step because both come from value_names.
    std::vector<ValueHelp> values;
    // A string of its own, unlike the other texts, because the folder paths are made at run time.
    // It is only printed; giving an option a text here doesn't set any value.
    std::string default_text;
    // Leaves the option out of both help pages. It is still parsed like the others.
    bool hidden = false;
    // Checks the text and stores the result in the Opt. It returns nothing on success, and on
    // failure a ValueError that parse turns into the full message with the option's name.
    Apply apply;
};

// For enumerations whose names speak for themselves. With no value described, even the long help
// lists them in one bracketed line.
template <typename E>
std::vector<ValueHelp> plain_values() {
    std::vector<ValueHelp> v;
    for (auto n : value_names<E>()) v.push_back({n, {}});
    return v;
}

// Pairs help texts with names in order, the first with the first. There must not be more texts
// than names, because the index isn't checked; with fewer, the remaining values would be accepted
// but missing from help and error lists. An empty text keeps a value's place without describing
// it.
template <typename E>
std::vector<ValueHelp> described(std::initializer_list<std::string_view> help) {
    std::vector<ValueHelp> v;
    auto names = value_names<E>();
    std::size_t i = 0;
    for (auto h : help) v.push_back({names[i++], h});
    return v;
}

// The setters below share this shape: each takes a pointer to an Opt member and returns a function
// that can write that member in whichever Opt it is later given. That is why the table can be
// built before the Opt exists. The fields here are optional, so an option that wasn't given stays
// distinguishable from one set to its default value.
template <typename E>
Apply set_enum(std::optional<E> Opt::*field) {
    return [field](Opt& o, std::string_view text) -> std::optional<ValueError> {
        auto v = value_named<E>(text);
        // No reason is given, and the flag asks for the accepted names to be listed, as in
        // "[possible values: low, high]" for --power.
        if (!v) return ValueError{{}, true};
        o.*field = *v;
        return std::nullopt;
    };
}

Apply set_number(std::optional<double> Opt::*field) {
    return [field](Opt& o, std::string_view text) -> std::optional<ValueError> {
        auto v = parse_number(text);
        // The parser's own message becomes the reason after "invalid value '...' for '...': ". The
        // field is left as it was.
        if (!v) return ValueError{v.error().message()};
        o.*field = *v;
        return std::nullopt;
    };
}

// For options whose value has to parse as a URL. The error is a code here, so it is turned into
// text first.
Apply set_url(std::optional<pennon_url::Url> Opt::*field) {
    return [field](Opt& o, std::string_view text) -> std::optional<ValueError> {
        auto v = pennon_url::Url::parse(text);
        if (!v) return ValueError{std::string(pennon_url::parse_error_text(v.error()))};
        o.*field = *v;
        return std::nullopt;
    };
}

// Accepts whatever text it gets, an empty one too. The copy matters because the view points into
// the caller's arguments.
Apply set_text(std::optional<std::string> Opt::*field) {
    return [field](Opt& o, std::string_view text) -> std::optional<ValueError> {
        o.*field = std::string(text);
        return std::nullopt;
    };
}

// Appends instead of replacing, so it belongs with Use::Repeat and keeps the order of the command
// line.
Apply add_text(std::vector<std::string> Opt::*field) {
    return [field](Opt& o, std::string_view text) -> std::optional<ValueError> {
        (o.*field).emplace_back(text);
        return std::nullopt;
    };
}

// Writes a plain path, not an optional one, so the field can't tell whether it was given. parse
// uses its count of uses for that when it fills in the defaults.
Apply set_path(std::filesystem::path Opt::*field) {
    return [field](Opt& o, std::string_view text) -> std::optional<ValueError> {
        o.*field = std::filesystem::path(std::string(text));
        return std::nullopt;
    };
}

// The value is ignored; parse passes an empty one for flags, after refusing any the user attached
// with "=".
Apply set_flag(bool Opt::*field) {
    return [field](Opt& o, std::string_view) -> std::optional<ValueError> {
        o.*field = true;
        return std::nullopt;
    };
}

// Shared by the short help and the start of the long one, so the two can't drift apart.
constexpr std::string_view gamepad_help =
    "Remaps a specific button on a gamepad to a keyboard key.\nThis can be used to add new gamepad support to existing "
    "games, for example mapping\nthe D-pad to the arrow keys with -B d-pad-up=up -B d-pad-down=down etc.";

// Builds the table anew for each parse, with the user's folders as default texts. The order is the
// order of the help page. Entry 0 must be FILE: the parser sends positional arguments to index 0,
// its name searches start at 1 and use 0 for "not found", and the help prints entry 0 under
// Arguments. The letters h and V are taken by help and version before the table is searched.
std::vector<Spec> option_table(const DefaultFolders& folders) {
    std::vector<Spec> t;
    // With neither a long name nor a letter, this entry can only be filled by position. `shown`
    // recognises it by that and writes it as [FILE].
    t.push_back({"FILE",
                 {},
                 0,
                 "FILE",
                 Use::Once,
                 "Path or URL of a Flash movie (SWF) to play",
                 {},
                 {},
                 {},
                 false,
                 [](Opt& o, std::string_view text) -> std::optional<ValueError> {
                     auto url = parse_movie_file_or_url(text);
                     if (!url) return ValueError{url.error().message()};
                     o.movie = *url;
                     return std::nullopt;
                 }});
    // Has a letter but no long name, so errors show it as "-P <PARAMETERS>". The text is stored
    // whole; the key isn't split from its value here.
    t.push_back({"parameters",
                 {},
                 'P',
                 "PARAMETERS",
                 Use::Repeat,
                 "A \"flashvars\" parameter to provide to the movie. This can be repeated multiple times, for example "
                 "-Pkey=value -Pfoo=bar",
                 {},
                 {},
                 {},
                 false,
                 add_text(&Opt::parameters)});
    // The short help shows the first text and the long help the second, so the second repeats the
    // first and then adds the default. Both pages end with "[possible values: default, vulkan,
    // metal, dx12, gl]".
    t.push_back({"graphics",
                 "graphics",
                 'g',
                 "GRAPHICS",
                 Use::Once,
                 "Type of graphics backend to use. Not all options may be supported by your current system",
                 "Type of graphics backend to use. Not all options may be supported by your current system.\n\nDefault "
                 "will attempt to pick the most supported graphics backend. This option temporarily overrides any "
                 "stored preference.",
                 plain_values<GraphicsBackend>(),
                 {},
                 false,
                 set_enum(&Opt::graphics)});
    t.push_back({"power",
                 "power",
                 'p',
                 "POWER",
                 Use::Once,
                 "Power preference for the graphics device used. High power usage tends to prefer dedicated GPUs, "
                 "whereas a low power usage tends prefer integrated GPUs",
                 "Power preference for the graphics device used. High power usage tends to prefer dedicated GPUs, "
                 "whereas a low power usage tends prefer integrated GPUs.\n\nDefault preference is high (likely "
                 "dedicated GPU). This option temporarily overrides any stored preference.",
                 plain_values<PowerPreference>(),
                 {},
                 false,
                 set_enum(&Opt::power)});
    // One described value is enough to switch the long help to a list: "- display: Render once per
    // display refresh", then "- 60" and the others by name alone.
    t.push_back({"max_render_rate",
                 "max-render-rate",
                 0,
                 "MAX_RENDER_RATE",
                 Use::Once,
                 "The highest rate at which frames are presented",
                 "The highest rate at which frames are presented.\n\nDefault follows the display's refresh rate. This "
                 "option temporarily overrides any stored preference.",
                 described<MaxRenderRate>({"Render once per display refresh", "", "", "", ""}),
                 {},
                 false,
                 set_enum(&Opt::max_render_rate)});
    // Hidden from both help pages, though it works on each platform's command line.
    t.push_back({"gamemode",
                 "gamemode",
                 0,
                 "GAMEMODE",
                 Use::Once,
                 "GameMode preference",
                 "GameMode preference.\n\nThis allows enabling or disabling GameMode manually. When enabled, GameMode "
                 "will be requested only when a movie is loaded.\n\nThe default preference enables GameMode when power "
                 "preference is set to high. This option temporarily overrides any stored preference.\n\nSee "
                 "https://github.com/FeralInteractive/gamemode for more about GameMode.",
                 plain_values<GameModePreference>(),
                 {},
                 true,
                 set_enum(&Opt::gamemode)});
    t.push_back({"storage",
                 "storage",
                 0,
                 "STORAGE",
                 Use::Once,
                 "Type of storage backend to use. This determines where local storage data is saved (e.g. shared "
                 "objects)",
                 "Type of storage backend to use. This determines where local storage data is saved (e.g. shared "
                 "objects).\n\nThis option temporarily overrides any stored preference.",
                 plain_values<StorageBackend>(),
                 {},
                 false,
                 set_enum(&Opt::storage)});
    t.push_back({"width",
                 "width",
                 0,
                 "WIDTH",
                 Use::Once,
                 "Width of window in pixels",
                 {},
                 {},
                 {},
                 false,
                 set_number(&Opt::width)});
    t.push_back({"height",
                 "height",
                 0,
                 "HEIGHT",
                 Use::Once,
                 "Height of window in pixels",
                 {},
                 {},
                 {},
                 false,
                 set_number(&Opt::height)});
    t.push_back({"max_execution_duration",
                 "max-execution-duration",
                 'm',
                 "MAX_EXECUTION_DURATION",
                 Use::Once,
                 "Maximum number of seconds a script can run before scripting is disabled",
                 {},
                 {},
                 {},
                 false,
                 [](Opt& o, std::string_view text) -> std::optional<ValueError> {
                     // Parsed as a duration in seconds and not by set_number, so its errors come
                     // from that parser.
                     auto d = parse_duration_seconds(text);
                     if (!d) return ValueError{d.error().message()};
                     o.max_execution_duration = *d;
                     return std::nullopt;
                 }});
    t.push_back({"base",
                 "base",
                 0,
                 "BASE",
                 Use::Once,
                 "Base directory or URL used to resolve all relative path statements in the SWF file. The default is "
                 "the current directory",
                 {},
                 {},
                 {},
                 false,
                 set_url(&Opt::base)});
    // The eight texts follow the eight names given for StageQuality above, each "-linear" variant
    // right after its plain form.
    t.push_back(
        {"quality",
         "quality",
         'q',
         "QUALITY",
         Use::Once,
         "Default quality of the movie",
         {},
         described<StageQuality>(
             {"No anti-aliasing, and bitmaps are never smoothed", "2x anti-aliasing", "4x anti-aliasing",
              "4x anti-aliasing with high quality downsampling. Bitmaps will use high quality downsampling when "
              "scaled down. Despite the name, this is not the best quality setting as 8x8 and 16x16 modes were "
              "added to Flash Player 11.3",
              "8x anti-aliasing. Bitmaps will use high quality downsampling when scaled down",
              "8x anti-aliasing done in linear sRGB space. Bitmaps will use high quality downsampling when "
              "scaled down",
              "16x anti-aliasing. Bitmaps will use high quality downsampling when scaled down",
              "16x anti-aliasing done in linear sRGB space. Bitmaps will use high quality downsampling when "
              "scaled down"}),
         {},
         false,
         set_enum(&Opt::quality)});
    t.push_back({"align",
                 "align",
                 'a',
                 "ALIGN",
                 Use::Once,
                 "The alignment of the stage",
                 {},
                 {},
                 {},
                 false,
                 [](Opt& o, std::string_view text) -> std::optional<ValueError> {
                     // Uses a parser of its own, since an alignment isn't one of the enumerations
                     // with a name list. A wrong one therefore shows the parser's reason and not a
                     // list of values.
                     auto a = parse_align(text);
                     if (!a) return ValueError{a.error().message()};
                     o.align = *a;
                     return std::nullopt;
                 }});
    t.push_back({"force_align",
                 "force-align",
                 0,
                 {},
                 Use::Flag,
                 "Prevent movies from changing the stage alignment",
                 {},
                 {},
                 {},
                 false,
                 set_flag(&Opt::force_align)});
    t.push_back({"scale",
                 "scale",
                 's',
                 "SCALE",
                 Use::Once,
                 "The scale mode of the stage",
                 {},
                 described<StageScaleMode>(
                     {"The movie will be stretched to fit the container",
                      "The movie will maintain its aspect ratio, but will be cropped",
                      "The movie is not scaled to fit the container. With this scale mode, `Stage.stageWidth` and "
                      "`stageHeight` will return the dimensions of the container. SWF content uses this scale mode to "
                      "resize dynamically and create responsive layouts",
                      "The movie will scale to fill the container and maintain its aspect ratio, but will be "
                      "letterboxed. This is the default scale mode"}),
                 {},
                 false,
                 set_enum(&Opt::scale)});
    t.push_back({"volume",
                 "volume",
                 'v',
                 "VOLUME",
                 Use::Once,
                 "Audio volume as a number between 0 (muted) and 1 (full volume). Default is 1",
                 {},
                 {},
                 {},
                 false,
                 [](Opt& o, std::string_view text) -> std::optional<ValueError> {
                     auto v = parse_number(text);
                     if (!v) return ValueError{v.error().message()};
                     // Kept as a float, so a value such as 0.1 is rounded to the nearest one.
                     o.volume = static_cast<float>(*v);
                     return std::nullopt;
                 }});
    t.push_back({"force_scale",
                 "force-scale",
                 0,
                 {},
                 Use::Flag,
                 "Prevent movies from changing the stage scale mode",
                 {},
                 {},
                 {},
                 false,
                 set_flag(&Opt::force_scale)});
    // The folder appears here as text for the help page only. The field itself is set at the end
    // of parse if the option wasn't used; --config and --cache-directory work the same way.
    t.push_back({"save_directory",
                 "save-directory",
                 0,
                 "SAVE_DIRECTORY",
                 Use::Once,
                 "Location to store save data for games",
                 "Location to store save data for games.\n\nThis option has no effect if `storage` is not `disk`.",
                 {},
                 folders.save.string(),
                 false,
                 set_path(&Opt::save_directory)});
    t.push_back({"config",
                 "config",
                 0,
                 "CONFIG",
                 Use::Once,
                 "Location of a directory to store Pennon configuration",
                 {},
                 {},
                 folders.config.string(),
                 false,
                 set_path(&Opt::config)});
    t.push_back({"cache_directory",
                 "cache-directory",
                 0,
                 "CACHE_DIRECTORY",
                 Use::Once,
                 "Directory that contains non-essential files created by Pennon",
                 "Directory that contains non-essential files created by Pennon.\n\nThis directory can be deleted "
                 "without affecting functionality.",
                 {},
                 folders.cache.string(),
                 false,
                 set_path(&Opt::cache_directory)});
    t.push_back({"proxy",
                 "proxy",
                 0,
                 "PROXY",
                 Use::Once,
                 "Proxy to use when loading movies via URL",
                 {},
                 {},
                 {},
                 false,
                 set_url(&Opt::proxy)});
    t.push_back({"socket_allow",
                 "socket-allow",
                 0,
                 "SOCKET_ALLOW",
                 Use::Repeat,
                 "Add an endpoint (`[host]:[port]`) to the socket whitelist",
                 {},
                 {},
                 {},
                 false,
                 add_text(&Opt::socket_allow)});
    t.push_back({"tcp_connections",
                 "tcp-connections",
                 0,
                 "TCP_CONNECTIONS",
                 Use::Once,
                 "Define how to deal with TCP Socket connections",
                 {},
                 described<SocketMode>({"Allows movies to connect to any host using sockets",
                                        "Refuse all socket connection requests",
                                        "Ask the user every time a socket connection is requested"}),
                 {},
                 false,
                 set_enum(&Opt::tcp_connections)});
    t.push_back({"upgrade_to_https",
                 "upgrade-to-https",
                 0,
                 {},
                 Use::Flag,
                 "Replace all embedded HTTP URLs with HTTPS",
                 {},
                 {},
                 {},
                 false,
                 set_flag(&Opt::upgrade_to_https)});
    t.push_back({"fullscreen",
                 "fullscreen",
                 0,
                 {},
                 Use::Flag,
                 "Start application in fullscreen",
                 {},
                 {},
                 {},
                 false,
                 set_flag(&Opt::fullscreen)});
    // Has no summary, so its help consists of the accepted values alone.
    t.push_back({"load_behavior",
                 "load-behavior",
                 0,
                 "LOAD_BEHAVIOR",
                 Use::Once,
                 {},
                 {},
                 described<LoadBehavior>({"Allow movies to execute before they have finished loading",
                                          "Delay execution of loaded movies until they have finished loading",
                                          "Block Pennon until movies have finished loading"}),
                 {},
                 false,
                 set_enum(&Opt::load_behavior)});
    t.push_back({"letterbox",
                 "letterbox",
                 0,
                 "LETTERBOX",
                 Use::Once,
                 "Specify how Pennon should handle areas outside the movie stage",
                 {},
                 described<Letterbox>({"The content will never be letterboxed",
                                       "The content will only be letterboxed if the content is running fullscreen",
                                       "The content will always be letterboxed"}),
                 {},
                 false,
                 set_enum(&Opt::letterbox)});
    t.push_back({"spoof_url",
                 "spoof-url",
                 0,
                 "SPOOF_URL",
                 Use::Once,
                 "Spoofs the root SWF URL provided to ActionScript",
                 {},
                 {},
                 {},
                 false,
                 set_url(&Opt::spoof_url)});
    t.push_back({"referer",
                 "referer",
                 0,
                 "REFERER",
                 Use::Once,
                 "Spoofs the HTTP referer header",
                 {},
                 {},
                 {},
                 false,
                 set_url(&Opt::referer)});
    t.push_back({"cookie",
                 "cookie",
                 0,
                 "COOKIE",
                 Use::Once,
                 "Spoofs the HTTP cookie header. This is a string of the form \"name1=value1; name2=value2\"",
                 {},
                 {},
                 {},
                 false,
                 set_text(&Opt::cookie)});
    t.push_back({"player_version",
                 "player-version",
                 0,
                 "PLAYER_VERSION",
                 Use::Once,
                 "The version of the player to emulate",
                 {},
                 {},
                 {},
                 false,
                 [](Opt& o, std::string_view text) -> std::optional<ValueError> {
                     // Read into a wide type first, so that 256 can be recognised as out of range;
                     // read straight into eight bits it couldn't be told from other bad input.
                     long long v = 0;
                     auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
                     // The whole text has to be a number: "11" passes, while "11x" stops before
                     // its end and an empty text has no digits at all.
                     if (ec != std::errc() || end != text.data() + text.size())
                         return ValueError{"invalid digit found in string"};
                     // A negative number gets here only in the attached form, as in
                     // --player-version=-1. As an argument of its own, "-1" isn't taken as a
                     // value.
                     if (v < 0 || v > 255) return ValueError{fmt::format("{} is not in 0..=255", text)};
                     o.player_version = static_cast<std::uint8_t>(v);
                     return std::nullopt;
                 }});
    t.push_back({"player_runtime",
                 "player-runtime",
                 0,
                 "PLAYER_RUNTIME",
                 Use::Once,
                 "The runtime to emulate (Flash Player or Adobe AIR)",
                 {},
                 plain_values<PlayerRuntime>(),
                 {},
                 false,
                 set_enum(&Opt::player_runtime)});
    t.push_back({"frame_rate",
                 "frame-rate",
                 0,
                 "FRAME_RATE",
                 Use::Once,
                 "Set and lock the player's frame rate, overriding the movie's frame rate",
                 {},
                 {},
                 {},
                 false,
                 set_number(&Opt::frame_rate)});
    t.push_back({"open_url_mode",
                 "open-url-mode",
                 0,
                 "OPEN_URL_MODE",
                 Use::Once,
                 "The handling mode of links opening a new website",
                 {},
                 plain_values<OpenUrlMode>(),
                 {},
                 false,
                 set_enum(&Opt::open_url_mode)});
    // Fails in the same way as set_enum, by asking for the list of names. The "ask" above is what
    // help prints as the default; nothing in parse assigns it.
    t.push_back({"filesystem_access_mode",
                 "filesystem-access-mode",
                 0,
                 "FILESYSTEM_ACCESS_MODE",
                 Use::Once,
                 "How to handle non-interactive filesystem access",
                 {},
                 described<FilesystemAccessMode>({"Always allow non-interactive access to the filesystem",
                                                  "Refuse all non-interactive access to the filesystem",
                                                  "Ask the user before accessing the filesystem non-interactively"}),
                 "ask",
                 false,
                 [](Opt& o, std::string_view text) -> std::optional<ValueError> {
                     auto v = value_named<FilesystemAccessMode>(text);
                     if (!v) return ValueError{{}, true};
                     o.filesystem_access_mode = *v;
                     return std::nullopt;
                 }});
    t.push_back({"dummy_external_interface",
                 "dummy-external-interface",
                 0,
                 {},
                 Use::Flag,
                 "Provide a dummy (completely empty) External Interface to the movie. This may break some movies that "
                 "expect an External Interface to be functional, but may fix others that always require an External "
                 "Interface",
                 {},
                 {},
                 {},
                 false,
                 set_flag(&Opt::dummy_external_interface)});
    t.push_back({"no_gui",
                 "no-gui",
                 0,
                 {},
                 Use::Flag,
                 "Hides the menu bar (the bar at the top of the window)",
                 {},
                 {},
                 {},
                 false,
                 set_flag(&Opt::no_gui)});
    t.push_back({"title",
                 "title",
                 0,
                 "TITLE",
                 Use::Once,
                 "The name the window title shows for the movie, such as its game's, instead of its file name",
                 {},
                 {},
                 {},
                 false,
                 set_text(&Opt::title)});
    // Each use adds one movie, read like FILE. The order is kept, because the names given with
    // --companion-name are matched to the movies by position.
    t.push_back({"companions",
                 "companion",
                 0,
                 "COMPANIONS",
                 Use::Repeat,
                 "Path or URL of a movie to play beside the main one, as a web page that embeds both, such as a game "
                 "and its log, plays them. Their LocalConnections reach each other, and the window shows one movie at "
                 "a time, in tabs. This can be repeated for more movies",
                 {},
                 {},
                 {},
                 false,
                 [](Opt& o, std::string_view text) -> std::optional<ValueError> {
                     auto url = parse_movie_file_or_url(text);
                     if (!url) return ValueError{url.error().message()};
                     o.companions.push_back(*url);
                     return std::nullopt;
                 }});
    // Collected separately from the movies, so the two options may be mixed in any order on the
    // command line. Only the order among the names matters.
    t.push_back({"companion_names",
                 "companion-name",
                 0,
                 "COMPANION_NAMES",
                 Use::Repeat,
                 "The name the tab of a movie played beside the main one shows, such as \"Skirmish Scroll\": the first "
                 "names the first --companion, and so on. Without one, the tab shows the movie's file name. The main "
                 "movie's tab shows the --title, or else \"Game\"",
                 {},
                 {},
                 {},
                 false,
                 add_text(&Opt::companion_names)});
    t.push_back(
        {"companion_beside",
         "companion-beside",
         0,
         {},
         Use::Flag,
         "Plays the first --companion beside the main movie, on its right, instead of in a tab, as Emberglade's "
         "page plays its Skirmish Scroll: shown and hidden by the main movie, which calls the page's script for "
         "it (toggleSbS, toggleEx, toggleView and hideLog), and hidden until then. Where the main movie has it "
         "in a window of its own (toggleEx), as the page's popup does, it's shown in one. The window is made "
         "wide enough for both while it's beside it",
         {},
         {},
         {},
         false,
         set_flag(&Opt::companion_beside)});
    // Static because the entry holds just a view of it, and the table is used after this function
    // has returned. A local string would leave the help text dangling.
    static const std::string gamepad_long =
        std::string(gamepad_help) +
        "\n\nA case-insensitive list of supported gamepad-buttons is:\n- north, east, south, west\n- d-pad-up, "
        "d-pad-down, d-pad-left, d-pad-right\n- left-trigger, left-trigger2\n- right-trigger, right-trigger2\n- "
        "select, start\n\nA case-insensitive (non-exhaustive) list of common key-names is:\n- a, b, c, ..., z\n- up, "
        "down, left, right\n- return\n- space\n- comma, semicolon\n- key0, key1, ..., key9\n\nThe complete list of "
        "supported key-names can be found by using -B start=nonexistent.";
    // The odd value name is closed by the brackets that are put around it: "<{}>" turns it into
    // "<GAMEPAD BUTTON>=<KEY NAME>".
    t.push_back({"gamepad_button",
                 "gamepad-button",
                 'B',
                 "GAMEPAD BUTTON>=<KEY NAME",
                 Use::Repeat,
                 gamepad_help,
                 gamepad_long,
                 {},
                 {},
                 false,
                 [](Opt& o, std::string_view text) -> std::optional<ValueError> {
                     // One use gives one mapping, such as d-pad-up=up. The parser's message is
                     // shown as it is, which is how the list of key names promised in the help can
                     // be reached.
                     auto v = parse_gamepad_button(text);
                     if (!v) return ValueError{v.error().message()};
                     o.gamepad_button.push_back(*v);
                     return std::nullopt;
                 }});
    t.push_back(
        {"no_avm2_optimizer",
         "no-avm2-optimizer",
         0,
         {},
         Use::Flag,
         "Disable AVM2 optimizer. Note that some early opcode conversions (like inlining constant pool entries) "
         "can't be disabled",
         {},
         {},
         {},
         false,
         set_flag(&Opt::no_avm2_optimizer)});
    t.push_back({"debugger",
                 "debugger",
                 0,
                 {},
                 Use::Flag,
                 "Run as a debugger player: movies see Capabilities.isDebugger and get the stack traces of their "
                 "errors (also the preference debugger = true)",
                 {},
                 {},
                 {},
                 false,
                 set_flag(&Opt::debugger)});
    return t;
}

// Printed at the top of the help pages and under each usage error.
constexpr std::string_view usage_line = "Usage: Pennon [OPTIONS] [FILE]";

// How an option is shown in errors: "--align <ALIGN>", "-P <PARAMETERS>", "[FILE]".
std::string shown(const Spec& s) {
    // No name and no letter means the positional argument. The long name is preferred where there
    // are both, so a wrong -g value is reported for '--graphics <GRAPHICS>'. A flag shows its name
    // alone.
    if (s.long_name.empty() && s.short_name == 0) return fmt::format("[{}]", s.value_name);
    std::string name = s.long_name.empty() ? fmt::format("-{}", s.short_name) : fmt::format("--{}", s.long_name);
    if (s.value_name.empty()) return name;
    return fmt::format("{} <{}>", name, s.value_name);
}

// Usage errors exit with 2. Missing folders exit with 1 and without the usage line, since the
// arguments aren't at fault there; help and version exit with 0.
Exit error_exit(std::string_view message) {
    return Exit{2, fmt::format("error: {}\n\n{}\n\nFor more information, try '--help'.\n", message, usage_line), true};
}

// Builds both pages from the table: -h gives the short one and --help the long one. The lines for
// help and version are written by hand at the end, because they aren't table entries.
std::string help_text(const std::vector<Spec>& table, bool long_form) {
    std::string out = fmt::format("{}\n\n", usage_line);
    auto describe = [&](const Spec& s) {
        // An option without a long text shows its short one on both pages.
        std::string text(long_form && !s.long_help.empty() ? s.long_help : s.help);
        if (!s.default_text.empty()) text += fmt::format(" [default: {}]", s.default_text);
        bool any_described = false;
        for (const auto& v : s.values) any_described |= !v.help.empty();
        // The short page keeps values on one line, and so does the long page when none is
        // described. Only a long page with at least one description gets a list with a line per
        // value. The default comes first: "[default: ask] [possible values: allow, deny, ask]".
        if (!s.values.empty() && (!long_form || !any_described)) {
            std::vector<std::string_view> names;
            for (const auto& v : s.values) names.push_back(v.name);
            text += fmt::format(" [possible values: {}]", fmt::join(names, ", "));
        } else if (!s.values.empty()) {
            text += "\n\nPossible values:";
            for (const auto& v : s.values)
                text += v.help.empty() ? fmt::format("\n- {}", v.name) : fmt::format("\n- {}: {}", v.name, v.help);
        }
        return text;
    };
    // Puts ten spaces after each line break to match the column where the first line starts. Blank
    // lines get them too.
    auto indent = [](std::string_view text) {
        std::string r;
        for (char c : text) {
            r.push_back(c);
            if (c == '\n') r += "          ";
        }
        return r;
    };
    out += "Arguments:\n";
    out += fmt::format("  {}\n          {}\n\nOptions:\n", shown(table[0]), indent(describe(table[0])));
    for (std::size_t i = 1; i < table.size(); ++i) {
        const Spec& s = table[i];
        if (s.hidden) continue;
        std::string names;
        if (s.short_name != 0) names = fmt::format("-{}", s.short_name);
        // The comma is written only after a letter, giving "-g, --graphics <GRAPHICS>" but plain
        // "--width <WIDTH>".
        if (!s.long_name.empty()) names += fmt::format("{}--{}", names.empty() ? "" : ", ", s.long_name);
        if (!s.value_name.empty()) names += fmt::format(" <{}>", s.value_name);
        out += fmt::format("  {}\n          {}\n", names, indent(describe(s)));
    }
    out += fmt::format("  -h, --help\n          Print help{}\n  -V, --version\n          Print version\n",
                       long_form ? " (see a summary with '-h')" : " (see more with '--help')");
    return out;
}

}  // namespace

// macOS may start an application with an argument such as -psn_0_12345. parse would read that as
// -p with the value "sn_0_12345" and fail on an invalid power preference, so it has to be removed
// beforehand.
std::vector<std::string> drop_psn_arguments(std::vector<std::string> args) {
    std::erase_if(args, [](const std::string& a) { return a.size() >= 5 && a.starts_with("-psn_"); });
    return args;
}

// The string is made on the first call and kept, so the view returned stays valid for the rest of
// the run.
std::string_view version_text() {
    static const std::string text =
        fmt::format("{}-local ({} {})", build_info::package_version, build_info::commit, build_info::commit_date);
    return text;
}

// Worked out once and then kept, a failure included, so later changes to the environment aren't
// seen. The first folder that can't be found decides the error. A data home of
// /home/u/.local/share gives /home/u/.local/share/pennon/SharedObjects. The folders are only named
// here, not created.
std::expected<DefaultFolders, pennon::Error> default_folders() {
    static const std::expected<DefaultFolders, pennon::Error> folders =
        []() -> std::expected<DefaultFolders, pennon::Error> {
        auto data = pennon_platform::data_home();
        if (!data) return std::unexpected(pennon::Error("Couldn't find a valid data_local dir"));
        auto config = pennon_platform::config_home();
        if (!config) return std::unexpected(pennon::Error("Couldn't find a valid config_local dir"));
        auto cache = pennon_platform::cache_home();
        if (!cache) return std::unexpected(pennon::Error("Couldn't find a valid cache dir"));
        return DefaultFolders{*data / "pennon" / "SharedObjects", *config / "pennon", *cache / "pennon"};
    }();
    return folders;
}

// Expects the arguments without the program's name, because the first one is already treated as an
// option or FILE. The result is either a complete Opt or an Exit; a half-filled Opt isn't
// returned.
std::variant<Opt, Exit> parse(const std::vector<std::string>& args) {
    auto folders = default_folders();
    // Comes before the arguments are read, since the table needs the folders for its default
    // texts. Even --help fails without them.
    if (!folders) return Exit{1, folders.error().message() + "\n", true};
    const std::vector<Spec> table = option_table(*folders);
    Opt opt;
    // Counts the uses of each entry by its index in the table. It serves both the check for
    // repeated options and the defaults at the end.
    std::vector<int> uses(table.size(), 0);

    // The single place where a value reaches the Opt. It checks the count, then applies the value
    // and words any failure; an Exit returned from it must end the parse.
    auto give = [&](std::size_t index, std::string_view value) -> std::optional<Exit> {
        const Spec& s = table[index];
        if (s.use != Use::Repeat && uses[index] > 0) {
            // A second FILE is more likely a stray word than a repeated option, so the message
            // names the word itself.
            if (index == 0) return error_exit(fmt::format("unexpected argument '{}' found", value));
            return error_exit(fmt::format("the argument '{}' cannot be used multiple times", shown(s)));
        }
        // Counted before the value is applied. A failure ends the parse, so the count can't be
        // wrong afterwards.
        ++uses[index];
        if (auto failed = s.apply(opt, value)) {
            if (failed->list_values) {
                std::vector<std::string_view> names;
                for (const auto& v : s.values) names.push_back(v.name);
                return error_exit(fmt::format("invalid value '{}' for '{}'\n  [possible values: {}]", value, shown(s),
                                              fmt::join(names, ", ")));
            }
            return error_exit(fmt::format("invalid value '{}' for '{}': {}", value, shown(s), failed->reason));
        }
        return std::nullopt;
    };
    // Something that looks like an option isn't swallowed as a value: in "--title --fullscreen"
    // the title is missing. A lone "-" and an empty argument do count as values. A value that
    // starts with a dash has to be attached, as in --title=-x.
    auto takes_value = [](std::string_view next) { return !(next.size() > 1 && next.front() == '-'); };

    bool only_positional = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Done first because the messages below quote the argument.
        if (!pennon_wstr::is_valid_utf8(arg)) return error_exit("invalid UTF-8 was detected in one or more arguments");
        // A lone "-" and an empty argument go to FILE. This also means that the code below can
        // rely on a dash with at least one character after it.
        if (only_positional || arg == "-" || arg.empty() || arg.front() != '-') {
            if (auto e = give(0, arg)) return *e;
            continue;
        }
        // Everything after this is positional, so "-- -odd.swf" opens a file whose name starts
        // with a dash. The marker itself isn't counted as FILE.
        if (arg == "--") {
            only_positional = true;
            continue;
        }
        if (arg.starts_with("--")) {
            std::string_view body = std::string_view(arg).substr(2);
            // Splits at the first "=", so --cookie=a=b gives the name "cookie" and the value
            // "a=b". Without one, the name is the whole rest.
            std::size_t eq = body.find('=');
            std::string_view name = body.substr(0, eq);
            // Acts at once, so what follows isn't checked: "--help --bad" prints help, while
            // "--bad --help" reports the bad option.
            if (name == "help" || name == "version") {
                if (eq != std::string_view::npos)
                    return error_exit(fmt::format("unexpected value '{}' for '--{}' found; no more were expected",
                                                  body.substr(eq + 1), name));
                if (name == "help") return Exit{0, help_text(table, true), false};
                return Exit{0, fmt::format("Pennon {}\n", version_text()), false};
            }
            // 0 stands for "not found", which is possible because entry 0 is FILE and can't be
            // named. The names must match in full; abbreviations aren't tried.
            std::size_t index = 0;
            for (std::size_t k = 1; k < table.size(); ++k)
                if (table[k].long_name == name) index = k;
            if (index == 0) return error_exit(fmt::format("unexpected argument '--{}' found", name));
            const Spec& s = table[index];
            if (s.use == Use::Flag) {
                // A flag can't be switched off by a value: --fullscreen=false is an error, not a
                // way to say no.
                if (eq != std::string_view::npos)
                    return error_exit(fmt::format("unexpected value '{}' for '--{}' found; no more were expected",
                                                  body.substr(eq + 1), name));
                if (auto e = give(index, {})) return *e;
                continue;
            }
            std::string_view value;
            // An attached value is taken even when it is empty or starts with a dash. Otherwise
            // the next argument is used up, and the increment keeps the loop from reading it
            // again.
            if (eq != std::string_view::npos) value = body.substr(eq + 1);
            else if (i + 1 < args.size() && takes_value(args[i + 1])) value = args[++i];
            else return error_exit(fmt::format("a value is required for '{}' but none was supplied", shown(s)));
            // A value taken from the next argument was skipped over by the increment, so the check
            // at the top of the loop hasn't seen it.
            if (!pennon_wstr::is_valid_utf8(value))
                return error_exit("invalid UTF-8 was detected in one or more arguments");
            if (auto e = give(index, value)) return *e;
            continue;
        }
        // Short options: one letter, its value attached (after an optional "=") or
        // as the next argument.
        char letter = arg[1];
        // Lowercase h and capital V are fixed here, ahead of the table. Lowercase v is the volume
        // option.
        if (letter == 'h') return Exit{0, help_text(table, false), false};
        if (letter == 'V') return Exit{0, fmt::format("Pennon {}\n", version_text()), false};
        std::size_t index = 0;
        // The search runs to the end, so if two entries had the same letter, the later one would
        // win.
        for (std::size_t k = 1; k < table.size(); ++k)
            if (table[k].short_name == letter) index = k;
        if (index == 0) return error_exit(fmt::format("unexpected argument '-{}' found", letter));
        const Spec& s = table[index];
        // What follows the letter is its value, so letters can't be combined: "-gq" asks for the
        // graphics backend "q". "-Pkey=value", "-P=key=value" and "-P key=value" all give
        // "key=value", because only an "=" straight after the letter is removed. A bare "-P="
        // gives an empty value and doesn't take the next argument.
        std::string_view value = std::string_view(arg).substr(2);
        if (!value.empty() && value.front() == '=') value.remove_prefix(1);
        else if (value.empty()) {
            if (i + 1 < args.size() && takes_value(args[i + 1])) value = args[++i];
            else return error_exit(fmt::format("a value is required for '{}' but none was supplied", shown(s)));
        }
        if (auto e = give(index, value)) return *e;
    }
    // Defaults as if given, for the options that weren't.
    for (std::size_t k = 0; k < table.size(); ++k) {
        // The count decides this and not the content of the path, so a folder given as an empty
        // text isn't replaced.
        if (uses[k] != 0) continue;
        if (table[k].id == "save_directory") opt.save_directory = folders->save;
        if (table[k].id == "config") opt.config = folders->config;
        if (table[k].id == "cache_directory") opt.cache_directory = folders->cache;
    }
    return opt;
}

}  // namespace cli

}  // namespace pennon_desktop
