// Many loads at once whose bodies all stop halfway: each transfer's silence
// is timed from its own last byte, so every one is downloaded again once the
// stall limit has passed, however the readers' wakes fell among the others.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frontend-utils/navigator/backend.hpp"
#include "frontend-utils/navigator/fetch/download.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "platform/clock.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_navigator::stalled_crowd_test {
namespace {

using pennon_core::Request;
using testing::Fixture;
using testing::TestServer;

constexpr std::size_t body_size = 50'000;
constexpr std::size_t stops_after = 25'000;

struct Outcome {
    bool done = false;
    std::string body, error;
};

// Reads the body whole (collected into its room) or in pieces.
pennon::Future<void> load_into(pennon::Future<pennon_core::FetchResult> fetch, bool pieces, Outcome* out) {
    auto r = co_await fetch;
    if (!r) {
        out->error = r.error().error.display();
        out->done = true;
        co_return;
    }
    if (pieces) {
        for (;;) {
            auto piece = co_await (*r)->next_chunk();
            if (!piece) {
                out->error = piece.error().display();
                break;
            }
            if (!*piece) break;
            out->body.append((*piece)->begin(), (*piece)->end());
        }
    } else {
        auto body = co_await std::move(*r)->body();
        if (body) out->body.assign(body->begin(), body->end());
        else out->error = body.error().display();
    }
    out->done = true;
}

// Every established TCP connection to or from `port` has nothing left to
// send or to read: the bytes the server wrote are in the client's hands.
bool loopback_queues_empty(std::uint16_t port) {
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        if (state != "01") continue;
        auto port_of = [](const std::string& address) {
            return static_cast<std::uint16_t>(std::stoul(address.substr(address.find(':') + 1), nullptr, 16));
        };
        if (port_of(local) != port && port_of(remote) != port) continue;
        if (queues != "00000000:00000000") return false;
    }
    return true;
}

std::size_t count_of(const std::vector<std::string>& lines, std::string_view part) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

// Runs the loads until `done` holds. What it looks at happens outside the
// executor (the server's log, the kernel's socket queues) and wakes none of
// its tasks, so a plain run_until would sleep to its time-out once the last
// wake had come before it: each look follows an answer instead, a round trip
// through the transfer thread.
template <class F>
bool until(Fixture& f, pennon_core::NavigatorBackend& nav, const std::string& echo, F&& done) {
    const auto give_up = std::chrono::steady_clock::now() + pennon_testlib::hung_after;
    for (;;) {
        f.ex.run_until_idle();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= give_up) return false;
        if (auto r = testing::load(f, nav, Request::get(echo)); !r) {
            ADD_FAILURE() << echo << ": " << r.error();
            return false;
        }
    }
}

class StalledCrowd : public ::testing::TestWithParam<int> {};

TEST_P(StalledCrowd, EveryStalledBodyIsDownloadedAgainOnceItsOwnSilencePasses) {
    const int loads = GetParam();
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines logs{std::string(log_target)};
    TestServer server;
    Fixture f;
    NavigatorSettings settings;
    settings.base_url = *pennon_url::Url::parse(server.http("/"));
    auto nav = f.make(settings);

    const std::string run = std::to_string(::getpid()) + "-" + std::to_string(loads) + "-";
    auto path_of = [&](int i) {
        return "/stall/m.swf?size=" + std::to_string(body_size) + "&after=" + std::to_string(stops_after) +
               "&key=" + run + std::to_string(i) + "z";
    };
    std::vector<Outcome> out(static_cast<std::size_t>(loads));
    for (int i = 0; i < loads; ++i)
        f.ex.spawn(load_into(nav->fetch(Request::get(server.http(path_of(i)))), i % 3 == 0, &out[i]));

    // Every body has stopped, and its bytes have reached the transfer: the
    // queues are empty, and an answer that came later passed through the
    // same transfer thread after them (asked of another host name, so that
    // it shares nothing with the held connections).
    const std::string echo = "http://localhost:" + std::to_string(server.http_port()) + "/echo";
    auto stalled = [&] { return count_of(server.lines(), "STALLED " + run) == static_cast<std::size_t>(loads); };
    ASSERT_TRUE(until(f, *nav, echo, stalled));
    ASSERT_TRUE(until(f, *nav, echo, [&] { return loopback_queues_empty(server.http_port()); }));
    ASSERT_TRUE(testing::load(f, *nav, Request::get(echo)));
    f.ex.run_until_idle();
    for (int i = 0; i < loads; ++i) {
        ASSERT_FALSE(out[i].done) << path_of(i) << ": " << out[i].error;
        ASSERT_EQ(server.requests(path_of(i)).size(), 1u) << path_of(i) << " was asked again before the limit";
    }

    clock.advance(fetch::stall_limit);
    wake_due_timers();
    auto asked_again = [&] {
        int n = 0;
        for (int i = 0; i < loads; ++i) n += server.requests(path_of(i)).size() >= 2;
        return n;
    };
    const bool all_asked = until(f, *nav, echo, [&] { return asked_again() == loads; });
    ASSERT_TRUE(all_asked) << asked_again() << " of " << loads << " bodies were asked again";
    ASSERT_TRUE(f.ex.run_until(
        [&] {
            for (const auto& o : out)
                if (!o.done) return false;
            return true;
        },
        std::chrono::seconds(120)));

    // The second answers are whole bodies: curl's copy of one is what every
    // load must hold.
    const std::string cmd = "curl -s --max-time 60 '" + server.http(path_of(0)) + "'";
    std::string expected;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) expected.append(buf, n);
    ASSERT_EQ(pclose(p), 0);
    ASSERT_EQ(expected.size(), body_size);
    // The server's log reaches us through a pipe: curl can have its body
    // before the line of its request is read.
    ASSERT_TRUE(server.wait_requests(path_of(0), 3));
    for (int i = 0; i < loads; ++i) {
        EXPECT_EQ(out[i].error, "") << path_of(i);
        EXPECT_TRUE(out[i].body == expected) << path_of(i) << " got " << out[i].body.size() << " bytes";
        EXPECT_EQ(server.requests(path_of(i)).size(), i == 0 ? 3u : 2u) << path_of(i);
    }
    pennon::log::flush();
    EXPECT_EQ(count_of(logs.lines(), "the body stopped for 15s after 25000 bytes"), static_cast<std::size_t>(loads));
}

INSTANTIATE_TEST_SUITE_P(AtOnce, StalledCrowd, ::testing::Values(40, 200));

}  // namespace
}  // namespace pennon_navigator::stalled_crowd_test
