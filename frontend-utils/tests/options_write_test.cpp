/*
 * Checks how player options and recent entries are written into a TOML document that may already
 * have content. Most tests build a holder, call write_player_options and compare the whole text,
 * so key order, spacing and kept comments are part of what is checked. The holder pairs the
 * document with the option values, and several tests check that both change together. The array
 * tests go through get_or_create_array_of_tables and watch the log for its warning.
 */
#include "frontend-utils/options_write.hpp"

#include "frontend-utils/parse_warning.hpp"
#include "frontend-utils/recents.hpp"
#include "testlib/logs/log_lines.hpp"

#include <gtest/gtest.h>
#include <toml++/toml.h>

namespace options_write_test {

using namespace pennon_frontend;
using namespace std::chrono_literals;
using pennon_core::StageAlign;

namespace {

DocumentHolder<PlayerOptions> empty_holder() { return {toml_edit::Document(), PlayerOptions{}}; }

// The text has to be valid TOML, as the parse result is dereferenced unchecked. The values start
// at their defaults whatever the text says, so a test that needs them to match sets them itself.
DocumentHolder<PlayerOptions> holder_of(std::string text) {
    return {*toml_edit::Document::parse(std::move(text)), PlayerOptions{}};
}

// The document read back as a `player` table, with its warnings.
PlayerOptions read_back(const toml_edit::Document& doc, std::vector<std::string>* warnings = nullptr) {
    toml::table root = toml::parse(doc.text());
    ParseContext cx;
    // The keys stand at the root of the written document; pushing "player" just gives the warnings
    // their path.
    cx.push_key("player");
    PlayerOptions o = read_player_options(cx, root);
    if (warnings)
        for (const auto& w : cx.warnings) warnings->push_back(w.display());
    return o;
}

// The string has to be a valid absolute URL, as the result is dereferenced unchecked.
pennon_url::Url url(std::string_view s) { return *pennon_url::Url::parse(s); }

}  // namespace

TEST(WritePlayerOptions, AllAbsentLeavesAnEmptyDocument) {
    auto h = empty_holder();
    write_player_options(h, PlayerOptions{});
    EXPECT_EQ(h.document.text(), "");
}

TEST(WritePlayerOptions, EveryOptionReadsBackToTheSameValue) {
    PlayerOptions o;
    // The space forces a quoted key and the inner quote an escape, so both have to survive the
    // round trip.
    o.parameters = {{"a", "1"}, {"b c", "x\"y"}};
    o.script_timeout = 1500ms;
    o.base_url = url("https://example.test/games/");
    o.quality = pennon_core::StageQuality::High16x16Linear;
    o.align = StageAlign{StageAlign::BOTTOM | StageAlign::RIGHT};
    o.force_align = true;
    o.scale_mode = pennon_core::StageScaleMode::NoBorder;
    o.force_scale_mode = false;
    o.upgrade_http_to_https = true;
    o.load_behavior = pennon_core::LoadBehavior::Delayed;
    o.letterbox = pennon_core::Letterbox::Fullscreen;
    o.spoof_url = url("https://spoof.test/page.html?q=1");
    o.version = 255;
    o.runtime = pennon_core::PlayerRuntime::Air;
    // Compared exactly below, so the written text has to parse back to the very same double.
    o.frame_rate = 29.97;
    o.mock_external_interface = false;
    o.referer = url("https://referer.test/");
    o.cookie = "k=v";

    auto h = empty_holder();
    write_player_options(h, o);
    std::vector<std::string> warnings;
    PlayerOptions back = read_back(h.document, &warnings);
    EXPECT_TRUE(warnings.empty()) << h.document.text();
    EXPECT_EQ(back.parameters, o.parameters);
    EXPECT_EQ(back.script_timeout, o.script_timeout);
    EXPECT_EQ(back.base_url, o.base_url);
    EXPECT_EQ(back.quality, o.quality);
    EXPECT_EQ(back.align, o.align);
    EXPECT_EQ(back.force_align, o.force_align);
    EXPECT_EQ(back.scale_mode, o.scale_mode);
    EXPECT_EQ(back.force_scale_mode, o.force_scale_mode);
    EXPECT_EQ(back.upgrade_http_to_https, o.upgrade_http_to_https);
    EXPECT_EQ(back.load_behavior, o.load_behavior);
    EXPECT_EQ(back.letterbox, o.letterbox);
    EXPECT_EQ(back.spoof_url, o.spoof_url);
    EXPECT_EQ(back.version, o.version);
    EXPECT_EQ(back.runtime, o.runtime);
    EXPECT_EQ(back.frame_rate, o.frame_rate);
    EXPECT_EQ(back.mock_external_interface, o.mock_external_interface);
    // Command-line options have no key.
    EXPECT_EQ(h.document.text().find("referer"), std::string::npos);
    EXPECT_EQ(h.document.text().find("cookie"), std::string::npos);
    // The holder's values take over what was written and not the whole of o: quality arrives,
    // while referer stays absent like its key.
    EXPECT_FALSE(h.values.referer);
    EXPECT_EQ(h.values.quality, o.quality);
}

// A whole number of seconds still needs its ".0", as "20" would be read back as an integer and
// change the key's type.
TEST(WritePlayerOptions, TimeoutsAreFloats) {
    for (auto [timeout, text] : {std::pair{std::chrono::nanoseconds(20s), "script_timeout = 20.0\n"},
                                 std::pair{std::chrono::nanoseconds(1500ms), "script_timeout = 1.5\n"}}) {
        auto h = empty_holder();
        PlayerOptions o;
        o.script_timeout = timeout;
        write_player_options(h, o);
        EXPECT_EQ(h.document.text(), text);
        EXPECT_TRUE(toml::parse(h.document.text())["script_timeout"].is_floating_point());
    }
}

// Opposite edges cancel out, and a set holding such a pair is written as "center" even when a
// third edge is left, as with BOTTOM, LEFT and RIGHT.
TEST(WritePlayerOptions, AlignSetsWithoutAWordAreCentred) {
    using A = StageAlign;
    const std::pair<std::uint8_t, std::string_view> cases[] = {
        {0, "center"},
        {A::TOP, "top"},
        {A::TOP | A::BOTTOM, "center"},
        {A::LEFT | A::RIGHT, "center"},
        {A::TOP | A::LEFT, "top_left"},
        {A::BOTTOM | A::LEFT | A::RIGHT, "center"},
        {A::TOP | A::BOTTOM | A::LEFT | A::RIGHT, "center"},
    };
    for (auto [bits, word] : cases) {
        auto h = empty_holder();
        PlayerOptions o;
        o.align = A{bits};
        write_player_options(h, o);
        EXPECT_EQ(h.document.text(), fmt::format("align = \"{}\"\n", word)) << int(bits);
    }
    auto h = empty_holder();
    PlayerOptions o;
    o.align = A{A::TOP | A::BOTTOM};
    write_player_options(h, o);
    // The cancelled bits are not kept: TOP and BOTTOM go in, and an align with no bits comes back.
    EXPECT_EQ(read_back(h.document).align, A{});
}

// TOML refuses a repeated key in one table, so repeats are merged before writing: a=1, b=2, a=3
// becomes a=3, b=2, in the document and in the values alike.
TEST(WritePlayerOptions, ARepeatedParameterKeepsItsFirstPlaceWithTheLastValue) {
    auto h = empty_holder();
    PlayerOptions o;
    o.parameters = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
    write_player_options(h, o);
    EXPECT_EQ(h.document.text(), "parameters = { a = \"3\", b = \"2\" }\n");
    EXPECT_EQ(h.values.parameters, (std::vector<std::pair<std::string, std::string>>{{"a", "3"}, {"b", "2"}}));
}

TEST(WritePlayerOptions, ExistingKeysKeepTheirPlaceAndParametersMoveToTheEnd) {
    // Covers three outcomes at once: quality has its value replaced where it stands, force_align
    // is absent in the new options and loses its line, and parameters go after the last key left.
    auto h = holder_of("# mine\nparameters = { old = \"x\" }\nquality = \"low\" # kept comment\nforce_align = true\n");
    h.values.quality = pennon_core::StageQuality::Low;
    PlayerOptions o;
    o.parameters = {{"n", "1"}};
    o.quality = pennon_core::StageQuality::Best;
    write_player_options(h, o);
    EXPECT_EQ(h.document.text(), "# mine\nquality = \"best\" # kept comment\nparameters = { n = \"1\" }\n");
    EXPECT_FALSE(h.values.force_align);

    // Absent options take their lines with them, trailing comments included. The "# mine" line
    // belongs to no key and stays.
    write_player_options(h, PlayerOptions{});
    EXPECT_EQ(h.document.text(), "# mine\n");
    EXPECT_FALSE(h.values.quality);
}

TEST(ArrayOfTables, AMissingOrWrongKeyIsRecreatedWithAWarning) {
    pennon::testing::LogLines log("pennon_frontend::recents");
    auto doc = *toml_edit::Document::parse("recent = \"oops\"\nlimit = 3\n");
    auto array = get_or_create_array_of_tables(doc, "recent");
    // The wrong value is gone, but no "[[recent]]" header is written until a table is pushed, as a
    // header would already be one table.
    EXPECT_EQ(array.size(), 0u);
    EXPECT_EQ(doc.text(), "limit = 3\n");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"missing or invalid 'recent' array, recreating.."});

    auto fresh = toml_edit::Document();
    (void)get_or_create_array_of_tables(fresh, "bookmark");
    // The count covers both calls, as the log keeps its earlier line: one warning for "recent" and
    // one for "bookmark".
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(ArrayOfTables, AnExistingArrayIsChangedInPlaceWithoutAWarning) {
    pennon::testing::LogLines log("pennon_frontend::recents");
    auto doc = *toml_edit::Document::parse(
        "limit = 3\n\n[[recent]]\nurl = \"file:///a.swf\"\nname = \"a.swf\"\n\n"
        "[[recent]]\nurl = \"file:///b.swf\" # b\nname = \"b.swf\"\n\n[other]\nx = 1\n");
    auto array = get_or_create_array_of_tables(doc, "recent");
    EXPECT_TRUE(log.lines().empty());
    ASSERT_EQ(array.size(), 2u);
    // The array edits doc itself, so the text changes at once. The blank line after the removed
    // table goes too, which leaves one blank line before the next table and not two.
    array.remove(0);
    // The new table goes right after the last one's keys, ahead of the blank line that sets
    // "[other]" apart.
    array.push_back(create_recent_table(Recent{url("file:///c%20d.swf"), "/games", "c d.swf"}));
    EXPECT_EQ(doc.text(),
              "limit = 3\n\n[[recent]]\nurl = \"file:///b.swf\" # b\nname = \"b.swf\"\n"
              "[[recent]]\nurl = \"file:///c%20d.swf\"\ndir = \"/games\"\nname = \"c d.swf\"\n\n[other]\nx = 1\n");
    EXPECT_EQ(array.size(), 2u);
    EXPECT_EQ(toml::parse(doc.text())["other"]["x"].value<int>(), 1);
}

TEST(ArrayOfTables, AppendingToAMissingArrayStartsItAtTheEnd) {
    // There is no final newline here, so appending has to end this line first and then add the
    // blank line.
    auto doc = *toml_edit::Document::parse("limit = 3");
    auto array = get_or_create_array_of_tables(doc, "recent");
    // Without a folder, the table has no "dir" key at all.
    array.push_back(create_recent_table(Recent{url("https://x.test/m.swf"), std::nullopt, "m.swf"}));
    EXPECT_EQ(doc.text(), "limit = 3\n\n[[recent]]\nurl = \"https://x.test/m.swf\"\nname = \"m.swf\"\n");
    EXPECT_EQ(array.size(), 1u);
}

TEST(RecentTable, AFolderThatIsNotUtf8IsWrittenLossily) {
    // The byte 0xFF can't occur in UTF-8, and TOML text has to be UTF-8, so it is replaced by
    // U+FFFD, whose bytes are EF BF BD.
    auto t = create_recent_table(Recent{url("file:///m.swf"), std::filesystem::path("/g\xff"), "m"});
    ASSERT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(t.entries[1].first, "dir");
    EXPECT_EQ(std::get<std::string>(t.entries[1].second), "/g\xEF\xBF\xBD");
}

TEST(TomlEdit, AnInlineArrayOfTablesIsAPlainValue) {
    auto doc = *toml_edit::Document::parse("k = [{ a = 1 }, { a = 2 }] # note\nx = 1\n");
    EXPECT_FALSE(doc.is_array_of_tables("k"));
    // Just the bytes of the value are replaced, so the comment after it stays.
    doc.set("k", toml_edit::Value(std::int64_t{3}));
    EXPECT_EQ(doc.text(), "k = 3 # note\nx = 1\n");
    doc.set("k", toml_edit::InlineTable{{{"a", std::int64_t{1}}}});
    // An inline table is a plain value as well, so removing it takes the whole line and its
    // comment.
    doc.remove("k");
    EXPECT_EQ(doc.text(), "x = 1\n");
}

}  // namespace options_write_test
