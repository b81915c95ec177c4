/*
 * Checks how a "player" table is read into PlayerOptions and which warnings come out. Each test
 * passes TOML text to read, which parses it, runs read_player_options and returns the options
 * together with the warnings as displayed text. The tests hold the reader to one rule: a bad value
 * gives a warning and leaves its option absent, without stopping the keys after it.
 */
#include "frontend-utils/player_options.hpp"

#include "frontend-utils/parse_warning.hpp"

#include <gtest/gtest.h>
#include <toml++/toml.h>

namespace player_options_test {

using namespace pennon_frontend;
using namespace std::chrono_literals;

namespace {

struct Read {
    PlayerOptions options;
    std::vector<std::string> warnings;
};

// The text has to be valid TOML with a "player" table: a syntax error throws, and the table
// pointer is dereferenced unchecked.
Read read(std::string_view text) {
    toml::table doc = toml::parse(text);
    ParseContext cx;
    // Gives the warnings their "player." prefix, as the reader is handed the inner table and not
    // the root.
    cx.push_key("player");
    Read r;
    r.options = read_player_options(cx, *doc["player"].as_table());
    for (const auto& w : cx.warnings) r.warnings.push_back(w.display());
    return r;
}

}  // namespace

TEST(PlayerOptions, EmptyTableLeavesEverythingAbsent) {
    auto r = read("[player]\n");
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_TRUE(r.options.parameters.empty());
    // Absent is not the same as false or zero, so that a caller can tell an unset option from one
    // set to its default.
    EXPECT_FALSE(r.options.quality || r.options.script_timeout || r.options.base_url || r.options.frame_rate ||
                 r.options.version || r.options.force_align);
}

TEST(PlayerOptions, EveryKeyRead) {
    auto r = read(R"([player]
parameters = { a = "1", b = "two" }
script_timeout = 1.5
base_url = "https://example.org/dir/"
quality = "16x16linear"
align = "bottom_right"
force_align = true
scale_mode = "no_border"
force_scale_mode = false
upgrade_http_to_https = true
load_behavior = "delayed"
letterbox = "fullscreen"
spoof_url = "https://example.org/movie.swf"
version = 32
runtime = "air"
frame_rate = 30
mock_external_interface = true
)");
    EXPECT_TRUE(r.warnings.empty());
    const auto& o = r.options;
    EXPECT_EQ(o.parameters, (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "two"}}));
    EXPECT_EQ(o.script_timeout, 1500ms);
    // Here and for spoof_url the pointer access needs the option to be present; the warnings check
    // above doesn't stop the test when it fails.
    EXPECT_EQ(o.base_url->href(), "https://example.org/dir/");
    EXPECT_EQ(o.quality, pennon_core::StageQuality::High16x16Linear);
    EXPECT_EQ(o.align->bits, pennon_core::StageAlign::BOTTOM | pennon_core::StageAlign::RIGHT);
    EXPECT_EQ(o.force_align, true);
    EXPECT_EQ(o.scale_mode, pennon_core::StageScaleMode::NoBorder);
    EXPECT_EQ(o.force_scale_mode, false);
    EXPECT_EQ(o.upgrade_http_to_https, true);
    EXPECT_EQ(o.load_behavior, pennon_core::LoadBehavior::Delayed);
    EXPECT_EQ(o.letterbox, pennon_core::Letterbox::Fullscreen);
    EXPECT_EQ(o.spoof_url->href(), "https://example.org/movie.swf");
    EXPECT_EQ(o.version, 32);
    EXPECT_EQ(o.runtime, pennon_core::PlayerRuntime::Air);
    // The document has the integer 30, which is accepted and widened to a double.
    EXPECT_EQ(o.frame_rate, 30.0);
    EXPECT_EQ(o.mock_external_interface, true);
}

TEST(PlayerOptions, TimeoutIntegerAndFloatAgree) {
    EXPECT_EQ(read("[player]\nscript_timeout = 20").options.script_timeout, 20s);
    EXPECT_EQ(read("[player]\nscript_timeout = 20.0").options.script_timeout, 20s);
    // "center" sets the option with no bits, which differs from leaving align out.
    EXPECT_EQ(read("[player]\nalign = \"center\"").options.align->bits, 0);
}

// Two kinds of warning: a value of the wrong type is told "expected ... but found ...", while one
// of the right type outside the accepted set or range is shown back as an "unsupported value".
// Words match by case, so "HIGH" and "AIR" fail, and by order, so "left_top" fails. A URL has to
// be absolute. nan is a valid TOML float, so it passes the type check and is refused as a value.
TEST(PlayerOptions, BadValuesWarnAndStayAbsent) {
    const struct {
        const char* toml;
        const char* warning;
    } cases[] = {
        {"quality = \"HIGH\"", "Invalid player.quality: unsupported value \"HIGH\""},
        {"script_timeout = \"20\"", "Invalid player.script_timeout: expected float or integer but found string"},
        {"script_timeout = -1", "Invalid player.script_timeout: unsupported value \"-1\""},
        {"script_timeout = nan", "Invalid player.script_timeout: unsupported value \"nan\""},
        {"base_url = \"movie.swf\"", "Invalid player.base_url: unsupported value \"movie.swf\""},
        {"spoof_url = \"a/b.swf\"", "Invalid player.spoof_url: unsupported value \"a/b.swf\""},
        {"parameters = \"a=b\"", "Invalid player.parameters: expected table but found string"},
        {"align = \"left_top\"", "Invalid player.align: unsupported value \"left_top\""},
        {"force_align = \"true\"", "Invalid player.force_align: expected boolean but found string"},
        {"version = 1.0", "Invalid player.version: expected integer but found float"},
        {"version = 300", "Invalid player.version: unsupported value \"300\""},
        {"frame_rate = true", "Invalid player.frame_rate: expected float or integer but found boolean"},
        {"runtime = \"AIR\"", "Invalid player.runtime: unsupported value \"AIR\""},
        {"letterbox = 1", "Invalid player.letterbox: expected string but found integer"},
    };
    for (const auto& c : cases) {
        auto r = read(std::string("[player]\n") + c.toml);
        // Comparing the whole list also proves that a bad value warns once and not several times.
        EXPECT_EQ(r.warnings, std::vector<std::string>{c.warning}) << c.toml;
        EXPECT_FALSE(r.options.quality || r.options.script_timeout || r.options.base_url || r.options.spoof_url ||
                     r.options.align || r.options.force_align || r.options.version || r.options.frame_rate ||
                     r.options.runtime || r.options.letterbox)
            << c.toml;
    }
}

// One bad entry costs just itself: "a" is kept and the warning carries the full path down to "n".
// The table is inline here, which reads the same as a "[player]" section.
TEST(PlayerOptions, ParameterEntriesThatAreNotStringsAreSkipped) {
    auto r = read("player = { parameters = { a = \"x\", n = 3 } }");
    EXPECT_EQ(r.options.parameters, (std::vector<std::pair<std::string, std::string>>{{"a", "x"}}));
    EXPECT_EQ(r.warnings, std::vector<std::string>{"Invalid player.parameters.n: expected string but found integer"});
}

TEST(PlayerOptions, WarningsFollowTheKeyOrderNotTheDocument) {
    // The keys stand in reverse of the expected order, which isn't alphabetical either, so the
    // order of the warnings can come from neither the text nor a sorted table.
    auto r = read("[player]\nmock_external_interface = 1\nquality = \"x\"\nparameters = 2\n");
    EXPECT_EQ(r.warnings, (std::vector<std::string>{
                              "Invalid player.parameters: expected table but found integer",
                              "Invalid player.quality: unsupported value \"x\"",
                              "Invalid player.mock_external_interface: expected boolean but found integer",
                          }));
}

}  // namespace player_options_test
