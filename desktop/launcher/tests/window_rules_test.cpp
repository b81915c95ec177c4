/*
 * Checks the launcher's small decision functions with fixed inputs: which addresses a window may
 * load or pass outside, when a sign-in has reached the game, which environment and cookie are
 * handed on, how a window is sized to the screen, and what the built-in icon decodes to. The
 * functions are called directly and their answers compared, so the tests share no state and can
 * run in any order. The inputs sit close to the edge of a rule, often in pairs where one small
 * change flips the answer.
 */
#include "desktop/launcher/cookie/access_cookie.hpp"
#include "desktop/launcher/outside/host_environment.hpp"
#include "desktop/launcher/outside/open_outside.hpp"
#include "desktop/launcher/signin/at_the_game.hpp"
#include "desktop/launcher/window/fit_on_screen.hpp"
#include "desktop/launcher/window/navigation.hpp"
#include "desktop/launcher/window/window_icon.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace pennon_launcher::window_rules_test {
namespace {

TEST(LauncherNavigation, Rules) {
    struct Case {
        std::string address;
        Navigation expected;
    };
    // The movie cases show that the ending is matched in the path, whatever its letter case and
    // whatever follows it: "game.SWF?v=2" and "intro.spl#x" are both refused although https pages
    // are allowed. Text that doesn't parse as an address is refused, not passed outside.
    for (const Case& c : std::vector<Case>{
             {"https://launcher.example/page", Navigation::Allow},
             {"http://127.0.0.1:8000/", Navigation::Allow},
             {"about:blank", Navigation::Allow},
             {"data:text/html,hi", Navigation::Allow},
             {"blob:https://launcher.example/1234", Navigation::Allow},
             {"mailto:help@orvex.example", Navigation::OpenOutside},
             {"ftp://files.example/a", Navigation::OpenOutside},
             {"https://cdn.example/game.SWF?v=2", Navigation::Refuse},
             {"https://cdn.example/intro.spl#x", Navigation::Refuse},
             {"not an address", Navigation::Refuse},
             {"", Navigation::Refuse},
         })
        EXPECT_EQ(launcher_navigation(c.address), c.expected) << c.address;
}

TEST(SignInRules, AtTheGameAndLoads) {
    EXPECT_TRUE(at_the_game("https://game.example/play", "game.example"));
    EXPECT_TRUE(at_the_game("https://GAME.example:8443/", "game.example"));
    // The right host isn't enough while the path is still the access gate's own. The next line
    // holds the other side: "/cdn-cgi" without the rest of that path counts as the game.
    EXPECT_FALSE(at_the_game("https://game.example/cdn-cgi/access/login", "game.example"));
    EXPECT_TRUE(at_the_game("https://game.example/cdn-cgi", "game.example"));
    // The host has to match whole: a subdomain of the game isn't the game, and neither is the
    // game's name inside another host's query.
    EXPECT_FALSE(at_the_game("https://www.game.example/", "game.example"));
    EXPECT_FALSE(at_the_game("https://gate.example/login?to=game.example", "game.example"));
    EXPECT_FALSE(at_the_game("nonsense", "game.example"));
    for (std::string ok : {"https://gate.example/", "http://x/", "data:text/html,a", "about:blank", "blob:https://x/1"})
        EXPECT_TRUE(sign_in_may_load(ok)) << ok;
    for (std::string no : {"file:///etc/passwd", "orvex://x", "javascript:alert(1)", "nonsense"})
        EXPECT_FALSE(sign_in_may_load(no)) << no;
    EXPECT_EQ(sign_in_title("127.0.0.1"), "Sign in to 127.0.0.1");
}

TEST(OpenOutside, OnlyWebAndMailAddressesSerialised) {
    EXPECT_EQ(outside_address("mailto:help@orvex.example"), "mailto:help@orvex.example");
    EXPECT_EQ(outside_address("HTTPS://Orvex.Example/a b"), "https://orvex.example/a%20b");
    EXPECT_EQ(outside_address("http://x.example"), "http://x.example/");
    // ftp gets OpenOutside from launcher_navigation but no address here, so that answer alone
    // doesn't mean there is something to open.
    for (std::string no : {"ftp://x.example/", "file:///etc/passwd", "data:text/html,x", "javascript:alert(1)",
                           "--help", "not a url", ""})
        EXPECT_EQ(outside_address(no), std::nullopt) << no;
}

TEST(OpenOutside, HostEnvironment) {
    std::vector<std::string> plain{"PATH=/bin", "LD_LIBRARY_PATH=/opt/engine/lib"};
    // Without ORVEX_WEBKIT_BUNDLE the list comes back untouched, even its LD_LIBRARY_PATH.
    EXPECT_EQ(host_environment_of(plain), plain);
    std::vector<std::string> bundled{"ORVEX_WEBKIT_BUNDLE=/opt/engine",     "PATH=/bin",
                                     "LD_LIBRARY_PATH=/opt/engine/lib",     "GIO_MODULE_DIR=/opt/engine/gio",
                                     "ORVEX_HOST_LD_LIBRARY_PATH=/usr/lib", "GST_PLUGIN_PATH_1_0=/opt/gst"};
    // With the bundle's mark, the mark itself and the GIO and GST entries go. LD_LIBRARY_PATH
    // loses its bundled value and returns at the end with the one kept in
    // ORVEX_HOST_LD_LIBRARY_PATH, which stays too. Vectors are compared, so the order counts.
    std::vector<std::string> expected{"PATH=/bin", "ORVEX_HOST_LD_LIBRARY_PATH=/usr/lib", "LD_LIBRARY_PATH=/usr/lib"};
    EXPECT_EQ(host_environment_of(bundled), expected);
}

TEST(AccessCookie, FirstOfItsNameWhole) {
    EXPECT_EQ(access_cookie_of({{"session", "1"}}), std::nullopt);
    // Only the first "=" parts name from value, so "x=y=z" must survive whole, and the later
    // cookie of the same name is ignored.
    EXPECT_EQ(access_cookie_of({{"a", "1"}, {"CF_Authorization", "x=y=z"}, {"CF_Authorization", "second"}}),
              "CF_Authorization=x=y=z");
    EXPECT_EQ(access_cookie_of({{"cf_authorization", "1"}}), std::nullopt);
}

TEST(FitOnScreen, ShrinksOnlyWhatDoesNotFit) {
    // 1000 x 700 with a 37-pixel title bar on a 1280 x 720 screen.
    EXPECT_EQ(fitted_inner_size({1000, 700}, {1000, 737}, {1280, 720}), (PixelSize{1000, 683}));
    EXPECT_EQ(fitted_inner_size({1000, 700}, {1000, 737}, {1920, 1080}), std::nullopt);
    // The frame takes 1010 - 1000 = 10 by 740 - 700 = 40 pixels. That leaves 800 - 10 = 790
    // across, but 20 - 40 is below zero, so the height stops at 1.
    EXPECT_EQ(fitted_inner_size({1000, 700}, {1010, 740}, {800, 20}), (PixelSize{790, 1}));
    // An outer size smaller than the inner one counts as no frame at all, so the whole 500 x 500
    // is available.
    EXPECT_EQ(fitted_inner_size({1000, 700}, {900, 600}, {500, 500}), (PixelSize{500, 500}));
    EXPECT_EQ(to_physical(700, 1.25), 875u);
    // Halves round up here; below, a negative size becomes 0 and one too large stops at the
    // greatest 32-bit value instead of wrapping.
    EXPECT_EQ(to_physical(1.5, 1.0), 2u);
    EXPECT_EQ(to_physical(-3, 1.0), 0u);
    EXPECT_EQ(to_physical(1e12, 1.0), 4294967295u);
}

TEST(WindowIcon, DecodesToRgba) {
    auto icon = window_icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 256u);
    EXPECT_EQ(icon->height, 256u);
    // Asserted, because the alpha bytes below are read by index: four bytes a pixel, alpha last,
    // so the middle pixel's is at (128 * 256 + 128) * 4 + 3 = 131587.
    ASSERT_EQ(icon->rgba.size(), 256u * 256u * 4u);
    // Transparent corner, opaque middle.
    EXPECT_EQ(icon->rgba[3], 0);
    EXPECT_EQ(icon->rgba[(128 * 256 + 128) * 4 + 3], 255);
}

}  // namespace
}  // namespace pennon_launcher::window_rules_test
