// The navigator's page and socket operations as the player reaches them.
#include <gtest/gtest.h>

#include "core/backend/null_navigator.hpp"
#include "core/loading/tests/test_navigator.hpp"

namespace navigator_test {

namespace {

using pennon_core::NavigationForm;
using pennon_core::NavigationMethod;

// The target is normalised before the navigator records it: "BLANK" becomes "_blank", while
// "_self" is already in its final form and stays.
TEST(Navigator, AFormGoesWithTheNormalisedTarget) {
    pennon_loading::testing::TestNavigator nav("/nonexistent");
    const NavigationForm form{NavigationMethod::Post, {{"b", "2"}, {"a", "1"}}};
    nav.navigate_to_url_normalized("page.html", "BLANK", form);
    nav.navigate_to_url_normalized("other.html", "_self");
    // The size is asserted first because the checks below index into the list.
    ASSERT_EQ(nav.navigations().size(), 2u);
    EXPECT_EQ(nav.navigations()[0].target, "_blank");
    EXPECT_EQ(nav.navigations()[0].form, form);
    EXPECT_EQ(nav.navigations()[1].target, "_self");
    // A navigation made without a form records an empty one, not a form with no fields.
    EXPECT_FALSE(nav.navigations()[1].form);
}

TEST(Navigator, TheNullNavigatorAnswersASocketWithFailedAtOnce) {
    pennon_core::NullNavigatorBackend nav;
    auto [out_tx, out_rx] = pennon::channel<std::vector<std::uint8_t>>();
    auto [tx, rx] = pennon::channel<pennon_core::SocketAction>();
    const pennon_core::SocketKey key{3, 7};
    // Both moved ends now belong to the navigator. The test keeps no sender for `rx`, so the last
    // recv can end only if the navigator let its own go.
    nav.connect_socket("example.test", 843, std::chrono::milliseconds(20000), key, std::move(out_rx), std::move(tx));
    // The navigator kept no sender: the one answer, then the end.
    auto first = rx.recv();
    ASSERT_TRUE(first);
    const auto* opened = std::get_if<pennon_core::SocketOpened>(&*first);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->key, key);
    EXPECT_EQ(opened->outcome, pennon_core::ConnectOutcome::Failed);
    EXPECT_FALSE(rx.recv());
}

}  // namespace

}  // namespace navigator_test
