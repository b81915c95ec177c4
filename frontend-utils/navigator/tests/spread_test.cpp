// Loads at once are spread over the transfer threads: each body arrives
// whole and in order on whichever thread took it, over HTTP, HTTPS and
// redirects, with or without a length, and loads dropped halfway leave
// nothing under way behind them.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend-utils/navigator/backend.hpp"
#include "frontend-utils/navigator/http_client.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "platform/cpu.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_navigator::spread_test {
namespace {

using pennon_core::Request;
using testing::Fixture;
using testing::TestServer;

constexpr std::size_t mebibyte = std::size_t{1} << 20;

struct Outcome {
    bool done = false;
    std::vector<std::uint8_t> body;
    std::string error;
};

// Reads the body whole (collected into its room) or in pieces; with `stop_at`
// the answer is dropped once that many bytes came.
pennon::Future<void> load_into(pennon::Future<pennon_core::FetchResult> fetch, bool pieces, Outcome* out,
                               std::size_t stop_at = SIZE_MAX) {
    auto r = co_await fetch;
    if (!r) {
        out->error = r.error().error.display();
        out->done = true;
        co_return;
    }
    if (pieces) {
        while (out->body.size() < stop_at) {
            auto piece = co_await (*r)->next_chunk();
            if (!piece) {
                out->error = piece.error().display();
                break;
            }
            if (!*piece) break;
            out->body.insert(out->body.end(), (*piece)->begin(), (*piece)->end());
        }
    } else {
        auto body = co_await std::move(*r)->body();
        if (body) out->body.assign(body->begin(), body->end());
        else out->error = body.error().display();
    }
    out->done = true;
}

// The program's transfer threads ("pennon-http", "pennon-http-2", ...; not
// the cache's writer).
std::size_t transfer_threads() {
    std::size_t n = 0;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return 0;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::string name;
        std::getline(std::ifstream(std::string("/proc/self/task/") + e->d_name + "/comm"), name);
        if (name == "pennon-http" ||
            (name.starts_with("pennon-http-") && name.size() == 13 && name.back() >= '0' && name.back() <= '9'))
            ++n;
    }
    closedir(dir);
    return n;
}

// A query value: everything but letters and digits escaped.
std::string encoded(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
        else out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
    return out;
}

bool all_done(const std::vector<Outcome>& out) {
    return std::all_of(out.begin(), out.end(), [](const Outcome& o) { return o.done; });
}

class Spread : public ::testing::Test {
protected:
    Spread() {
        NavigatorSettings s;
        s.base_url = *pennon_url::Url::parse(server.http("/"));
        s.extra_ca_file = server.ca_file();
        nav = f.make(s);
    }
    // The server's mebibyte for `seed`, loaded alone.
    std::string mebibyte_digest(int seed) {
        auto one = testing::load(
            f, *nav,
            Request::get(server.http("/big?size=" + std::to_string(mebibyte) + "&seed=" + std::to_string(seed))));
        EXPECT_TRUE(one) << one.error();
        return one ? testing::sha256_hex(*one) : std::string();
    }
    // Each load's body (seed = its index + 1): no error, its size, its
    // seed's mebibyte first and every mebibyte after repeating it.
    template <class SizeOf, class PathOf>
    static void expect_whole(const std::vector<Outcome>& out, std::map<int, std::string>& expected,
                             const SizeOf& size_of, const PathOf& path_of) {
        for (int seed = 1; seed <= static_cast<int>(out.size()); ++seed) {
            const Outcome& o = out[seed - 1];
            ASSERT_EQ(o.error, "") << path_of(seed);
            ASSERT_EQ(o.body.size(), size_of(seed)) << path_of(seed);
            EXPECT_EQ(testing::sha256_hex({o.body.data(), mebibyte}), expected[seed]) << path_of(seed);
            EXPECT_TRUE(std::equal(o.body.begin() + mebibyte, o.body.end(), o.body.begin())) << path_of(seed);
        }
    }
    TestServer server;
    Fixture f;
    std::unique_ptr<ExternalNavigatorBackend> nav;
};

TEST_F(Spread, BodiesAtOnceArriveWholeOverHttpHttpsAndRedirects) {
    constexpr int loads = 12;
    std::map<int, std::string> expected;
    for (int seed = 1; seed <= loads; ++seed) expected[seed] = mebibyte_digest(seed);

    // Three mebibytes and a bit each, the last 50 ms after the others, so
    // that all are under way together; each with its own mebibyte.
    auto size_of = [](int seed) { return 3 * mebibyte + static_cast<std::size_t>(seed) * 4099; };
    auto path_of = [&](int seed) {
        return "/big?gap=0.05&size=" + std::to_string(size_of(seed)) + "&seed=" + std::to_string(seed);
    };
    std::vector<Outcome> out(loads);
    for (int seed = 1; seed <= loads; ++seed) {
        std::string url;
        switch (seed % 3) {
            case 0: url = server.http(path_of(seed)); break;
            case 1: url = server.https(path_of(seed)); break;
            default: url = server.http("/redirect?code=302&to=" + encoded(server.https(path_of(seed))));
        }
        f.ex.spawn(load_into(nav->fetch(Request::get(url)), seed % 2 == 0, &out[seed - 1]));
    }
    ASSERT_TRUE(f.ex.run_until([&] { return all_done(out); }, std::chrono::seconds(120)));
    expect_whole(out, expected, size_of, path_of);
    // Two where there are two CPUs or more.
    EXPECT_GE(transfer_threads(), std::min(2u, pennon_platform::available_cpu_count()));
}

// Bodies without a length at once, ended by their connection's close or
// chunked, each collected into its own room: none mixed with another or cut.
TEST_F(Spread, BodiesWithoutALengthAtOnceArriveWhole) {
    constexpr int loads = 16;
    std::map<int, std::string> expected;
    for (int seed = 1; seed <= loads; ++seed) expected[seed] = mebibyte_digest(seed);
    auto size_of = [](int seed) { return 5 * mebibyte + static_cast<std::size_t>(seed) * 4099; };
    auto path_of = [&](int seed) {
        return fmt::format("/big?open={}&size={}&seed={}", seed % 2 ? "chunked" : "close", size_of(seed), seed);
    };
    std::vector<Outcome> out(loads);
    for (int seed = 1; seed <= loads; ++seed)
        f.ex.spawn(load_into(nav->fetch(Request::get(server.http(path_of(seed)))), false, &out[seed - 1]));
    ASSERT_TRUE(f.ex.run_until([&] { return all_done(out); }, std::chrono::seconds(120)));
    expect_whole(out, expected, size_of, path_of);
}

TEST_F(Spread, LoadsDroppedHalfwayLeaveNoTransferBehind) {
    constexpr int loads = 12;
    const std::string digest = mebibyte_digest(1);
    auto url_of = [&](int i) {
        return server.http("/big?gap=0.05&size=" + std::to_string(4 * mebibyte) + "&i=" + std::to_string(i));
    };
    std::vector<Outcome> out(loads);
    // Every other one is read in pieces and dropped after its first mebibyte.
    for (int i = 0; i < loads; ++i)
        f.ex.spawn(
            load_into(nav->fetch(Request::get(url_of(i))), i % 2 == 0, &out[i], i % 2 == 0 ? mebibyte : SIZE_MAX));
    ASSERT_TRUE(f.ex.run_until([&] { return all_done(out); }, std::chrono::seconds(120)));
    for (int i = 0; i < loads; ++i) {
        ASSERT_EQ(out[i].error, "") << url_of(i);
        if (i % 2 == 0) {
            ASSERT_GE(out[i].body.size(), mebibyte) << url_of(i);
            EXPECT_EQ(testing::sha256_hex({out[i].body.data(), mebibyte}), digest) << url_of(i);
        } else {
            ASSERT_EQ(out[i].body.size(), 4 * mebibyte) << url_of(i);
            EXPECT_TRUE(std::equal(out[i].body.begin() + mebibyte, out[i].body.end(), out[i].body.begin()));
        }
    }
    // The dropped transfers end on their threads soon after.
    EXPECT_TRUE(pennon_testlib::eventually([] {
        const auto loads = transfer_loads_for_test();
        return std::all_of(loads.begin(), loads.end(), [](std::size_t n) { return n == 0; });
    }));
    // A load after them goes on as before.
    auto after = testing::load(f, *nav, Request::get(server.http("/big?size=100000&seed=2")));
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ(after->size(), 100'000u);
}

}  // namespace
}  // namespace pennon_navigator::spread_test
