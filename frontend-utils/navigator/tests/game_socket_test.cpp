// Game sockets to loopback servers: permission, direct carrying, time-outs.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "base/oneshot.hpp"
#include "desktop/host/navigator_interface.hpp"
#include "frontend-utils/navigator/game_socket.hpp"
#include "frontend-utils/navigator/tcp/connect.hpp"
#include "frontend-utils/navigator/tcp/tests/loopback.hpp"
#include "frontend-utils/navigator/tests/game_player.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_navigator::game_socket_test {
namespace {

using namespace std::chrono_literals;
using pennon_core::ConnectOutcome;
using pennon_core::SocketAction;
using pennon_core::SocketClosed;
using pennon_core::SocketOpened;
using pennon_core::SocketReceived;
using tcp::testing::Listener;
using Bytes = std::vector<std::uint8_t>;
using testing::Game;

// Refusals, failed connections and time-outs are looked for under this target, the closing summary
// of a connection under the next one.
constexpr const char* nav_target = "pennon_frontend_utils::backends::navigator";
constexpr const char* end_target = "pennon_frontend_utils::backends::socket_end";

// Answers the socket question with what the test sends, and counts questions.
class AskingInterface final : public pennon_desktop::host::NavigatorInterface {
public:
    // Guards the list of answers, which the socket's side fills while the test's thread answers or
    // clears it.
    std::mutex mutex;
    std::vector<pennon::Sender<bool>> answers;
    std::atomic<int> asked{0};

    void navigate_to_website(const pennon_url::Url&) override {}
    void request_page_script(std::string) override {}
    bool request_restart() override { return true; }
    // The sender is stored before the count goes up, so a test that has seen the count reach n can
    // answer question n at once. The returned future stays pending until that sender is used or
    // destroyed.
    pennon::Future<bool> ask_socket_access(std::string, std::uint16_t) override {
        auto [tx, rx] = pennon::oneshot<bool>();
        {
            std::lock_guard lock(mutex);
            answers.push_back(std::move(tx));
        }
        ++asked;
        return answered(std::move(rx));
    }
    pennon::Future<std::expected<pennon_desktop::host::LocalFile, std::error_code>> check_file_access(
        std::filesystem::path) override {
        co_return std::unexpected(std::make_error_code(std::errc::permission_denied));
    }
    // Answers the newest question only. The used sender stays in the list, so each question takes
    // one answer, and a question must have been counted first: with an empty list there is no last
    // element.
    void answer(bool allow) {
        std::lock_guard lock(mutex);
        std::move(answers.back()).send(allow);
    }

private:
    // A sender destroyed without an answer yields no value, which counts as a refusal. The
    // receiver is taken by value so that it lives in the coroutine while it waits.
    static pennon::Future<bool> answered(pennon::Receiver<bool> rx) {
        auto v = co_await rx;
        co_return v.has_value() && *v;
    }
};

// Settings with an empty allow list and a proxy table without rows, so connections go out
// directly. The interface may stay null for the modes that ask nothing.
GameSocketSettings socket_settings(pennon_desktop::SocketMode mode, std::shared_ptr<AskingInterface> ui = nullptr) {
    return GameSocketSettings{
        mode,
        {},
        std::move(ui),
        std::make_shared<pennon_socket_proxy::SocketProxies>(std::vector<pennon_socket_proxy::TableRow>{})};
}

Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Blocks until the stream ends or a read fails, and returns what came before that. The tests use
// it as proof that the other side has finished sending: while the connection stays open it doesn't
// return.
std::string socket_read_all(int fd) {
    std::string got;
    char buf[4096];
    for (;;) {
        const auto n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return got;
        got.append(buf, static_cast<std::size_t>(n));
    }
}

TEST(GameSocket, DenyRefusesUnlessListed) {
    pennon::testing::LogLines logs(nav_target);
    Listener server;
    auto s = socket_settings(pennon_desktop::SocketMode::Deny);
    auto denied = Game::connect(s, "127.0.0.1", server.port());
    EXPECT_EQ(denied.opened(), ConnectOutcome::Failed);
    EXPECT_EQ(logs.starting("SWF tried to open a socket, but opening a socket is not allowed").size(), 1u);
    // The allow list matches the exact text.
    s.allow = {"127.0.0.1:" + std::to_string(server.port()), "LOCALHOST:" + std::to_string(server.port())};
    auto listed = Game::connect(s, "127.0.0.1", server.port());
    EXPECT_EQ(listed.opened(), ConnectOutcome::Connected);
    // The list holds this host only in capitals, and the comparison doesn't fold case, so
    // "localhost" is refused although the port matches.
    auto not_listed = Game::connect(s, "localhost", server.port());
    EXPECT_EQ(not_listed.opened(), ConnectOutcome::Failed);
}

TEST(GameSocket, AskAsksEveryTimeAndOnlyAnAllowGoesOn) {
    pennon::testing::LogLines logs(nav_target);
    Listener server;
    auto ui = std::make_shared<AskingInterface>();
    auto s = socket_settings(pennon_desktop::SocketMode::Ask, ui);
    auto first = Game::connect(s, "127.0.0.1", server.port());
    // The question arrives from the socket's own work, so the test waits for the count before it
    // answers; answering earlier could find no sender.
    ASSERT_TRUE(pennon_testlib::eventually([&] { return ui->asked == 1; }));
    ui->answer(true);
    EXPECT_EQ(first.opened(), ConnectOutcome::Connected);
    auto second = Game::connect(s, "127.0.0.1", server.port());
    ASSERT_TRUE(pennon_testlib::eventually([&] { return ui->asked == 2; }));
    ui->answer(false);
    EXPECT_EQ(second.opened(), ConnectOutcome::Failed);
    auto dropped = Game::connect(s, "127.0.0.1", server.port());
    ASSERT_TRUE(pennon_testlib::eventually([&] { return ui->asked == 3; }));
    {
        std::lock_guard lock(ui->mutex);
        // Destroys the pending sender without a value, as when a question goes away unanswered.
        // The awaiting side then reads it as false, and the connection fails instead of hanging.
        ui->answers.clear();
    }
    EXPECT_EQ(dropped.opened(), ConnectOutcome::Failed);
    // A refusal after asking writes no line (sockets of earlier tests may still end).
    EXPECT_TRUE(logs.starting("SWF tried to open a socket").empty());
    EXPECT_TRUE(logs.starting("Failed to connect").empty());
}

TEST(GameSocket, BytesBothWaysInPiecesOfAtMost4096) {
    pennon::testing::LogLines logs(end_target);
    Listener server;
    auto game = Game::connect(socket_settings(pennon_desktop::SocketMode::Allow), "127.0.0.1", server.port());
    const int peer = server.accept();
    EXPECT_EQ(game.opened(), ConnectOutcome::Connected);
    std::string sent(10000, 0);
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 26);
    // 10000 bytes in pieces of at most 4096 need at least three actions (4096 + 4096 + 1808). TCP
    // may cut them smaller, so the loop below counts bytes and not pieces.
    ASSERT_EQ(::write(peer, sent.data(), sent.size()), 10000);
    std::string got;
    while (got.size() < sent.size()) {
        auto a = game.next();
        auto* r = std::get_if<SocketReceived>(&a);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->key, (pennon_core::SocketKey{3, 7}));
        EXPECT_LE(r->bytes.size(), 4096u);
        EXPECT_FALSE(r->bytes.empty());
        got.append(r->bytes.begin(), r->bytes.end());
    }
    EXPECT_EQ(got, sent);
    // Three blocks and the close: all three go out, and no Close comes back.
    game.out.send(text_bytes("one,"));
    game.out.send(text_bytes("two,"));
    game.out.send(text_bytes("three"));
    { auto drop = std::move(game.out); }
    // Returning at all needs the end of the stream, so this checks both that the queued blocks
    // came in order and that the dropped sender closed the connection after the last one.
    EXPECT_EQ(socket_read_all(peer), "one,two,three");
    ::close(peer);
    std::vector<std::string> ends;
    const std::string ours = "Game socket to 127.0.0.1:" + std::to_string(server.port()) + " ended";
    ASSERT_TRUE(pennon_testlib::eventually([&] { return !(ends = logs.starting(ours)).empty(); }));
    // The 10 KB are the 10000 bytes the server wrote above.
    EXPECT_NE(ends[0].find("(in 10 KB / "), std::string::npos) << ends[0];
    EXPECT_NE(ends[0].find("; via direct 127.0.0.1:" + std::to_string(server.port()) + "): the game closed it"),
              std::string::npos)
        << ends[0];
    EXPECT_FALSE(game.actions.try_recv());
}

TEST(GameSocket, FarEndClosingIsReportedAndShutsOurSideDown) {
    pennon::testing::LogLines logs(end_target);
    Listener server;
    auto game = Game::connect(socket_settings(pennon_desktop::SocketMode::Allow), "127.0.0.1", server.port());
    const int peer = server.accept();
    EXPECT_EQ(game.opened(), ConnectOutcome::Connected);
    ::shutdown(peer, SHUT_WR);
    // The server has shut down only its sending direction, so it can still read, which the check
    // after this one relies on.
    auto a = game.next();
    EXPECT_TRUE(std::holds_alternative<SocketClosed>(a));
    // Our sending direction is shut down too: the server reads the end.
    EXPECT_EQ(socket_read_all(peer), "");
    ::close(peer);
    std::vector<std::string> ends;
    const std::string ours = "Game socket to 127.0.0.1:" + std::to_string(server.port()) + " ended";
    ASSERT_TRUE(pennon_testlib::eventually([&] { return !(ends = logs.starting(ours)).empty(); }));
    EXPECT_NE(ends[0].find("the far end ended it without a close (end of stream)"), std::string::npos);
}

TEST(GameSocket, RefusedAndTimedOut) {
    pennon::testing::LogLines logs(nav_target);
    std::uint16_t closed_port;
    {
        Listener gone;
        // The port is noted while the listener exists; once the scope ends nobody listens there,
        // and a connection to it is refused.
        closed_port = gone.port();
    }
    auto refused = Game::connect(socket_settings(pennon_desktop::SocketMode::Allow), "127.0.0.1", closed_port);
    EXPECT_EQ(refused.opened(), ConnectOutcome::Failed);
    const auto failed = logs.starting("Failed to connect to 127.0.0.1:" + std::to_string(closed_port) + ", error: ");
    ASSERT_EQ(failed.size(), 1u);

    // Set up only after the refused connection, so that part runs on ordinary time. From here on
    // the 3 s limit passes only when the test moves the clock.
    pennon_platform::ManualClock clock;
    Listener stuck(false, 0);
    // These connections occupy the listener's backlog, so the next attempt gets no answer. They
    // must stay open until the time-out has been seen.
    auto held = tcp::testing::fill_backlog(stuck, false);
    // Read just before the game connects, so that a higher count means its own attempt has
    // started. Moving the clock sooner could put the deadline 3 s after the moved time, where this
    // test never gets.
    const auto attempts_before = tcp::attempts_started();
    auto hung = Game::connect(socket_settings(pennon_desktop::SocketMode::Allow), "127.0.0.1", stuck.port(), 3s);
    // Its deadline is set before the attempt starts waiting; a deadline already passed ends it at once.
    ASSERT_TRUE(pennon_testlib::eventually([&] { return tcp::attempts_started() > attempts_before; }));
    clock.advance(3s);
    // Moving the manual clock is followed by this call so that waiters whose time has come look at
    // it again.
    wake_due_timers();
    EXPECT_EQ(hung.opened(), ConnectOutcome::TimedOut);
    EXPECT_EQ(logs.starting("Connection to 127.0.0.1:" + std::to_string(stuck.port()) + " timed out").size(), 1u);
    for (int fd : held) ::close(fd);
}

TEST(GameSocket, PlayerGoneClosesTheConnection) {
    pennon::testing::LogLines logs(std::vector<std::string>{nav_target, end_target});
    Listener server;
    auto game = Game::connect(socket_settings(pennon_desktop::SocketMode::Allow), "127.0.0.1", server.port());
    const int peer = server.accept();
    EXPECT_EQ(game.opened(), ConnectOutcome::Connected);
    { auto drop = std::move(game.actions); }
    // With the receiver gone, these bytes give the socket an action it can't deliver, and that
    // failed delivery is what makes it close the connection.
    ASSERT_EQ(::write(peer, "hello", 5), 5);
    EXPECT_EQ(socket_read_all(peer), "");
    ::close(peer);
    const std::string ours = "Game socket to 127.0.0.1:" + std::to_string(server.port()) + " ended";
    ASSERT_TRUE(pennon_testlib::eventually([&] { return !logs.starting(ours).empty(); }));
    EXPECT_GE(logs.starting("Failed to send SocketAction: sending into a closed channel").size(), 1u);
    EXPECT_NE(logs.starting(ours)[0].find("the player stopped listening"), std::string::npos);
}

// A player that takes nothing holds the server back: the socket stops reading
// once the player's share is full, and TCP does the rest.
TEST(GameSocket, AFullPlayerHoldsAFloodingServerBack) {
    Listener server;
    auto game = Game::connect(socket_settings(pennon_desktop::SocketMode::Allow), "127.0.0.1", server.port());
    const int peer = server.accept();
    EXPECT_EQ(game.opened(), ConnectOutcome::Connected);
    // A full connection must make the write fail at once; a blocking write would hang the test, as
    // nobody takes the bytes.
    ASSERT_EQ(::fcntl(peer, F_SETFL, ::fcntl(peer, F_GETFL) | O_NONBLOCK), 0);
    std::vector<char> chunk(1 << 16, 'z');
    std::uint64_t pushed = 0;
    auto push = [&] {
        // A write may take only part of the chunk, so the count grows by what was accepted, not by
        // 65536 each time.
        const auto n = ::write(peer, chunk.data(), chunk.size());
        if (n > 0) pushed += static_cast<std::uint64_t>(n);
        return n > 0;
    };
    // Until the socket waits for room in the player's share...
    ASSERT_TRUE(pennon_testlib::eventually([&] {
        push();
        // The second condition ends the wait after 256 MiB if the socket never holds back, and the
        // upper bound below then fails.
        return game.flow->waiting() > 0 || pushed > (std::uint64_t{256} << 20);
    }));
    // ...and then until the connection's buffers are full too.
    while (push()) {}
    // The player's 8 MiB, the socket buffers on both sides, and one read in hand.
    EXPECT_LT(pushed, std::uint64_t{64} << 20);
    // The test takes no action after the opening, so nothing is released and the share can only
    // fill. A smaller total would mean that the socket stopped reading before the limit was
    // reached.
    EXPECT_GE(pushed, pennon_core::SocketFlow::kLimit);
    ::close(peer);
}

}  // namespace
}  // namespace pennon_navigator::game_socket_test
