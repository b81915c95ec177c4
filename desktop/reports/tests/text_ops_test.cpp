/*
 * Checks the helpers that fit text into a limited space and clean it: joining lines, cutting to a
 * length, hiding home folders, keeping the newest items or lines, and handling invalid UTF-8.
 * Lengths count characters, not bytes. Where a list or a log is too long, the oldest part goes
 * first, as the end tells most about what just happened.
 */
#include "desktop/reports/text_ops.hpp"
#include "base/text.hpp"
#include "desktop/reports/chars.hpp"

#include <gtest/gtest.h>

namespace pennon_reports::diag::text_ops_test {
namespace {

TEST(TextOps, OneLineAndCap) {
    // A line feed turns into " / " and blanks at the end are dropped.
    EXPECT_EQ(one_line("a\nb  ", 300), "a / b");
    EXPECT_EQ(one_line("abcdef", 3), "abc");
    EXPECT_EQ(one_line("a\r\nb", 300), "a\r / b");
    EXPECT_EQ(one_line("", 5), "");
    const std::string three = "\xC3\xA9\xC3\xA9\xC3\xA9";  // three two-byte letters
    // Two characters are four bytes here; a cut by bytes would keep just one letter.
    EXPECT_EQ(reportnow::cap(three, 2), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(reportnow::cap(three, 3), three);
    EXPECT_EQ(reportnow::cap(three, 30), three);
}

TEST(TextOps, HasWhy) {
    // The words count only at the very start of a line and in this exact case.
    EXPECT_TRUE(has_why("crash\r\nWhy it ended: out of memory"));
    EXPECT_FALSE(has_why("crash\r\n Why it ended: out of memory"));
    EXPECT_TRUE(has_why("Why it ended: x"));
    EXPECT_FALSE(has_why("why it ended: x"));
    EXPECT_FALSE(has_why(""));
}

TEST(TextOps, ScrubHome) {
    // Only the last case contains this folder, so the others show that common home folders are
    // found by their shape alone.
    const std::string_view home = "/nowhere/at/all";
    // After /Users/ a blank ends the user name, so "some one" leaves " one" behind; after a drive
    // letter the name runs on to the next separator.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Users\\Some One\\Documents", "~\\Documents"},
        {"/Users/someone/Library", "~/Library"},
        {"/Users/some one/x", "~ one/x"},
        {"D:/Users/some one/x", "~/x"},
        {"/data/user/0/app.id/files", "~/files"},
        {"ends in /home/", "ends in /home/"},
        {"at /home/pat's place", "at ~'s place"},
        {"/HOME/Pat/a and /home/kim/b", "~/a and ~/b"},
        {"/run/media/pat/stick/x /media/pat/y", "~/stick/x ~/y"},
        {"/data/data/app.id/cache", "~/cache"},
        {"/var/mobile/Containers/Data/Application/ABC-1/Documents", "~/Documents"},
        {"see https://example.org/a/b.swf?token=secret#frag and more", "see https://example.org/a/b.swf and more"},
        {"(http://x.test/p?q=1) httpx://y/?z", "(http://x.test/p) httpx://y/?z"},
        // A query outside a URL is cut as well: logs name relative addresses.
        {"no url ?a=b", "no url ?~"},
        {"open file:///home/pat/g.swf?tok=1 now", "open file://~/g.swf now"},
        {"/nowhere/at/all/x", "~/x"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(scrub_home(in, home), out) << in;
}

TEST(TextOps, NewestItemsWithin) {
    const std::string text = "Notes :: one; two; three";
    // With "two" the result would be 9 + 4 + 10 = 23 characters, one too many; with "three" alone
    // it is 18.
    EXPECT_EQ(newest_items_within(text, "; ", 22), "Notes :: ... three");
    EXPECT_EQ(newest_items_within("Notes :: ... three", "; ", 22), "Notes :: ... three");
    // Not even the newest item fits, so the head and the mark remain.
    EXPECT_EQ(newest_items_within(text, "; ", 15), "Notes :: ...");
    // A limit too small for the head gives a plain cut, as does a text without " :: ".
    EXPECT_EQ(newest_items_within(text, "; ", 4), "Note");
    EXPECT_EQ(newest_items_within(text, "; ", 100), text);
    EXPECT_EQ(newest_items_within("no head here at all", " ", 7), "no head");
    // Repeated "... " marks of an earlier cut are dropped before the items are cut.
    EXPECT_EQ(newest_items_within("T :: ... ... a b c d", " ", 12), "T :: ... c d");
}

TEST(TextOps, NewestFitting) {
    using V = std::vector<std::string>;
    // Each line costs one more than its length: 4 + 1 + 2 + 1 = 8 fits a limit of 8 but not 6, and
    // the older line goes.
    EXPECT_EQ(newest_fitting(V{"aaaa", "bb"}, 6), V{"bb"});
    EXPECT_EQ(newest_fitting(V{"aaaa", "bb"}, 8), (V{"aaaa", "bb"}));
    const std::string forty = "0123456789012345678901234567890123456789";
    // Keeps the last 24 characters, the 25th being the line's extra one. With a limit of 20 the
    // rest is dropped instead of cut.
    EXPECT_EQ(newest_fitting(V{forty}, 25), V{forty.substr(16)});
    EXPECT_EQ(newest_fitting(V{forty}, 20), V{});
    EXPECT_EQ(newest_fitting(V{}, 100), V{});
    // Only the newest line is ever cut.
    EXPECT_EQ(newest_fitting(V{forty, "bb"}, 25), V{"bb"});
}

TEST(TextOps, CharsOfInvalidText) {
    EXPECT_EQ(chars::lossy("a\xFF"
                           "b\xC3"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    // An encoded surrogate is not valid UTF-8; each of its three bytes gets its own replacement
    // character.
    EXPECT_EQ(chars::lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(chars::count("\xF0\x9F\x98\x80x"), 2u);
    // The no-break space and the ideographic space U+3000 count as white space, though each takes
    // several bytes.
    EXPECT_EQ(pennon::trim_white_space("\xC2\xA0 a b\u3000"), "a b");
    EXPECT_EQ(pennon::trim_white_space_end("a \xE3\x80\x80 \xC2\xA0\n"), "a");
    EXPECT_EQ(pennon::trim_white_space_end("a \xA0"), "a \xA0");  // a stray byte is no white space
    EXPECT_EQ(pennon::trim_white_space_end("\xC2"), "\xC2");
    EXPECT_EQ(pennon::trim_white_space_end(" \t"), "");
}

}  // namespace
}  // namespace pennon_reports::diag::text_ops_test
