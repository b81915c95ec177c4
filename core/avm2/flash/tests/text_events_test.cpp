// Text events of an AS3 movie driven by the player's own input: a textInput
// listener's preventDefault keeps the character out of the field; a click on
// an "event:" link sends TextEvent "link", one on an ordinary link goes to
// the navigator.
#include <gtest/gtest.h>

#include <sstream>

#include "core/input/player_event.hpp"
#include "core/player/player.hpp"
#include "net_movie.hpp"

namespace text_events_test {

namespace {

namespace pe = pennon_core::player_event;
using flash_net_test::NetMovie;

TEST(As3TextEvents, CancelledTextInputAndEventLinks) {
    NetMovie p("TextEvents");
    ASSERT_TRUE(p.ok());
    p.step();
    const auto points = p.starting("points ");
    ASSERT_EQ(points.size(), 1u);
    std::istringstream in(points[0].substr(7));
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    in >> x1 >> y1 >> x2 >> y2;
    ASSERT_TRUE(in) << points[0];

    auto& player = p.headless().player();
    for (char32_t c : {U'a', U'x', U'b'}) player.handle_event(pe::TextInput{c});
    for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
        player.handle_event(pe::MouseMove{x, y});
        player.handle_event(pe::MouseDown{x, y, pennon_core::MouseButton::Left, std::nullopt});
        player.handle_event(pe::MouseUp{x, y, pennon_core::MouseButton::Left});
    }
    p.step();
    std::vector<std::string> got;
    for (const auto& l : p.lines())
        if (l.rfind("points ", 0) != 0) got.push_back(l);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "textInput a cancelable true prevented false text before []",
                       "change [a]",
                       "textInput x cancelable true prevented true text before [a]",
                       "textInput b cancelable true prevented false text before [a]",
                       "change [ab]",
                       "link [hello there] target true bubbles true",
                       "link reached the root [hello there]",
                   }));
    ASSERT_EQ(p.navigator().navigations().size(), 1u);
    EXPECT_EQ(p.navigator().navigations()[0].url, "http://pennon.test/page");
}

}  // namespace

}  // namespace text_events_test
