/*
 * Checks how preferences and bookmarks are read from TOML, edited and saved. Reading gives a
 * holder, with the parsed values and the document as the user wrote it, and a list of warnings. A
 * PreferencesWriter works on that holder, and the tests look at the serialized text or read it
 * again. GlobalPreferences adds the file and the command line: load comes first, then
 * write_preferences runs a callback with a writer and saves. The file tests each use a folder of
 * their own, removed at the end.
 */
#include "desktop/preferences.hpp"
#include "desktop/global_preferences.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pennon_desktop::preferences_test {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        char pattern[] = "/tmp/pennon-prefs-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
};

std::string read_file(const fs::path& p) {
    // Binary mode keeps line ends as they are, since the tests compare files byte for byte.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read by the next one.
void write_file(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }

std::vector<std::string> displayed(const std::vector<ParseWarning>& ws) {
    std::vector<std::string> v;
    for (const auto& w : ws) v.push_back(w.display());
    return v;
}

TEST(Preferences, Reader) {
    struct Case {
        std::string text;
        std::vector<std::string> warnings;
        // May stay empty where only the warnings matter. Calling an empty std::function throws, so
        // the loop tests it first.
        std::function<void(const SavedGlobalPreferences&)> check;
    };
    // Two kinds of bad input are told apart. A number out of range is clamped silently: volume 1.5
    // becomes 1.0, recent_limit -5 becomes 0 and 99999 becomes 1000. A wrong type or an unknown
    // value gives a warning and leaves the default, so even the integer 1 is refused as a volume.
    // Unknown keys, such as log.other, pass without a warning.
    const Case cases[] = {
        {"", {}, [](const auto& p) { EXPECT_EQ(p.volume, 1.0f); }},
        {"volume = 1",
         {"Invalid volume: expected float but found integer"},
         [](const auto& p) { EXPECT_EQ(p.volume, 1.0f); }},
        {"volume = 1.5", {}, [](const auto& p) { EXPECT_EQ(p.volume, 1.0f); }},
        {"volume = -0.5", {}, [](const auto& p) { EXPECT_EQ(p.volume, 0.0f); }},
        {"volume = nan",
         {"Invalid volume: unsupported value \"nan\""},
         [](const auto& p) { EXPECT_EQ(p.volume, 1.0f); }},
        {"volume = 0.3", {}, [](const auto& p) { EXPECT_EQ(p.volume, 0.3f); }},
        {"theme = \"system\"",
         {"Invalid theme: unsupported value \"system\""},
         [](const auto& p) { EXPECT_EQ(p.theme, ThemePreference::System); }},
        {"theme = \"dark\"\ngamemode = \"default\"\nopen_url_mode = \"confirm\"",
         {"Invalid gamemode: unsupported value \"default\"", "Invalid open_url_mode: unsupported value \"confirm\""},
         [](const auto& p) { EXPECT_EQ(p.theme, ThemePreference::Dark); }},
        {"max_render_rate = 144\ngraphics_backend = \"default\"",
         {"Invalid max_render_rate: expected string but found integer"},
         [](const auto& p) { EXPECT_EQ(p.max_render_rate, MaxRenderRate::Display); }},
        {"max_render_rate = \"144\"", {}, [](const auto& p) { EXPECT_EQ(p.max_render_rate, MaxRenderRate::Hz144); }},
        {"log = \"x\"", {"Invalid log: expected table but found string"}, {}},
        {"[log]\nfilename_pattern = \"daily\"\nother = 1",
         {"Invalid log.filename_pattern: unsupported value \"daily\""},
         {}},
        {"storage = { backend = \"memory\" }\nime.enabled = false",
         {},
         [](const auto& p) {
             // An inline table and a dotted key are two spellings of the same structure, and both
             // must reach the values.
             EXPECT_EQ(p.storage_backend, StorageBackend::Memory);
             EXPECT_EQ(p.ime_enabled, false);
         }},
        {"recent_limit = -5", {}, [](const auto& p) { EXPECT_EQ(p.recent_limit, 0u); }},
        {"recent_limit = 99999", {}, [](const auto& p) { EXPECT_EQ(p.recent_limit, 1000u); }},
        {"language = \"x!\"", {"Invalid language: unsupported value \"x!\""}, {}},
        {"language = \"sr_latn_rs\"", {}, [](const auto& p) { EXPECT_EQ(p.language.text(), "sr-Latn-RS"); }},
        {"[movie_sizes]\n\"a\" = { width = 0, height = 1 }\n\"b\" = { width = 800, height = 600.5 }\n\"c\" = { width = "
         "inf, height = 1 }\n\"d\" = { width = 1 }\n\"e\" = 3",
         {"Invalid movie_sizes: unsupported value \"a\"", "Invalid movie_sizes: unsupported value \"c\"",
          "Invalid movie_sizes: unsupported value \"d\"", "Invalid movie_sizes: unsupported value \"e\""},
         [](const auto& p) {
             // Bad entries cost one warning each and don't take the good one with them. "a" has a
             // width of 0, "c" an infinite one, "d" lacks its height and "e" is no table.
             ASSERT_EQ(p.movie_sizes.size(), 1u);
             EXPECT_EQ(p.movie_sizes[0].second, (MovieSizes{800, 600.5, std::nullopt}));
         }},
        {"[window_sizes]\n\"m\" = { maximized = true }\n\"w\" = { width = 5 }",
         {"Invalid window_sizes: unsupported value \"w\""},
         [](const auto& p) {
             // A maximized window needs no size, but a width without a height is refused.
             ASSERT_EQ(p.window_sizes.size(), 1u);
             EXPECT_TRUE(p.window_sizes[0].second.maximized);
         }},
        {"volume = [", {}, {}},
    };
    for (const auto& c : cases) {
        auto r = read_preferences(c.text);
        // Handled apart because the rest of the message comes from the parser, so only its start
        // is compared. Text that can't be parsed leaves an empty document, not the original text.
        if (c.text == "volume = [") {
            ASSERT_EQ(r.warnings.size(), 1u);
            EXPECT_TRUE(r.warnings[0].display().starts_with("Invalid TOML: ")) << r.warnings[0].display();
            EXPECT_EQ(r.holder.serialize(), "");
            continue;
        }
        EXPECT_EQ(displayed(r.warnings), c.warnings) << c.text;
        if (c.check) c.check(r.holder.values);
        // The document is kept as it was.
        EXPECT_EQ(r.holder.serialize(), c.text);
    }
}

TEST(Preferences, SetterTexts) {
    auto r = read_preferences("");
    PreferencesWriter w(r.holder);
    // The float is widened to a double before it is written, which shows its rounding: 0.3f
    // becomes 0.30000001192092896. Reading narrows it again to exactly 0.3f, as checked at the
    // end.
    w.set_volume(0.3f);
    w.set_max_render_rate(MaxRenderRate::Hz60);
    w.set_theme(ThemePreference::Light);
    w.set_log_filename_pattern(FilenamePattern::WithTimestamp);
    w.set_ime_enabled(true);
    // The pair fills side_width and side_height, which a size without it leaves out. The address
    // needs quotes as a key, because a bare TOML key can't hold ':' or '/'.
    w.set_movie_sizes("https://a.org/x.swf", {800, 600, std::pair{200.0, 600.0}});
    EXPECT_EQ(r.holder.serialize(),
              "volume = 0.30000001192092896\nmax_render_rate = \"60\"\ntheme = \"light\"\n"
              "log = { filename_pattern = \"with_timestamp\" }\nime = { enabled = true }\n\n[movie_sizes]\n"
              "\"https://a.org/x.swf\" = { width = 800.0, height = 600.0, side_width = 200.0, side_height = 600.0 }\n");
    // Setting a default removes the key instead of writing it, so the file holds only what
    // differs. Clearing the ime setting takes out "enabled" but leaves its empty table.
    w.set_max_render_rate(MaxRenderRate::Display);
    w.set_theme(ThemePreference::System);
    w.set_ime_enabled(std::nullopt);
    EXPECT_EQ(
        r.holder.serialize(),
        "volume = 0.30000001192092896\nlog = { filename_pattern = \"with_timestamp\" }\nime = {}\n\n[movie_sizes]\n"
        "\"https://a.org/x.swf\" = { width = 800.0, height = 600.0, side_width = 200.0, side_height = 600.0 }\n");
    auto again = read_preferences(r.holder.serialize());
    EXPECT_TRUE(again.warnings.empty());
    EXPECT_EQ(again.holder.values.volume, 0.3f);
    EXPECT_EQ(again.holder.values.log_filename_pattern, FilenamePattern::WithTimestamp);
}

TEST(Preferences, EditsKeepTheUsersFormatting) {
    const std::string user =
        "# my settings\n"
        "volume   =   0.5   # loud enough\n"
        "\n"
        "unknown_key = 'kept'\n"
        "\n"
        "# logging\n"
        "[log]\n"
        "other = \"kept too\"  # and this\n"
        "filename_pattern = \"single_file\"\n";
    auto r = read_preferences(user);
    PreferencesWriter w(r.holder);
    // In TOML a key below a [table] header belongs to that table. A new top-level key therefore
    // goes after the last top-level one, and above the comment that introduces [log].
    w.set_mute(true);
    w.set_log_filename_pattern(FilenamePattern::WithTimestamp);
    // Only the value is exchanged: the spaces around '=' and the comment behind it stay.
    w.set_volume(0.25f);
    EXPECT_EQ(r.holder.serialize(),
              "# my settings\n"
              "volume   =   0.25   # loud enough\n"
              "\n"
              "unknown_key = 'kept'\n"
              "mute = true\n"
              "\n"
              "# logging\n"
              "[log]\n"
              "other = \"kept too\"  # and this\n"
              "filename_pattern = \"with_timestamp\"\n");
    // Neither table exists yet in this document, and both must come out in a form that reads back
    // without warnings next to the user's own [log].
    w.set_storage_backend(StorageBackend::Memory);
    w.set_ime_enabled(false);
    auto text = r.holder.serialize();
    EXPECT_NE(text.find("storage = { backend = \"memory\" }\n"), std::string::npos) << text;
    EXPECT_TRUE(read_preferences(text).warnings.empty());
    EXPECT_EQ(read_preferences(text).holder.values.storage_backend, StorageBackend::Memory);
}

TEST(Preferences, EditsLandWhereTheyMean) {
    // Layouts in which the place for a key is easily missed: a parent known only through its
    // subtable, an array of tables, dotted keys, a table followed by its subtable, CRLF line ends,
    // and a plain number where a table belongs.
    const char* files[] = {
        "[log.x]\na = 1\n",
        "[[log]]\na = 1\n",
        "log.filename_pattern = \"single_file\"\nlog.other = 1\n[z]\n",
        "[ime]\nenabled = true\n[ime.sub]\nq = 1\n",
        "a = 1\r\n[log]\r\nb = 2\r\n",
        "log = 3\n[movie_sizes.sub]\nx = 1\n",
    };
    for (const char* file : files) {
        auto r = read_preferences(file);
        PreferencesWriter w(r.holder);
        // The same four edits are made to each file, and the result is judged by reading it again,
        // not by its exact text, which may differ with the layout.
        w.set_log_filename_pattern(FilenamePattern::WithTimestamp);
        w.set_ime_enabled(std::nullopt);
        w.set_mute(true);
        w.set_movie_sizes("https://a.org/m.swf", {1, 2, std::nullopt});
        auto again = read_preferences(r.holder.serialize());
        // A log that is still a number would warn that a table was expected, so no warnings means
        // that the unfit value has given way to a table.
        EXPECT_TRUE(again.warnings.empty()) << r.holder.serialize();
        EXPECT_EQ(again.holder.values.log_filename_pattern, FilenamePattern::WithTimestamp) << r.holder.serialize();
        EXPECT_TRUE(again.holder.values.mute) << r.holder.serialize();
        EXPECT_FALSE(again.holder.values.ime_enabled) << r.holder.serialize();
        // The entry "sub" of the last file has no width or height. It must neither count as a size
        // nor remain to cause a warning.
        EXPECT_EQ(again.holder.values.movie_sizes.size(), 1u) << r.holder.serialize();
    }
}

TEST(Preferences, SavingKeepsBytesAndTakesOverOutsideChanges) {
    TempFolder dir;
    auto path = dir.path / "preferences.toml";
    // There is no top-level key to follow here, so the new one has to go straight in front of the
    // first table header.
    const std::string user = "# comment at the top\n\n[log]\nfilename_pattern = \"single_file\"\n";
    write_file(path, user);
    Opt opt;
    opt.config = dir.path;
    auto prefs = GlobalPreferences::load(opt);
    ASSERT_TRUE(prefs);
    ASSERT_TRUE(prefs->write_preferences([](PreferencesWriter& w) { w.set_mute(true); }));
    std::string saved = read_file(path);
    // Exactly one new line, before the first table.
    EXPECT_EQ(saved, "# comment at the top\n\nmute = true\n[log]\nfilename_pattern = \"single_file\"\n");
    auto time = fs::last_write_time(path);
    // The time is set back an hour so that a rewrite would show even where the file system keeps
    // coarse times. It is then read again, in case it was stored rounded.
    fs::last_write_time(path, time - std::chrono::hours(1));
    time = fs::last_write_time(path);
    // The value is already true, so the text doesn't change and the file must not be written at
    // all: its time stays as well as its bytes.
    ASSERT_TRUE(prefs->write_preferences([](PreferencesWriter& w) { w.set_mute(true); }));
    EXPECT_EQ(read_file(path), saved);
    EXPECT_EQ(fs::last_write_time(path), time);
    // An outside writer (the launcher) changes the file; the next save keeps that.
    write_file(path, "softer_edges = true\n" + saved);
    EXPECT_TRUE(prefs->reload_saved_choice().softer_edges);
    // This change isn't announced by a reload. The save below has to read the file again before it
    // edits, or it would write back an older document and lose auto_scale.
    write_file(path, "auto_scale = true\n" + saved);
    ASSERT_TRUE(prefs->write_preferences([](PreferencesWriter& w) { w.set_volume(0.5f); }));
    auto final_text = read_file(path);
    EXPECT_NE(final_text.find("auto_scale = true"), std::string::npos) << final_text;
    EXPECT_NE(final_text.find("volume = 0.5"), std::string::npos);
    // The outside change must arrive in the loaded values too, not only in the file.
    EXPECT_TRUE(prefs->auto_scale());
    // Saving goes through a temporary file beside the real one, and none may be left behind.
    for (const auto& e : fs::directory_iterator(dir.path)) EXPECT_EQ(e.path().filename(), "preferences.toml");
}

TEST(Preferences, AFailedTemporaryWriteKeepsTheOldFile) {
    TempFolder dir;
    auto path = dir.path / "preferences.toml";
    write_file(path, "mute = false\n");
    // The temporary file's place is taken by a folder: the write can't happen.
    fs::create_directory(fs::path(path.string() + "." + std::to_string(::getpid()) + ".tmp"));
    auto r = write_if_changed(path, "mute = true\n");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), std::errc::is_a_directory);
    EXPECT_EQ(read_file(path), "mute = false\n");
}

TEST(Preferences, InvalidFileIsReplacedByTheFirstSave) {
    TempFolder dir;
    // A file further up the tree, which must have no influence on the folder that the options
    // name.
    write_file(dir.path / "preferences.toml", "this is not toml");
    Opt opt;
    opt.config = dir.path / "new" / "folder";
    fs::create_directories(opt.config);
    write_file(opt.config / "preferences.toml", "volume = [");
    // A file that can't be parsed doesn't make loading fail. It counts as empty, so the first save
    // leaves only the key that was set.
    auto prefs = GlobalPreferences::load(opt);
    ASSERT_TRUE(prefs);
    ASSERT_TRUE(prefs->write_preferences([](PreferencesWriter& w) { w.set_mute(true); }));
    EXPECT_EQ(read_file(opt.config / "preferences.toml"), "mute = true\n");
}

TEST(Preferences, LoadingFailsAndDefaults) {
    TempFolder dir;
    Opt opt;
    opt.config = dir.path / "a" / "b";
    // Loading creates the missing folders, both levels of them, but writes no file until something
    // is saved.
    auto fresh = GlobalPreferences::load(opt);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fs::is_directory(opt.config));
    EXPECT_TRUE(fs::is_empty(opt.config));
    EXPECT_FALSE(fresh->have_bookmarks());

    // A missing file means defaults, but one that is there and can't be read is an error. A folder
    // under the file's name brings that about without any change of permissions.
    fs::create_directory(opt.config / "preferences.toml");
    auto folder = GlobalPreferences::load(opt);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().message(), "Failed to read saved preferences");

    // A plain file stands where a parent folder is needed, so the folder can't be created. The
    // error must keep the underlying cause beside its own message.
    opt.config = dir.path / "file" / "below";
    write_file(dir.path / "file", "");
    auto blocked = GlobalPreferences::load(opt);
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message(), "Failed to create configuration directory");
    ASSERT_NE(blocked.error().cause(), nullptr);
}

TEST(Preferences, CommandLineWins) {
    TempFolder dir;
    write_file(dir.path / "preferences.toml", "volume = 0.25\ngraphics_backend = \"gl\"\n");
    Opt opt;
    opt.config = dir.path;
    opt.volume = 0.5f;
    opt.graphics = GraphicsBackend::Vulkan;
    auto prefs = GlobalPreferences::load(opt);
    ASSERT_TRUE(prefs);
    // Both settings are in the file with other values, so these results can only come from the
    // options.
    EXPECT_EQ(prefs->preferred_volume(), 0.5f);
    EXPECT_EQ(prefs->graphics_backends(), GraphicsBackend::Vulkan);
    opt.volume = std::nanf("");
    // A volume option that is no number gives full volume and doesn't fall back to the file's
    // 0.25. One above the range, such as 7, is clamped to 1.
    EXPECT_EQ(GlobalPreferences::load(opt)->preferred_volume(), 1.0f);
    opt.volume = 7.0f;
    EXPECT_EQ(GlobalPreferences::load(opt)->preferred_volume(), 1.0f);
}

TEST(Preferences, MovieAndWindowSizes) {
    std::string text = "[movie_sizes]\n";
    // 20 entries go in but only the last 16 are kept, so u0 to u3 drop out and u4 is the first.
    for (int i = 0; i < 20; ++i) text += "\"u" + std::to_string(i) + "\" = { width = 1, height = 1 }\n";
    auto r = read_preferences(text);
    ASSERT_EQ(r.holder.values.movie_sizes.size(), 16u);
    EXPECT_EQ(r.holder.values.movie_sizes.front().first, "u4");
    PreferencesWriter w(r.holder);
    // Setting a known key moves it to the end as the newest entry. The document is cut to 16 as
    // well: u4 to u9 hold places 0 to 5, u10 has left place 6, and u11 moves up into it.
    w.set_movie_sizes("u10", {2, 2, std::nullopt});
    auto keys = r.holder.document.keys_of("movie_sizes");
    ASSERT_EQ(keys.size(), 16u);
    EXPECT_EQ(keys.front(), "u4");
    EXPECT_EQ(keys.back(), "u10");
    EXPECT_EQ(keys[6], "u11");

    auto empty = read_preferences("mute = true\n");
    PreferencesWriter e(empty.holder);
    // Clearing a size that was never stored must not create an empty [window_sizes] table.
    e.set_window_size("x", std::nullopt);
    EXPECT_EQ(empty.holder.serialize(), "mute = true\n");
    e.set_window_size("x", WindowSize{std::pair{640.0, 480.0}, true});
    EXPECT_EQ(empty.holder.serialize(),
              "mute = true\n\n[window_sizes]\nx = { width = 640.0, height = 480.0, maximized = true }\n");

    TempFolder dir;
    write_file(dir.path / "preferences.toml", "[movie_sizes]\n\"https://a.org/m.swf\" = { width = 3, height = 4 }\n");
    Opt opt;
    opt.config = dir.path;
    auto prefs = GlobalPreferences::load(opt);
    // The size is stored under the address without query and fragment, so the same movie finds it
    // whatever follows the '?' or '#'.
    auto found = prefs->movie_sizes(*pennon_url::Url::parse("https://a.org/m.swf?q=1#frag"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->width, 3);
}

TEST(Preferences, Bookmarks) {
    struct Case {
        std::string text;
        std::size_t count;
        std::vector<std::string> warnings;
        std::string first_name;
    };
    // A bookmark with a bad or missing field still counts as one. Without a name it is called
    // after the last part of its address, percent-decoded: "my%20game.swf" gives "my game.swf". An
    // address without such a part gives an empty name.
    const Case cases[] = {
        {"", 0, {}, ""},
        {"bookmark = 5", 0, {"Invalid bookmark: expected array of tables but found integer"}, ""},
        {"[[bookmark]]\nurl = \"https://x.org/games/my%20game.swf\"", 1, {}, "my game.swf"},
        {"[[bookmark]]\nname = 3", 1, {"Invalid bookmark.name: expected string but found integer"}, ""},
        {"[[bookmark]]\nurl = \"about:\"", 1, {}, ""},
        {"not toml", 0, {}, ""},
    };
    for (const auto& c : cases) {
        auto r = read_bookmarks(c.text, "bookmark");
        EXPECT_EQ(r.holder.values.size(), c.count) << c.text;
        // The message holds the parser's own words, so only the number of warnings is checked.
        if (c.text == "not toml") {
            EXPECT_EQ(r.warnings.size(), 1u);
            continue;
        }
        EXPECT_EQ(displayed(r.warnings), c.warnings) << c.text;
        if (c.count > 0) {
            EXPECT_EQ(r.holder.values[0].name, c.first_name) << c.text;
        }
    }
    // A bookmark without an address gets this placeholder, so its url field always holds a parsed
    // address.
    EXPECT_EQ(read_bookmarks("[[bookmark]]\nname = 3", "bookmark").holder.values[0].url.href(), "invalid:///");
}

}  // namespace
}  // namespace pennon_desktop::preferences_test
