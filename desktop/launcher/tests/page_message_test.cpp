/*
 * Pins down how text sent by the launcher's page becomes a typed event, and which senders are
 * listened to. read_page_message takes the command from the first line and its arguments from the
 * rest, giving either no event or a variant that the tests open with std::get. interop_request
 * puts a check of the sender's origin in front of that, against the value origin_of gives for the
 * launcher's own page.
 */
#include "desktop/launcher/page/interop_request.hpp"
#include "desktop/launcher/page/origin.hpp"
#include "desktop/launcher/reports/manual.hpp"

#include <gtest/gtest.h>

namespace pennon_launcher::page_message_test {
namespace {

TEST(PageMessage, PlayLines) {
    struct Case {
        std::string text, url;
        std::optional<std::string> name, key;
    };
    // The fields go by position: address, name, key. An empty line leaves its field unset without
    // shifting the next, so "play\nu\n\nk\nextra" has no name but the key "k", and the fifth line
    // is ignored. Carriage returns before the line breaks are dropped.
    for (const Case& c : std::vector<Case>{
             {"play\nhttps://g.example/a\nThe Game\nkey1", "https://g.example/a", "The Game", "key1"},
             {"play\r\nhttps://g.example/a\r\nName\r\n", "https://g.example/a", "Name", std::nullopt},
             {"play\n", "", std::nullopt, std::nullopt},
             {"play\nu\n\nk\nextra", "u", std::nullopt, "k"},
         }) {
        auto event = read_page_message(c.text);
        ASSERT_TRUE(event) << c.text;
        auto* play = std::get_if<LauncherEvent::Play>(&event->value);
        ASSERT_TRUE(play) << c.text;
        EXPECT_EQ(play->game.url, c.url);
        EXPECT_EQ(play->game.name, c.name);
        EXPECT_EQ(play->game.key, c.key);
    }
    // Without a line break there is no address line at all and the message is refused, while
    // "play\n" above counts as an empty address.
    EXPECT_FALSE(read_page_message("play"));
}

TEST(PageMessage, GamesSkipLinesWithoutTab) {
    auto event = read_page_message("games\nkey1\tShown\tName\njustaword\nk2\t");
    ASSERT_TRUE(event);
    auto& games = std::get<LauncherEvent::Games>(event->value).games;
    ASSERT_EQ(games.size(), 2u);
    // Only the first tab separates key and name; later ones belong to the name.
    EXPECT_EQ(games[0], (std::pair<std::string, std::string>{"key1", "Shown\tName"}));
    EXPECT_EQ(games[1], (std::pair<std::string, std::string>{"k2", ""}));
    // A list without entries is still a valid event, not a refused message.
    auto none = read_page_message("games");
    ASSERT_TRUE(none);
    EXPECT_TRUE(std::get<LauncherEvent::Games>(none->value).games.empty());
}

// An unknown or absent value still yields the event, with the value unset. Case counts: "ON" is
// not "on".
TEST(PageMessage, SwitchesMatchExactly) {
    struct Case {
        std::string text;
        std::optional<bool> value;
    };
    for (const Case& c : std::vector<Case>{{"smooth-motion\non", true},
                                           {"smooth-motion\noff", false},
                                           {"smooth-motion\nON", std::nullopt},
                                           {"smooth-motion", std::nullopt}}) {
        auto event = read_page_message(c.text);
        ASSERT_TRUE(event);
        EXPECT_EQ(std::get<LauncherEvent::SmoothMotion>(event->value).value, c.value) << c.text;
    }
    EXPECT_EQ(std::get<LauncherEvent::AutoScale>(read_page_message("auto-scale\non")->value).value, true);
    EXPECT_EQ(std::get<LauncherEvent::SofterEdges>(read_page_message("softer-edges\noff")->value).value, false);
    EXPECT_EQ(std::get<LauncherEvent::ExitToTray>(read_page_message("exit-to-tray\r\non")->value).value, true);
}

TEST(PageMessage, OtherCommands) {
    // The index is the alternative's position in the variant, so adding or moving alternatives
    // before it changes this number.
    EXPECT_EQ(read_page_message("clear")->index(), 9u);
    EXPECT_EQ(std::get<LauncherEvent::Open>(read_page_message("open\nmailto:a@b.c")->value).address, "mailto:a@b.c");
    auto preview = read_page_message("report-preview\n{\"game\":\"g\",\"reason\":\"slow\"}");
    ASSERT_TRUE(preview);
    EXPECT_EQ(std::get<LauncherEvent::ReportPreview>(preview->value).game, "g");
    EXPECT_EQ(std::get<LauncherEvent::ReportPreview>(preview->value).reason, "slow");
    auto report = read_page_message("report\n{\"game\":\"g\",\"reason\":\"other\",\"description\":\"d\"}");
    ASSERT_TRUE(report);
    EXPECT_EQ(std::get<LauncherEvent::SendReport>(report->value).form->description, "d");
    // Commands and reasons are case-sensitive: "other" passes above, "Other" doesn't. A report
    // must be a JSON object with its reason present, and "open" needs an address line.
    for (std::string bad : {"", "Play\nx", "open", "report-preview\n{\"game\":\"g\"}", "report-preview\n[1]",
                            "report\n{\"game\":\"g\",\"reason\":\"Other\"}", "report", "nothing"})
        EXPECT_FALSE(read_page_message(bad)) << bad;
}

TEST(PageMessage, SenderMustHaveTheLauncherOrigin) {
    auto origin = origin_of("https://launcher.example/app/index.html?x=1");
    ASSERT_EQ(origin, "https://launcher.example");
    EXPECT_TRUE(interop_request("https://launcher.example/other", "clear", origin));
    // Origins are compared in normal form: the host in lower case and the default port 443 left
    // out. The path plays no part.
    EXPECT_TRUE(interop_request("https://LAUNCHER.example:443/", "clear", origin));
    EXPECT_FALSE(interop_request("https://launcher.example:8443/", "clear", origin));
    EXPECT_FALSE(interop_request("http://launcher.example/", "clear", origin));
    EXPECT_FALSE(interop_request("https://evil.example/", "clear", origin));
    EXPECT_FALSE(interop_request("not a url", "clear", origin));
    // Without a known launcher origin no sender can match.
    EXPECT_FALSE(interop_request("https://launcher.example/", "clear", std::nullopt));
    // A data: address has an opaque origin, written "null". Two such origins give equal text
    // without being the same origin, so equality alone must not let the sender through.
    auto opaque = origin_of("data:text/html,hi");
    EXPECT_EQ(opaque, "null");
    EXPECT_FALSE(interop_request("data:text/html,other", "clear", opaque));
    EXPECT_EQ(origin_of("http://127.0.0.1:8123/page"), "http://127.0.0.1:8123");
}

}  // namespace
}  // namespace pennon_launcher::page_message_test
