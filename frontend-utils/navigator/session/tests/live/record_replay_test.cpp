// A session recorded against the navigator tests' HTTP server, a local file
// and a loopback game server, then replayed by two players with every server
// gone: the same bodies, errors and socket messages.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "frontend-utils/navigator/session/recording_navigator.hpp"
#include "frontend-utils/navigator/session/replay_navigator.hpp"
#include "frontend-utils/navigator/tcp/tests/loopback.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_navigator::session {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using pennon_core::SocketAction;

pennon::Future<std::string> replay_live_body(pennon::Future<pennon_core::FetchResult> f) {
    auto r = co_await f;
    if (!r) {
        // A replayed failure keeps the status and the redirect, not the
        // body's length (its text is the recorded one, wrapped anew).
        const auto http = r.error().error.http();
        co_return "error " + std::to_string(static_cast<int>(r.error().error.kind())) + " status " +
            std::to_string(http.status) + (http.redirected ? " redirected" : "");
    }
    auto body = co_await (*r)->body();
    if (!body) co_return "body error: " + body.error().display();
    co_return "body: " + testing::text(*body) + " from " + (*r)->url() + " status " + std::to_string((*r)->status()) +
        " encoding " + (*r)->text_encoding().value_or("none");
}

// What one load gave: the body and the answer's figures, or the error's.
std::string loaded(testing::Fixture& f, pennon_core::NavigatorBackend& nav, const std::string& url) {
    return f.run(replay_live_body(nav.fetch(pennon_core::Request::get(url))));
}

// A game socket's conversation as the player sees it: the movie sends
// "hello" once connected, then takes everything until the close.
std::vector<std::string> converse(
    testing::Fixture& f, pennon_core::NavigatorBackend& nav, std::uint16_t port,
    const std::function<void()>& tick = [] {}) {
    auto [out_tx, out_rx] = pennon::channel<Bytes>();
    auto [act_tx, act_rx] = pennon::channel<SocketAction>();
    auto flow = std::make_shared<pennon_core::SocketFlow>();
    nav.connect_socket("127.0.0.1", port, 5s, {1, 1}, std::move(out_rx),
                       pennon_core::SocketActionSender(std::move(act_tx), flow));
    std::vector<std::string> seen;
    bool closed = false;
    EXPECT_TRUE(pennon_testlib::eventually([&] {
        tick();
        f.ex.run_until_idle();
        while (auto a = act_rx.try_recv()) {
            if (auto* o = std::get_if<pennon_core::SocketOpened>(&*a)) {
                seen.push_back(o->outcome == pennon_core::ConnectOutcome::Connected ? "connected" : "not connected");
                out_tx.send(Bytes{'h', 'e', 'l', 'l', 'o'});
            } else if (auto* d = std::get_if<pennon_core::SocketReceived>(&*a)) {
                flow->release(d->bytes.size());
                seen.emplace_back(d->bytes.begin(), d->bytes.end());
            } else {
                seen.push_back("closed");
                closed = true;
            }
        }
        return closed;
    }));
    return seen;
}

TEST(SessionRecordAndReplay, ReplayedWithoutTheServersGivesWhatWasRecorded) {
    const auto root = std::filesystem::temp_directory_path() / ("session-live-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "served");
    std::filesystem::create_directories(root / "then");
    std::filesystem::create_directories(root / "now");
    std::ofstream(root / "served" / "data.xml") << "<data a=\"1\"/>";
    std::ofstream(root / "then" / "game.swf", std::ios::binary) << std::string("FWS\x0a\x00\x01", 6);

    std::vector<std::string> urls, recorded;
    std::vector<std::string> talk;
    std::uint16_t game_port = 0;
    std::filesystem::path folder;
    {
        testing::TestServer server(root / "served");
        tcp::testing::Listener game;
        game_port = game.port();
        std::thread peer([&] {
            const int fd = game.accept();
            char buf[16];
            const auto n = ::recv(fd, buf, 5, MSG_WAITALL);
            if (n == 5 && std::string(buf, 5) == "hello") {
                (void)::send(fd, "welcome", 7, 0);
                ::usleep(50000);  // mostly two blocks, not one
                (void)::send(fd, "bye", 3, 0);
            }
            ::close(fd);
        });
        urls = {server.http("/files/data.xml"), server.http("/charset"), server.http("/status/404"),
                server.http("/files/absent.xml"), "file://" + (root / "then" / "game.swf").string() + "?v=2"};
        auto recorder = Recorder::start(root / "recordings");
        ASSERT_TRUE(recorder);
        folder = recorder->folder();
        testing::Fixture f;
        NavigatorSettings settings{*pennon_url::Url::parse(server.http("/"))};
        settings.socket_mode = pennon_desktop::SocketMode::Allow;
        settings.socket_proxies =
            std::make_shared<pennon_socket_proxy::SocketProxies>(std::vector<pennon_socket_proxy::TableRow>{});
        RecordingNavigator nav(f.make(settings), recorder);
        for (const auto& u : urls) recorded.push_back(loaded(f, nav, u));
        talk = converse(f, nav, game_port);
        peer.join();
    }
    ASSERT_EQ(recorded[0].substr(0, 19), "body: <data a=\"1\"/>");
    ASSERT_EQ(recorded[2], "error 1 status 404");
    ASSERT_EQ(recorded[4].substr(0, 9), "body: FWS");
    // The peer's two writes mostly arrive as two blocks, but a busy machine
    // may read them as one: the bytes between the opening and the close count.
    ASSERT_GE(talk.size(), 3u);
    EXPECT_EQ(talk.front(), "connected");
    EXPECT_EQ(talk.back(), "closed");
    std::string carried;
    for (std::size_t i = 1; i + 1 < talk.size(); ++i) carried += talk[i];
    ASSERT_EQ(carried, "welcomebye");

    auto recording = Recording::parse(folder);
    ASSERT_TRUE(recording);
    // The same movie opened from another folder is found by its name.
    urls[4] = "file://" + (root / "now" / "game.swf").string() + "?v=2";
    ::setenv("PENNON_REPLAY_LATENCY", "0", 1);
    pennon_platform::ManualClock clock;
    for (int player = 0; player < 2; ++player) {
        testing::Fixture f;
        f.ui->allow_files = false;  // no local file is read either
        NavigatorSettings settings{*pennon_url::Url::parse("http://127.0.0.1:" + std::to_string(game_port) + "/")};
        auto state = ReplayState::start(*recording);
        ReplayNavigator nav(f.make(settings), state);
        std::vector<std::string> replayed;
        for (const auto& u : urls) replayed.push_back(loaded(f, nav, u));
        EXPECT_EQ(replayed, recorded) << "player " << player;
        EXPECT_EQ(converse(f, nav, game_port,
                           [&] {
                               clock.advance(10ms);
                               wake_due_timers();
                           }),
                  talk)
            << "player " << player;
        EXPECT_TRUE(f.ui->asked.empty());
    }
    ::unsetenv("PENNON_REPLAY_LATENCY");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace pennon_navigator::session
