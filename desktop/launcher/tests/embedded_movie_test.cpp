/*
 * Checks how movies are found in a page's tags and scripts, and the text helpers that such a
 * search rests on. A table of pages runs through one parameterized test: each page is searched
 * against a fixed base address, and the results are cut down to address, flash variables and name.
 * The whole lists are compared, so order and duplicates count as much as the entries. The tests
 * after the table call the reference decoder, the attribute splitter, the movie check, the title
 * functions and the parameter splitter directly with edge cases.
 */
#include "desktop/launcher/embedded_movie/embedded_movie.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace embedded_movie_test {

namespace {

using pennon_launcher::embedded_movie::EmbeddedMovie;
namespace em = pennon_launcher::embedded_movie;

// The defaulted comparison covers all three members, so a row fails on a wrong name or wrong flash
// variables as well as on a wrong address. An absent optional also differs from one that holds an
// empty string.
struct Found {
    std::string url;
    std::optional<std::string> flashvars;
    std::optional<std::string> name;
    friend bool operator==(const Found&, const Found&) = default;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Found. An
// absent value gets a marker word, which tells it from an empty one in a failure message.
void PrintTo(const Found& f, std::ostream* os) {
    *os << "{" << f.url << ", " << f.flashvars.value_or("<none>") << ", " << f.name.value_or("<none>") << "}";
}

struct FinderCase {
    const char* what;
    std::string page;
    std::vector<Found> movies;
};

// A relative reference lands in the folder of this base: "zorg.swf" goes under /play/, while
// "/load?id=3" starts again at the root of the host. The base's own query, x=1, doesn't carry
// over.
std::vector<Found> find(const std::string& page) {
    auto base = pennon_url::Url::parse("https://games.example/play/zorg.html?x=1");
    std::vector<Found> out;
    for (const EmbeddedMovie& m : EmbeddedMovie::find_all(page, *base))
        out.push_back({m.url.href(), m.flashvars, m.name});
    return out;
}

// gtest falls back to dumping an object's bytes when it has no printer for it; the short
// description stands for the row instead.
void PrintTo(const FinderCase& c, std::ostream* os) { *os << c.what; }

class FinderTable : public testing::TestWithParam<FinderCase> {};

TEST_P(FinderTable, FindsThePageMovies) {
    const FinderCase& c = GetParam();
    EXPECT_EQ(find(c.page), c.movies) << c.what;
}

// The base page's address without its last segment and query, which is what a relative reference
// is joined to.
const std::string B = "https://games.example/play/";

// The rows fix which source wins and what is left out. An object and the embed nested in it with
// one address give one movie, with the object's id as name and its decoded "a=1&b=2", not the
// embed's "c=3". A title inside a script names a movie only from the same script block, and loses
// the words it shares with the page's title: "Zorg Adventure - Chat" on a page titled "Zorg
// Adventure - Play" leaves "Chat".
INSTANTIATE_TEST_SUITE_P(
    Pages, FinderTable,
    testing::Values(
        FinderCase{
            "classic object with param movie and nested embed of the same address",
            R"(<object id="zorg" classid="x"><param name="movie" value="zorg.swf"><param name="FlashVars" value="a=1&amp;b=2">)"
            R"(<embed src="zorg.swf" name="emb" flashvars="c=3"></object>)",
            {{B + "zorg.swf", "a=1&b=2", "zorg"}}},
        FinderCase{"the embed's name when the object has none",
                   R"(<OBJECT><PARAM NAME=movie VALUE=zorg.swf><EMBED SRC=zorg.swf NAME=emb></OBJECT>)",
                   {{B + "zorg.swf", std::nullopt, "emb"}}},
        FinderCase{"embed typed as a movie needs no .swf",
                   R"(<embed src="/load?id=3" type="application/x-shockwave-flash">)",
                   {{"https://games.example/load?id=3", std::nullopt, std::nullopt}}},
        FinderCase{"object with typed data but no .swf is not a movie",
                   R"(<object data="/load?id=3" type="application/x-shockwave-flash"></object>)",
                   {}},
        FinderCase{"object data with .swf alone",
                   R"(<object data="a/b.SWF" name=" Named "></object>)",
                   {{B + "a/b.SWF", std::nullopt, "Named"}}},
        FinderCase{
            "script movies come after tag movies, duplicates once",
            R"(<script>swfobject.embedSWF("game.swf?v=3", "x");</script><embed src="intro.swf"><embed src='game.swf?v=3'>)",
            {{B + "intro.swf", std::nullopt, std::nullopt}, {B + "game.swf?v=3", std::nullopt, std::nullopt}}},
        FinderCase{"install movies are never returned",
                   R"(<embed src="expressInstall.swf"><embed src="/x/PLAYERPRODUCTINSTALL.SWF"><embed src="real.swf">)",
                   {{B + "real.swf", std::nullopt, std::nullopt}}},
        FinderCase{"backslash-escaped slashes in a script string",
                   R"(<script>var u = "http:\/\/cdn.example\/g\/game.swf";</script>)",
                   {{"http://cdn.example/g/game.swf", std::nullopt, std::nullopt}}},
        FinderCase{"a quoted string with a space is no movie", R"(<script>x = "my game.swf";</script>)", {}},
        FinderCase{"apostrophe references sort by position with double-quote ones",
                   R"(<script>a('one.swf'); b("two.swf"); c('three.spl')</script>)",
                   {{B + "one.swf", std::nullopt, std::nullopt},
                    {B + "two.swf", std::nullopt, std::nullopt},
                    {B + "three.spl", std::nullopt, std::nullopt}}},
        FinderCase{"other schemes are dropped", R"(<embed src="ftp://h/a.swf"><embed src="data:x.swf">)", {}},
        FinderCase{"script title near the movie names it, shared words dropped",
                   "<html><title>Zorg Adventure - Play</title><script>\n"
                   "var chat = {title: '<title>Zorg Adventure - Chat</title>', src: 'chat.swf'};\n"
                   "</script>",
                   {{B + "chat.swf", std::nullopt, "Chat"}}},
        FinderCase{"a name equal to the page title keeps all its words",
                   "<title>Zorg Adventure</title><script>'<title>Zorg  Adventure</title>' + 'z.swf'</script>",
                   {{B + "z.swf", std::nullopt, "Zorg Adventure"}}},
        FinderCase{"the nearest of two script titles wins",
                   "<script>'<title>Far</title>'; '<title>Near</title>' + \"m.swf\"</script>",
                   {{B + "m.swf", std::nullopt, "Near"}}},
        FinderCase{"a title outside the reference's script block does not count",
                   "<script>'<title>Other</title>'</script><script>'m.swf'</script>",
                   {{B + "m.swf", std::nullopt, std::nullopt}}},
        FinderCase{"param outside an object is ignored", R"(<param name=movie value=a.swf><embed src=b.html>)", {}},
        FinderCase{"empty flash variables become none",
                   R"(<embed src="a.swf" flashvars="">)",
                   {{B + "a.swf", std::nullopt, std::nullopt}}}));

// A reference that can't be decoded stays in the text as written: an empty number, a surrogate
// such as 0xD800, a number past the last code point (1114112 is 0x110000) or one too big for 32
// bits. A plus sign before the digits is accepted, so "&#+68;" gives D. The four bytes expected
// for 128512 are its UTF-8 form.
TEST(Decode, References) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a&amp;b", "a&b"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#65;&#x42;&#X43;&#+68;", "ABCD"},
        {"&nbsp;", "&nbsp;"},                // unknown name stays
        {"&abcdefghijk;", "&abcdefghijk;"},  // ";" beyond 11 characters
        {"&#xD800;&#1114112;&#;&;", "&#xD800;&#1114112;&#;&;"},
        {"&&amp;", "&&"},
        {"&#128512;", "\xF0\x9F\x98\x80"},
        {"&#99999999999;", "&#99999999999;"},
    };
    for (const auto& c : cases) EXPECT_EQ(em::decode(c.in), c.out) << c.in;
}

// Names come back in lower case and in the order of the text, and a repeated name is kept, so both
// src values are in the list.
TEST(Attributes, QuotesBareValuesAndFlags) {
    using P = std::pair<std::string, std::string>;
    // A bare value runs to the next white space, so the slash in type=bare/ belongs to it. Quoted
    // values may hold spaces, and references inside them are decoded.
    auto attrs = em::attributes(R"( SRC = "a b.swf" data='x' flag type=bare/ Name="q&amp;r" src=second)");
    std::vector<P> want = {{"src", "a b.swf"}, {"data", "x"},   {"flag", ""},
                           {"type", "bare/"},  {"name", "q&r"}, {"src", "second"}};
    EXPECT_EQ(attrs, want);
    // Without a closing quote, the rest of the text is the value.
    EXPECT_EQ(em::attributes(R"(a="unterminated)"), (std::vector<P>{{"a", "unterminated"}}));
    // An equals sign with no name before it yields no attribute, not one with an empty name.
    EXPECT_TRUE(em::attributes("  =x").empty());
}

// With no type, the address decides. The query and fragment don't count and letter case doesn't
// matter, so "a.SWF?x#y" passes, while "?a.swf" fails because its path is empty.
TEST(IsMovie, AddressAndType) {
    EXPECT_TRUE(em::is_movie("a.SWF?x#y", std::nullopt));
    EXPECT_TRUE(em::is_movie("x.spl", std::nullopt));
    EXPECT_FALSE(em::is_movie(".sw", std::nullopt));
    EXPECT_FALSE(em::is_movie("?a.swf", std::nullopt));
    EXPECT_FALSE(em::is_movie("a.swf.html", std::nullopt));
    // A type that is given decides alone, whatever the address ends in. Even an empty type turns
    // "a.swf" down, and the whole text has to match, so a parameter after the type makes it fail.
    EXPECT_TRUE(em::is_movie("page.html", "Application/X-Shockwave-Flash"));
    EXPECT_TRUE(em::is_movie("", "application/futuresplash"));
    EXPECT_FALSE(em::is_movie("a.swf", ""));
    EXPECT_FALSE(em::is_movie("a.swf", "application/x-shockwave-flash; x=1"));
}

TEST(PageTitle, TrimmedDecodedOrNone) {
    EXPECT_EQ(em::page_title("<TITLE lang=en> Tom &amp; Jerry </Title>"), "Tom & Jerry");
    // White space alone counts as no title, not as an empty one, and so does a title without its
    // end tag.
    EXPECT_EQ(em::page_title("<title>   </title>"), std::nullopt);
    EXPECT_EQ(em::page_title("<title>no end"), std::nullopt);
}

TEST(WithoutSharedStart, Words) {
    // Shared words match whatever their letter case. The escaped bytes are a long dash in UTF-8,
    // which goes along with the words before it, and the double space in what remains becomes one.
    EXPECT_EQ(em::without_shared_start("Zorg Adventure \xE2\x80\x94 Level  2", std::string("zorg adventure")),
              "Level 2");
    EXPECT_EQ(em::without_shared_start("- : Chat", std::nullopt), "Chat");
    // Here nothing would be left after taking off the shared words, so the name stays whole, with
    // its white space closed up.
    EXPECT_EQ(em::without_shared_start("A   B", std::string("A B")), "A B");
}

TEST(Parameters, FormDecoded) {
    auto base = pennon_url::Url::parse("https://h/");
    // Empty pieces between ampersands are skipped, but a piece with an empty name is kept, and one
    // without an equals sign gets an empty value. A plus sign becomes a space, and %41 becomes A.
    auto m = em::movie_at(*base, "a.swf", std::string("a=1+2&&b=%41&=skip&c"), std::nullopt);
    ASSERT_TRUE(m);
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(m->parameters(), (std::vector<P>{{"a", "1 2"}, {"b", "A"}, {"", "skip"}, {"c", ""}}));
}

}  // namespace

}  // namespace embedded_movie_test
