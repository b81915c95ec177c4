// Hundreds of loads at once from a server whose first answers to each path
// fail, stall or close at random: every load gets its own URL's body,
// whichever attempt brought it.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "frontend-utils/navigator/backend.hpp"
#include "frontend-utils/navigator/send.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "platform/clock.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_navigator::flaky_test {
namespace {

using pennon_core::Request;
using testing::Fixture;
using testing::TestServer;

// What the server's /flaky/ answers hold: the path, a line feed, then the
// path line's SHA-256 repeated, cut to `size`.
std::string expected_body(const std::string& path, std::size_t size) {
    const std::string head = path + "\n";
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(head.data(), head.size(), md, &n, EVP_sha256(), nullptr);
    std::string out = head;
    while (out.size() < size) out.append(reinterpret_cast<const char*>(md), n);
    out.resize(std::max(size, head.size()));
    return out;
}

struct Outcome {
    bool done = false;
    std::string body, error, url;
};

// Reads the body whole or in pieces.
pennon::Future<void> load_into(pennon::Future<pennon_core::FetchResult> fetch, bool pieces, Outcome* out) {
    auto r = co_await fetch;
    if (!r) {
        out->error = r.error().error.display();
        out->done = true;
        co_return;
    }
    out->url = (*r)->url();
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

std::size_t count_of(const std::vector<std::string>& lines, std::string_view part) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

TEST(Flaky, EveryLoadGetsItsOwnBodyWhenFirstAttemptsFailStallOrClose) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines logs{std::string(log_target)};
    TestServer server;
    Fixture f;
    NavigatorSettings settings;
    settings.base_url = *pennon_url::Url::parse(server.http("/"));
    auto nav = f.make(settings);

    // Kinds without a deadline and listed ones (.txt), whose held first
    // attempts get their copy once the clock passes 8 s; sizes from a line
    // to several of the client's pieces.
    constexpr int loads = 400;
    const std::size_t sizes[] = {40, 1000, 70000, 1500000};
    const std::string run = std::to_string(::getpid());
    std::vector<std::string> paths;
    std::vector<std::size_t> size_of;
    std::vector<Outcome> out(loads);
    for (int i = 0; i < loads; ++i) {
        paths.push_back("/flaky/" + run + "/" + std::to_string(i) + (i % 2 ? ".txt" : ""));
        size_of.push_back(sizes[i % 4]);
        const std::string url = server.http(paths.back()) + "?size=" + std::to_string(size_of.back());
        f.ex.spawn(load_into(nav->fetch(Request::get(url)), i % 3 == 0, &out[i]));
    }
    // The first fate of each path, from the server's log.
    auto first_fates = [&] {
        std::map<std::string, std::string> fates;
        for (const auto& l : server.lines()) {
            if (!l.starts_with("FLAKY ")) continue;
            const auto blank = l.rfind(' ');
            fates.emplace(l.substr(6, blank - 6), l.substr(blank + 1));
        }
        return fates;
    };
    std::map<std::string, std::string> fates;
    auto done_but_held = [&] {
        fates = first_fates();
        if (fates.size() < loads) return false;
        for (int i = 0; i < loads; ++i)
            if (!out[i].done && fates[paths[i]] != "hold") return false;
        return true;
    };
    // The held listed kinds get their copy once the clock passes 8 s, when
    // every other load has ended on its own.
    ASSERT_TRUE(f.ex.run_until(done_but_held, std::chrono::seconds(240)));
    clock.advance(first_answer_deadline);
    wake_due_timers();
    ASSERT_TRUE(f.ex.run_until(
        [&] {
            for (const auto& o : out)
                if (!o.done) return false;
            return true;
        },
        std::chrono::seconds(240)));

    std::map<std::string, std::size_t> asked;
    for (const auto& line : server.requests("/flaky/" + run + "/")) {
        const auto path = line.substr(line.find("/flaky/"));
        ++asked[path.substr(0, path.find('?'))];
    }
    pennon::log::flush();
    const auto warnings = logs.lines();
    std::size_t wrong = 0, failed = 0, second_requests = 0, held = 0;
    for (int i = 0; i < loads; ++i) {
        const Outcome& o = out[i];
        if (!o.error.empty()) {
            ++failed;
            ADD_FAILURE() << paths[i] << ": " << o.error;
            continue;
        }
        EXPECT_EQ(o.url, server.http(paths[i]) + "?size=" + std::to_string(size_of[i]));
        if (o.body != expected_body(paths[i], size_of[i])) {
            ++wrong;
            ADD_FAILURE() << paths[i] << " got " << o.body.size() << " bytes starting "
                          << o.body.substr(0, o.body.find('\n'));
        }
        // A good first answer is asked once, a failed or held one twice.
        const std::string& fate = fates[paths[i]];
        held += fate == "hold";
        EXPECT_EQ(asked[paths[i]], fate == "ok" || fate == "slow" ? 1u : 2u) << paths[i] << " " << fate;
        second_requests += asked[paths[i]] - 1;
        // Each second request is the navigator's, announced by its line, but
        // for a connection closed before an answer on a kept connection,
        // which libcurl itself asks again on a new one.
        const std::size_t announced = count_of(warnings, "Loading " + server.http(paths[i]) + " (host ");
        if (fate == "close" || fate == "reset" || fate == "stall-close")
            EXPECT_LE(announced, asked[paths[i]] - 1) << paths[i] << " " << fate;
        else EXPECT_EQ(announced, asked[paths[i]] - 1) << paths[i] << " " << fate;
    }
    const std::size_t retried = count_of(warnings, "asking again on a new connection");
    EXPECT_LE(retried, second_requests);
    EXPECT_GT(retried, std::size_t{loads / 3});
    EXPECT_EQ(count_of(warnings, "no answer after 8s"), held) << "held listed kinds raced their copies";
    EXPECT_GT(held, 0u);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(failed, 0u);
    std::printf("loads %d, asked again %zu (%zu after the deadline), wrong bodies %zu, failed %zu\n", loads, retried,
                count_of(warnings, "no answer after 8s"), wrong, failed);
}

}  // namespace
}  // namespace pennon_navigator::flaky_test
