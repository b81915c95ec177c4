// A thread that takes its answers (the window loop) reads a lone request's
// answer from its own wait: the answer's wake comes from that thread, not
// from the driver's. Each case runs on a thread of its own, which ends with it.
#include <gtest/gtest.h>
#include <poll.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontend-utils/navigator/http_client.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_navigator::answer_watch_test {
namespace {

using testing::TestServer;

// Notes the thread of each wake.
class Sink final : public pennon::WakeSink {
public:
    void post(pennon::TaskId) override {
        std::lock_guard lock(m_);
        from_.push_back(std::this_thread::get_id());
        woken_ = true;
        cv_.notify_all();
    }
    // Until a wake (true) or `ms` pass.
    bool wait_for(int ms) {
        std::unique_lock lock(m_);
        cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return woken_; });
        return std::exchange(woken_, false);
    }
    std::vector<std::thread::id> from() {
        std::lock_guard lock(m_);
        return from_;
    }
    void forget() {
        std::lock_guard lock(m_);
        from_.clear();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::thread::id> from_;
    bool woken_ = false;
};

// A window loop's wait in small: polls `p` until ready, reading the watched
// socket here when it has input and otherwise waiting for a wake.
template <class P>
auto drive(P& p, const std::shared_ptr<Sink>& sink) {
    const pennon::Waker waker(sink, 1);
    const auto give_up = std::chrono::steady_clock::now() + pennon_testlib::hung_after;
    for (;;) {
        auto r = p.poll(waker);
        if (r.is_ready()) return r.take();
        if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("never ready");
        if (const int fd = answer_watch::socket(); fd >= 0) {
            pollfd w{fd, POLLIN, 0};
            if (::poll(&w, 1, 20) > 0) answer_watch::ready(fd);
        } else {
            sink->wait_for(20);
        }
    }
}

// The whole body, read on this thread.
std::string body_of(HttpResponse& r, const std::shared_ptr<Sink>& sink) {
    std::string out;
    for (;;) {
        auto c = r.chunk();
        auto piece = drive(c, sink);
        if (!piece) throw std::runtime_error(piece.error().text);
        if (!*piece) return out;
        out.append((*piece)->begin(), (*piece)->end());
    }
}

class AnswerWatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char templ[] = "/tmp/navigator-watch-XXXXXX";
        files_ = new std::filesystem::path(mkdtemp(templ));
        std::ofstream(*files_ / "a.txt") << "hello over the network";
        std::ofstream(*files_ / "b.txt") << long_text();
        server_ = new TestServer(*files_);
    }
    static void TearDownTestSuite() {
        delete server_;
        std::filesystem::remove_all(*files_);
        delete files_;
    }
    static std::shared_ptr<HttpClient> client() {
        ClientSettings s;
        s.user_agent = "answer-watch-test";
        s.extra_ca_file = server_->ca_file();
        return *HttpClient::build(std::move(s), std::make_shared<CookieJar>());
    }
    static HttpRequest get(std::string_view path, bool secure = false) {
        HttpRequest r;
        r.url = *pennon_url::Url::parse(secure ? server_->https(path) : server_->http(path));
        return r;
    }
    // Several TLS records, and within what the sending thread reads itself.
    static std::string long_text() {
        std::string t;
        for (int i = 0; t.size() < 40'000; ++i) t += std::to_string(i) + ' ';
        return t;
    }
    // Runs `body` on a new thread and waits for it.
    static void on_thread(const std::function<void()>& body) { std::thread(body).join(); }

    static inline TestServer* server_ = nullptr;
    static inline std::filesystem::path* files_ = nullptr;
};

struct Over {
    bool secure;
    // The kept connection's socket stays armed on the driver's thread between
    // loads, as libcurl leaves it when it keeps its wish to read.
    bool kept_wish;
};

class AnswerWatchOver : public AnswerWatch, public ::testing::WithParamInterface<Over> {};

// Over TLS too: bytes the TLS layer holds back never show on the socket.
TEST_P(AnswerWatchOver, ALoneRequestsAnswerIsReadAndWokenOnTheThreadThatSentIt) {
    constexpr int loads = 200, enough = 3;
    int watched = 0;
    on_thread([over = GetParam(), &watched] {
        answer_watch::take_on_this_thread();
        auto http = client();
        auto sink = std::make_shared<Sink>();
        // The first request opens the connection (the driver's thread waits
        // for it to connect); those after it go out on the kept one, sent
        // from here unless the driver's thread held its lock just then. On a
        // busy machine the sending may also be held up until the whole answer
        // is in, read then and there. So the loads go on until a few answers
        // were watched.
        for (int i = 0; i < loads && watched < enough; ++i) {
            SCOPED_TRACE(i);
            sink->forget();
            // Short answers, and one in several TLS records.
            const bool longer = i % 2 == 0;
            auto answer = http->execute(get(longer ? "/files/b.txt" : "/files/a.txt", over.secure));
            const bool here = i > 0 && answer_watch::socket() >= 0;
            auto r = drive(answer, sink);
            ASSERT_TRUE(r) << r.error().text;
            EXPECT_EQ(r->status(), 200);
            EXPECT_EQ(body_of(*r, sink), longer ? long_text() : "hello over the network");
            // Done: nothing left to watch.
            EXPECT_LT(answer_watch::socket(), 0);
            if (here) ++watched;
            if (over.kept_wish) answer_watch::keep_idle_wishes_for_test(i + 1 < loads && watched < enough);
            if (!here) continue;
            const auto from = sink->from();
            ASSERT_FALSE(from.empty());
            for (const auto& t : from) EXPECT_EQ(t, std::this_thread::get_id());
        }
    });
    EXPECT_EQ(watched, enough) << "too few answers were left to the thread that sent their request";
}

INSTANTIATE_TEST_SUITE_P(Http, AnswerWatchOver,
                         ::testing::Values(Over{false, false}, Over{true, false}, Over{false, true}, Over{true, true}),
                         [](const auto& info) {
                             return std::string(info.param.secure ? "Https" : "Http") +
                                    (info.param.kept_wish ? "KeptWish" : "");
                         });

TEST_F(AnswerWatch, AThreadThatTakesNoAnswersLeavesThemToTheDriver) {
    on_thread([] {
        auto http = client();
        auto sink = std::make_shared<Sink>();
        // An answer the driver read before the first poll wakes nobody.
        std::size_t wakes = 0;
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            sink->forget();
            auto answer = http->execute(get("/files/a.txt"));
            EXPECT_LT(answer_watch::socket(), 0);
            auto r = drive(answer, sink);
            ASSERT_TRUE(r) << r.error().text;
            EXPECT_EQ(body_of(*r, sink), "hello over the network");
            const auto from = sink->from();
            wakes += from.size();
            for (const auto& t : from) EXPECT_NE(t, std::this_thread::get_id());
        }
        EXPECT_GT(wakes, 0u);
    });
}

TEST_F(AnswerWatch, ASecondTransferGivesTheWatchedSocketBackToTheDriver) {
    on_thread([] {
        answer_watch::take_on_this_thread();
        auto http = client();
        auto sink = std::make_shared<Sink>();
        // A kept connection first, so that the held request waits on it here.
        {
            auto answer = http->execute(get("/files/a.txt"));
            auto r = drive(answer, sink);
            ASSERT_TRUE(r);
            body_of(*r, sink);
        }
        ASSERT_TRUE(pennon_testlib::eventually([] { return answer_watch::socket() < 0; }));
        // Sent from here unless the driver's thread held its lock just then.
        std::optional<pennon::Future<Answer>> held;
        for (int i = 0; i < 5 && answer_watch::socket() < 0; ++i) {
            held.reset();
            ASSERT_TRUE(pennon_testlib::eventually([] { return answer_watch::socket() < 0; }));
            held = http->execute(get("/hold/watched-" + std::to_string(::getpid()) + "-" + std::to_string(i)));
        }
        const int watched = answer_watch::socket();
        ASSERT_GE(watched, 0);
        // The next one is begun on the driver's thread, which takes the
        // held one's socket back: nobody here reads it any more.
        auto other = http->execute(get("/files/a.txt"));
        EXPECT_TRUE(pennon_testlib::eventually([] { return answer_watch::socket() < 0; }));
        sink->forget();
        auto r = drive(other, sink);
        ASSERT_TRUE(r) << r.error().text;
        EXPECT_EQ(body_of(*r, sink), "hello over the network");
        for (const auto& t : sink->from()) EXPECT_NE(t, std::this_thread::get_id());
        // A late call for the old socket reads nothing of the held answer.
        answer_watch::ready(watched);
        EXPECT_FALSE(held->poll(pennon::Waker()).is_ready());
        EXPECT_LT(answer_watch::socket(), 0);
    });
}

}  // namespace
}  // namespace pennon_navigator::answer_watch_test
