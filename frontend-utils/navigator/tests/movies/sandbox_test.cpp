// A movie the network serves plays in the remote sandbox. Its loads from
// another origin (the test server by its other name, "localhost" against
// "127.0.0.1") wait for that origin's /crossdomain.xml and are refused with a
// securityError without one or with one naming another domain; its sockets
// get the host's socket policy first, and go out only to a port it grants.
// Played by Apache Royale's movie SandboxLoads and an ActionScript 2 movie
// that names a policy file with System.security.loadPolicyFile.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_navigator::sandbox_test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

void put(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string policy(std::string_view entries) {
    return fmt::format("<?xml version=\"1.0\"?>\n<cross-domain-policy>{}</cross-domain-policy>\n", entries);
}

// A game server on a loopback port of its own: a connection that opens with
// the policy request gets `answer` and its zero byte; any other is echoed,
// each read back as "echo:" and the bytes. Every first read is kept.
class GameServer {
public:
    explicit GameServer(std::string answer) : answer_(std::move(answer)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~GameServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::uint16_t port() const { return port_; }
    Lines heard() {
        std::lock_guard lock(m_);
        return heard_;
    }

private:
    void serve() {
        // At most a few connections, each answered in turn.
        for (int i = 0; i < 8 && !stop_; ++i) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            timeval limit{10, 0};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            char buf[256];
            const ssize_t got = ::recv(c, buf, sizeof buf, 0);
            const std::string first = got > 0 ? std::string(buf, static_cast<std::size_t>(got)) : std::string();
            {
                std::lock_guard lock(m_);
                heard_.push_back(first);
            }
            if (first == std::string("<policy-file-request/>\0", 23)) {
                (void)::send(c, answer_.c_str(), answer_.size() + 1, MSG_NOSIGNAL);
            } else if (!first.empty()) {
                const std::string echo = "echo:" + first;
                (void)::send(c, echo.data(), echo.size(), MSG_NOSIGNAL);
                (void)::recv(c, buf, sizeof buf, 0);
            }
            ::close(c);
        }
    }
    std::string answer_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    Lines heard_;
};

class Sandbox : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/navigator-sandbox-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        fs::copy_file(std::string(AVM2_FLASH_ROYALE) + "/SandboxLoads.swf", dir_ / "SandboxLoads.swf");
        put(dir_ / "data.txt", "from-files");
        fs::create_directories(dir_ / "sub");
        put(dir_ / "sub" / "vars.txt", "answer=42");
        server_ = std::make_unique<testing::TestServer>(dir_);
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(dir_);
    }
    // The same server under its other name: another origin.
    std::string other(std::string_view path) const {
        std::string url = server_->http(path);
        url.replace(url.find("127.0.0.1"), 9, "localhost");
        return url;
    }

    // Plays a movie by its URL until it traced `count` lines (or 30 s went
    // by); gives them sorted, the line of its sandbox among them.
    Lines play(const std::string& url, std::size_t count, bool avm1 = false) {
        testing::Fixture f;
        NavigatorSettings s;
        s.base_url = *pennon_url::Url::parse(url);
        s.socket_mode = pennon_desktop::SocketMode::Allow;
        pennon_loading::testing::HeadlessOptions o;
        o.url = url;
        if (avm1) o.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
        else o.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        o.navigator = [&] { return f.make(s); };
        o.wait_root = [&] { f.ex.run_until([] { return false; }, std::chrono::milliseconds(10)); };
        auto lines = std::make_shared<Lines>();
        o.trace = [lines](std::string_view line) { lines->emplace_back(line); };
        auto opened = pennon_loading::testing::Headless::open(o);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (!opened) return {};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (lines->size() < count && std::chrono::steady_clock::now() < deadline) {
            f.ex.run_until([&] { return lines->size() >= count; }, std::chrono::milliseconds(100));
            (*opened)->step();
        }
        Lines out = *lines;
        std::sort(out.begin(), out.end());
        return out;
    }
    // The server logs each request from its own process, so a line can come
    // after the answer reached the movie: a count is read once it reached the
    // expected one (or the wait gave up).
    std::size_t requests_seen(std::string_view prefix, std::size_t expected) const {
        if (expected > 0) (void)server_->wait_requests(prefix, expected);
        return server_->requests(prefix).size();
    }
    std::size_t policy_requests(std::size_t expected) const { return requests_seen("/crossdomain.xml", expected); }

    fs::path dir_;
    std::unique_ptr<testing::TestServer> server_;
};

TEST_F(Sandbox, LoadsFromAnotherOriginFollowItsPolicyFile) {
    const std::string mine = server_->http("/files/data.txt"), theirs = other("/files/data.txt");
    const std::string movie = server_->http("/files/SandboxLoads.swf");
    const std::string url = movie + "?loads=" + mine + "|" + theirs;
    const std::string refused = "load " + theirs +
                                " securityError 2048 Error #2048: Security sandbox violation: " + url +
                                " cannot load data from " + theirs + ".";
    const Lines without = {"load " + mine + " complete from-files", refused, "sandbox remote",
                           "stream " + theirs + " securityError 2048"};
    // No policy file: the other origin is asked for it, and refuses.
    EXPECT_EQ(play(url, 4), without);
    EXPECT_EQ(policy_requests(1u), 1u);
    // One naming another domain.
    put(dir_ / "crossdomain.xml", policy(R"(<allow-access-from domain="elsewhere.test"/>)"));
    EXPECT_EQ(play(url, 4), without);
    EXPECT_EQ(policy_requests(2u), 2u);
    // One letting the movie's host in: both loads read it.
    put(dir_ / "crossdomain.xml", policy(R"(<allow-access-from domain="127.0.0.1"/>)"));
    EXPECT_EQ(play(url, 4), (Lines{"load " + mine + " complete from-files", "load " + theirs + " complete from-files",
                                   "sandbox remote", "stream " + theirs + " complete from-files"}));
    // Once for the player, though two loads asked.
    EXPECT_EQ(policy_requests(3u), 3u);
}

TEST_F(Sandbox, AMovieFromAFileReadsAnyOriginAsBefore) {
    const std::string theirs = other("/files/data.txt");
    testing::Fixture f;
    NavigatorSettings s;
    s.base_url = *pennon_url::Url::parse(server_->http("/files/"));
    pennon_loading::testing::HeadlessOptions o;
    o.movie = dir_ / "SandboxLoads.swf";
    o.parameters = {{"loads", theirs}};
    o.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    o.navigator = [&] { return f.make(s); };
    auto lines = std::make_shared<Lines>();
    o.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(o);
    ASSERT_TRUE(opened) << opened.error();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (lines->size() < 3 && std::chrono::steady_clock::now() < deadline) {
        f.ex.run_until([&] { return lines->size() >= 3; }, std::chrono::milliseconds(100));
        (*opened)->step();
    }
    std::sort(lines->begin(), lines->end());
    EXPECT_EQ(*lines, (Lines{"load " + theirs + " complete from-files", "sandbox localWithNetwork",
                             "stream " + theirs + " complete from-files"}));
    EXPECT_EQ(policy_requests(0u), 0u);
}

TEST_F(Sandbox, SocketsGoOnlyToPortsTheHostsPolicyGrants) {
    GameServer open_port(policy(R"(<allow-access-from domain="*" to-ports="1024-65535"/>)"));
    GameServer other_port(policy(R"(<allow-access-from domain="*" to-ports="80"/>)"));
    const std::string movie = server_->http("/files/SandboxLoads.swf");
    const std::string to_open = fmt::format("127.0.0.1:{}", open_port.port());
    const std::string to_other = fmt::format("127.0.0.1:{}", other_port.port());
    const std::string url = movie + "?sockets=" + to_open + "|" + to_other;
    Lines expected{"sandbox remote", "socket " + to_open + " connect", "socket " + to_open + " data echo:ping",
                   "socket " + to_other + " securityError 2048 Error #2048: Security sandbox violation: " + url +
                       " cannot load data from " + to_other + "."};
    // The ports are the system's: their lines sort either way.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(play(url, 4), expected);
    const std::string request("<policy-file-request/>\0", 23);
    EXPECT_EQ(open_port.heard(), (Lines{request, "ping"}));
    // The refused server heard the question alone, nothing of the movie's.
    EXPECT_EQ(other_port.heard(), (Lines{request}));
}

// A 4 x 4 red PNG, opaque.
constexpr std::string_view kRedPng =
    "89504e470d0a1a0a0000000d4948445200000004000000040806000000a9f19e7e0000001249444154789c63f8cfc0f01f1933902e00003c"
    "401fe1e08177b40000000049454e44ae426082";

// Another origin's picture shows, but its pixels (drawn, or its own
// BitmapData) are the movie's to read only when its load asked for the policy
// file (LoaderContext.checkPolicyFile) and the policy lets the movie in.
TEST_F(Sandbox, PixelsOfAnotherOriginsPictureNeedItsPolicyFile) {
    std::string png;
    for (std::size_t i = 0; i < kRedPng.size(); i += 2)
        png.push_back(static_cast<char>(std::stoi(std::string(kRedPng.substr(i, 2)), nullptr, 16)));
    put(dir_ / "red.png", png);
    const std::string movie = server_->http("/files/SandboxLoads.swf");
    const std::string mine = server_->http("/files/red.png"), theirs = other("/files/red.png");
    struct Case {
        const char* what;
        std::string image;
        bool check;
        std::optional<std::string> policy;
        std::string drawn, bitmap_data;
    };
    const std::string allow = policy(R"(<allow-access-from domain="127.0.0.1"/>)");
    const Case cases[] = {
        {"the movie's own origin", mine, false, std::nullopt, "drawn ffff0000", "bitmapData readable"},
        {"no check, though a policy would allow it", theirs, false, allow, "draw threw 2122", "bitmapData threw 2122"},
        {"a check without a policy file", theirs, true, std::nullopt, "draw threw 2123", "bitmapData threw 2123"},
        {"a check against a policy naming another domain", theirs, true,
         policy(R"(<allow-access-from domain="elsewhere.test"/>)"), "draw threw 2123", "bitmapData threw 2123"},
        {"a check the policy answers", theirs, true, allow, "drawn ffff0000", "bitmapData readable"},
    };
    for (const Case& c : cases) {
        if (c.policy) put(dir_ / "crossdomain.xml", *c.policy);
        else fs::remove(dir_ / "crossdomain.xml");
        const std::string url = movie + "?image=" + c.image + (c.check ? "&check=true" : "");
        EXPECT_EQ(play(url, 3), (Lines{"image " + c.image + " " + c.bitmap_data, "image " + c.image + " " + c.drawn,
                                       "sandbox remote"}))
            << c.what;
    }
}

// Another origin's sound plays, but its samples (SoundMixer.computeSpectrum)
// are the movie's only when its load asked for the policy file
// (SoundLoaderContext.checkPolicyFile) and the policy lets the movie in;
// meanwhile SoundMixer.areSoundsInaccessible() says so.
TEST_F(Sandbox, SamplesOfAnotherOriginsSoundNeedItsPolicyFile) {
    const std::string d = dir_.string();
    ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
                           "sine=frequency=330:sample_rate=44100:duration=1 -c:a libmp3lame -b:a 64k '" +
                           d + "/tone.mp3'")
                              .c_str()),
              0);
    const std::string movie = server_->http("/files/SandboxLoads.swf");
    const std::string mine = server_->http("/files/tone.mp3"), theirs = other("/files/tone.mp3");
    const std::string allow = policy(R"(<allow-access-from domain="127.0.0.1"/>)");
    struct Case {
        const char* what;
        std::string sound;
        bool check;
        std::optional<std::string> policy;
        bool readable;
    };
    const Case cases[] = {
        {"the movie's own origin", mine, false, std::nullopt, true},
        {"no check, though a policy would allow it", theirs, false, allow, false},
        {"a check without a policy file", theirs, true, std::nullopt, false},
        {"a check against a policy naming another domain", theirs, true,
         policy(R"(<allow-access-from domain="elsewhere.test"/>)"), false},
        {"a check the policy answers", theirs, true, allow, true},
    };
    for (const Case& c : cases) {
        if (c.policy) put(dir_ / "crossdomain.xml", *c.policy);
        else fs::remove(dir_ / "crossdomain.xml");
        const std::string url = movie + "?sound=" + c.sound + (c.check ? "&check=true" : "");
        const std::string refused = "sound " + c.sound +
                                    " spectrum threw 2121 Error #2121: Security sandbox violation: "
                                    "SoundMixer.computeSpectrum: " +
                                    url + " cannot access " + c.sound +
                                    ". This may be worked around by calling Security.allowDomain.";
        EXPECT_EQ(play(url, 3),
                  (Lines{"sandbox remote", "sound " + c.sound + " inaccessible " + (c.readable ? "false" : "true"),
                         c.readable ? "sound " + c.sound + " spectrum 2048" : refused}))
            << c.what;
    }
}

// A Video playing another origin's stream is not the movie's to draw, nor
// its sound the movie's to hear the samples of, unless the play asked for
// the policy file (NetStream.checkPolicyFile) and the policy lets it in.
TEST_F(Sandbox, AVideoOfAnotherOriginNeedsItsPolicyFile) {
    const std::string d = dir_.string();
    ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -y -f lavfi -i color=c=red:s=16x16:r=10:d=3 -f lavfi "
                           "-i sine=frequency=330:sample_rate=44100:duration=3 -c:v flv1 -c:a libmp3lame -ar 44100 "
                           "-shortest '" +
                           d + "/clip.flv'")
                              .c_str()),
              0);
    const std::string movie = server_->http("/files/SandboxLoads.swf");
    const std::string mine = server_->http("/files/clip.flv"), theirs = other("/files/clip.flv");
    const std::string allow = policy(R"(<allow-access-from domain="127.0.0.1"/>)");
    struct Case {
        const char* what;
        std::string video;
        bool check;
        std::optional<std::string> policy;
        std::string drawn;  // after "video URL "
        bool readable;
    };
    const Case cases[] = {
        {"the movie's own origin", mine, false, std::nullopt, "drawn", true},
        {"no check, though a policy would allow it", theirs, false, allow, "draw threw 2122", false},
        {"a check without a policy file", theirs, true, std::nullopt, "draw threw 2123", false},
        {"a check against a policy naming another domain", theirs, true,
         policy(R"(<allow-access-from domain="elsewhere.test"/>)"), "draw threw 2123", false},
        {"a check the policy answers", theirs, true, allow, "drawn", true},
    };
    for (const Case& c : cases) {
        if (c.policy) put(dir_ / "crossdomain.xml", *c.policy);
        else fs::remove(dir_ / "crossdomain.xml");
        const std::string url = movie + "?video=" + c.video + (c.check ? "&check=true" : "");
        EXPECT_EQ(play(url, 4), (Lines{"sandbox remote", "video " + c.video + " " + c.drawn,
                                       "video " + c.video + " inaccessible " + (c.readable ? "false" : "true"),
                                       "video " + c.video + (c.readable ? " spectrum read" : " spectrum threw 2121")}))
            << c.what;
    }
}

// Another origin's movie shows, but it is the loading movie's to draw and to
// script (Loader.content) only once it let that movie's domain in
// (Security.allowDomain, allowInsecureDomain); the LoaderInfo tells so.
TEST_F(Sandbox, AnotherOriginsMovieIsReadOnlyWhereItLetsTheMovieIn) {
    fs::copy_file(std::string(AVM2_FLASH_ROYALE) + "/SandboxChild.swf", dir_ / "SandboxChild.swf");
    const std::string movie = server_->http("/files/SandboxLoads.swf");
    const std::string mine = server_->http("/files/SandboxChild.swf"), theirs = other("/files/SandboxChild.swf");
    struct Case {
        const char* what;
        std::string child;
        std::string parent;     // what the loading movie's query adds
        std::string relations;  // sameDomain, parentAllowsChild, childAllowsParent
        bool readable;
    };
    const std::string allowed = "false parentAllowsChild false childAllowsParent true";
    const Case cases[] = {
        {"the movie's own origin", mine, "", "true parentAllowsChild true childAllowsParent true", true},
        {"nothing allowed", theirs, "", "false parentAllowsChild false childAllowsParent false", false},
        {"another domain allowed", theirs + "?allow=elsewhere.test", "",
         "false parentAllowsChild false childAllowsParent false", false},
        {"the movie's host allowed", theirs + "?allow=127.0.0.1", "", allowed, true},
        {"the movie's URL allowed", theirs + "?allow=" + movie, "", allowed, true},
        {"every domain allowed", theirs + "?allow=elsewhere.test|*", "", allowed, true},
        {"every domain allowed by an array", theirs + "?allowarray=*", "", allowed, true},
        {"another domain allowed by an array", theirs + "?allowarray=elsewhere.test", "",
         "false parentAllowsChild false childAllowsParent false", false},
        {"the host allowed as insecure", theirs + "?insecure=127.0.0.1", "", allowed, true},
        {"allowed from inside the movie's own application domain", theirs + "?allow=127.0.0.1", "&shared=true", allowed,
         true},
        {"only the parent allowing the child", theirs, "&allow=localhost",
         "false parentAllowsChild true childAllowsParent false", false},
    };
    for (const Case& c : cases) {
        // The child's own query names what it allows.
        std::string query = c.child;
        for (std::size_t at = 0; (at = query.find_first_of("?|", at)) != std::string::npos; ++at)
            query.replace(at, 1, query[at] == '?' ? "%3F" : "%7C");
        const std::string url = movie + "?child=" + query + c.parent;
        const std::string page = fmt::format("child {} ", c.child);
        const std::string refused =
            page + "draw threw 2121 Error #2121: Security sandbox violation: BitmapData.draw: " + url +
            " cannot access " + c.child + ". This may be worked around by calling Security.allowDomain.";
        EXPECT_EQ(play(url, 5), (Lines{page + (c.readable ? "bytes true" : "bytes threw 2121"),
                                       page + (c.readable ? "content true" : "content threw 2121"),
                                       c.readable ? page + "drawn ffff0000" : refused,
                                       page + "sameDomain " + c.relations, "sandbox remote"}))
            << c.what;
    }
}

// A remoting call to another origin's gateway that no policy lets the movie
// reach is prohibited, not failed; the request never goes out.
TEST_F(Sandbox, ARemotingCallToAnotherOriginIsProhibited) {
    const std::string movie = server_->http("/files/SandboxLoads.swf");
    const std::string theirs = other("/files/gateway");
    EXPECT_EQ(play(movie + "?gateway=" + theirs, 2),
              (Lines{"gateway " + theirs + " netStatus NetConnection.Call.Prohibited error", "sandbox remote"}));
    EXPECT_TRUE(server_->requests("/files/gateway").empty());
    EXPECT_EQ(policy_requests(1u), 1u);
}

// ActionScript 2: loadVariables and LoadVars to the other origin, whose
// master policy lets named ones speak, and whose policy in /sub/ (named by
// System.security.loadPolicyFile) lets the movie in there only.
TEST_F(Sandbox, AnActionScript2MovieNamesAPolicyFile) {
    put(dir_ / "crossdomain.xml", policy(R"(<site-control permitted-cross-domain-policies="all"/>)"));
    put(dir_ / "sub" / "policy.xml", policy(R"(<allow-access-from domain="127.0.0.1"/>)"));
    const std::string script =
        fmt::format(R"(
trace("sandbox " + System.security.sandboxType);
System.security.loadPolicyFile("{}");
var inside = new LoadVars();
inside.onData = function (src) {{ trace("inside " + src); }};
inside.load("{}");
var above = new LoadVars();
above.onData = function (src) {{ trace("above " + src); }};
above.load("{}");
)",
                    other("/files/sub/policy.xml"), other("/files/sub/vars.txt"), other("/files/data.txt"));
    auto block = avm1asm::assemble_block(avm1_twin::compile(script) + "\nEnd\n");
    ASSERT_TRUE(block) << block.error().to_string();
    swfbuild::MovieBuilder mb(8);
    mb.stage(160, 120).frame_rate(10);
    mb.do_action(*block).show_frame().end();
    const auto bytes = mb.build();
    std::ofstream(dir_ / "names.swf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(play(server_->http("/files/names.swf"), 3, true),
              (Lines{"above undefined", "inside answer=42", "sandbox remote"}));
    EXPECT_EQ(requests_seen("/files/sub/policy.xml", 1), 1u);
    EXPECT_TRUE(server_->requests("/files/data.txt").empty()) << "the refused load never went out";
}

// The other way round: a movie another origin's movie loaded draws what its
// loader shows only once the loader let it in.
TEST_F(Sandbox, AMovieFromAnotherOriginDrawsItsLoaderOnlyWhereLetIn) {
    fs::copy_file(std::string(AVM2_FLASH_ROYALE) + "/SandboxChild.swf", dir_ / "SandboxChild.swf");
    const std::string movie = server_->http("/files/SandboxLoads.swf");
    const std::string query = "?child=" + other("/files/SandboxChild.swf") + "%3Fdrawparent=true";
    const auto drawn = [&](std::string_view parent) {
        Lines lines = play(movie + query + std::string(parent), 6);
        const auto it =
            std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("parent"); });
        return it == lines.end() ? std::string("no line") : *it;
    };
    EXPECT_EQ(drawn(""), "parent draw by its child threw 2121");
    EXPECT_EQ(drawn("&allow=elsewhere.test"), "parent draw by its child threw 2121");
    EXPECT_EQ(drawn("&allow=localhost"), "parent drawn by its child");
}

// ActionScript 2 movies, as a file of ours compiled them.
void write_avm1_movie(const fs::path& path, const std::string& script) {
    auto block = avm1asm::assemble_block(avm1_twin::compile(script) + "\nEnd\n");
    ASSERT_TRUE(block) << block.error().to_string();
    swfbuild::MovieBuilder mb(8);
    mb.stage(160, 120).frame_rate(10);
    mb.do_action(*block).show_frame().end();
    const auto bytes = mb.build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// ActionScript 2's BitmapData.draw has no error to throw: what the movie may
// not read (another origin's picture, another origin's movie that did not
// call System.security.allowDomain for it) is not drawn.
TEST_F(Sandbox, AnActionScript2MovieDrawsOnlyWhatItMayRead) {
    std::string png;
    for (std::size_t i = 0; i < kRedPng.size(); i += 2)
        png.push_back(static_cast<char>(std::stoi(std::string(kRedPng.substr(i, 2)), nullptr, 16)));
    put(dir_ / "red.png", png);
    put(dir_ / "crossdomain.xml", policy(R"(<allow-access-from domain="127.0.0.1"/>)"));
    const std::string square =
        "this.beginFill(0xFF0000); this.moveTo(0, 0); this.lineTo(20, 0); this.lineTo(20, 20); "
        "this.lineTo(0, 20); this.endFill();";
    write_avm1_movie(dir_ / "open.swf", "System.security.allowDomain(\"127.0.0.1\");" + square);
    write_avm1_movie(dir_ / "shut.swf", square);
    const std::string urls[] = {server_->http("/files/red.png"), other("/files/red.png"), other("/files/shut.swf"),
                                other("/files/open.swf"), server_->http("/files/shut.swf")};
    std::string list;
    for (const std::string& u : urls) list += (list.empty() ? "\"" : ", \"") + u + "\"";
    write_avm1_movie(dir_ / "draws.swf", fmt::format(R"(
trace("sandbox " + System.security.sandboxType);
var urls = [{}];
var loader = new MovieClipLoader();
var listener = new Object();
listener.onLoadInit = function (target) {{
    var into = new flash.display.BitmapData(4, 4, true, 0);
    into.draw(target);
    trace(urls[Number(target._name.substr(1))] + (into.getPixel32(1, 1) == 0 ? " empty" : " drawn"));
}};
loader.addListener(listener);
for (var i = 0; i < urls.length; i++) {{
    loader.loadClip(urls[i], this.createEmptyMovieClip("c" + i, i + 1));
}}
)",
                                                     list));
    // The movie's own picture, another origin's (its load asked for no policy file),
    // another origin's movie that let nobody in, one that let the movie's
    // host in, and a movie of the movie's own origin.
    Lines expected{"sandbox remote",   urls[0] + " drawn", urls[1] + " empty",
                   urls[2] + " empty", urls[3] + " drawn", urls[4] + " drawn"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(play(server_->http("/files/draws.swf"), 6, true), expected);
}

// ActionScript 2's MovieClipLoader.checkPolicyFile: another origin's picture
// is the movie's to draw only when its load asked for the policy file and the
// policy lets the movie in; no policy file is asked for without it.
TEST_F(Sandbox, AnActionScript2MovieClipLoaderChecksThePolicyFile) {
    std::string png;
    for (std::size_t i = 0; i < kRedPng.size(); i += 2)
        png.push_back(static_cast<char>(std::stoi(std::string(kRedPng.substr(i, 2)), nullptr, 16)));
    put(dir_ / "red.png", png);
    const std::string mine = server_->http("/files/red.png"), theirs = other("/files/red.png");
    const std::string allow = policy(R"(<allow-access-from domain="127.0.0.1"/>)");
    struct Case {
        const char* what;
        std::string image;
        bool check;
        std::optional<std::string> policy;
        bool drawn;
    };
    const Case cases[] = {
        {"the movie's own origin", mine, false, std::nullopt, true},
        {"no check, though a policy would allow it", theirs, false, allow, false},
        {"a check without a policy file", theirs, true, std::nullopt, false},
        {"a check against a policy naming another domain", theirs, true,
         policy(R"(<allow-access-from domain="elsewhere.test"/>)"), false},
        {"a check the policy answers", theirs, true, allow, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (c.policy) put(dir_ / "crossdomain.xml", *c.policy);
        else fs::remove(dir_ / "crossdomain.xml");
        const std::string name = fmt::format("checks{}.swf", i);
        write_avm1_movie(dir_ / name, fmt::format(R"(
trace("sandbox " + System.security.sandboxType);
var loader = new MovieClipLoader();
loader.checkPolicyFile = {};
var listener = new Object();
listener.onLoadInit = function (target) {{
    var into = new flash.display.BitmapData(4, 4, true, 0);
    into.draw(target);
    trace(into.getPixel32(1, 1) == 0 ? "empty" : "drawn");
}};
loader.addListener(listener);
loader.loadClip("{}", this.createEmptyMovieClip("c", 1));
)",
                                                  c.check ? "true" : "false", c.image));
        const std::size_t asked = policy_requests(0);
        EXPECT_EQ(play(server_->http("/files/" + name), 2, true),
                  (Lines{c.drawn ? "drawn" : "empty", "sandbox remote"}))
            << c.what;
        EXPECT_EQ(policy_requests(asked + (c.check ? 1 : 0)) - asked, c.check ? 1u : 0u) << c.what;
    }
}

}  // namespace
}  // namespace pennon_navigator::sandbox_test
