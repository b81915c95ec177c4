// The matcher over Flash strings: positions in UTF-16 units whatever the
// width, astral characters whole, unpaired surrogates as U+FFFD, the cursor
// going back, captures out of order with the match, compile failures, the
// end of the text, and the match limit.
#include "core/avm2/regexp.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strings_arena.hpp"
#include "swf/tests/support/log_capture.hpp"

namespace regexp_test {

namespace {

using namespace pennon_core::avm2;
using pennon_wstr::WStr;

AvmString wide(pennon_gc::Mutation& mc, std::u16string_view s) {
    return AvmString::make(mc,
                           WStr::from_wide(pennon_wstr::Wide(reinterpret_cast<const uint16_t*>(s.data()), s.size())));
}
AvmString narrow(pennon_gc::Mutation& mc, std::string_view s) { return AvmString::make(mc, WStr::from_latin1(s)); }

std::string range(const std::optional<RegExpMatch>& m) {
    if (!m) return "none";
    std::string out = std::to_string(m->start()) + "-" + std::to_string(m->end());
    for (const auto& g : m->groups) out += g ? " " + std::to_string(g->first) + "-" + std::to_string(g->second) : " ~";
    return out;
}

TEST(RegExpMatching, PositionsAreUtf16Units) {
    avm2_test::with_strings_arena([](pennon_gc::Mutation& mc, auto&) {
        struct Case {
            std::u16string pattern;
            uint8_t flags;
            AvmString text;
            uint64_t start;
            std::string want;
        };
        const std::vector<Case> cases = {
            // One dot takes an astral character whole.
            {u".", 0, wide(mc, u"\U0001F600"), 0, "0-2"},
            // An unpaired surrogate is U+FFFD and one unit.
            {u"\uFFFD(b)", 0,
             wide(mc,
                  u"a\xD800"
                  u"b"),
             0, "1-3 2-3"},
            // Latin-1 after an ASCII prefix: é is two bytes of UTF-8.
            {u"(m)e", 0, narrow(mc, "caf\xE9 cr\xE8me"), 0, "8-10 8-9"},
            {u"c", 0, narrow(mc, "caf\xE9 cr\xE8me"), 1, "5-6"},
            // A start inside a surrogate pair lands after it.
            {u"y", 0, wide(mc, u"x\U0001F600y"), 2, "3-4"},
            // A capture in a lookahead ends after the match.
            {u"a(?=(bc))", 0, narrow(mc, "xabc"), 0, "1-2 2-4"},
            {u"(\u00e9)|(x)", RegExpFlags::IGNORE_CASE, wide(mc, u"\u03b1\u00c9"), 0, "1-2 1-2 ~"},
            // The end of the text still has the empty match; past it nothing.
            {u"$", 0, narrow(mc, "ab"), 2, "2-2"},
            {u"", 0, narrow(mc, "ab"), 3, "none"},
            // \d and \w stay ASCII.
            {u"\\d", 0, wide(mc, u"\u0663 7"), 0, "2-3"},
            {u"\\w+", 0, wide(mc, u"\u00e9t\u00e9"), 0, "1-2"},
        };
        for (const Case& c : cases) {
            RegExp re(wide(mc, c.pattern));
            re.set_flags(c.flags);
            EXPECT_EQ(range(re.find_utf16_match(c.text, c.start)), c.want) << c.want;
        }
    });
}

// The cursor walks forward over one string and goes back when asked to; a
// second string object of equal text gives the same answers.
TEST(RegExpMatching, TheCursorGoesBackAndNewStringsRebuild) {
    avm2_test::with_strings_arena([](pennon_gc::Mutation& mc, auto&) {
        RegExp re(narrow(mc, "\xE9"));
        const AvmString text = narrow(mc, "\xE9 x \xE9 y \xE9");
        EXPECT_EQ(range(re.find_utf16_match(text, 0)), "0-1");
        EXPECT_EQ(range(re.find_utf16_match(text, 5)), "8-9");
        EXPECT_EQ(range(re.find_utf16_match(text, 1)), "4-5");
        EXPECT_EQ(range(re.find_utf16_match(narrow(mc, "\xE9 x \xE9 y \xE9"), 5)), "8-9");
        EXPECT_EQ(range(re.find_utf16_match(text, 9)), "none");
    });
}

TEST(RegExpMatching, FailedCompilesAndTheMatchLimit) {
    avm2_test::with_strings_arena([](pennon_gc::Mutation& mc, auto&) {
        RegExp re(narrow(mc, "(a"));
        EXPECT_EQ(range(re.find_utf16_match(narrow(mc, "(a"), 0)), "none");
        EXPECT_EQ(re.group_count(), 0u);
        re.set_source(narrow(mc, "(a)"));
        EXPECT_EQ(range(re.find_utf16_match(narrow(mc, "(a"), 0)), "1-2 1-2");

        swf_test::LogCapture log;
        RegExp hostile(narrow(mc, "(a+)+$"));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(range(hostile.find_utf16_match(narrow(mc, std::string(30, 'a') + "b"), 0)), "none");
        EXPECT_TRUE(hostile.hit_limit());
        // Said once for the RegExp, however often it gives up.
        EXPECT_EQ(log.count("A regular expression gave up after its match limit: /(a+)+$/"), 1);
        EXPECT_EQ(range(hostile.find_utf16_match(narrow(mc, "baa"), 0)), "1-3 1-3");
    });
}

TEST(RegExpMatching, FlagLetters) {
    EXPECT_EQ(RegExpFlags::from_text(WStr::from_latin1("gimsx")), 0x1F);
    EXPECT_EQ(RegExpFlags::from_text(WStr::from_latin1("GyUgg")), RegExpFlags::GLOBAL);
    EXPECT_EQ(RegExpFlags::from_text(WStr::from_latin1("null")), 0);
}

}  // namespace

}  // namespace regexp_test
