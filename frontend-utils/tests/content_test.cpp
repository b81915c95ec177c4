/*
 * Checks how local paths become file URLs, how a playing movie gets its display name, and how
 * script strings move a SidePane. The table-driven tests stream the row's input into their checks,
 * so a failure names its row. Each test builds its own values, so no state passes between tests.
 */
#include "frontend-utils/content.hpp"
#include "frontend-utils/side_pane.hpp"

#include <gtest/gtest.h>

namespace content_test {

using namespace pennon_frontend;

namespace {
// The parse result is dereferenced unchecked, so the string must be a valid URL.
pennon_url::Url url(std::string_view s) { return *pennon_url::Url::parse(s); }
}  // namespace

// Characters with a meaning in URLs must be escaped, or "#" would start a fragment and "?" a
// query. "%" becomes "%25", so 100% is not read back as the start of an escape, and é is encoded
// as its two UTF-8 bytes, %C3%A9.
TEST(ContentDescriptor, LocalPathsBecomeEncodedFileUrls) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/games/my game/a#1.swf", "file:///games/my%20game/a%231.swf"},
        {"/", "file:///"},
        {"/x/100%.swf", "file:///x/100%25.swf"},
        {"/\xc3\xa9t\xc3\xa9/q?.swf", "file:///%C3%A9t%C3%A9/q%3F.swf"},
    };
    for (auto [path, expected] : cases) {
        auto d = ContentDescriptor::new_local(std::filesystem::path(path), std::filesystem::path("/games"));
        ASSERT_TRUE(d) << path;
        EXPECT_EQ(d->url.href(), expected);
        EXPECT_EQ(d->dir, std::filesystem::path("/games"));
    }
    // A relative path has no file URL, so the result is empty.
    EXPECT_FALSE(ContentDescriptor::new_local("games/a.swf", std::filesystem::path("/games")));
}

// The last segment is percent-decoded, but "+" stays a plus and a bad escape such as %zz is kept.
// If the decoded bytes are not UTF-8, the whole segment stays encoded, including its valid %20. A
// data URL is named by its whole decoded text.
TEST(PlayingContent, MoviesAreNamedByTheirLastPathSegment) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"file:///games/my%20game.swf", "my game.swf"},
        {"https://x.test/dir/", ""},
        {"https://x.test/a%zz+b.swf", "a%zz+b.swf"},
        {"https://x.test/%FF%20.swf", "%FF%20.swf"},  // not UTF-8 once decoded
        {"data:text/plain,a%20b", "data:text/plain,a b"},
    };
    for (auto [u, name] : cases) {
        PlayingContent c(PlayingMovie{url(u), std::nullopt});
        EXPECT_EQ(c.name(), name) << u;
    }
}

TEST(SidePane, TheFourCallsMoveThePane) {
    struct Case {
        Placement from;
        std::string_view script;
        bool known;
        Placement to;
        Placement last;
    };
    using P = Placement;
    // Spaces around the name, blanks inside the parentheses and a run of semicolons are accepted;
    // an argument, a second call, other capitals or a split "; ;" are not, and leave the pane as
    // it was. Hiding does not update the last placement: toggleSbS() from Beside gives Hidden with
    // last still OwnWindow.
    const Case cases[] = {
        {P::Hidden, "toggleSbS()", true, P::Beside, P::Beside},
        {P::Hidden, "  toggleSbS ( \t) ;;; ", true, P::Beside, P::Beside},
        {P::Beside, "toggleSbS();", true, P::Hidden, P::OwnWindow},
        {P::Hidden, "toggleView()", true, P::Hidden, P::OwnWindow},
        {P::Beside, "toggleView()", true, P::OwnWindow, P::OwnWindow},
        {P::OwnWindow, "toggleView()", true, P::Beside, P::Beside},
        {P::OwnWindow, "toggleEx()", true, P::Hidden, P::OwnWindow},
        {P::Beside, "toggleEx()", true, P::OwnWindow, P::OwnWindow},
        {P::Hidden, "hideLog()", true, P::Hidden, P::OwnWindow},
        {P::Beside, "hideLog()", true, P::Hidden, P::OwnWindow},
        {P::Hidden, "toggleSbS(1)", false, P::Hidden, P::OwnWindow},
        {P::Hidden, "toggleSbS", false, P::Hidden, P::OwnWindow},
        {P::Hidden, "toggleSbS();hideLog()", false, P::Hidden, P::OwnWindow},
        {P::Hidden, "toggleSbS(); ;", false, P::Hidden, P::OwnWindow},
        {P::Hidden, "ToggleSbS()", false, P::Hidden, P::OwnWindow},
        {P::Hidden, "()", false, P::Hidden, P::OwnWindow},
        {P::Hidden, "alert()", false, P::Hidden, P::OwnWindow},
    };
    for (const auto& c : cases) {
        // The last placement starts as OwnWindow, so a row expecting Beside proves that the call
        // wrote it.
        SidePane pane{true, c.from, P::OwnWindow};
        EXPECT_EQ(pane.run_script(c.script), c.known) << c.script;
        EXPECT_EQ(pane.placement, c.to) << c.script;
        EXPECT_EQ(pane.last_placement, c.last) << c.script;
        EXPECT_TRUE(pane.window_allowed);
    }
}

TEST(SidePane, ToggleExTwiceShowsThenHides) {
    SidePane pane;
    EXPECT_TRUE(pane.run_script("toggleEx()"));
    EXPECT_EQ(pane.placement, Placement::OwnWindow);
    EXPECT_TRUE(pane.run_script("toggleEx()"));
    EXPECT_EQ(pane.placement, Placement::Hidden);
    EXPECT_EQ(pane.last_placement, Placement::OwnWindow);
}

}  // namespace content_test
