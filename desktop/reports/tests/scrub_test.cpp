/*
 * Checks the functions that take private text out of what a report carries: URL queries, cookie
 * and authorization headers, the home folder and the folders of paths. Each works from text to
 * text without shared state, so the tests are mostly tables of input and expected output.
 */
#include "desktop/reports/scrub.hpp"

#include <gtest/gtest.h>

namespace pennon_reports::scrub_test {
namespace {

TEST(Scrub, CleanUrl) {
    // A web address loses its query and fragment; a file: address also loses its folders, which
    // can name the user.
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.org/a/b.swf?x=1#f", "https://example.org/a/b.swf"},
        {"file:///Users/me/Games/b.swf?x=1", "file:///b.swf"},
        {"FILE:///x/b.swf", "FILE:///x/b.swf"},
        {"file:///dir/", "file:///"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(clean_url(in), out);
}

TEST(Scrub, Secrets) {
    // A question mark counts as a query only if an equals sign follows before the next blank, so
    // "a?b c=d" stays. Header names match in any case, and everything after them goes up to the
    // line end, which is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"GET https://x.example/a?session=abc&token=xyz done", "GET https://x.example/a?~ done"},
        {"(/save.php?sid=1)", "(/save.php?~)"},
        {"why? because", "why? because"},
        {"a?b c=d", "a?b c=d"},
        {"Cookie: sid=1; theme=dark\nnext", "Cookie: ~\nnext"},
        {"set-cookie:a=1", "set-cookie:~"},
        {"Proxy-Authorization: Basic dXNlcjpwYXNz\r\n", "Proxy-Authorization: ~\r\n"},
        {"authorization:", "authorization:"},
        {"headers Authorization: Bearer t / Cookie: c", "headers Authorization: ~"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(scrub_secrets(in), out) << in;
    EXPECT_EQ(cut_paths("opened https://x.example/g.swf?k=v", std::nullopt), "opened https://x.example/g.swf?~");
}

TEST(Scrub, HomeFolder) {
    EXPECT_EQ(replace_ignoring_case("/USERS/ME/x and /users/me/y", "/users/me"), "~/x and ~/y");
    EXPECT_EQ(replace_home("/Users/ME/a", "/Users/me/"), "~/a");
    // A home of three characters is too short to be replaced, one of four is long enough.
    EXPECT_EQ(replace_home("/ab/x", "/ab"), "/ab/x");
    EXPECT_EQ(replace_home("/abc/x", "/abc"), "~/x");
    // Without its trailing slashes this home is empty, so nothing is replaced.
    EXPECT_EQ(replace_home("//x", "///"), "//x");
    EXPECT_EQ(replace_home("C:/Users/me/x C:\\Users\\me\\y", "C:\\Users\\me"), "~/x ~\\y");
}

TEST(Scrub, CutPaths) {
    const std::string_view home = "/Users/me";
    // A path is cut to its last part only where a word starts, which spares "a/b" and web
    // addresses. The no-break space (C2 A0) separates words too.
    const std::pair<const char*, const char*> cases[] = {
        {"cannot open /Users/me/Games/x/game.swf (code 2)", "cannot open game.swf (code 2)"},
        {"(\"/tmp/a/b.log\")", "(\"b.log\")"},
        {"(C:\\Games\\x.exe,", "(x.exe,"},
        {"/tmp/cache/", ""},
        {"a/b https://x/y", "a/b https://x/y"},
        {"one\ttwo\n  /a/b\xC2\xA0/c/d",
         "one\ttwo\n  b\xC2\xA0"
         "d"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(cut_paths(in, home), out) << in;
}

}  // namespace
}  // namespace pennon_reports::scrub_test
