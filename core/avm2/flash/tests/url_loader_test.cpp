// URLLoader through the test navigator: text (its byte-order mark dropped
// from the data, counted in the bytes),
// binary and a POST, each open, progress, httpStatus and complete; a
// missing file's httpStatus and ioError; refusals of load itself.
#include <gtest/gtest.h>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/loading/tests/test_navigator.hpp"
#include "harness_run.hpp"

namespace url_loader_test {

namespace {

using pennon_loading::testing::Route;
using pennon_loading::testing::TestNavigator;

// Four loads run side by side in one movie against canned routes, and the trace is then compared
// load by load. The program asks for its URLs, the navigator answers from its table, and a name
// with no route ends in the 404 and ioError lines.
TEST(FlashUrlLoader, TextBinaryAndPostAnswersBecomeData) {
    auto lines = std::make_shared<std::vector<std::string>>();
    // Borrowed: the factory below gives the navigator away, so this is set only once the factory
    // has run and is good only while the opened player keeps it.
    TestNavigator* nav = nullptr;
    pennon_loading::testing::HeadlessOptions o;
    o.movie = flash_test::program("UrlLoads");
    o.url = "http://pennon.test/UrlLoads.swf";
    o.navigator = [&] {
        auto n = std::make_unique<TestNavigator>(std::filesystem::path(AVM2_FLASH_PROGRAMS));
        // Three mark bytes, then h, two bytes of é and the exclamation mark: 7 bytes loaded, but
        // only the last 4 become text.
        n->route("words.txt", Route{.bytes = {0xEF, 0xBB, 0xBF, 'h', 0xC3, 0xA9, '!'}});
        n->route("bytes.bin", Route{.bytes = {0, 1, 255}});
        // A status other than 200, so the httpStatus line shows that the route's own number gets
        // through.
        n->route("answer.txt", Route{.bytes = {'o', 'k'}, .status = 201});
        nav = n.get();
        return n;
    };
    o.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    o.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(o);
    ASSERT_TRUE(opened) << opened.error();
    // Step first, so that the scripts make their requests, then let the navigator answer them;
    // later rounds serve requests made in answer to earlier ones.
    for (int i = 0; i < 4; ++i) {
        (*opened)->step();
        nav->run();
    }
    const std::vector<std::string> want = {
        "null #2007",
        "text open",
        "text progress 7/7",
        "text httpStatus 200",
        "text complete text [h\xc3\xa9!] loaded 7 total 7",
        "binary open",
        "binary progress 3/3",
        "binary httpStatus 200",
        "binary complete bytes 0 1 255 loaded 3 total 3",
        "post open",
        "post progress 2/2",
        "post httpStatus 201",
        "post complete text [ok] loaded 2 total 2",
        "missing httpStatus 404",
        "missing ioError",
    };
    // Each load's own lines keep their order; the loads interleave as they answer.
    for (const std::string name : {"text ", "binary ", "post ", "missing ", "null "}) {
        std::vector<std::string> got, expected;
        for (const auto& l : *lines)
            if (l.rfind(name, 0) == 0) got.push_back(l);
        for (const auto& l : want)
            if (l.rfind(name, 0) == 0) expected.push_back(l);
        EXPECT_EQ(got, expected) << name;
    }
    // Without this flag the loop would pass even if no request for answer.txt had been made.
    bool posted = false;
    for (const auto& r : nav->requests())
        if (r.request.url == "answer.txt") {
            posted = true;
            EXPECT_EQ(r.request.method, pennon_core::NavigationMethod::Post);
            // Must stop the test here, since the next line reads through the optional body.
            ASSERT_TRUE(r.request.body);
            EXPECT_EQ(std::string(r.request.body->first.begin(), r.request.body->first.end()), "a=1&b=2");
        }
    EXPECT_TRUE(posted);
}

}  // namespace

}  // namespace url_loader_test
