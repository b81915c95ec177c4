// Style sheets loaded for ActionScript 1/2: the decoded text goes to the
// sheet's parse, its answer to onLoad; a failure is one log line and
// onLoad(false).
#include <gtest/gtest.h>

#include "core/loading/stylesheet_load.hpp"
#include "core/loading/tests/load_player.hpp"
#include "testlib/logs/log_lines.hpp"

namespace stylesheet_load_test {

namespace {

using namespace pennon_loading::testing;

TEST(StyleSheetLoad, TheTextGoesToParseAndItsAnswerToOnLoad) {
    // The comment at the end holds letters outside ASCII, so a sheet decoded with the wrong
    // encoding shows up as a different parse argument.
    const std::string css = "a { color: #ff0000; } /* Grüße */";
    struct Case {
        const char* name;
        const char* url;
        // What the sheet's parse answers: a value to return, or an error to throw. Left empty, no
        // answer is registered.
        std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> parse;
        Log expected;
        bool error_line = false;
    };
    // Whatever parse returns is handed to onLoad as it is, so a replaced parse gives "mine". A
    // throw becomes false without a log line. The missing file has a parse answer registered too,
    // but its log shows that parse is not called.
    const Case cases[] = {
        {"utf-16 with a mark", "sheet_utf16le.css", ScriptValue(true), {{"parse", {css}}, {"onLoad", {"true"}}}},
        {"utf-8 without a mark", "sheet_utf8.css", ScriptValue(true), {{"parse", {css}}, {"onLoad", {"true"}}}},
        {"a replaced parse",
         "sheet_utf8.css",
         ScriptValue(std::string("mine")),
         {{"parse", {css}}, {"onLoad", {"mine"}}}},
        {"parse throws",
         "sheet_utf8.css",
         std::unexpected(pennon_core::ScriptError{"bad"}),
         {{"parse", {css}}, {"onLoad", {"false"}}}},
        {"not found", "missing.css", ScriptValue(true), {{"onLoad", {"false"}}}, true},
    };
    for (const auto& c : cases) {
        pennon::testing::LogLines lines("pennon_core::loader");
        LoadPlayer p;
        if (c.parse) p.avm1->answers.emplace("parse", *c.parse);
        const auto sheet = p.object();
        p.spawn([&](UpdateContext& ctx) { return pennon_loading::load_stylesheet(ctx, sheet, c.url); });
        p.navigator->run();
        EXPECT_EQ(*p.log, c.expected) << c.name;
        // The sheet is asked for as "missing.css", but the log line names the URL after it was
        // resolved against the navigator's base.
        EXPECT_EQ(lines.starting("Error during AVM1 stylesheet load of \"http://pennon.test/missing.css\"").size(),
                  c.error_line ? 1u : 0u)
            << c.name;
        // A failed load also ends its future with a success: the script has already been told
        // through onLoad(false).
        ASSERT_EQ(p.navigator->results().size(), 1u);
        EXPECT_TRUE(p.navigator->results()[0]);
    }
}

TEST(StyleSheetLoad, AnOldRootMovieStillReadsUtf8AndTwoLoadsBothAnswer) {
    // testsrc.swf is a version 9 movie; the sheet ignores the code page.
    LoadPlayer p;
    p.update([&](UpdateContext& ctx) { ctx.system.use_codepage = true; });
    p.avm1->answers.emplace("parse", ScriptValue(true));
    const auto sheet = p.object();
    // Both loads are for the same sheet and are spawned before either is run. Unlike a Sound,
    // where a newer load silences the older, each calls parse and onLoad, and the second pair
    // follows the first.
    for (int i = 0; i < 2; ++i)
        p.spawn([&](UpdateContext& ctx) { return pennon_loading::load_stylesheet(ctx, sheet, "sheet_utf8.css"); });
    p.navigator->run();
    const Log once = {{"parse", {"a { color: #ff0000; } /* Grüße */"}}, {"onLoad", {"true"}}};
    Log twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(*p.log, twice);
}

}  // namespace

}  // namespace stylesheet_load_test
