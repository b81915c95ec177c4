// A body collected into a room of which only the first part may be filled:
// the transfer stops there until the whole room is allowed, then goes on in
// the same room, so that the bytes never move; with a next part admitted
// ahead, the transfer moves on to it by itself and stops there.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "frontend-utils/navigator/http_client.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "memory/alloc_admission.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_navigator::collect_limit_test {
namespace {

using testing::TestServer;

class Woken final : public pennon::WakeSink {
public:
    void post(pennon::TaskId) override {
        std::lock_guard lock(m_);
        woken_ = true;
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock lock(m_);
        cv_.wait_for(lock, std::chrono::milliseconds(50), [&] { return woken_; });
        woken_ = false;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool woken_ = false;
};

template <class P>
auto drive(P& p, const std::shared_ptr<Woken>& sink) {
    const pennon::Waker waker(sink, 1);
    const auto give_up = std::chrono::steady_clock::now() + pennon_testlib::hung_after;
    for (;;) {
        auto r = p.poll(waker);
        if (r.is_ready()) return r.take();
        if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("never ready");
        sink->wait();
    }
}

// curl's copy of the same body.
std::string curl_body(const std::string& url) {
    std::string out;
    FILE* p = popen(("curl -s '" + url + "'").c_str(), "r");
    if (!p) return out;
    char buf[1 << 16];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
}

class CollectLimit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char templ[] = "/tmp/navigator-limit-XXXXXX";
        files_ = new std::filesystem::path(mkdtemp(templ));
        server_ = new TestServer(*files_);
    }
    static void TearDownTestSuite() {
        delete server_;
        std::filesystem::remove_all(*files_);
        delete files_;
    }
    static inline TestServer* server_ = nullptr;
    static inline std::filesystem::path* files_ = nullptr;
};

TEST_F(CollectLimit, TheTransferStopsAtTheLimitAndGoesOnInTheSameRoom) {
    struct Case {
        std::uint64_t limit;
        std::uint64_t next;     // admitted ahead (0: none)
        std::uint64_t full_at;  // where the transfer stops (0: nowhere)
    };
    constexpr std::uint64_t size = 3'000'000;
    const Case cases[] = {
        {1 << 20, 0, 1 << 20},
        // Less than the transfer queues before its reader looks: the queued
        // pieces are stored up to the limit.
        {40'000, 0, 40'000},
        // Past the body: it ends without a stop.
        {8 << 20, 0, 0},
        {1 << 20, 2 << 20, 2 << 20},
        {40'000, 1 << 20, 1 << 20},
        {1 << 20, UINT64_MAX, 0},
    };
    ClientSettings settings;
    settings.extra_ca_file = server_->ca_file();
    auto http = *HttpClient::build(std::move(settings), std::make_shared<CookieJar>());
    const std::string url = server_->http("/big?size=" + std::to_string(size));
    const std::string expected = curl_body(url);
    ASSERT_EQ(expected.size(), size);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        auto sink = std::make_shared<Woken>();
        HttpRequest request;
        request.url = *pennon_url::Url::parse(url);
        auto answer = http->execute(std::move(request));
        auto r = drive(answer, sink);
        ASSERT_TRUE(r) << r.error().text;
        auto room = pennon_memory::alloc_admission::alloc_bytes(4 << 20);
        ASSERT_TRUE(room);
        const std::uint8_t* block = room->data();
        r->collect_into(std::move(*room), 0, c.limit);
        EXPECT_EQ(r->collect_limit(), c.limit);
        if (c.next) r->fill_next_to(c.next);
        std::uint64_t stored = 0;
        bool allowed = false;
        for (;;) {
            auto collected = r->collected();
            auto p = drive(collected, sink);
            ASSERT_TRUE(p) << p.error().text;
            using Kind = HttpResponse::Collected::Kind;
            if (p->kind == Kind::Added) {
                stored += p->added;
                ASSERT_LE(stored, allowed ? size : std::max(c.limit, c.next));
                continue;
            }
            if (p->kind == Kind::End) break;
            // Full: only at the limit, and only once.
            ASSERT_NE(c.full_at, 0u);
            ASSERT_FALSE(allowed);
            // A write that would cross the limit waits whole for the room.
            EXPECT_LE(stored, c.full_at);
            EXPECT_GT(stored + 16 * 1024, c.full_at);
            EXPECT_EQ(r->collect_limit(), c.full_at);
            allowed = true;
            r->fill_whole_storage();
            EXPECT_EQ(r->collect_limit(), UINT64_MAX);
        }
        EXPECT_EQ(allowed, c.full_at != 0);
        EXPECT_EQ(stored, size);
        auto [bytes, skip] = r->take_collected();
        EXPECT_EQ(skip, 0u);
        EXPECT_EQ(bytes.data(), block) << "the bytes moved to another room";
        ASSERT_EQ(bytes.size(), size);
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == expected);
    }
}

}  // namespace
}  // namespace pennon_navigator::collect_limit_test
