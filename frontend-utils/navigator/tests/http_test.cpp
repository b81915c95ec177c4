// Loads over HTTP and HTTPS from the tests' own servers: headers and cookies,
// statuses, redirects, proxies, bodies cut or stalled, and the second
// attempt on a new connection, every time limit on a ManualClock.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "frontend-utils/navigator/backend.hpp"
#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "platform/clock.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_navigator::http_test {
namespace {

using pennon_core::LoadError;
using pennon_core::Request;
using testing::Fixture;
using testing::TestServer;

class Http : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char templ[] = "/tmp/navigator-http-XXXXXX";
        files_ = new std::filesystem::path(mkdtemp(templ));
        std::ofstream(*files_ / "a.txt") << "hello over the network";
        server_ = new TestServer(*files_);
    }
    static void TearDownTestSuite() {
        delete server_;
        std::filesystem::remove_all(*files_);
        delete files_;
    }
    NavigatorSettings settings() const {
        NavigatorSettings s;
        s.base_url = *pennon_url::Url::parse(server_->http("/"));
        s.extra_ca_file = server_->ca_file();
        return s;
    }
    static std::string unique(std::string_view what) {
        static int n = 0;
        return std::string(what) + std::to_string(++n) + "-" + std::to_string(::getpid());
    }
    static TestServer& server() { return *server_; }
    Fixture f;
    static inline TestServer* server_ = nullptr;
    static inline std::filesystem::path* files_ = nullptr;
};

bool has(const std::vector<std::string>& lines, std::string_view part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

TEST_F(Http, LoadsOverHttpAndHttpsWholeAndInPieces) {
    auto nav = f.make(settings());
    for (const std::string& u : {server().http("/files/a.txt"), server().https("/files/a.txt")}) {
        auto r = f.run(nav->fetch(Request::get(u)));
        ASSERT_TRUE(r) << r.error().error.display();
        EXPECT_EQ((*r)->status(), 200);
        EXPECT_FALSE((*r)->redirected());
        EXPECT_EQ((*r)->url(), u);
        EXPECT_EQ((*r)->text_encoding(), "UTF-8");
        EXPECT_EQ(*(*r)->expected_length(), 22u);
        std::string got;
        for (;;) {
            auto piece = f.run((*r)->next_chunk());
            ASSERT_TRUE(piece);
            if (!*piece) break;
            got += testing::text(**piece);
        }
        EXPECT_EQ(got, "hello over the network");
    }
    auto whole = testing::load(f, *nav, Request::get("files/a.txt"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(testing::text(*whole), "hello over the network");
}

// Threads started with a body's first bytes took the receiving thread's
// core for their first milliseconds: they wait from the first load on.
TEST_F(Http, TheCopierAndFaultingThreadsWaitFromTheFirstLoad) {
    auto count = [](std::string_view name) {
        int n = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string comm;
            std::getline(std::ifstream(task.path() / "comm"), comm);
            n += comm == name;
        }
        return n;
    };
    // The system keeps 15 characters of a thread's name.
    const std::string copier = std::string("pennon-http-copy").substr(0, 15);
    EXPECT_EQ(count(copier), 0);
    EXPECT_EQ(count("pennon-prefault"), 0);
    auto nav = f.make(settings());
    auto whole = testing::load(f, *nav, Request::get("files/a.txt"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(testing::text(*whole), "hello over the network");
    EXPECT_TRUE(pennon_testlib::eventually([&] { return count(copier) == 1; }));
#ifdef MADV_POPULATE_WRITE
    EXPECT_TRUE(pennon_testlib::eventually([&] { return count("pennon-prefault") > 0; }));
#endif
}

TEST_F(Http, CertificatesAreAlwaysVerified) {
    auto nav = f.make(settings());
    auto wrong = f.run(nav->fetch(Request::get(server().wrong_name("/files/a.txt"))));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().error.kind(), LoadError::Kind::InvalidDomain);
    auto s = settings();
    s.extra_ca_file.reset();  // the system's trust alone does not know the test CA
    auto plain = f.make(s);
    auto unknown = f.run(plain->fetch(Request::get(server().https("/files/a.txt"))));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().error.kind(), LoadError::Kind::InvalidDomain);
}

// What an outside client makes of the same URL with the same environment:
// true when it loads. curl reads CURL_CA_BUNDLE (this curl, 7.88, leaves
// SSL_CERT_FILE alone); Python's ssl reads SSL_CERT_FILE as OpenSSL's default
// paths do.
bool outside_loads(bool python, const std::string& url, const std::vector<std::pair<const char*, std::string>>& env) {
    std::string cmd = "env -u CURL_CA_BUNDLE -u SSL_CERT_FILE";
    for (const auto& [name, value] : env) cmd += std::string(" ") + name + "='" + value + "'";
    if (python)
        cmd += " /usr/bin/python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1]).read()' '" + url +
               "' 2>/dev/null";
    else cmd += " curl -s -f -o /dev/null '" + url + "'";
    return std::system(cmd.c_str()) == 0;
}

// The certificate bundle named by the environment is trusted:
// CURL_CA_BUNDLE, else SSL_CERT_FILE; without either the test's own
// authority is unknown and the load is refused with the connect line.
TEST_F(Http, TheEnvironmentsCertificateBundleIsTrusted) {
    struct Restore {
        ~Restore() {
            ::unsetenv("CURL_CA_BUNDLE");
            ::unsetenv("SSL_CERT_FILE");
        }
    } restore;
    const std::string url = server().https("/files/a.txt");
    const std::string ca = server().ca_file().string();
    const std::string other = "/etc/ssl/certs/ca-certificates.crt";  // the system's, without the test's authority
    struct Case {
        std::vector<std::pair<const char*, std::string>> env;
        bool loads;
        bool python;  // the outside client: Python, else curl
    } cases[] = {
        {{}, false, false},
        {{{"SSL_CERT_FILE", ca}}, true, true},
        {{{"CURL_CA_BUNDLE", ca}}, true, false},
        {{{"CURL_CA_BUNDLE", other}, {"SSL_CERT_FILE", ca}}, false, false},
        {{{"CURL_CA_BUNDLE", ca}, {"SSL_CERT_FILE", other}}, true, false},
    };
    for (const Case& c : cases) {
        ::unsetenv("CURL_CA_BUNDLE");
        ::unsetenv("SSL_CERT_FILE");
        std::string shown;
        for (const auto& [name, value] : c.env) {
            ::setenv(name, value.c_str(), 1);
            shown += std::string(name) + "=" + value + " ";
        }
        EXPECT_EQ(outside_loads(c.python, url, c.env), c.loads) << (c.python ? "python" : "curl") << " with " << shown;
        auto s = settings();
        s.extra_ca_file.reset();
        pennon::testing::LogLines logs{std::string(log_target)};
        auto nav = f.make(s);
        auto r = f.run(nav->fetch(Request::get(url)));
        if (c.loads) {
            ASSERT_TRUE(r) << shown << r.error().error.display();
            EXPECT_EQ(testing::text(*f.run((*r)->body())), "hello over the network") << shown;
            continue;
        }
        ASSERT_FALSE(r) << shown;
        EXPECT_EQ(r.error().error.kind(), LoadError::Kind::InvalidDomain) << shown;
        pennon::log::flush();
        EXPECT_TRUE(has(logs.lines(), "Couldn't connect to load " + url + ": error sending request for url (" + url +
                                          "): SSL certificate problem: unable to get local issuer certificate"))
            << shown;
    }
}

TEST_F(Http, UserAgentRefererCookiesAndContentType) {
    auto s = settings();
    s.referer = *pennon_url::Url::parse("https://portal.test/page?x=1");
    s.cookie = "session=abc123; Path=/";
    auto nav = f.make(s);
    auto set = testing::load(f, *nav, Request::get(server().http("/set-cookie?c=from_server%3D7")));
    ASSERT_TRUE(set);
    auto echo = testing::load(f, *nav, Request::get(server().http("/echo")));
    ASSERT_TRUE(echo);
    const std::string seen = testing::text(*echo);
    EXPECT_NE(seen.find("[\"User-Agent\", \"" + user_agent() + "\"]"), std::string::npos) << seen;
    EXPECT_NE(seen.find("[\"Referer\", \"https://portal.test/page?x=1\"]"), std::string::npos) << seen;
    EXPECT_NE(seen.find("session=abc123"), std::string::npos) << seen;
    EXPECT_NE(seen.find("from_server=7"), std::string::npos) << seen;
    EXPECT_NE(seen.find("[\"Content-Type\", \"\"]"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("X-Device-ID"), std::string::npos);

    Request post{server().http("/echo"),
                 pennon_core::NavigationMethod::Post,
                 {{"X-A", "1"}, {"x-a", "2"}},
                 std::pair{std::vector<std::uint8_t>{'k', '=', 'v'}, "application/x-www-form-urlencoded"}};
    auto posted = testing::load(f, *nav, post);
    ASSERT_TRUE(posted);
    const std::string p = testing::text(*posted);
    EXPECT_NE(p.find("\"method\": \"POST\""), std::string::npos) << p;
    EXPECT_NE(p.find("\"body\": \"k=v\""), std::string::npos) << p;
    EXPECT_NE(p.find("[\"X-A\", \"1\"], [\"x-a\", \"2\"]"), std::string::npos) << p;
    EXPECT_NE(p.find("[\"Content-Type\", \"application/x-www-form-urlencoded\"]"), std::string::npos) << p;

    // A value with a line feed fails before any connection.
    const std::size_t before = server().requests("/echo?lf").size();
    auto bad = testing::load(f, *nav, Request{server().http("/echo?lf"), {}, {{"X", "a\nb"}}, std::nullopt});
    ASSERT_FALSE(bad);
    EXPECT_EQ(server().requests("/echo?lf").size(), before);
}

// A kept handle is reset for its next transfer: what the cookie jar's set-up
// made on it is freed first (libcurl's reset drops it without freeing).
TEST_F(Http, KeptHandlesLeaveNothingOfTheirCookieSetUp) {
#if defined(__SANITIZE_ADDRESS__)
    auto nav = f.make(settings());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(testing::load(f, *nav, Request::get(server().http("/echo"))));
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#else
    GTEST_SKIP() << "needs the leak checker (asan preset)";
#endif
}

// Transfers one after another go over the same kept libcurl handle: each
// sends its own method, body and headers, nothing of the one before.
TEST_F(Http, ATransferKeepsNothingOfTheOneBeforeIt) {
    auto s = settings();
    s.referer = *pennon_url::Url::parse("https://portal.test/page");
    auto nav = f.make(s);
    const std::string redirected = "/redirect?code=303&to=/echo";
    const struct {
        bool post;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string method;
        std::string present;
        std::string absent;
    } cases[] = {
        {true, "/echo", {{"X-First", "one"}}, "k=v", "POST", "[\"X-First\", \"one\"]", "X-Second"},
        {false, "/echo", {{"X-Second", "two"}}, "", "GET", "[\"X-Second\", \"two\"]", "X-First"},
        {true, redirected, {{"X-Third", "three"}}, "gone", "GET", "[\"X-Third\", \"three\"]", "X-Second"},
        {true, "/echo", {}, "again", "POST", "[\"Referer\", \"https://portal.test/page\"]", "X-Third"},
        {false, "/echo", {}, "", "GET", "\"body\": \"\"", "Content-Length"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            Request r = Request::get(server().http(c.path));
            if (c.post) {
                r.method = pennon_core::NavigationMethod::Post;
                r.body = std::pair{std::vector<std::uint8_t>(c.body.begin(), c.body.end()), "text/plain"};
            }
            r.headers = c.headers;
            auto got = testing::load(f, *nav, r);
            ASSERT_TRUE(got) << c.path << ": " << got.error();
            const std::string seen = testing::text(*got);
            EXPECT_NE(seen.find("\"method\": \"" + c.method + "\""), std::string::npos) << c.path << ": " << seen;
            EXPECT_NE(seen.find(c.present), std::string::npos) << c.path << ": " << seen;
            EXPECT_EQ(seen.find(c.absent), std::string::npos) << c.path << ": " << seen;
            if (c.method == "POST") {
                EXPECT_NE(seen.find("\"body\": \"" + c.body + "\""), std::string::npos) << seen;
            }
        }
    }
}

// Kept handles keep their client's settings only for the same client: loads
// of a navigator with a proxy and of one without, in turns, each go their
// own way (a request through the proxy names it a Proxy-Connection; the test
// proxy relays later requests on a kept connection unread).
TEST_F(Http, KeptHandlesKeepOnlyTheirOwnClientsSettings) {
    auto proxied_settings = settings();
    proxied_settings.proxy = *pennon_url::Url::parse(server().proxy());
    auto proxied = f.make(proxied_settings);
    auto direct = f.make(settings());
    const auto request_line = [&](const std::string& path) -> std::optional<std::string> {
        for (const auto& line : server().lines())
            if (line.starts_with("REQ GET ") && line.find(path + " ") != std::string::npos) return line;
        return std::nullopt;
    };
    for (int i = 0; i < 6; ++i) {
        const bool via_proxy = i % 3 != 1;
        const std::string path = "/echo?turn=" + std::to_string(i);
        auto got = testing::load(f, via_proxy ? *proxied : *direct, Request::get(server().http(path)));
        ASSERT_TRUE(got) << path << ": " << got.error();
        ASSERT_TRUE(pennon_testlib::eventually([&] { return request_line(path).has_value(); })) << path;
        EXPECT_EQ(request_line(path)->find("\"Proxy-Connection\"") != std::string::npos, via_proxy)
            << *request_line(path);
    }
}

TEST_F(Http, StatusesAreHttpNotOkAndABusyServerIsAskedAgainByThePlayer) {
    auto nav = f.make(settings());
    auto r = f.run(nav->fetch(Request::get(server().http("/status/404"))));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().error.kind(), LoadError::Kind::HttpNotOk);
    EXPECT_EQ(r.error().error.payload(), "Got 404 Not Found");
    EXPECT_EQ(r.error().error.http(), (LoadError::Http{404, false, 10}));
    const std::string key = unique("busy");
    auto first = f.run(nav->fetch(Request::get(server().http("/503then200?key=" + key))));
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().error.http().status, 503);
    auto second = testing::load(f, *nav, Request::get(server().http("/503then200?key=" + key)));
    ASSERT_TRUE(second);
    EXPECT_EQ(testing::text(*second), "fine");
    ASSERT_TRUE(server().wait_requests("/503then200?key=" + key, 2));
    EXPECT_EQ(server().requests("/503then200?key=" + key).size(), 2u);
}

TEST_F(Http, RedirectsOnlyToHttpAndAtMostTwenty) {
    auto nav = f.make(settings());
    auto r = f.run(nav->fetch(Request::get(server().http("/redirect?to=/files/a.txt"))));
    ASSERT_TRUE(r);
    EXPECT_TRUE((*r)->redirected());
    EXPECT_EQ((*r)->url(), server().http("/files/a.txt"));
    EXPECT_EQ(testing::text(*f.run((*r)->body())), "hello over the network");

    auto loop = testing::load(f, *nav, Request::get(server().http("/loop")));
    ASSERT_FALSE(loop);
    EXPECT_NE(loop.error().find("too many redirects"), std::string::npos) << loop.error();
    ASSERT_TRUE(server().wait_requests("/loop", 21));
    EXPECT_EQ(server().requests("/loop").size(), 21u);

    const std::string secret = (*files_ / "a.txt").string();
    auto to_file = testing::load(f, *nav, Request::get(server().http("/redirect?to=file://" + secret)));
    ASSERT_FALSE(to_file);
    EXPECT_NE(to_file.error().find("not http or https"), std::string::npos) << to_file.error();
    for (const char* scheme : {"ftp://files.test/x", "data:text/plain,hi"}) {
        auto other = testing::load(f, *nav, Request::get(server().http(std::string("/redirect?to=") + scheme)));
        EXPECT_FALSE(other) << scheme;
    }

    Request post{server().http("/redirect?code=303&to=/echo"),
                 pennon_core::NavigationMethod::Post,
                 {},
                 std::pair{std::vector<std::uint8_t>{'x'}, "text/plain"}};
    auto after_post = testing::load(f, *nav, post);
    ASSERT_TRUE(after_post);
    EXPECT_NE(testing::text(*after_post).find("\"method\": \"GET\""), std::string::npos);
}

TEST_F(Http, ProxiesAndTheDeviceIdStayingWithTheMaker) {
    auto s = settings();
    s.proxy = *pennon_url::Url::parse(server().proxy());
    s.device_id = "device-7";
    auto nav = f.make(s);
    auto tunneled = testing::load(f, *nav, Request::get(server().https("/files/a.txt")));
    ASSERT_TRUE(tunneled) << tunneled.error();
    EXPECT_TRUE(has(server().lines(), "PROXY CONNECT localhost:"));

    auto maker = testing::load(f, *nav, Request::get("http://api.fraymark.games/echo"));
    ASSERT_TRUE(maker) << maker.error();
    EXPECT_NE(testing::text(*maker).find("[\"X-Device-ID\", \"device-7\"]"), std::string::npos);
    auto stays =
        testing::load(f, *nav, Request::get("http://api.fraymark.games/redirect?to=http://cdn.swordtide.com/echo"));
    ASSERT_TRUE(stays);
    EXPECT_NE(testing::text(*stays).find("device-7"), std::string::npos);
    auto leaves =
        testing::load(f, *nav, Request::get("http://api.fraymark.games/redirect?to=http://elsewhere.test/echo"));
    ASSERT_TRUE(leaves);
    EXPECT_EQ(testing::text(*leaves).find("device-7"), std::string::npos) << testing::text(*leaves);
    auto other = testing::load(f, *nav, Request::get("http://notfraymark.games/echo"));
    ASSERT_TRUE(other);
    EXPECT_EQ(testing::text(*other).find("device-7"), std::string::npos);

    pennon::testing::LogLines logs{std::string(log_target)};
    auto bad = settings();
    bad.proxy = *pennon_url::Url::parse("gopher://user:hunter2@proxy.test:70");
    auto without = f.make(bad);
    pennon::log::flush();
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find("Couldn't configure proxy gopher://proxy.test:70"), std::string::npos)
        << logs.lines()[0];
    EXPECT_EQ(logs.lines()[0].find("hunter2"), std::string::npos);
    EXPECT_TRUE(testing::load(f, *without, Request::get(server().http("/files/a.txt"))));
}

// Headers a movie set that carry credentials (Cookie, Authorization) go to
// the host it asked and to redirects within that origin, never to another
// host a redirect leads to, as curl does; other headers follow the redirect.
TEST_F(Http, CredentialHeadersStayWithTheirOrigin) {
    auto nav = f.make(settings());
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Cookie", "sid=cookievalue42"}, {"authorization", "Bearer tokenvalue42"}, {"X-Other", "kept42"}};
    const std::string port = std::to_string(server().http_port());
    const struct {
        std::string url;
        bool same_origin;
    } cases[] = {
        {server().http("/echo"), true},
        {server().http("/redirect?to=/echo"), true},
        {server().http("/redirect?to=http://localhost:" + port + "/echo"), false},
        // Back to the first host after leaving it: what left stays off.
        {server().http("/redirect?to=http://localhost:" + port + "/redirect%3Fto%3Dhttp://127.0.0.1:" + port + "/echo"),
         false},
    };
    for (const auto& c : cases) {
        Request r = Request::get(c.url);
        r.headers = headers;
        auto got = testing::load(f, *nav, r);
        ASSERT_TRUE(got) << c.url << ": " << got.error();
        const std::string echoed = testing::text(*got);
        EXPECT_NE(echoed.find("kept42"), std::string::npos) << c.url << ": " << echoed;
        EXPECT_EQ(echoed.find("cookievalue42") != std::string::npos, c.same_origin) << c.url << ": " << echoed;
        EXPECT_EQ(echoed.find("tokenvalue42") != std::string::npos, c.same_origin) << c.url << ": " << echoed;
    }
}

// A URL's user name and password never reach a log line or a load error's
// text (the cut body's, the refused connection's line), nor does its query.
TEST_F(Http, CredentialsInAUrlStayOutOfTheLog) {
    pennon::testing::LogLines logs{std::string(log_target)};
    auto nav = f.make(settings());
    const std::string port = std::to_string(server().http_port());
    const std::string refused = "http://ann:pass42secret@127.0.0.1:1/a.swf?q=query42secret";
    auto no = testing::load(f, *nav, Request::get(refused));
    ASSERT_FALSE(no);
    auto cut = testing::load(f, *nav, Request::get("http://ann:pass42secret@127.0.0.1:" + port + "/cut?len=9&send=3"));
    ASSERT_FALSE(cut);
    EXPECT_TRUE(cut.error().starts_with("Could not fetch: ")) << cut.error();
    EXPECT_NE(cut.error().find("http://127.0.0.1:" + port + "/cut"), std::string::npos) << cut.error();
    EXPECT_EQ(cut.error().find("pass42secret"), std::string::npos) << cut.error();
    pennon::log::flush();
    EXPECT_TRUE(has(logs.lines(), "Couldn't connect to load http://127.0.0.1:1/a.swf: "));
    for (const auto& line : logs.lines()) {
        EXPECT_EQ(line.find("pass42secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("query42secret"), std::string::npos) << line;
    }
}

TEST_F(Http, CutBodiesAreErrorsWhereCurlSaysSo) {
    auto nav = f.make(settings());
    const std::string cut = server().http("/cut?len=1000&send=500");
    auto r = testing::load(f, *nav, Request::get(cut));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Could not fetch:")) << r.error();
    const int curl_status = std::system(("curl -s -o /dev/null '" + cut + "'").c_str());
    EXPECT_EQ(WEXITSTATUS(curl_status), 18);
    // Read whole or in pieces, small or past the whole body's first room: a
    // body that ends before its Content-Length is an error, never an end.
    for (const std::string& url : {cut, server().http("/cut?len=30000000&send=20000000")}) {
        auto whole = testing::load(f, *nav, Request::get(url));
        EXPECT_FALSE(whole) << url;
        auto streamed = f.run(nav->fetch(Request::get(url)));
        ASSERT_TRUE(streamed) << url;
        std::size_t got = 0;
        for (;;) {
            auto piece = f.run((*streamed)->next_chunk());
            if (!piece) {
                EXPECT_TRUE(piece.error().display().starts_with("Could not fetch:")) << piece.error().display();
                break;
            }
            ASSERT_TRUE(*piece) << url << ": the end came after " << got << " bytes, without an error";
            got += (*piece)->size();
        }
    }
    // Bodies without a length cut short past the first admitted parts of
    // their room: chunks that stop, a connection reset.
    for (const char* framing : {"chunked", "close"}) {
        const std::string url = server().http(fmt::format("/big?open={}&size=30000000&cut=20000000", framing));
        auto open_cut = testing::load(f, *nav, Request::get(url));
        ASSERT_FALSE(open_cut) << framing;
        EXPECT_TRUE(open_cut.error().starts_with("Could not fetch:")) << open_cut.error();
    }
    auto chunked_cut = testing::load(f, *nav, Request::get(server().http("/chunked-cut?n=2")));
    EXPECT_FALSE(chunked_cut);
    const int curl_chunked = std::system(("curl -s -o /dev/null '" + server().http("/chunked-cut?n=2") + "'").c_str());
    EXPECT_NE(WEXITSTATUS(curl_chunked), 0);

    auto chunked = f.run(nav->fetch(Request::get(server().http("/chunked?n=3"))));
    ASSERT_TRUE(chunked);
    EXPECT_EQ(*(*chunked)->expected_length(), std::nullopt);
    auto body = f.run((*chunked)->body());
    ASSERT_TRUE(body);
    EXPECT_EQ(testing::text(*body), "chunk 0\nchunk 1\nchunk 2\n");
    EXPECT_TRUE(body->owns_block()) << "a body without a length is a block as well";
}

TEST_F(Http, BodiesGrowThroughTheMemoryAdmission) {
    auto nav = f.make(settings());
    static std::uint64_t largest = 0;
    nav->set_admission([](std::uint64_t bytes) {
        largest = std::max(largest, bytes);
        return bytes < 2'000'000;
    });
    auto small = testing::load(f, *nav, Request::get(server().http("/big?size=1500000")));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), 1'500'000u);
    auto big = testing::load(f, *nav, Request::get(server().http("/big?size=5000000")));
    ASSERT_FALSE(big);
    EXPECT_NE(big.error().find("no memory for a body"), std::string::npos) << big.error();
    EXPECT_GE(largest, 2'000'000u);
    // Without a length, as far as the admission allows and no further, read
    // whole or in pieces: the server would send a gigabyte.
    for (const char* framing : {"close", "chunked"}) {
        const std::string url = server().http(fmt::format("/big?open={}&size=1000000000", framing));
        largest = 0;
        auto endless = testing::load(f, *nav, Request::get(url));
        ASSERT_FALSE(endless) << framing;
        EXPECT_NE(endless.error().find("no memory for a body"), std::string::npos) << endless.error();
        EXPECT_GE(largest, 2'000'000u) << framing;
        auto fits =
            testing::load(f, *nav, Request::get(server().http(fmt::format("/big?open={}&size=1500000", framing))));
        ASSERT_TRUE(fits) << fits.error();
        EXPECT_EQ(fits->size(), 1'500'000u);
    }
}

// The server's big body repeats one mebibyte: a piece lost, doubled or
// reordered between libcurl's writes and the reader breaks the period.
bool repeats_each_mebibyte(const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t period = 1 << 20;
    for (std::size_t i = period; i < bytes.size(); ++i)
        if (bytes[i] != bytes[i - period]) return false;
    return true;
}

// A fetched body read piece by piece to its end; an error fails the test
// and ends the reading.
template <class Response>
std::vector<std::uint8_t> read_pieces(Fixture& f, Response& response) {
    std::vector<std::uint8_t> pieces;
    for (;;) {
        auto piece = f.run(response.next_chunk());
        if (!piece) {
            ADD_FAILURE() << piece.error().display();
            break;
        }
        if (!*piece) break;
        pieces.insert(pieces.end(), (*piece)->begin(), (*piece)->end());
    }
    return pieces;
}

TEST_F(Http, LargeBodiesArriveWholeInPiecesAndAtOnce) {
    auto nav = f.make(settings());
    // Past what a transfer buffers before it pauses, the whole body's first
    // room (16 MiB) and the run-ahead of a body without a length (32 MiB).
    constexpr std::size_t size = 40'000'000;
    const std::string url = server().http("/big?size=" + std::to_string(size));
    auto streamed = f.run(nav->fetch(Request::get(url)));
    ASSERT_TRUE(streamed);
    const std::vector<std::uint8_t> pieces = read_pieces(f, **streamed);
    auto whole = testing::load(f, *nav, Request::get(url));
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(pieces.size(), size);
    EXPECT_TRUE(repeats_each_mebibyte(pieces));
    EXPECT_EQ(testing::sha256_hex(*whole), testing::sha256_hex(pieces));
    // The whole body is the room the transfer wrote into, handed over as a
    // block that a ByteArray takes without a copy, and no larger than it.
    EXPECT_TRUE(whole->owns_block());
    auto block = whole->take_block("a test body");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->capacity(), size);
}

// Bodies without a length, ended by the connection's close or sent in
// chunks, are read whole into a room reserved for them and admitted as their
// bytes come: each arrives as the same body with its length does, byte for
// byte, handed over as a block no larger than the body. Sizes around the
// admitted parts' edges (256 KiB, 16 MiB) and past several of them.
TEST_F(Http, BodiesWithoutALengthArriveWholeAndInOrder) {
    auto nav = f.make(settings());
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{200'000}, std::size_t{262'144},
                                   std::size_t{3'000'001}, std::size_t{16} << 20, std::size_t{70'000'000}}) {
        const std::string query = "size=" + std::to_string(size) + "&seed=" + std::to_string(size % 1000 + 2);
        auto announced = testing::load(f, *nav, Request::get(server().http("/big?" + query)));
        ASSERT_TRUE(announced) << announced.error();
        for (const char* framing : {"close", "chunked"}) {
            SCOPED_TRACE(fmt::format("{} bytes, {}", size, framing));
            auto r = f.run(nav->fetch(Request::get(server().http("/big?open=" + std::string(framing) + "&" + query))));
            ASSERT_TRUE(r);
            EXPECT_EQ(*(*r)->expected_length(), std::nullopt);
            auto whole = f.run((*r)->body());
            ASSERT_TRUE(whole) << whole.error().display();
            ASSERT_EQ(whole->size(), size);
            EXPECT_EQ(testing::sha256_hex(*whole), testing::sha256_hex(*announced));
            if (size == 0) continue;
            EXPECT_TRUE(whole->owns_block());
            auto block = whole->take_block("a test body");
            ASSERT_TRUE(block);
            EXPECT_LE(block->capacity(), size + size / 8);
        }
    }
}

// A whole body's rest is read from the socket past libcurl: it ends where
// its last bytes come, in one of libcurl's writes, in the read past it, or
// in the bytes libcurl kept while the transfer waited for its reader, each
// byte in its place (the same as the body read in pieces, which libcurl
// hands over alone).
TEST_F(Http, BodiesReadWholeEndWhereverTheirLastBytesCome) {
    auto nav = f.make(settings());
    for (const std::size_t size : {std::size_t{200'000}, std::size_t{300'000}, std::size_t{1} << 20,
                                   (std::size_t{1} << 20) + 1, std::size_t{3'000'001}}) {
        SCOPED_TRACE(size);
        const std::string url = server().http("/big?size=" + std::to_string(size) + "&seed=" + std::to_string(size));
        auto streamed = f.run(nav->fetch(Request::get(url)));
        ASSERT_TRUE(streamed);
        const std::vector<std::uint8_t> pieces = read_pieces(f, **streamed);
        ASSERT_EQ(pieces.size(), size);
        for (int k = 0; k < 8; ++k) {
            auto whole = testing::load(f, *nav, Request::get(url));
            ASSERT_TRUE(whole) << whole.error();
            EXPECT_EQ(testing::sha256_hex(*whole), testing::sha256_hex(pieces)) << "load " << k;
        }
    }
}

// Polls of a future, counted.
template <class T>
struct CountedPolls {
    pennon::Future<T> inner;
    int* polls;
    pennon::Poll<T> poll(const pennon::Waker& w) {
        ++*polls;
        return inner.poll(w);
    }
};

pennon::Future<pennon_core::BodyResult> polls_counted(pennon::Future<pennon_core::BodyResult> body, int* polls) {
    CountedPolls<pennon_core::BodyResult> counted{std::move(body), polls};
    co_return co_await counted;
}

TEST_F(Http, AWholeBodyWakesItsReaderAtTheEndNotAsItsBytesCome) {
    auto nav = f.make(settings());
    // Within the first room (16 MiB): nothing for the reader to do before
    // the end, the transfer readying the room's pages itself. The mebibytes
    // come 20 ms apart, each one in while the reader waits.
    constexpr std::size_t size = 12'000'000;
    auto r = f.run(nav->fetch(Request::get(server().http("/big?gap=0.02&size=" + std::to_string(size)))));
    ASSERT_TRUE(r);
    int polls = 0;
    auto body = f.run(polls_counted((*r)->body(), &polls));
    ASSERT_TRUE(body) << body.error().display();
    EXPECT_EQ(body->size(), size);
    EXPECT_TRUE(repeats_each_mebibyte(std::vector<std::uint8_t>(body->begin(), body->end())));
    // The first poll, the end and a spare few; a wake each mebibyte would be a dozen.
    EXPECT_LE(polls, 5);
}

TEST_F(Http, TenThousandHeadersLoad) {
    auto nav = f.make(settings());
    auto r = f.run(nav->fetch(Request::get(server().http("/headers/10000"))));
    ASSERT_TRUE(r) << r.error().error.display();
    EXPECT_EQ(testing::text(*f.run((*r)->body())), "ok");
}

// ---- the second attempt ----

TEST_F(Http, ASilentListedKindGetsItsCopyAfterEightSeconds) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines logs{std::string(log_target)};
    auto nav = f.make(settings());
    const std::string key = unique("hold");
    auto out = std::make_shared<std::optional<pennon_core::FetchResult>>();
    f.ex.spawn(testing::store_into(nav->fetch(Request::get(server().http("/hold/a.swf?key=" + key))), out));
    f.ex.run_until_idle();
    ASSERT_TRUE(server().wait_requests("/hold/a.swf?key=" + key, 1));
    f.ex.run_until_idle();
    clock.advance(std::chrono::milliseconds(7900));
    wake_due_timers();
    f.ex.run_until_idle();
    EXPECT_FALSE(out->has_value());
    EXPECT_EQ(server().requests("/hold/a.swf?key=" + key).size(), 1u);
    clock.advance(std::chrono::milliseconds(100));
    wake_due_timers();
    ASSERT_TRUE(f.ex.run_until([&] { return out->has_value(); }, std::chrono::seconds(120)));
    ASSERT_TRUE(**out);
    EXPECT_EQ(testing::text(*f.run((***out)->body())), "second");
    ASSERT_TRUE(server().wait_requests("/hold/a.swf?key=" + key, 2));
    EXPECT_EQ(server().requests("/hold/a.swf?key=" + key).size(), 2u);
    pennon::log::flush();
    EXPECT_TRUE(has(logs.lines(),
                    "(host 127.0.0.1): no answer after 8s, 0 bytes received; asking again on a new "
                    "connection"));
    EXPECT_TRUE(has(logs.lines(), "/hold/a.swf: the second attempt answered first, after 8s (HTTP/1.0)") ||
                has(logs.lines(), "/hold/a.swf: the second attempt answered first, after 8s (HTTP/1.1)"));
    EXPECT_FALSE(has(logs.lines(), key)) << "queries stay out of the lines";
}

TEST_F(Http, OtherKindsAndPostsWaitWithoutADeadline) {
    pennon_platform::ManualClock clock;
    auto nav = f.make(settings());
    const std::size_t timers_before = live_timers();
    for (auto request : {Request::get(server().http("/hold/a.bin?key=" + unique("bin"))),
                         Request{server().http("/hold/a.swf?key=" + unique("post")),
                                 pennon_core::NavigationMethod::Post,
                                 {},
                                 std::nullopt}}) {
        auto out = std::make_shared<std::optional<pennon_core::FetchResult>>();
        const std::string path = request.url.substr(request.url.find("/hold/"));
        f.ex.spawn(testing::store_into(nav->fetch(request), out));
        f.ex.run_until_idle();
        ASSERT_TRUE(server().wait_requests(path, 1));
        f.ex.run_until_idle();
        EXPECT_EQ(live_timers(), timers_before) << "no deadline armed for " << path;
        EXPECT_FALSE(out->has_value());
    }
}

TEST_F(Http, AResetIsAskedAgainAtOnceARefusedConnectionIsNot) {
    pennon::testing::LogLines logs{std::string(log_target)};
    auto nav = f.make(settings());
    const std::string key = unique("reset");
    auto r = testing::load(f, *nav, Request::get(server().http("/reset/a.xml?key=" + key)));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(testing::text(*r), "after the reset");
    pennon::log::flush();
    EXPECT_TRUE(has(logs.lines(), "/reset/a.xml (host 127.0.0.1) failed after "));
    EXPECT_TRUE(
        has(logs.lines(), "before an answer: error sending request for url (" + server().http("/reset/a.xml") + "): "));
    EXPECT_TRUE(has(logs.lines(), "/reset/a.xml: the second attempt answered after "));

    Request post{server().http("/reset/b.xml?key=" + unique("reset-post")),
                 pennon_core::NavigationMethod::Post,
                 {},
                 std::nullopt};
    auto once = testing::load(f, *nav, post);
    EXPECT_FALSE(once);

    // A port nobody listens on: the loopback refuses at once.
    const std::string refused = "http://127.0.0.1:1/a.swf?secret=1";
    auto no = f.run(nav->fetch(Request::get(refused)));
    ASSERT_FALSE(no);
    EXPECT_EQ(no.error().error.kind(), LoadError::Kind::InvalidDomain);
    EXPECT_EQ(no.error().error.payload(), refused);
    pennon::log::flush();
    EXPECT_TRUE(has(logs.lines(),
                    "Couldn't connect to load http://127.0.0.1:1/a.swf: error sending request for url "
                    "(http://127.0.0.1:1/a.swf): "));
    EXPECT_FALSE(has(logs.lines(), "secret"));
    EXPECT_FALSE(has(logs.lines(), "127.0.0.1:1/a.swf (host"));
}

// ---- stalled bodies ----

struct Reading {
    std::vector<std::uint8_t> bytes;
    std::optional<std::string> error;
    bool done = false;
};

pennon::Future<void> read_all(std::unique_ptr<pennon_core::SuccessResponse> r, std::shared_ptr<Reading> out) {
    for (;;) {
        auto piece = co_await r->next_chunk();
        if (!piece) {
            out->error = piece.error().display();
            break;
        }
        if (!*piece) break;
        out->bytes.insert(out->bytes.end(), (*piece)->begin(), (*piece)->end());
    }
    out->done = true;
}

class Stalls : public Http {
protected:
    // Reads the stalling body until its first megabyte is in, lets 15 s pass
    // on the clock, and reads the rest.
    std::shared_ptr<Reading> read_stalled(const std::string& query) {
        auto nav = f.make(settings());
        auto r = f.run(nav->fetch(Request::get(server().http("/stall/m.swf?" + query))));
        EXPECT_TRUE(r);
        if (!r) return nullptr;
        auto out = std::make_shared<Reading>();
        f.ex.spawn(read_all(std::move(*r), out));
        EXPECT_TRUE(
            f.ex.run_until([&] { return out->bytes.size() >= (1u << 20) || out->done; }, std::chrono::seconds(120)));
        f.ex.run_until_idle();
        EXPECT_EQ(out->bytes.size(), 1u << 20);
        clock_.advance(std::chrono::seconds(15));
        wake_due_timers();
        EXPECT_TRUE(f.ex.run_until([&] { return out->done; }, std::chrono::seconds(120)));
        return out;
    }
    // Lets the stall limit pass again and again until a whole-body read ends.
    bool stall_until_done(const std::optional<pennon_core::BodyResult>& out) {
        return pennon_testlib::eventually([&] {
            f.ex.run_until_idle();
            if (out.has_value()) return true;
            clock_.advance(std::chrono::seconds(15));
            wake_due_timers();
            return false;
        });
    }
    pennon_platform::ManualClock clock_;
};

TEST_F(Stalls, AStalledBodyIsDownloadedAgainAndEqualsWhatWgetGets) {
    pennon::testing::LogLines logs{std::string(log_target)};
    auto got = read_stalled("size=3000000&key=" + unique("nav"));
    ASSERT_TRUE(got);
    ASSERT_FALSE(got->error) << *got->error;
    EXPECT_EQ(got->bytes.size(), 3'000'000u);

    char templ[] = "/tmp/navigator-wget-XXXXXX";
    const std::filesystem::path dir = mkdtemp(templ);
    const std::string wget_key = unique("wget");
    const std::string cmd = "wget -q --read-timeout=2 --tries=5 -O '" + (dir / "m.swf").string() + "' '" +
                            server().http("/stall/m.swf?size=3000000&key=" + wget_key) + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "m.swf", std::ios::binary);
    std::vector<std::uint8_t> wget_bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    EXPECT_EQ(testing::sha256_hex(got->bytes), testing::sha256_hex(wget_bytes));
    EXPECT_TRUE(has(server().requests("/stall/m.swf?size=3000000&key=" + wget_key), "\"Range\", \"bytes=1048576-\""))
        << "wget resumed by a range";
    pennon::log::flush();
    EXPECT_TRUE(has(logs.lines(), "/stall/m.swf (host 127.0.0.1): the body stopped for 15s after 1048576 bytes"));
    EXPECT_TRUE(has(logs.lines(), "downloading it again on a new connection"));
    EXPECT_TRUE(has(logs.lines(), "Loading " + server().http("/stall/m.swf") + " again: answered after "));
}

TEST_F(Stalls, AChangedOrShorterSecondBodyFails) {
    auto changed = read_stalled("change=1&key=" + unique("change"));
    ASSERT_TRUE(changed && changed->error);
    EXPECT_NE(changed->error->find(server().http("/stall/m.swf") + " changed while it was downloaded again"),
              std::string::npos)
        << *changed->error;
    auto shorter = read_stalled("short=1&key=" + unique("short"));
    ASSERT_TRUE(shorter && shorter->error);
    EXPECT_NE(shorter->error->find("was shorter when downloaded again"), std::string::npos) << *shorter->error;
}

TEST_F(Stalls, ABodyReadWholeIsDownloadedAgainPastItsFirstRoom) {
    // body() collects into the body's own room; the stall comes once the room
    // has grown from its first 16 MiB to the announced length, so the second
    // download skips into the grown room.
    pennon::testing::LogLines logs{std::string(log_target)};
    auto nav = f.make(settings());
    static bool grown = false;
    nav->set_admission([](std::uint64_t bytes) {
        if (bytes == 40'000'000) grown = true;
        return true;
    });
    const std::string key = unique("whole");
    const std::string url = server().http("/stall/m.swf?size=40000000&after=20000000&key=" + key);
    auto r = f.run(nav->fetch(Request::get(url)));
    ASSERT_TRUE(r);
    auto out = std::make_shared<std::optional<pennon_core::BodyResult>>();
    f.ex.spawn(testing::store_into((*r)->body(), out));
    ASSERT_TRUE(f.ex.run_until([&] { return grown; }, std::chrono::seconds(120)));
    // The limit passes while the reader waits (somewhere before the stall
    // after 20 MB, or at it).
    ASSERT_TRUE(stall_until_done(*out));
    ASSERT_TRUE(**out) << (*out)->error().display();
    const pennon_core::Body& body = ***out;
    EXPECT_EQ(body.size(), 40'000'000u);
    // The same key's next answer is the whole body at once.
    const std::string cmd = "curl -s '" + url + "' | sha256sum";
    std::string curl_sum(64, '\0');
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    ASSERT_EQ(std::fread(curl_sum.data(), 1, curl_sum.size(), p), curl_sum.size());
    pclose(p);
    EXPECT_EQ(testing::sha256_hex(body), curl_sum);
    pennon::log::flush();
    EXPECT_TRUE(has(logs.lines(), "downloading it again on a new connection"));
    const std::string asked = "/stall/m.swf?size=40000000&after=20000000&key=" + key;
    EXPECT_TRUE(server().wait_requests(asked, 3));
    EXPECT_EQ(server().requests(asked).size(), 3u) << "the first, the second download and curl's";

    auto changed = f.run(nav->fetch(Request::get(server().http("/stall/m.swf?change=1&key=" + unique("changed")))));
    ASSERT_TRUE(changed);
    auto failed = std::make_shared<std::optional<pennon_core::BodyResult>>();
    f.ex.spawn(testing::store_into((*changed)->body(), failed));
    ASSERT_TRUE(stall_until_done(*failed));
    ASSERT_FALSE(**failed);
    EXPECT_NE((*failed)->error().display().find("changed while it was downloaded again"), std::string::npos);
}

TEST_F(Stalls, WithoutValidatorsTheBodyIsWaitedFor) {
    pennon::testing::LogLines logs{std::string(log_target)};
    auto nav = f.make(settings());
    const std::string key = unique("noval");
    auto r = f.run(nav->fetch(Request::get(server().http("/stall/m.swf?noval=1&key=" + key))));
    ASSERT_TRUE(r);
    auto out = std::make_shared<Reading>();
    f.ex.spawn(read_all(std::move(*r), out));
    ASSERT_TRUE(f.ex.run_until([&] { return out->bytes.size() >= (1u << 20); }, std::chrono::seconds(120)));
    f.ex.run_until_idle();
    clock_.advance(std::chrono::seconds(15));
    wake_due_timers();
    f.ex.run_until_idle();
    pennon::log::flush();
    EXPECT_TRUE(pennon_testlib::eventually([&] {
        pennon::log::flush();
        return has(logs.lines(), "and can't be downloaded again (no ETag or Last-Modified); waiting for it");
    }));
    EXPECT_FALSE(out->done);
    EXPECT_EQ(server().requests("/stall/m.swf?noval=1&key=" + key).size(), 1u);
}

}  // namespace
}  // namespace pennon_navigator::http_test
