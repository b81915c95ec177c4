// flash.net's form variables and class aliases in haxe programs served from
// http://pennon.test/: URLVariables text both ways, as a URLLoader's data and
// as a request's GET query, POST body and navigation variables; aliases in
// writeObject and readObject and in a SharedObject read by a second player;
// ObjectEncoding. Also XMLNode's escaping and Multitouch's touch points.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/player/player_builder.hpp"
#include "net_movie.hpp"

namespace net_variables_test {

namespace {

using flash_net_test::NetMovie;
using pennon_loading::testing::HeadlessOptions;
using pennon_loading::testing::Route;

std::vector<std::uint8_t> net_variables_bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(As3NetVariables, FormTextAliasesAndEncodings) {
    auto files = std::make_shared<flash_net_test::Files>();
    auto storage = [files](HeadlessOptions& o) {
        o.storage = [files] { return std::make_unique<flash_net_test::MapStorage>(files); };
    };
    {
        NetMovie writer("NetVariables", [&](HeadlessOptions& o) {
            storage(o);
            o.parameters = {{"phase", "write"}};
        });
        ASSERT_TRUE(writer.ok());
        auto& nav = writer.navigator();
        nav.route("vars.txt", Route{.bytes = net_variables_bytes("x=1&y=%C3%A9")});
        nav.route("plain.txt", Route{.bytes = net_variables_bytes("just text")});
        nav.route("get.txt?q=x%20y", Route{.bytes = net_variables_bytes("got")});
        nav.route("post.txt", Route{.bytes = net_variables_bytes("posted")});
        writer.step(4);
        const std::vector<std::string> want = {
            "encodings 0 3 3",
            "writer null",
            "new ObjectEncoding threw 2012",
            "both aliases true true",
            // An object of a sealed class without members, under its alias "two".
            "first 0A030774776F First",
            // Once "two" names Second, a First has no alias: it goes out as an
            // anonymous object and reads back as an Object.
            "moved true 0A0301 Object 0A030774776F Second",
            "unknown alias threw 1014",
            "null alias threw 2007",
            "null class threw 2007",
            "lookup of null threw 2007",
            "decoded a=[1|2] b=x y c= e=\xc3\xa9 p=1 2 a is array true",
            "decoded again a=1&a=2&b=x%20y&c=&e=%C3%A9&p=1%202",
            "written accent=%C3%A9&list=1&list=two&name=A%20B%26C%3DD",
            "empty pieces x=1 y=2",
            "no equals sign threw 2101",
            "empty text ",
            "decode into k=[1|2] m=3",
            "fresh |",
            "navigated",
            "stored flush flushed",
        };
        std::vector<std::string> got;
        for (const auto& l : writer.lines())
            if (l.find(" complete ") == std::string::npos && l.find(" ioError") == std::string::npos) got.push_back(l);
        EXPECT_EQ(got, want);
        EXPECT_EQ(writer.starting("variables "),
                  std::vector<std::string>{"variables complete flash.net::URLVariables x=1 y=\xc3\xa9"});
        // Text that is not form text leaves data as it was.
        EXPECT_EQ(writer.starting("malformed "), std::vector<std::string>{"malformed complete void null"});
        EXPECT_EQ(writer.starting("get "), std::vector<std::string>{"get complete String got"});
        EXPECT_EQ(writer.starting("post "), std::vector<std::string>{"post complete String posted"});

        bool posted = false;
        for (const auto& r : nav.requests()) {
            if (r.request.url != "post.txt") continue;
            posted = true;
            EXPECT_EQ(r.request.method, pennon_core::NavigationMethod::Post);
            ASSERT_TRUE(r.request.body);
            // The pairs in the object's enumeration order.
            const std::string body(r.request.body->first.begin(), r.request.body->first.end());
            EXPECT_TRUE(body == "a=1&b=x%20y" || body == "b=x%20y&a=1") << body;
            EXPECT_EQ(r.request.body->second, "application/x-www-form-urlencoded");
        }
        EXPECT_TRUE(posted);
        // The variables go to the navigator as pairs; the URL keeps its query.
        ASSERT_EQ(nav.navigations().size(), 1u);
        const auto& n = nav.navigations()[0];
        EXPECT_EQ(n.url, "page.html?q=0");
        EXPECT_EQ(n.target, "_blank");
        ASSERT_TRUE(n.form);
        EXPECT_EQ(n.form->method, pennon_core::NavigationMethod::Post);
        auto variables = n.form->variables;
        std::sort(variables.begin(), variables.end());
        EXPECT_EQ(variables,
                  (std::vector<std::pair<std::string, std::string>>{{"first", "1"}, {"second", "two words"}}));
    }
    ASSERT_TRUE(files->contains("pennon.test/NetVariables.swf/typed"));
    NetMovie reader("NetVariables", [&](HeadlessOptions& o) {
        storage(o);
        o.parameters = {{"phase", "read"}};
    });
    ASSERT_TRUE(reader.ok());
    reader.step();
    // The stored object's alias names the class again in the new player.
    EXPECT_EQ(reader.lines(), std::vector<std::string>{"read back Stored 7 seven"});
}

std::vector<std::string> escapes_and_touch(std::int32_t points) {
    NetMovie movie("EscapesAndTouch", [&](HeadlessOptions& o) {
        if (points) o.configure = [points](pennon_core::PlayerBuilder& b) { b.with_max_touch_points(points); };
    });
    EXPECT_TRUE(movie.ok());
    if (!movie.ok()) return {};
    movie.step();
    return movie.lines();
}

TEST(As3XmlNodeEscape, FiveCharactersAndTouchPoints) {
    const std::vector<std::string> escaped = {
        "escaped [plain] [plain]",
        "escaped [a<b & 'c'] [a&lt;b &amp; &apos;c&apos;]",
        "escaped [\"q\" > p] [&quot;q&quot; &gt; p]",
        // An entity already in the text is escaped again.
        "escaped [&lt;] [&amp;lt;]",
        "escaped [] []",
        // null is read as the text "null".
        "escaped [null] [null]",
    };
    auto none = escaped;
    none.push_back("touch points 0 events false");
    EXPECT_EQ(escapes_and_touch(0), none);
    auto five = escaped;
    five.push_back("touch points 5 events true");
    EXPECT_EQ(escapes_and_touch(5), five);
    // A negative count from the host is read unsigned.
    auto negative = escaped;
    negative.push_back("touch points 4294967295 events true");
    EXPECT_EQ(escapes_and_touch(-1), negative);
}

}  // namespace

}  // namespace net_variables_test
