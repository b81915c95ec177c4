// The backend without a network: URLs, links, the device id rule, local files
// and bundles, and the texts of log lines.
#include <gtest/gtest.h>

#include <fstream>

#include "frontend-utils/navigator/backend.hpp"
#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "frontend-utils/navigator/http_client.hpp"
#include "frontend-utils/navigator/link_kind.hpp"
#include "frontend-utils/navigator/maker.hpp"
#include "frontend-utils/navigator/send.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_navigator::navigator_test {
namespace {

using testing::Fixture;

// Drives the navigator backend through a Fixture whose ui records what is opened, run, restarted
// and asked for, and checks those records, the results of futures and the captured log lines.
// Helpers such as header building and link kinds are also called directly. Backends made from one
// fixture share its ui, so its counts carry over between them, and logs are flushed before they
// are read. url() dereferences the parse result unchecked, so give it only texts known to parse.
pennon_url::Url url(std::string_view s) { return *pennon_url::Url::parse(s); }

NavigatorSettings settings_at(std::string_view base) {
    NavigatorSettings s;
    s.base_url = url(base);
    return s;
}

TEST(NavigatorUrls, ResolveAgainstTheBaseAndUpgrade) {
    Fixture f;
    auto plain = f.make(settings_at("http://games.test/a/b/"));
    EXPECT_EQ(plain->resolve_url("movie.swf")->href(), "http://games.test/a/b/movie.swf");
    auto s = settings_at("http://games.test/a/b/");
    s.upgrade_to_https = true;
    auto up = f.make(s);
    EXPECT_EQ(up->resolve_url("movie.swf")->href(), "https://games.test/a/b/movie.swf");
    // Port 443 must be written out under http but is the default of https, so it vanishes once the
    // scheme changes.
    EXPECT_EQ(up->resolve_url("http://x.test:443/p")->href(), "https://x.test/p");
    EXPECT_EQ(up->resolve_url("ftp://files.test/a")->href(), "ftp://files.test/a");
    EXPECT_EQ(up->resolve_url("https://y.test/")->href(), "https://y.test/");
}

TEST(NavigatorUrls, AnInvalidUrlFailsWithItsTextAndReason) {
    Fixture f;
    auto nav = f.make(settings_at("http://games.test/"));
    auto r = f.run(nav->fetch(pennon_core::Request::get("http://[::1")));
    ASSERT_FALSE(r);
    // The error carries the text as requested, since the unclosed IPv6 bracket leaves no parsed
    // address to name.
    EXPECT_EQ(r.error().url, "http://[::1");
    EXPECT_EQ(r.error().error.kind(), pennon_core::LoadError::Kind::FetchError);
    EXPECT_TRUE(r.error().error.payload().starts_with("Invalid URL http://[::1: ")) << r.error().error.payload();
}

TEST(NavigatorDeviceId, MakersDomainsAndReplacement) {
    // The name must match on whole labels at the end of the host: notfraymark.games only shares
    // its last letters, and fraymark.games.evil.test has the name in front. Deeper subdomains
    // count too, as a.b.swordtide.com shows.
    struct Case {
        const char* host;
        bool maker;
    } cases[] = {
        {"fraymark.games", true},     {"api.fraymark.games", true},        {"a.b.swordtide.com", true},
        {"notfraymark.games", false}, {"fraymark.games.evil.test", false}, {"swordtide.co", false},
        {"x.fraymark-cdn.net", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_maker_host(c.host), c.maker) << c.host;
    pennon_core::Request r = pennon_core::Request::get("http://fraymark.games/");
    r.headers = {{"A", "1"}, {"X-Device-ID", "old"}};
    put_device_id(r, "id-1");
    ASSERT_EQ(r.headers.size(), 2u);
    EXPECT_EQ(r.headers[1].second, "id-1");
    // The lower-case entry stays at index 0 and the new one is appended, so the request then
    // carries both spellings.
    r.headers = {{"x-device-id", "lower"}};
    put_device_id(r, "id-2");
    ASSERT_EQ(r.headers.size(), 2u);  // only the exact name is replaced
    EXPECT_EQ(r.headers[1], (std::pair<std::string, std::string>{"X-Device-ID", "id-2"}));
}

TEST(NavigatorLinks, FormVariablesRestartsScriptsAndPages) {
    Fixture f;
    auto nav = f.make(settings_at("http://games.test/dir/"));
    // Even with the POST method the variables end up in the query, as the ui is handed an address
    // alone; the space becomes a plus sign.
    pennon_core::NavigationForm vars{pennon_core::NavigationMethod::Post, {{"a", "1"}, {"b", "x y"}}};
    nav->navigate_to_url("page.html", "_blank", vars);
    // Variables join an existing query after an ampersand and before the fragment. The ampersand
    // inside the value is escaped as %26, or it would split the pair.
    nav->navigate_to_url("page.html?q=1#frag", "", pennon_core::NavigationForm{{}, {{"c", "&"}}});
    nav->navigate_to_url("page.html?", "", pennon_core::NavigationForm{{}, {{"d", "4"}}});
    nav->navigate_to_url("javascript:alert('a b')", "_self", std::nullopt);
    {
        pennon::testing::LogLines logs{std::string(log_target)};
        nav->navigate_to_url("http://[::1", "_self", std::nullopt);
        pennon::log::flush();
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines()[0].find("Could not parse URL because of"), std::string::npos);
    }
    EXPECT_EQ(f.ui->websites, (std::vector<std::string>{"http://games.test/dir/page.html?a=1&b=x+y",
                                                        "http://games.test/dir/page.html?q=1&c=%26#frag",
                                                        "http://games.test/dir/page.html?d=4"}));
    EXPECT_EQ(f.ui->scripts, (std::vector<std::string>{"alert('a b')"}));

    auto game = f.make(settings_at("https://swordtide.fraymark.games/play/"));
    // Path and target match in other letter cases and with a closing slash, so this link restarts
    // the game instead of opening a page.
    game->navigate_to_url("https://swordtide.fraymark.games/Play-Now/", "_SELF", std::nullopt);
    EXPECT_EQ(f.ui->restarts, 1);
    // The ui already holds the first backend's websites, so only the growth is counted. Each of
    // the next four links misses a restart by its target, a query, a longer path or form
    // variables, and is opened instead.
    const std::size_t opened = f.ui->websites.size();
    game->navigate_to_url("https://swordtide.fraymark.games/play-now/", "_blank", std::nullopt);
    game->navigate_to_url("https://swordtide.fraymark.games/play-now?x=1", "_self", std::nullopt);
    game->navigate_to_url("https://swordtide.fraymark.games/play-now/more", "_self", std::nullopt);
    game->navigate_to_url("https://swordtide.fraymark.games/play-now", "_self",
                          pennon_core::NavigationForm{{}, {{"v", "1"}}});
    EXPECT_EQ(f.ui->restarts, 1);
    EXPECT_EQ(f.ui->websites.size(), opened + 4);
}

TEST(NavigatorLinks, BlankTargetsAreNormalized) {
    // The normalizing call comes from the base class and ends in the overridden navigate_to_url,
    // so the target recorded there is the normalized one.
    struct Spy final : pennon_core::NavigatorBackend {
        std::vector<std::string> targets;
        void navigate_to_url(const std::string&, const std::string& t,
                             const std::optional<pennon_core::NavigationForm>&) override {
            targets.push_back(t);
        }
        pennon::Future<pennon_core::FetchResult> fetch(pennon_core::Request) override { std::abort(); }
        std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& u) override {
            return pennon_url::Url::parse(u);
        }
        void spawn_future(pennon::Future<pennon_core::LoadResult>) override {}
    } spy;
    // The word is accepted with or without the underscore, but only whole: _blanket and the empty
    // target pass through unchanged.
    for (const char* t : {"blank", "_BLANK", "BlAnK", "_blanket", ""}) spy.navigate_to_url_normalized("a", t);
    EXPECT_EQ(spy.targets, (std::vector<std::string>{"_blank", "_blank", "_blank", "_blanket", ""}));
}

class NavigatorFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so it needs a writable array, not a string
        // literal.
        char templ[] = "/tmp/navigator-files-XXXXXX";
        dir_ = mkdtemp(templ);
        std::filesystem::create_directories(dir_ / "bundle" / "content" / "sub dir");
        std::ofstream(dir_ / "movie.txt") << "plain file";
        std::ofstream(dir_ / "bundle" / "content" / "sub dir" / "a b.txt") << "bundled";
        std::ofstream(dir_ / "bundle" / "pennon-bundle.toml") << "[bundle]\nname = \"T\"\nurl = \"file:///m.swf\"\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(NavigatorFiles, AFileUrlWithAQueryReadsThePathAndKeepsTheText) {
    Fixture f;
    auto movie = std::make_shared<pennon_frontend::PlayingContent>(
        pennon_frontend::PlayingMovie{url("file://" + (dir_ / "m.swf").string()), dir_});
    auto nav = f.make(settings_at("file://" + dir_.string() + "/"), movie);
    // The query plays no part in finding the file: movie.txt is what is opened and asked about,
    // while the reply's address keeps ?x=1. Status 0 marks a reply without an HTTP status.
    auto r = f.run(nav->fetch(pennon_core::Request::get("movie.txt?x=1")));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)->url(), "file://" + dir_.string() + "/movie.txt?x=1");
    EXPECT_EQ((*r)->status(), 0);
    EXPECT_EQ(testing::text(*f.run((*r)->body())), "plain file");
    EXPECT_EQ(f.ui->asked.back(), dir_ / "movie.txt");

    f.ui->allow_files = false;
    auto refused = testing::load(f, *nav, pennon_core::Request::get("movie.txt"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Could not fetch: \"Permission denied\"");
    // Files are still refused here, yet the error differs: a file address with a host gives no
    // local path to ask permission for.
    auto remote = testing::load(f, *nav, pennon_core::Request::get("file://server.test/share/x"));
    EXPECT_EQ(remote.error(), "Could not fetch: \"Could not turn url into file path\"");
}

TEST_F(NavigatorFiles, BundlesReadDecodedPathsAndRefuseDotsAndSlashes) {
    auto bundle = pennon_frontend::Bundle::from_path(dir_ / "bundle");
    ASSERT_TRUE(bundle) << bundle.error().display();
    auto content = std::make_shared<pennon_frontend::PlayingContent>(
        pennon_frontend::PlayingBundle{url("file://" + (dir_ / "bundle").string()), dir_, std::move(*bundle)});
    Fixture f;
    auto nav = f.make(settings_at("file:///"), content);
    auto ok = testing::load(f, *nav, pennon_core::Request::get("file:///sub%20dir/a%20b.txt"));
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(testing::text(*ok), "bundled");
    EXPECT_TRUE(f.ui->asked.empty());  // bundle content needs no permission
    // Escaped dots, slash and backslash, a NUL and a byte that is not UTF-8. Each load must fail,
    // whichever step refuses it.
    for (const char* bad : {"file:///sub%20dir/%2e%2e/%2e%2e/movie.txt", "file:///sub%20dir%2F..%2Fx", "file:///a%5Cb",
                            "file:///a%00b", "file:///%FF"}) {
        auto r = testing::load(f, *nav, pennon_core::Request::get(bad));
        EXPECT_FALSE(r) << bad;
    }
    EXPECT_EQ(*bundle_path("/a/b%20c"), "/a/b c");
    // Dots have to be looked for after decoding, or %2E would pass as ordinary text.
    EXPECT_FALSE(bundle_path("/a/%2E/b"));
    EXPECT_FALSE(bundle_path("/a/./b")) << "the URL parser drops these, the check stands anyway";
}

TEST(NavigatorTexts, LoggedUrlsErrorMessagesDurationsStatuses) {
    EXPECT_EQ(fetch::logged("https://h.test/p/q.swf?token=1#f"), "https://h.test/p/q.swf");
    EXPECT_EQ(fetch::logged("?x"), "");
    EXPECT_EQ(fetch::logged("#x"), "");
    // A URL's user name and password stay out as well.
    EXPECT_EQ(fetch::logged("http://ann:pw@h.test:8080/a@b.swf?x=1"), "http://h.test:8080/a@b.swf");
    EXPECT_EQ(fetch::logged("https://u:p@w@h.test"), "https://h.test");
    EXPECT_EQ(fetch::logged("https://ann@h.test/"), "https://h.test/");
    EXPECT_EQ(fetch::logged("http://h.test/p?next=http://u:pw@x.test"), "http://h.test/p");
    EXPECT_EQ(fetch::logged("relative/a//u:p@b"), "relative/a//u:p@b");
    // Each address inside the message is cleaned on its own and ends at a parenthesis, space or
    // quote, so the quoted "q?=1" survives; httpx is no address at all. The causes are joined on
    // with colons and kept word for word, hence ?kept.
    HttpError e{HttpError::Kind::Request,
                "error sending request for url (https://u:pw@h.test/a?secret=1): redirect to http://b.test/c#frag "
                "httpx http://x.test/\"q?=1\"",
                {"client error (Connect)", "Connection refused (os error 111) at http://k.test/?kept"}};
    EXPECT_EQ(fetch::error_message(e),
              "error sending request for url (https://h.test/a): redirect to http://b.test/c httpx "
              "http://x.test/\"q?=1\": client error (Connect): Connection refused (os error 111) at "
              "http://k.test/?kept");
    using namespace std::chrono;
    // The unit is the largest the time fills at least once, with zero given in ns, and closing
    // zeros of the fraction are dropped.
    EXPECT_EQ(fetch::duration_text(seconds(8) + microseconds(153)), "8.000153s");
    EXPECT_EQ(fetch::duration_text(nanoseconds(333'333'333)), "333.333333ms");
    EXPECT_EQ(fetch::duration_text(microseconds(312'500)), "312.5ms");
    EXPECT_EQ(fetch::duration_text(seconds(15)), "15s");
    EXPECT_EQ(fetch::duration_text(nanoseconds(0)), "0ns");
    EXPECT_EQ(fetch::duration_text(nanoseconds(1500)), "1.5\xC2\xB5s");
    EXPECT_EQ(fetch::status_text(404), "404 Not Found");
    EXPECT_EQ(fetch::status_text(599), "599 <unknown status code>");
    EXPECT_EQ(fetch::content_type_encoding("text/plain; charset=UTF-8"), "UTF-8");
    EXPECT_EQ(fetch::content_type_encoding("text/plain; charset=ISO-8859-1"), "windows-1252");
    EXPECT_EQ(fetch::content_type_encoding("text/plain; charset= latin1 "), "windows-1252");
    // A charset is found only when spelled in lower case; a further parameter or a non-ASCII byte
    // after it also leaves the result empty.
    EXPECT_EQ(fetch::content_type_encoding("text/plain; charset=UTF-8; q=1"), "");
    EXPECT_EQ(fetch::content_type_encoding("text/plain; Charset=UTF-8"), "");
    EXPECT_EQ(fetch::content_type_encoding("application/x-shockwave-flash"), "");
    EXPECT_EQ(fetch::content_type_encoding("text/plain; charset=utf-8\xC3\xA9"), "");
}

TEST(NavigatorSending, ListedKindsAndBuiltRequests) {
    // Only the last extension of the last path segment counts, in any letter case: Main.SWF is
    // listed despite the .txt in its query, p.png.gz ends in gz and is not, and a folder's .swf
    // says nothing about b.
    struct Case {
        const char* url;
        bool listed;
    } cases[] = {
        {"http://h.test/a/Main.SWF?x=y.txt", true},
        {"http://h.test/a/b.json", true},
        {"http://h.test/a/", false},
        {"http://h.test/a/b", false},
        {"http://h.test/a.swf/b", false},
        {"http://h.test/p.png.gz", false},
        {"http://h.test/x.otf#f.gz", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_listed_kind(url(c.url)), c.listed) << c.url;

    pennon_core::Request get = pennon_core::Request::get("x");
    // Names differing only in case both go out, in the order given, and a GET without a body still
    // gets an empty Content-Type.
    get.headers = {{"A", "1"}, {"a", "2"}};
    auto built = build_request(get, url("http://h.test/"));
    ASSERT_TRUE(built);
    EXPECT_EQ(built->headers, (HeaderList{{"A", "1"}, {"a", "2"}, {"Content-Type", ""}}));
    pennon_core::Request post{
        "x", pennon_core::NavigationMethod::Post, {}, std::pair{std::vector<std::uint8_t>{1, 2}, "a/b"}};
    Validators v{"\"e1\"", std::nullopt};
    built = build_request(post, url("http://h.test/"), &v);
    ASSERT_TRUE(built);
    EXPECT_TRUE(built->post);
    EXPECT_EQ(built->headers, (HeaderList{{"If-None-Match", "\"e1\""}, {"Content-Type", "a/b"}}));
    // A line break in a value would start a new header line. This and the other malformed names
    // and values make the build fail, with a message that must not repeat the address's query.
    for (auto bad : {std::pair<std::string, std::string>{"A", "x\ny"}, {"A B", "x"}, {"", "x"}, {"A", "\x7f"}}) {
        get.headers = {bad};
        auto r = build_request(get, url("http://h.test/p?q=secret"));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().error.kind(), pennon_core::LoadError::Kind::FetchError);
        EXPECT_EQ(r.error().error.payload().find("secret"), std::string::npos);
    }
}

TEST(NavigatorSetUp, TheBaseIsTheMoviesFolderAndTheCookieCountsForTheFirstForm) {
    // The last path segment goes while query and fragment stay. A bare host already has the path
    // /, and a data address has no folder to cut to.
    for (const auto& [movie, base] : std::vector<std::pair<const char*, const char*>>{
             {"https://games.test/games/a.swf?x=1", "https://games.test/games/?x=1"},
             {"https://games.test/a.swf", "https://games.test/"},
             {"https://games.test", "https://games.test/"},
             {"file:///home/u/m.swf#f", "file:///home/u/#f"},
             {"data:text/plain,hi", "data:text/plain,hi"}})
        EXPECT_EQ(folder_of(url(movie)).href(), base) << movie;

    Fixture f;
    NavigatorSettings s = settings_at("https://cdn.games.test/swf/");
    s.cookie_origin = url("https://www.games.test/play/index.html");
    s.cookie = "sid=7; Path=/play";
    auto nav = f.make(s);
    const auto lines = nav->cookies()->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("www.games.test"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("/play"), std::string::npos) << lines[0];
}

TEST(NavigatorLinks, KindsNamedInTheOpeningLine) {
    struct Case {
        const char* link;
        LinkKind kind;
    };
    // Hosts match by whole labels, ignoring case and a closing dot. Query values are decoded
    // first, so x=%62uy reads as buy, while the name in ?buy=1 does not count. The shop and forums
    // hosts stay Browser even with coins or buy in the path.
    const std::vector<Case> cases = {
        {"https://checkout.paypal.com/pay", LinkKind::Purchase},
        {"https://notpaypal.com/pay", LinkKind::Browser},
        {"https://WWW.FRAYMARK.GAMES./Store/Coins", LinkKind::Purchase},
        {"https://fraymark.games/news?buy=1", LinkKind::Browser},
        {"https://fraymark.games/game/charpage?item=coins", LinkKind::Browser},
        {"https://fraymark.games/a%2Fb/Buy-Now", LinkKind::Purchase},
        {"https://fraymark.games/%FF/buy", LinkKind::Purchase},
        {"https://fraymark.games/play?x=%62uy", LinkKind::Purchase},
        {"https://shop.fraymark.games/coins", LinkKind::Browser},
        {"https://forums.fraymark.games/buy", LinkKind::Browser},
        {"https://fraymark.games/about", LinkKind::Browser},
        {"mailto:pay@paypal.com", LinkKind::Browser},
        {"file:///buy", LinkKind::Browser},
    };
    for (const auto& c : cases) EXPECT_EQ(classify(url(c.link)), c.kind) << c.link;
    // One bad byte keeps the whole text escaped, %41 included, but B is still lowered.
    EXPECT_EQ(decode_lower("%41B%ff"), "%41b%ff") << "not UTF-8 once decoded: the text as given";

    Fixture f;
    auto nav = f.make(settings_at("http://games.test/"));
    // All levels are captured, so the single line expected below also shows that nothing else is
    // logged under this target.
    pennon::testing::LogLines logs{std::string(log_target), pennon::testing::LogLines::AllLevels};
    nav->navigate_to_url("https://www.paypal.com/checkout?token=secret", "_blank", std::nullopt);
    pennon::log::flush();
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find("Opening link (Purchase): https://www.paypal.com/checkout"), std::string::npos)
        << logs.lines()[0];
    EXPECT_EQ(logs.lines()[0].find("secret"), std::string::npos);
}

}  // namespace
}  // namespace pennon_navigator::navigator_test
