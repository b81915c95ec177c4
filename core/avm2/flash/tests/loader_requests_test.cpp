// URLRequests as the navigator receives them from Loader.load, recorded by
// the test navigator: GET data after the URL, POST bodies, empty POSTs as
// GETs, headers by first position with the last value; the request's own
// refusals; no load at all while scripts may not use the network.
#include <gtest/gtest.h>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/loading/tests/test_navigator.hpp"
#include "core/player/player_builder.hpp"
#include "harness_run.hpp"

namespace loader_requests_test {

namespace {

using pennon_core::NavigationMethod;
using pennon_loading::testing::TestNavigator;

// What one run left behind, copied out of the player and its navigator, which are both gone once
// run_requests returns.
struct Sent {
    std::vector<std::string> lines;
    std::vector<pennon_core::Request> requests;
    std::vector<TestNavigator::Navigation> navigations;
};

// Plays the LoaderRequests program for four frames with networking_access put into the player's
// settings as it stands. The tests below pass 0 to let the requests through, 1 to stop
// navigateToURL alone and 2 to refuse loads and navigation alike.
Sent run_requests(std::uint8_t networking_access) {
    Sent out;
    auto lines = std::make_shared<std::vector<std::string>>();
    // Borrowed: the factory below hands the navigator itself over in a unique_ptr, so this pointer
    // is good only after the factory has run and while the opened player lives.
    TestNavigator* nav = nullptr;
    pennon_loading::testing::HeadlessOptions o;
    o.movie = flash_test::program("LoaderRequests");
    o.url = "http://pennon.test/LoaderRequests.swf";
    o.navigator = [&] {
        auto n = std::make_unique<TestNavigator>(std::filesystem::path(AVM2_FLASH_PROGRAMS));
        nav = n.get();
        return n;
    };
    o.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    // The callback holds its own share of the vector, so a line traced at any point of the
    // player's life has somewhere to go.
    o.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    o.configure = [networking_access](pennon_core::PlayerBuilder& b) {
        b.settings().networking_access = networking_access;
    };
    auto opened = pennon_loading::testing::Headless::open(o);
    EXPECT_TRUE(opened) << opened.error();
    // An ASSERT cannot stand in a function that returns a value, so a failed open is reported
    // above and ends here with an empty Sent, before nav is used.
    if (!opened) return out;
    for (int i = 0; i < 4; ++i) {
        (*opened)->step();
        // The navigator gets its turn after each step, so what a frame's scripts asked for is
        // dealt with before the next frame.
        nav->run();
    }
    out.lines = *lines;
    out.navigations = nav->navigations();
    // The movie's own URL is left out, so that the indices in requests count only what the script
    // loaded.
    for (const auto& r : nav->requests())
        if (r.url != "http://pennon.test/LoaderRequests.swf") out.requests.push_back(r.request);
    return out;
}

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(FlashLoaderRequests, RequestsGoAsTheirFieldsSay) {
    const Sent s = run_requests(0);
    using Headers = std::vector<std::pair<std::string, std::string>>;
    struct Want {
        std::string url;
        NavigationMethod method;
        std::optional<std::pair<std::vector<std::uint8_t>, std::string>> body;
        Headers headers;
    };
    // In the order the script loads them. Data is glued on as it is: x=1 after a.swf?q=1 gives
    // a.swf?q=1x=1 with no ampersand, while b.swf, without a query, gets the question mark. The
    // body of f.swf holds a zero byte, which must not cut it short.
    const std::vector<Want> want = {
        {"a.swf?q=1x=1", NavigationMethod::Get, std::nullopt, {}},
        {"b.swf?x=1", NavigationMethod::Get, std::nullopt, {}},
        {"c.swf", NavigationMethod::Get, std::nullopt, {}},
        {"d.swf", NavigationMethod::Get, std::nullopt, {}},
        {"e.swf", NavigationMethod::Post, std::pair{bytes_of("h\xc3\xa9llo"), std::string("text/plain")}, {}},
        {"f.swf",
         NavigationMethod::Post,
         std::pair{std::vector<std::uint8_t>{1, 0, 255}, std::string("application/x-www-form-urlencoded")},
         {}},
        {"g.swf", NavigationMethod::Get, std::nullopt, Headers{{"A", "3"}, {"B", "2"}}},
    };
    // Stops the test on a different count, since the loop indexes both vectors by the same i.
    ASSERT_EQ(s.requests.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(s.requests[i].url, want[i].url) << i;
        EXPECT_EQ(s.requests[i].method, want[i].method) << i;
        EXPECT_EQ(s.requests[i].body, want[i].body) << i;
        EXPECT_EQ(s.requests[i].headers, want[i].headers) << i;
    }
    // Looked for anywhere in the trace, so their order among the other lines is left open.
    for (const char* line : {"method #2008", "null url #2007", "sendToURL returned"})
        EXPECT_NE(std::find(s.lines.begin(), s.lines.end(), line), s.lines.end()) << line;
}

// navigateToURL gives the navigator the URL with GET data glued on, the
// window ("null" without one, "blank" in any case as "_blank") and the
// method; sendToURL sends nothing.
TEST(FlashLoaderRequests, NavigateToUrlReachesTheNavigator) {
    const Sent s = run_requests(0);
    using pennon_core::NavigationForm;
    ASSERT_EQ(s.navigations.size(), 3u);
    EXPECT_EQ(s.navigations[0].url, "http://x.test/p?a=1b=2");
    EXPECT_EQ(s.navigations[0].target, "_self");
    EXPECT_EQ(s.navigations[0].form, std::optional(NavigationForm{NavigationMethod::Get, {}}));
    EXPECT_EQ(s.navigations[1].url, "http://x.test/q");
    EXPECT_EQ(s.navigations[1].target, "null");
    EXPECT_EQ(s.navigations[1].form, std::optional(NavigationForm{NavigationMethod::Post, {}}));
    EXPECT_EQ(s.navigations[2].target, "_blank");
    // The trace says sendToURL returned, yet its URL must not turn up among the requests.
    for (const auto& r : s.requests) EXPECT_NE(r.url, "http://x.test/s");
}

TEST(FlashLoaderRequests, NoNetworkRefusesEveryLoadBeforeItStarts) {
    const Sent s = run_requests(2);
    EXPECT_TRUE(s.requests.empty());
    EXPECT_TRUE(s.navigations.empty());
    // Empty vectors alone would also fit a script that never got as far as these calls; the traced
    // refusals show that it made them and got error 2146.
    for (const char* line :
         {"refused a.swf?q=1 #2146", "refused g.swf #2146", "navigate refused #2146", "sendToURL refused #2146"})
        EXPECT_NE(std::find(s.lines.begin(), s.lines.end(), line), s.lines.end()) << line;
}

// allowNetworking "internal" stops navigateToURL only.
TEST(FlashLoaderRequests, InternalNetworkingStopsOnlyNavigation) {
    const Sent s = run_requests(1);
    EXPECT_TRUE(s.navigations.empty());
    EXPECT_FALSE(s.requests.empty());
    for (const char* line : {"navigate refused #2146", "sendToURL returned"})
        EXPECT_NE(std::find(s.lines.begin(), s.lines.end(), line), s.lines.end()) << line;
}

}  // namespace

}  // namespace loader_requests_test
