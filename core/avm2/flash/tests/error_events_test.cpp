// The text and errorID of error events, the haxe program ErrorEvents served
// from http://pennon.test/: the ioError of a URLLoader load of a missing
// file, of a Socket and of an XMLSocket whose peers the test refuses, and
// ErrorEvent, IOErrorEvent and SecurityErrorEvent built, cloned and printed
// by the script.
#include <gtest/gtest.h>

#include "net_movie.hpp"
#include "socket_navigator.hpp"

namespace error_events_test {

namespace {

using flash_net_test::SocketNavigator;

// The lines that begin with `name` and a space, in their order.
std::vector<std::string> error_event_lines(const std::vector<std::string>& lines, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(name + " ", 0) == 0) out.push_back(l);
    return out;
}

TEST(FlashErrorEvents, PlayerRaisedEventsCarryTheirTextAndId) {
    testlib::TempFolder dir("as3-error-events");
    std::filesystem::copy_file(flash_test::program("ErrorEvents"), dir.path / "ErrorEvents.swf");
    std::vector<std::string> lines;
    SocketNavigator* nav = nullptr;
    pennon_loading::testing::HeadlessOptions o;
    o.url = "http://pennon.test/ErrorEvents.swf";
    o.navigator = [&] {
        auto n = std::make_unique<SocketNavigator>(dir.path, false);
        nav = n.get();
        return n;
    };
    o.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    o.trace = [&](std::string_view line) { lines.emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(o);
    ASSERT_TRUE(opened) << opened.error();
    auto& h = **opened;
    h.step();
    // The sockets go out once their policy checks have run.
    nav->inner.run();
    ASSERT_EQ(nav->peers.size(), 2u);
    for (auto& peer : nav->peers)
        ASSERT_FALSE(peer.actions.send(pennon_core::SocketOpened{peer.key, pennon_core::ConnectOutcome::Failed}));
    for (int i = 0; i < 3; ++i) {
        nav->inner.run();
        h.step();
    }

    const std::vector<std::pair<std::string, std::vector<std::string>>> want = {
        {"load",
         {"load flash.events.IOErrorEvent ioError [Error #2032: Stream Error] 2032 false false",
          "load clone flash.events.IOErrorEvent ioError [Error #2032: Stream Error] 2032 false false true",
          "load string [IOErrorEvent type=\"ioError\" bubbles=false cancelable=false eventPhase=2 "
          "text=\"Error #2032: Stream Error\"]"}},
        {"socket",
         {"socket flash.events.IOErrorEvent ioError [Error #2031: Socket Error.] 2031 false false",
          "socket clone flash.events.IOErrorEvent ioError [Error #2031: Socket Error.] 2031 false false true"}},
        // XMLSocket passes on what its socket heard.
        {"xml",
         {"xml flash.events.IOErrorEvent ioError [Error #2031: Socket Error.] 2031 false false",
          "xml clone flash.events.IOErrorEvent ioError [Error #2031: Socket Error.] 2031 false false true"}},
        {"made",
         {"made flash.events.ErrorEvent error [Error #3702: Context3D not available.] 3702 true true",
          "made clone flash.events.ErrorEvent error [Error #3702: Context3D not available.] 3702 true true true",
          "made string [ErrorEvent type=\"error\" bubbles=true cancelable=false eventPhase=2 text=\"boom\"]"}},
        {"security",
         {"security flash.events.SecurityErrorEvent securityError [denied] 2048 false true",
          "security clone flash.events.SecurityErrorEvent securityError [denied] 2048 false true true",
          "security string [SecurityErrorEvent type=\"securityError\" bubbles=false cancelable=false eventPhase=2 "
          "text=\"denied\"]"}},
        // The defaults: no text, id 0.
        {"plain",
         {"plain flash.events.IOErrorEvent ioError [] 0 false false",
          "plain clone flash.events.IOErrorEvent ioError [] 0 false false true",
          "plain string [IOErrorEvent type=\"ioError\" bubbles=false cancelable=false eventPhase=2 text=\"\"]"}},
    };
    for (const auto& [name, expected] : want) EXPECT_EQ(error_event_lines(lines, name), expected) << name;
    // The missing file was asked for once.
    int asked = 0;
    for (const auto& r : nav->inner.requests()) asked += r.request.url == "missing.txt";
    EXPECT_EQ(asked, 1);
}

}  // namespace

}  // namespace error_events_test
