// Replay from a written session folder, with the clock driven by the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/executor.hpp"
#include "frontend-utils/navigator/session/event.hpp"
#include "frontend-utils/navigator/session/recorder.hpp"
#include "frontend-utils/navigator/session/replay_navigator.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_navigator::session::replay_test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using pennon_core::SocketAction;

constexpr const char* replay_log = "pennon_frontend_utils::backends::navigator::session";

// URLs against http://a.test/dir/, futures on the test's executor.
class UrlsOnly final : public pennon_core::NavigatorBackend {
public:
    // Keeps a reference, so the executor has to outlive this navigator.
    explicit UrlsOnly(pennon::LocalExecutor& ex) : ex_(ex) {}
    // Counts the navigations that get through to the inner navigator; a replay should leave it at
    // 0.
    int navigated = 0;
    void navigate_to_url(const std::string&, const std::string&,
                         const std::optional<pennon_core::NavigationForm>&) override {
        ++navigated;
    }
    pennon::Future<pennon_core::FetchResult> fetch(pennon_core::Request) override {
        // Fails the test, yet still returns an error so that the waiting coroutine can finish.
        ADD_FAILURE() << "a replay fetched from the network";
        co_return std::unexpected(pennon_core::ErrorResponse{"", pennon_core::LoadError({}, "")});
    }
    std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) override {
        static const auto base = *pennon_url::Url::parse("http://a.test/dir/");
        return pennon_url::Url::parse(url, &base);
    }
    void spawn_future(pennon::Future<pennon_core::LoadResult> future) override {
        ex_.spawn([](pennon::Future<pennon_core::LoadResult> f) -> pennon::Future<void> {
            (void)co_await f;
        }(std::move(future)));
    }

private:
    pennon::LocalExecutor& ex_;
};

// A session folder the test writes line by line.
struct Folder {
    // The process id and the test's name keep tests that run side by side out of each other's
    // folders.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("replay-test-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ofstream log;
    Folder() {
        // Clears what an aborted run with the same process id may have left, so old blobs can't
        // answer.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / "blobs");
        log.open(path / "events.jsonl");
    }
    ~Folder() { std::filesystem::remove_all(path); }
    // Stores the bytes under their SHA-256 and returns that name for use in an event. The
    // temporary stream closes at the end of its statement, so the file is complete on return.
    std::string blob(const std::string& bytes) {
        const auto name = sha256_hex(Bytes(bytes.begin(), bytes.end()));
        std::ofstream(path / "blobs" / name, std::ios::binary) << bytes;
        return name;
    }
    void add(const Event& e) {
        log << std::visit([](const auto& v) { return event_line(v); }, e) << "\n";
    }
    // Records a GET answered with 200 at time t, whose body arrived took milliseconds later. The
    // "UTF8" label is on purpose not the standard spelling; a later test expects "UTF-8" back.
    void answer(std::uint64_t t, const std::string& url, const std::string& body, std::uint64_t took = 0) {
        add(Fetch{t, took, "GET", url, url, 200, "UTF8", false, std::nullopt, blob(body), body.size(), 0});
    }
    Recording read() {
        // The log stays open for more lines, so buffered ones must be pushed out before parse()
        // opens the file by itself.
        log.flush();
        auto r = Recording::parse(path);
        EXPECT_TRUE(r);
        return std::move(*r);
    }
};

struct Replay {
    // Declared before nav and so destroyed after it, as the inner navigator refers to this
    // executor.
    pennon::LocalExecutor ex;
    // Borrowed: nav owns the object through the replay navigator.
    UrlsOnly* urls = nullptr;
    std::unique_ptr<ReplayNavigator> nav;
    explicit Replay(Recording rec) {
        auto inner = std::make_unique<UrlsOnly>(ex);
        urls = inner.get();
        nav = std::make_unique<ReplayNavigator>(std::move(inner), ReplayState::start(std::move(rec)));
    }
    // Polls a future as far as it gets without the clock moving. A future still waiting leaves out
    // empty instead of hanging the test, and since the coroutine shares out, a later run can fill
    // it.
    template <class T>
    void poll_once(pennon::Future<T> f, std::shared_ptr<std::optional<T>> out) {
        ex.spawn([](pennon::Future<T> f, std::shared_ptr<std::optional<T>> out) -> pennon::Future<void> {
            out->emplace(co_await f);
        }(std::move(f), out));
        ex.run_until_idle();
    }
    // The body, or the error's display text, of a fetch answered without waiting.
    std::string get(const std::string& url) {
        auto out = std::make_shared<std::optional<pennon_core::FetchResult>>();
        poll_once(nav->fetch(pennon_core::Request::get(url)), out);
        // An answer that waits on the clock or never comes shows as this text, so it can't be
        // mistaken for a body.
        if (!out->has_value()) return "(pending)";
        auto& r = **out;
        if (!r) return "error: " + r.error().error.display();
        auto body = std::make_shared<std::optional<pennon_core::BodyResult>>();
        poll_once((*r)->body(), body);
        return std::string((*body)->value().begin(), (*body)->value().end());
    }
};

TEST(SessionReplay, StrictThenLooseKeysInTheirOrder) {
    Folder f;
    // Recorded out of order in the file: t_ms decides.
    f.answer(20, "http://a.test/dir/data?page=1", "second");
    f.answer(10, "http://a.test/dir/data?page=1", "first");
    f.answer(30, "http://a.test/dir/data?page=2", "other");
    f.answer(40, "file:///home/me/old/place/game.swf?v=2", "movie");
    Replay r(f.read());
    struct Case {
        const char* url;
        const char* body;
    };
    // The strict answers do not move the loose count: the loose key's
    // answers start from the first recorded one.
    const Case cases[] = {
        {"data?page=1", "first"},
        {"data?page=1", "second"},
        {"http://a.test/dir/data?page=1", "second"},
        {"data?page=9", "first"},
        {"data?page=8", "second"},
        {"data?page=7", "other"},
        {"data?page=6", "other"},
        {"file:///elsewhere/game.swf?v=2", "movie"},
        {"file:///elsewhere/game.swf?v=3", "movie"},
    };
    // The order of the cases matters, as each call moves a count. page=1 has two strict answers
    // and then repeats the last. page=9 has none, so the loose key /dir/data answers with "first",
    // "second" and "other" in turn, then repeats "other". The movie is found by name under both
    // directories, with v=3 going through the loose key.
    for (const auto& c : cases) EXPECT_EQ(r.get(c.url), c.body) << c.url;
    r.nav->navigate_to_url_normalized("http://a.test/page", "BLANK");
    // The navigation was swallowed and did not reach the inner navigator.
    EXPECT_EQ(r.urls->navigated, 0);
}

TEST(SessionReplay, MissesFailAtOnceAndAreLoggedOnce) {
    Folder f;
    // Three kinds of recorded failure: a status with an error, which comes back as an HTTP error;
    // status 0 with an error, which comes back as a fetch error with the recorded text; and a
    // success whose blob was never written.
    f.add(Fetch{1, 0, "GET", "http://a.test/gone", "http://a.test/gone", 404, std::nullopt, false,
                "HTTP Status is not OK", std::nullopt, 0, 0});
    f.add(Fetch{2, 0, "GET", "http://a.test/down", "http://a.test/down", 0, std::nullopt, false, "no route",
                std::nullopt, 0, 0});
    f.add(Fetch{3, 0, "GET", "http://a.test/cut", "http://a.test/cut", 200, std::nullopt, false, std::nullopt,
                std::string(64, 'a'), 5, 0});
    // Set up before the Replay, because the "Replaying" line is logged while that is being built.
    pennon::testing::LogLines logs(replay_log);
    Replay r(f.read());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(r.get("http://a.test/absent"),
                  "error: Could not fetch: \"not in the recording: http://a.test/absent\"");
    auto out = std::make_shared<std::optional<pennon_core::FetchResult>>();
    r.poll_once(r.nav->fetch(pennon_core::Request::get("http://a.test/gone")), out);
    ASSERT_TRUE(out->has_value() && !**out);
    // Compares the error itself, not its text, so the 404 has to survive the replay as an HTTP
    // status.
    EXPECT_EQ((**out).error().error, pennon_core::LoadError::http_not_ok("HTTP Status is not OK", 404, false, 0));
    EXPECT_EQ(r.get("http://a.test/down"), "error: Could not fetch: \"no route\"");
    // get() turns only a failed fetch into text, so a missing blob has to fail the fetch and not
    // wait until the body is read.
    EXPECT_NE(r.get("http://a.test/cut").find("recorded body unreadable: "), std::string::npos);
    const auto misses = logs.starting("Replay: not in the recording: ");
    // Ten misses of one address leave one line.
    EXPECT_EQ(misses, std::vector<std::string>{"Replay: not in the recording: GET http://a.test/absent"});
    EXPECT_EQ(logs.starting("Replaying ").at(0),
              "Replaying " + f.path.string() + " (3 fetches, 0 sockets); the network is not used");
}

TEST(SessionReplay, ABodyInPiecesOfAtMost64KiB) {
    Folder f;
    std::string big(150000, 'x');
    // The letters repeat every 26 bytes, which doesn't divide 65536: the second piece starts with
    // 'q', not 'a', so a piece cut at a wrong offset would most likely show.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    f.answer(1, "http://a.test/big", big);
    Replay r(f.read());
    auto out = std::make_shared<std::optional<pennon_core::FetchResult>>();
    r.poll_once(r.nav->fetch(pennon_core::Request::get("http://a.test/big")), out);
    auto& resp = **out;
    ASSERT_TRUE(resp);
    EXPECT_EQ((*resp)->text_encoding(), "UTF-8");
    std::vector<std::size_t> sizes;
    // Three pieces and the end: 65536 + 65536 + 18928 = 150000.
    for (int i = 0; i < 4; ++i) {
        // The length is that of the whole body and doesn't shrink as pieces are taken.
        EXPECT_EQ((*resp)->expected_length().value(), std::optional<std::uint64_t>(150000));
        auto c = std::make_shared<std::optional<pennon_core::ChunkResult>>();
        r.poll_once((*resp)->next_chunk(), c);
        ASSERT_TRUE(c->has_value() && **c);
        // The end marker is noted as 0, which keeps it apart from a piece.
        sizes.push_back(***c ? (***c)->size() : 0);
        if (i == 0) {
            // The rest of the body after one piece, from a second response.
            auto again = std::make_shared<std::optional<pennon_core::FetchResult>>();
            r.poll_once(r.nav->fetch(pennon_core::Request::get("http://a.test/big")), again);
            // A fetch of the same address has its own reading position, so the loop's response is
            // not moved by this one.
            auto& other = ***again;
            auto first = std::make_shared<std::optional<pennon_core::ChunkResult>>();
            r.poll_once(other->next_chunk(), first);
            auto rest = std::make_shared<std::optional<pennon_core::BodyResult>>();
            r.poll_once(other->body(), rest);
            // Here body() gives only what the first piece left, the 84464 bytes from offset 65536
            // on.
            EXPECT_EQ(std::string((*rest)->value().begin(), (*rest)->value().end()), big.substr(65536));
        }
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{65536, 65536, 18928, 0}));
}

TEST(SessionReplay, LatencyOnTheDrivenClock) {
    struct Case {
        const char* value;  // PENNON_REPLAY_LATENCY; null: unset
        bool waits;
    };
    // Only the exact text "0" turns the waiting off; "false", "00" and " 0" leave it on, like an
    // unset variable.
    const Case cases[] = {{nullptr, true}, {"0", false}, {"false", true}, {"00", true}, {" 0", true}};
    for (const auto& c : cases) {
        if (c.value) ::setenv("PENNON_REPLAY_LATENCY", c.value, 1);
        else ::unsetenv("PENNON_REPLAY_LATENCY");
        pennon_platform::ManualClock clock;
        Folder f;
        f.answer(1, "http://a.test/slow", "late", 1500);
        Replay r(f.read());
        auto out = std::make_shared<std::optional<pennon_core::FetchResult>>();
        // Were the 1500 ms counted from the start of the replay, these 5 seconds would already
        // have used them up and the fetch would not wait.
        clock.advance(5s);  // the wait starts when the future first runs
        r.poll_once(r.nav->fetch(pennon_core::Request::get("http://a.test/slow")), out);
        EXPECT_EQ(out->has_value(), !c.waits) << (c.value ? c.value : "unset");
        // One millisecond short of the recorded 1500, so a waiting fetch must still be pending;
        // the next step reaches it exactly.
        clock.advance(1499ms);
        // Moving the clock runs nothing by itself: the due timers are woken first, then the
        // executor runs the futures they woke.
        wake_due_timers();
        r.ex.run_until_idle();
        EXPECT_EQ(out->has_value(), !c.waits);
        clock.advance(1ms);
        wake_due_timers();
        r.ex.run_until_idle();
        EXPECT_TRUE(out->has_value() && **out);
    }
    ::unsetenv("PENNON_REPLAY_LATENCY");
}

// The player's ends of a socket's two channels. Keeping out here holds the outgoing channel open
// as long as the Player lives.
struct Player {
    pennon::ChannelSender<Bytes> out;
    pennon::ChannelReceiver<SocketAction> actions;
    static Player connect(ReplayNavigator& nav, const std::string& host, std::uint16_t port) {
        auto [out_tx, out_rx] = pennon::channel<Bytes>();
        auto [act_tx, act_rx] = pennon::channel<SocketAction>();
        nav.connect_socket(host, port, 10s, {2, 1}, std::move(out_rx),
                           pennon_core::SocketActionSender(std::move(act_tx)));
        return Player{std::move(out_tx), std::move(act_rx)};
    }
    // What has arrived, as short texts.
    std::vector<std::string> taken() {
        std::vector<std::string> seen;
        // try_recv() doesn't wait, so the list ends at what has been delivered up to now.
        while (auto a = actions.try_recv()) {
            if (auto* o = std::get_if<pennon_core::SocketOpened>(&*a))
                seen.push_back(o->outcome == pennon_core::ConnectOutcome::Connected  ? "connected"
                               : o->outcome == pennon_core::ConnectOutcome::TimedOut ? "timed out"
                                                                                     : "failed");
            else if (auto* d = std::get_if<pennon_core::SocketReceived>(&*a))
                seen.emplace_back(d->bytes.begin(), d->bytes.end());
            else seen.push_back("closed");
        }
        return seen;
    }
};

TEST(SessionReplay, SocketsKeepTheirOffsetsAndPlayAgain) {
    ::setenv("PENNON_REPLAY_LATENCY", "0", 1);
    pennon_platform::ManualClock clock;
    Folder f;
    // The offsets count from this t_ms of 100: connected at 50 ms, "hello" at 2000, the lost
    // message at 2100, "bye" and the close at 3000.
    f.add(Socket{4, 100, "g.test", 5588, 0});
    f.add(SocketState{4, 150, "connected"});
    f.add(SocketData{4, 2100, f.blob("hello"), 5});
    // A message whose blob can't be read is left out with one log line, and the playback goes on
    // to the next.
    f.add(SocketData{4, 2200, sha256_hex(Bytes{'x'}), 1});  // its blob is missing
    f.add(SocketData{4, 3100, f.blob("bye"), 3});
    f.add(SocketClose{4, 3100});
    pennon::testing::LogLines logs(replay_log);
    Replay r(f.read());
    ::unsetenv("PENNON_REPLAY_LATENCY");
    // Moves the clock and then lets everything due by that time happen.
    auto step = [&](std::chrono::milliseconds by) {
        clock.advance(by);
        wake_due_timers();
        r.ex.run_until_idle();
    };
    auto p = Player::connect(*r.nav, "g.test", 5588);
    p.out.send(Bytes{'i', 'n'});  // swallowed
    // No time has passed, so even the outcome of the connection is still held back. The latency
    // setting of "0" does not shorten a socket's offsets.
    step(0ms);
    EXPECT_TRUE(p.taken().empty());
    step(50ms);
    EXPECT_EQ(p.taken(), std::vector<std::string>{"connected"});
    // 50 + 1949 = 1999 ms, one short of "hello".
    step(1949ms);
    EXPECT_TRUE(p.taken().empty());
    step(1ms);
    EXPECT_EQ(p.taken(), std::vector<std::string>{"hello"});
    step(1000ms);
    // Both are due at the same moment and must keep the order of the log, or the player would see
    // the close before the last message.
    EXPECT_EQ(p.taken(), (std::vector<std::string>{"bye", "closed"}));
    EXPECT_EQ(logs.starting("Replay: recorded message unreadable: ").size(), 1u);

    // A second connection plays the one recorded again from its start.
    auto again = Player::connect(*r.nav, "g.test", 5588);
    // The clock moves before the executor runs again, and "connected" is there all the same, so
    // the offsets count from the call to connect.
    step(50ms);
    EXPECT_EQ(again.taken(), std::vector<std::string>{"connected"});
    auto other = Player::connect(*r.nav, "g.test", 1);
    // No step is needed: a socket missing from the recording fails within the call.
    EXPECT_EQ(other.taken(), std::vector<std::string>{"failed"});
    (void)Player::connect(*r.nav, "g.test", 1);
    // Two connections to the same host and port leave one line, as with fetches.
    EXPECT_EQ(logs.starting("Replay: not in the recording: "),
              std::vector<std::string>{"Replay: not in the recording: socket g.test:1"});
}

// Recorded messages that outgrow the socket's 8 MiB share before the player
// takes any: the playback waits for room as a future, so the player's thread
// (the one the playback runs on) goes on to drain them.
TEST(SessionReplay, MessagesPastTheSocketsShareWaitForRoomWithoutBlocking) {
    Folder f;
    // Two messages of 5 MiB: the first fits into the 8 MiB share, but both together don't. Their
    // different letters show which one arrived.
    const std::string big(5u << 20, 'a'), other(5u << 20, 'b');
    // Everything has offset 0, so only the lack of room can hold the playback back, not the clock.
    f.add(Socket{0, 0, "g.test", 7, 0});
    f.add(SocketState{0, 0, "connected"});
    f.add(SocketData{0, 0, f.blob(big), big.size()});
    f.add(SocketData{0, 0, f.blob(other), other.size()});
    f.add(SocketClose{0, 0});
    Replay r(f.read());
    auto [out_tx, out_rx] = pennon::channel<Bytes>();
    auto [act_tx, act_rx] = pennon::channel<SocketAction>();
    // Shared between the sending side and the test, which has to give back the room of each
    // message it takes.
    auto flow = std::make_shared<pennon_core::SocketFlow>();
    r.nav->connect_socket("g.test", 7, 10s, {3, 1}, std::move(out_rx),
                          pennon_core::SocketActionSender(std::move(act_tx), flow));
    // Returns: the second message waits for room instead of the thread.
    r.ex.run_until_idle();
    std::vector<std::size_t> sizes;
    std::string letters;
    // Takes what is there and notes a data message by its size, an opening as 1 and the close as
    // 0.
    auto take = [&] {
        while (auto a = act_rx.try_recv()) {
            if (auto* d = std::get_if<pennon_core::SocketReceived>(&*a)) {
                sizes.push_back(d->bytes.size());
                letters += static_cast<char>(d->bytes.front());
                // Frees the message's share. Without it the second message would never find room
                // and the playback would not reach the close.
                flow->release(d->bytes.size());
            } else {
                sizes.push_back(std::holds_alternative<pennon_core::SocketClosed>(*a) ? 0 : 1);
            }
        }
    };
    take();
    // The second message and the close behind it are still waiting; a close that overtook the
    // message would show here as a 0.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, big.size()}));
    // With the first message given back nothing is counted, so the waiting one has not taken its
    // share yet.
    EXPECT_EQ(flow->held(), 0u);
    // The release woke the playback; the rest comes on the next run.
    r.ex.run_until_idle();
    take();
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, big.size(), other.size(), 0}));
    // Each message arrives once, whole and in the recorded order.
    EXPECT_EQ(letters, "ab");
}

TEST(SessionReplay, ALogWithoutValidLinesMissesEverything) {
    Folder f;
    // Text that isn't JSON, a blank line and an unknown kind: none gives an event, yet the folder
    // still parses into an empty recording.
    f.log << "not json\n\n{\"kind\":\"nope\"}\n";
    Replay r(f.read());
    EXPECT_EQ(r.nav->state()->recording.fetch_count(), 0u);
    // rfind with position 0 only matches at the start, so this checks the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(r.get("http://a.test/x").rfind("error: ", 0), 0u);
    EXPECT_EQ(Player::connect(*r.nav, "g.test", 5588).taken(), std::vector<std::string>{"failed"});
}

}  // namespace
}  // namespace pennon_navigator::session::replay_test
