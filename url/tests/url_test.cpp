/*
 * Checks URL parsing, its error codes, form decoding and lossy UTF-8 against tables of literal
 * inputs and results. The main table runs its inputs through the parser, with a parsed base where
 * the row names one, compares the serialized text, then parses that text again to show that
 * serializing is stable. The smaller tests look at what the text alone doesn't show: the separate
 * parts, an absent part against an empty one, and which error a bad input gives. Rows don't depend
 * on one another, so a new case needs only a new row.
 */
#include "url/url.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace pennon_url {
namespace {

struct Case {
    const char* input;
    const char* base;  // nullptr: none
    const char* href;  // nullptr: fails
};

// Results as the WHATWG URL standard gives them.
const Case kCases[] = {
    {"http://example.com", nullptr, "http://example.com/"},
    {"HTTP://EXAMPLE.com:80/a/../b/./c?x#y", nullptr, "http://example.com/b/c?x#y"},
    {"https://u:p@host:8443/p", nullptr, "https://u:p@host:8443/p"},
    {"https://host:443/", nullptr, "https://host/"},
    {"http:\\\\host\\a\\b", nullptr, "http://host/a/b"},
    {"http:////host/x", nullptr, "http://host/x"},
    {"  http://h/\ta\nb  ", nullptr, "http://h/ab"},
    {"http://h/a b<c>?q r'#f g`", nullptr, "http://h/a%20b%3Cc%3E?q%20r%27#f%20g%60"},
    {"foo://h/q r'?a'", nullptr, "foo://h/q%20r'?a'"},
    {"http://h/%2e%2E/x/%2e", nullptr, "http://h/x/"},
    {"http://h/a/..", nullptr, "http://h/"},
    {"http://0x7f.1/", nullptr, "http://127.0.0.1/"},
    {"http://3232235777/", nullptr, "http://192.168.1.1/"},
    {"http://1.2.3.256/", nullptr, nullptr},
    {"http://[::1]:8080/", nullptr, "http://[::1]:8080/"},
    {"http://[0:0:0:0:0:ffff:7f00:1]/", nullptr, "http://[::ffff:7f00:1]/"},
    {"http://[1:0:0:2::3:0]/", nullptr, "http://[1::2:0:0:3:0]/"},
    {"http://[::127.0.0.1]/", nullptr, "http://[::7f00:1]/"},
    {"http://[1::2::3]/", nullptr, nullptr},
    {"http://h:65536/", nullptr, nullptr},
    {"http://h:8a/", nullptr, nullptr},
    {"http://", nullptr, nullptr},
    {"http://a b/", nullptr, nullptr},
    {"http://%41.com/", nullptr, "http://a.com/"},
    {"http://bücher.example/", nullptr, "http://xn--bcher-kva.example/"},
    {"file:///C:/dir/f.swf", nullptr, "file:///C:/dir/f.swf"},
    {"file:///C|/dir/", nullptr, "file:///C:/dir/"},
    {"file://localhost/etc/x", nullptr, "file:///etc/x"},
    {"file:/tmp/a.swf", nullptr, "file:///tmp/a.swf"},
    {"file:///", nullptr, "file:///"},
    {"file://server/share/a", nullptr, "file://server/share/a"},
    {"mailto:someone@example.com", nullptr, "mailto:someone@example.com"},
    {"data:text/plain,a b", nullptr, "data:text/plain,a b"},
    {"foo://host:1/path", nullptr, "foo://host:1/path"},
    {"foo:/a/../b", nullptr, "foo:/b"},
    {"movie.swf", nullptr, nullptr},
    {"/abs", nullptr, nullptr},
    {"1http://h/", nullptr, nullptr},
    // Relative references.
    {"b.swf?x=1", "http://h/dir/a.swf?q", "http://h/dir/b.swf?x=1"},
    {"../up", "http://h/a/b/c", "http://h/a/up"},
    {"/root", "http://u@h:81/a/b", "http://u@h:81/root"},
    {"//other/x", "https://h/a", "https://other/x"},
    {"?new", "http://h/a/b?old#f", "http://h/a/b?new"},
    {"#frag", "http://h/a/b?old#f", "http://h/a/b?old#frag"},
    {"", "http://h/a/b?old#f", "http://h/a/b?old"},
    {"http:x", "http://h/a/b", "http://h/a/x"},
    {"\\x", "http://h/a/b", "http://h/x"},
    {"sub/f.swf", "file:///C:/movies/m.swf", "file:///C:/movies/sub/f.swf"},
    {"/other", "file:///C:/movies/m.swf", "file:///C:/other"},
    {"x", "mailto:a@b", nullptr},
    {"#f", "mailto:a@b", "mailto:a@b#f"},
};

TEST(Url, ParsesAndSerializesByTheStandard) {
    for (const auto& c : kCases) {
        std::optional<Url> base;
        if (c.base) {
            auto b = Url::parse(c.base);
            // A base must itself parse: a row whose base fails stops the whole test instead of
            // counting as an expected failure.
            ASSERT_TRUE(b) << c.base;
            base = *b;
        }
        auto u = Url::parse(c.input, base ? &*base : nullptr);
        if (!c.href) {
            EXPECT_FALSE(u) << c.input << " gave " << (u ? u->href() : "");
            continue;
        }
        // ASSERT, not EXPECT: the next lines read through u, which holds no Url after a failure.
        ASSERT_TRUE(u) << c.input << ": " << parse_error_text(u.error());
        EXPECT_EQ(u->href(), c.href) << c.input;
        // A serialized URL parses back to itself.
        auto again = Url::parse(u->href());
        ASSERT_TRUE(again) << u->href();
        EXPECT_EQ(again->href(), u->href());
    }
}

TEST(Url, Parts) {
    auto u = Url::parse("https://user:pw@Example.ORG:8080/a/b.swf?x=1&y=2#top");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->scheme(), "https");
    EXPECT_EQ(u->username(), "user");
    EXPECT_EQ(u->password(), "pw");
    EXPECT_EQ(u->host(), "example.org");
    // 8080 isn't the default of https, so it is kept; 443 would leave the port absent.
    EXPECT_EQ(u->port(), 8080);
    EXPECT_EQ(u->path(), "/a/b.swf");
    EXPECT_EQ(u->query(), "x=1&y=2");
    EXPECT_EQ(u->fragment(), "top");
    EXPECT_TRUE(u->is_special());

    // Nothing after this scheme begins with a slash, so the path is opaque, and host and query are
    // absent, not empty.
    auto m = Url::parse("mailto:x");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->has_opaque_path());
    EXPECT_FALSE(m->host());
    EXPECT_FALSE(m->query());

    // A bare question mark gives a query that is present and empty, unlike the absent one above.
    auto q = Url::parse("http://h/?");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->query(), "");
}

// The inputs fail at different steps: 99999 passes 65535 at its last digit, 1.2.3.4.5 has five
// parts where four is the limit, and "no scheme" has neither a colon to end a scheme nor a base to
// resolve against.
TEST(Url, ErrorsNameTheirCause) {
    struct E {
        const char* input;
        ParseError error;
    } cases[] = {
        {"no scheme", ParseError::RelativeUrlWithoutBase}, {"http://", ParseError::EmptyHost},
        {"http://h:99999", ParseError::InvalidPort},       {"http://1.2.3.4.5/", ParseError::InvalidIpv4Address},
        {"http://[zz]/", ParseError::InvalidIpv6Address},  {"http://a^b/", ParseError::InvalidDomainCharacter},
        {"http://xn--a.fr/", ParseError::IdnaError},
    };
    for (const auto& c : cases) {
        auto u = Url::parse(c.input);
        ASSERT_FALSE(u) << c.input;
        EXPECT_EQ(u.error(), c.error) << c.input;
    }
    EXPECT_EQ(fmt::format("{}", ParseError::RelativeUrlWithoutBase), "relative URL without a base");
}

TEST(FormUrlencoded, PlusPercentEmptyAndDuplicates) {
    using P = std::vector<std::pair<std::string, std::string>>;
    // The empty piece between the two ampersands gives no pair, while z without an equals sign
    // gives a pair with an empty value.
    EXPECT_EQ(parse_form_urlencoded("x=1&y=a+b&&z"), (P{{"x", "1"}, {"y", "a b"}, {"z", ""}}));
    EXPECT_EQ(parse_form_urlencoded("a=1&a=2&b==c"), (P{{"a", "1"}, {"a", "2"}, {"b", "=c"}}));
    // %2b comes out as a plus because pluses turn into spaces before escapes are decoded; %zz and
    // the cut-off %4 are no escapes and stay as text.
    EXPECT_EQ(parse_form_urlencoded("%41%2b=%e2%82%AC%zz%4"), (P{{"A+", "\xE2\x82\xAC%zz%4"}}));
    EXPECT_EQ(parse_form_urlencoded("bad=%FF%C3"), (P{{"bad", "\xEF\xBF\xBD\xEF\xBF\xBD"}}));
    EXPECT_EQ(parse_form_urlencoded(""), P{});
    EXPECT_EQ(parse_form_urlencoded("&&"), P{});
}

// F0 9F 98 is a proper beginning of a character, so its three bytes share one U+FFFD. ED can't be
// followed by A0, so the surrogate's three bytes are replaced one by one.
TEST(FormUrlencoded, LossyUtf8ReplacesMaximalSubparts) {
    struct C {
        std::string in, out;
    } cases[] = {
        {"abc", "abc"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xF0\x9F\x98", "\xEF\xBF\xBD"},                          // one truncated sequence, one U+FFFD
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
        {"a\x80z", "a\xEF\xBF\xBDz"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out);
}

}  // namespace
}  // namespace pennon_url
